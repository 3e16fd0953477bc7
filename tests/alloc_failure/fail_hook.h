// Fails one chosen allocation of the code linked into an allocation-failure
// test binary: the allocating calls of the platform heap layer go through a
// hook (one version per platform) that counts them and answers none to the
// chosen one, as an exhausted heap would.
#pragma once

#include <cstdint>

namespace brisela::test {

// Counts allocations from now on; the k-th (1: the next one) fails, and k = 0
// fails none.
void fail_allocation(std::uint64_t k);
// Allocations counted since the last fail_allocation.
std::uint64_t allocations_counted();

}  // namespace brisela::test
