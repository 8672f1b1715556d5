// The entry-point table and its all-or-nothing fetch.
#include "engine/gl.h"

#include "platform/platform.h"

namespace ext {
// Defines the GL function pointers and looks them up by name at run time. One macro list produces
// both the pointers and the table of names, so their order always agrees.
#define VX_DEFINE_ENTRY(type, name) type name = nullptr;
VX_GL_ENTRY_POINTS(VX_DEFINE_ENTRY)
#undef VX_DEFINE_ENTRY
} // namespace ext

namespace {
struct EntrySlot {
    const char *name;
    void **pointer;
};

#define VX_ENTRY_SLOT(type, name) {#name, reinterpret_cast<void **>(&ext::name)},
const EntrySlot kEntries[] = {VX_GL_ENTRY_POINTS(VX_ENTRY_SLOT)};
#undef VX_ENTRY_SLOT
static_assert(sizeof(kEntries) / sizeof(kEntries[0]) == kGlEntryPointCount);

int g_fetched = 0;
} // namespace

bool fetchGlEntryPoints() {
    for (const EntrySlot &e : kEntries)
        *e.pointer = nullptr;
    g_fetched = 0;
    for (const EntrySlot &e : kEntries) {
        void *p = glEntryPoint(e.name);
        // g_fetched now equals the index of the missing entry: after five successes it is 5, and
        // glEntryPointName(5) names the one that failed.
        if (p == nullptr) return false;
        *e.pointer = p;
        ++g_fetched;
    }
    return true;
}

void *optionalGlEntryPoint(const char *name) { return glEntryPoint(name); }

int fetchedGlEntryPointCount() { return g_fetched; }

const char *glEntryPointName(int index) {
    return index >= 0 && index < kGlEntryPointCount ? kEntries[index].name : nullptr;
}
