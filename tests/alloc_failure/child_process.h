// Runs pieces of work in child processes made from the running test (one
// version per platform), so that a piece may end its process: the test sees
// how each child ended.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace brisela::test {

struct ChildEnd {
    enum Kind { exited, signalled, not_started } kind = not_started;
    int code = 0;  // exit status, or the signal
};

// Runs work(0) .. work(count - 1), each in a child of its own that starts as
// a copy of this process and exits with status 0 when the work returns;
// `jobs` children at a time. The children's standard output and error are
// discarded.
std::vector<ChildEnd> run_in_children(std::size_t count, const std::function<void(std::size_t)>& work, int jobs);

}  // namespace brisela::test
