// Pieces shared by every fuzz target and the replay driver: exact heap
// copies, the failure of a target, and the process exit of the library's
// fatal path turned into an abort, so that libFuzzer and the sanitizers record
// the input that led there (an exit skips their handlers).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/fuzz/fuzz_target.h"

namespace brisela::fuzz {

ExactCopy::ExactCopy(const std::uint8_t* data, std::size_t size_bytes, bool add_nul) : size_bytes_(size_bytes) {
    std::size_t block_bytes = size_bytes + (add_nul ? 1 : 0);
    data_ = static_cast<std::uint8_t*>(std::malloc(block_bytes ? block_bytes : 1));
    if (size_bytes) std::memcpy(data_, data, size_bytes);
    if (add_nul) data_[size_bytes] = 0;
}

ExactCopy::~ExactCopy() { std::free(data_); }

void fail(const char* what) {
    std::fprintf(stderr, "fuzz target: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

}  // namespace brisela::fuzz

// The library ends the process with _Exit(-1) on its fatal paths (failed
// allocation, type errors, misuse). On any input that is a crash; the linker
// sends every call of _Exit here (--wrap=_Exit), and the other statuses (those
// of libFuzzer itself) go on to the real one.
extern "C" [[noreturn]] void __real__Exit(int status);
extern "C" [[noreturn]] void __wrap__Exit(int status) {
    if (status != -1) __real__Exit(status);
    std::fprintf(stderr, "fuzz target: the library took its fatal exit\n");
    std::fflush(stderr);
    std::abort();
}
