// Built-in sanitizer settings of the test programs in the ASan build, so that ctest, the Makefile
// and a program started by hand all run the same way. ASAN_OPTIONS, LSAN_OPTIONS and
// UBSAN_OPTIONS given at run time still override them.
//
// intercept_tls_get_addr=0: this ASan runtime takes the 16 bytes in front of a thread-local
// block that malloc put 16 bytes into a page for an old glibc's block header, and the leak check
// at exit then dies scanning the range it seems to name (tests/asan/dynamic_tls_probe.cpp).
// glibc makes those blocks with malloc, so the leak check still sees them as heap.
extern "C" const char *__asan_default_options() { return "detect_leaks=1:intercept_tls_get_addr=0"; }

// Allocations that system libraries keep for the life of the process.
extern "C" const char *__lsan_default_options() { return "suppressions=" VX_SOURCE_DIR "/tests/lsan.supp"; }

extern "C" const char *__ubsan_default_options() { return "print_stacktrace=1"; }
