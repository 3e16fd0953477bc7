// Counts blocks taken from the process heap by code linked into a test or
// benchmark binary. The binary is linked with -Wl,--wrap=calloc and
// -Wl,--wrap=realloc, so every calloc and realloc call in the statically linked
// library goes through the counter first.
#pragma once

#include <cstdint>

namespace brisela::testhost {

std::uint64_t allocation_count();

}  // namespace brisela::testhost
