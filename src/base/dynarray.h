// DynArray: the growable, owning, bounds-checked array behind every table and buffer, and
// ByteString, the program's text type built on it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <type_traits>

// Out-of-range access and illegal resizes are caller bugs, not bad input: stop loudly in every
// build instead of reading or writing someone else's memory.
[[noreturn]] inline void dynArrayFault(const char *what, long long index, long long count) {
    std::fprintf(stderr, "DynArray: %s (index %lld, count %lld)\n", what, index, count);
    std::fflush(stderr);
    std::abort();
}

template <typename T> struct DynArray {
    // Construct(initial capacity, growth step, owns elements). A step of 0 marks an array that
    // is never resized. Every instance here owns its elements.
    DynArray() = default; // step 16
    explicit DynArray(int32_t initialCapacity, int32_t growthStep = 16, uint8_t ownsElements = 1)
        : step_(growthStep), owns_(ownsElements) {
        if (initialCapacity != 0) setCount(initialCapacity);
    }
    DynArray(const DynArray &other) : step_(other.step_), owns_(other.owns_) { assign(other); }
    DynArray(DynArray &&other) noexcept
        : count_(other.count_), capacity_(other.capacity_), step_(other.step_), owns_(other.owns_),
          data_(other.data_) {
        other.count_ = other.capacity_ = 0;
        other.data_ = nullptr;
    }
    DynArray &operator=(const DynArray &other) {
        if (this != &other) assign(other);
        return *this;
    }
    DynArray &operator=(DynArray &&other) noexcept {
        if (this != &other) {
            clear();
            count_ = other.count_;
            capacity_ = other.capacity_;
            data_ = other.data_;
            other.count_ = other.capacity_ = 0;
            other.data_ = nullptr;
        }
        return *this;
    }
    ~DynArray() { release(); }

    int32_t count() const { return count_; }
    int32_t capacity() const { return capacity_; }
    int32_t growthStep() const { return step_; }
    uint8_t ownsElements() const { return owns_; }
    bool empty() const { return count_ == 0; }

    // Raising the count to or above the capacity reallocates to the next multiple of the step
    // strictly above n; lowering it releases nothing and keeps the elements beyond it.
    void setCount(int32_t n) {
        if (n < 0) dynArrayFault("negative count", n, count_);
        if (n >= capacity_) {
            if (step_ <= 0) dynArrayFault("resize of a fixed array", n, capacity_);
            long long cap = ((long long)n / step_ + 1) * step_;
            if (cap > INT32_MAX) dynArrayFault("capacity overflow", n, capacity_);
            reallocate((int32_t)cap, count_);
        }
        count_ = n;
    }

    // setCount for a buffer the caller writes whole before reading it (inflated chunks,
    // pixels): storage it has to allocate is not zero-filled first, which on megabytes of
    // output costs as much as a fast inflater. Plain data only.
    void setCountForOverwrite(int32_t n) {
        static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>);
        if (n < 0) dynArrayFault("negative count", n, count_);
        if (n >= capacity_) {
            if (step_ <= 0) dynArrayFault("resize of a fixed array", n, capacity_);
            long long cap = ((long long)n / step_ + 1) * step_;
            if (cap > INT32_MAX) dynArrayFault("capacity overflow", n, capacity_);
            T *fresh = new T[cap];
            if (count_ > 0) std::memcpy(static_cast<void *>(fresh), data_, (size_t)count_ * sizeof(T));
            release();
            data_ = fresh;
            capacity_ = (int32_t)cap;
        }
        count_ = n;
    }

    T &append(const T &value) {
        // Copy first: value may live inside this array and move when it grows.
        T copy = value;
        setCount(count_ + 1);
        data_[count_ - 1] = copy;
        return data_[count_ - 1];
    }
    // Returns the slot just past the new end (the element that was removed).
    T &removeLast() {
        if (count_ > 0) --count_;
        if (capacity_ == 0) dynArrayFault("removeLast on unallocated array", 0, count_);
        return data_[count_];
    }
    T &last() { return (*this)[count_ - 1]; }
    const T &last() const { return (*this)[count_ - 1]; }

    T &operator[](int32_t i) {
        if (i < 0 || i >= count_) dynArrayFault("index out of range", i, count_);
        return data_[i];
    }
    const T &operator[](int32_t i) const {
        if (i < 0 || i >= count_) dynArrayFault("index out of range", i, count_);
        return data_[i];
    }
    T &at(int32_t i) { return (*this)[i]; }
    const T &at(int32_t i) const { return (*this)[i]; }
    // True when i indexes an element: the test callers make before indexing with file data.
    bool inRange(long long i) const { return i >= 0 && i < count_; }

    void assign(const DynArray &other) {
        if (this == &other) return;
        setCount(other.count_);
        for (int32_t i = 0; i < other.count_; ++i)
            data_[i] = other.data_[i];
    }

    void clear() {
        release();
        count_ = capacity_ = 0;
    }

    // Raw access to element 0, for block reads after setCount(n). Null when nothing is allocated.
    T *data() { return data_; }
    const T *data() const { return data_; }
    T *begin() { return data_; }
    T *end() { return data_ + count_; }
    const T *begin() const { return data_; }
    const T *end() const { return data_ + count_; }

  private:
    void reallocate(int32_t newCapacity, int32_t oldCount) {
        if (newCapacity <= oldCount) return;
        T *fresh = new T[newCapacity]();
        for (int32_t i = 0; i < oldCount; ++i)
            fresh[i] = data_[i];
        release();
        data_ = fresh;
        capacity_ = newCapacity;
    }
    void release() {
        delete[] data_;
        data_ = nullptr;
    }

    int32_t count_ = 0;
    int32_t capacity_ = 0;
    int32_t step_ = 16;
    uint8_t owns_ = 1;
    T *data_ = nullptr;
};

struct ByteString : DynArray<char> {
    ByteString() : DynArray<char>(0, 2048, 1) {}
    ByteString(const char *text) : DynArray<char>(0, 2048, 1) {
        if (text)
            for (const char *p = text; *p; ++p)
                append(*p);
    }
    ByteString(const char *bytes, int32_t n) : DynArray<char>(0, 2048, 1) {
        setCount(n);
        if (n > 0) std::memcpy(data(), bytes, (size_t)n);
    }
    ByteString(const ByteString &other) : DynArray<char>(0, 2048, 1) { assign(other); }
    ByteString &operator=(const ByteString &other) {
        assign(other);
        return *this;
    }
    ByteString &operator=(const char *text) {
        setCount(0);
        if (text)
            for (const char *p = text; *p; ++p)
                append(*p);
        return *this;
    }

    // A zero is appended and removed again so the storage itself is a C string.
    const char *terminated() {
        append('\0');
        removeLast();
        return data();
    }
    std::string_view view() const { return std::string_view(data() ? data() : "", (size_t)count()); }
    int32_t length() const { return count(); }
    bool operator==(const ByteString &other) const { return view() == other.view(); }
    bool operator==(const char *text) const { return view() == std::string_view(text ? text : ""); }
};
