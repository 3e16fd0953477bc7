// The counting wrappers on Windows (see alloc_counter.h). The platform heap
// layer allocates with HeapAlloc itself rather than through the C library, so
// the counter sits one level up: the binary is linked with --wrap on the
// layer's two allocating functions, brisela::core::heap_alloc and
// heap_realloc, and every call the statically linked library makes to them
// comes here first. The wrapped names are the functions' mangled names
// (tools/CMakeLists.txt spells them for both widths of std::size_t).
#include "tools/testhost/alloc_counter.h"

#include <cstddef>

#include "core/platform.h"

namespace {
std::uint64_t g_allocations = 0;  // test-binary state only; the plug-in has none
}

// Assembler names: the C symbol prefix of the target ("_" on 32-bit x86) and
// the mangling code of std::size_t.
#define BRISELA_STRING(x) BRISELA_STRING_2(x)
#define BRISELA_STRING_2(x) #x
#define BRISELA_SYMBOL_PREFIX BRISELA_STRING(__USER_LABEL_PREFIX__)
#ifdef _WIN64
#define BRISELA_SIZE_CODE "y"
#else
#define BRISELA_SIZE_CODE "j"
#endif

extern "C" {
void* real_heap_alloc(::heap* h, std::size_t bytes) __asm__(
    BRISELA_SYMBOL_PREFIX "__real__ZN7brisela4core10heap_allocEP4heap" BRISELA_SIZE_CODE);
void* real_heap_realloc(::heap* h, void* block, std::size_t bytes) __asm__(
    BRISELA_SYMBOL_PREFIX "__real__ZN7brisela4core12heap_reallocEP4heapPv" BRISELA_SIZE_CODE);

void* wrap_heap_alloc(::heap* h, std::size_t bytes) __asm__(
    BRISELA_SYMBOL_PREFIX "__wrap__ZN7brisela4core10heap_allocEP4heap" BRISELA_SIZE_CODE);
void* wrap_heap_realloc(::heap* h, void* block, std::size_t bytes) __asm__(
    BRISELA_SYMBOL_PREFIX "__wrap__ZN7brisela4core12heap_reallocEP4heapPv" BRISELA_SIZE_CODE);

void* wrap_heap_alloc(::heap* h, std::size_t bytes) {
    ++g_allocations;
    return real_heap_alloc(h, bytes);
}
void* wrap_heap_realloc(::heap* h, void* block, std::size_t bytes) {
    ++g_allocations;
    return real_heap_realloc(h, block, bytes);
}
}

namespace brisela::testhost {
std::uint64_t allocation_count() { return g_allocations; }
}  // namespace brisela::testhost
