// Runs pieces of work in child processes made from the running test (one
// version per platform), so that a piece may end its process: the test sees
// how each child ended. On POSIX a child is a fork of the test; on Windows it
// is the test program started again on the running test alone, which redoes
// what the test did before run_in_children and then its piece of work, so
// that part of the test must come out the same in every run.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace brisela::test {

struct ChildEnd {
    enum Kind { exited, crashed, not_started } kind = not_started;
    int code = 0;  // exit status; or the signal (POSIX) or the exception code (Windows) that ended it
};

// Runs work(0) .. work(count - 1), each in a child of its own that exits
// with status 0 when the work returns; `jobs` children at a time. The
// children's standard output and error are discarded.
std::vector<ChildEnd> run_in_children(std::size_t count, const std::function<void(std::size_t)>& work, int jobs);

}  // namespace brisela::test
