// The counting wrappers of calloc and realloc (see alloc_counter.h).
#include "tools/testhost/alloc_counter.h"

#include <cstddef>

namespace {
std::uint64_t g_allocations = 0;  // test-binary state only; the plug-in has none
}

extern "C" {
void* __real_calloc(std::size_t n, std::size_t size);
void* __real_realloc(void* p, std::size_t size);
void* __wrap_calloc(std::size_t n, std::size_t size) {
    ++g_allocations;
    return __real_calloc(n, size);
}
void* __wrap_realloc(void* p, std::size_t size) {
    ++g_allocations;
    return __real_realloc(p, size);
}
}

namespace brisela::testhost {
std::uint64_t allocation_count() { return g_allocations; }
}  // namespace brisela::testhost
