// The hook on Windows: the binary is linked with --wrap on the import-table
// entries of HeapAlloc and HeapReAlloc (tests/CMakeLists.txt spells them for
// both widths), so every call that the statically linked library makes
// through them, the platform heap layer's only allocating calls, comes here
// first. The Vorbis decoder, built from source for these builds, allocates
// through the plug-in's allocator, so its allocations are counted and failed
// with the rest. A failing call answers none, as an exhausted heap does.
#include <windows.h>

#include <cstdint>

#include "tests/alloc_failure/fail_hook.h"

namespace {
// Test-binary state only; each child process of the test has its own copy.
std::uint64_t g_counted = 0;
std::uint64_t g_fail_at = 0;

bool is_failing() { return ++g_counted == g_fail_at; }

using HeapAllocFn = LPVOID(WINAPI*)(HANDLE, DWORD, SIZE_T);
using HeapReAllocFn = LPVOID(WINAPI*)(HANDLE, DWORD, LPVOID, SIZE_T);
}  // namespace

// Assembler names of the wrapped and real entries: the C symbol prefix of the
// target ("_" on 32-bit x86), then --wrap's prefix, then the entry's name
// without the target's prefix (32-bit x86 names carry the stdcall argument
// bytes).
#define BRISELA_STRING(x) BRISELA_STRING_2(x)
#define BRISELA_STRING_2(x) #x
#define BRISELA_SYMBOL_PREFIX BRISELA_STRING(__USER_LABEL_PREFIX__)
#ifdef _WIN64
#define BRISELA_IMPORT(name, argument_bytes) "__imp_" #name
#else
#define BRISELA_IMPORT(name, argument_bytes) "_imp__" #name "@" #argument_bytes
#endif

extern "C" {
extern HeapAllocFn real_heap_alloc __asm__(BRISELA_SYMBOL_PREFIX "__real_" BRISELA_IMPORT(HeapAlloc, 12));
extern HeapReAllocFn real_heap_realloc __asm__(BRISELA_SYMBOL_PREFIX "__real_" BRISELA_IMPORT(HeapReAlloc, 16));

LPVOID WINAPI failing_heap_alloc(HANDLE heap, DWORD flags, SIZE_T bytes) {
    return is_failing() ? nullptr : real_heap_alloc(heap, flags, bytes);
}
LPVOID WINAPI failing_heap_realloc(HANDLE heap, DWORD flags, LPVOID block, SIZE_T bytes) {
    return is_failing() ? nullptr : real_heap_realloc(heap, flags, block, bytes);
}

HeapAllocFn wrap_heap_alloc __asm__(BRISELA_SYMBOL_PREFIX "__wrap_" BRISELA_IMPORT(HeapAlloc, 12)) =
    failing_heap_alloc;
HeapReAllocFn wrap_heap_realloc __asm__(BRISELA_SYMBOL_PREFIX "__wrap_" BRISELA_IMPORT(HeapReAlloc, 16)) =
    failing_heap_realloc;
}

namespace brisela::test {
void fail_allocation(std::uint64_t k) {
    g_counted = 0;
    g_fail_at = k;
}
std::uint64_t allocations_counted() { return g_counted; }
}  // namespace brisela::test
