// The hook on POSIX: the binary is linked with --wrap=calloc and
// --wrap=realloc, so every calloc and realloc of the statically linked library
// (the platform heap layer's only allocating calls) comes here first. Calls
// inside shared libraries, such as the Vorbis decoder's own, do not.
#include <cstddef>

#include "tests/alloc_failure/fail_hook.h"

namespace {
// Test-binary state only; each child process of the test has its own copy.
std::uint64_t g_counted = 0;
std::uint64_t g_fail_at = 0;

bool is_failing() { return ++g_counted == g_fail_at; }
}  // namespace

extern "C" {
void* __real_calloc(std::size_t n, std::size_t size);
void* __real_realloc(void* p, std::size_t size);
void* __wrap_calloc(std::size_t n, std::size_t size) { return is_failing() ? nullptr : __real_calloc(n, size); }
void* __wrap_realloc(void* p, std::size_t size) { return is_failing() ? nullptr : __real_realloc(p, size); }
}

namespace brisela::test {
void fail_allocation(std::uint64_t k) {
    g_counted = 0;
    g_fail_at = k;
}
std::uint64_t allocations_counted() { return g_counted; }
}  // namespace brisela::test
