// Child processes on POSIX: fork, so that a child starts with everything the
// test set up, and waitpid.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>

#include "tests/alloc_failure/child_process.h"

namespace brisela::test {

// Keeps up to `jobs` children alive and reaps whichever ends first; `running` maps its pid back to
// its work index, so results land in index order whatever order the children finish in.
std::vector<ChildEnd> run_in_children(std::size_t count, const std::function<void(std::size_t)>& work, int jobs) {
    std::vector<ChildEnd> ends(count);
    std::map<pid_t, std::size_t> running;
    std::size_t next = 0;
    while (next < count || !running.empty()) {
        while (next < count && static_cast<int>(running.size()) < jobs) {
            const pid_t pid = fork();
            if (pid == 0) {
                const int null = open("/dev/null", O_WRONLY);
                if (null >= 0) {
                    dup2(null, 1);
                    dup2(null, 2);
                }
                work(next);
                // Skips the exit handlers and static destructors the child inherited from the
                // test.
                _exit(0);
            }
            if (pid > 0) running[pid] = next;
            // Advances even when fork fails, leaving that entry not_started.
            ++next;
        }
        int status = 0;
        const pid_t done = waitpid(-1, &status, 0);
        if (done < 0) break;
        auto it = running.find(done);
        if (it == running.end()) continue;
        ChildEnd& end = ends[it->second];
        if (WIFEXITED(status)) {
            // Only the low eight bits of the status survive, so exit(-1) is reported as 255.
            end = {ChildEnd::exited, WEXITSTATUS(status)};
        } else if (WIFSIGNALED(status)) {
            end = {ChildEnd::crashed, WTERMSIG(status)};
        }
        running.erase(it);
    }
    return ends;
}

}  // namespace brisela::test
