// The operating-system side of the host tools and the tests, one version per
// platform (POSIX and Windows): where the running program lives, the file
// names of the build's programs, scratch directories, and running a command
// with its output captured. Text is UTF-8 throughout; on Windows it is
// converted to and from UTF-16 at the system calls, so arguments and output
// bytes are the same as on Linux.
#pragma once

#include <cstddef>
#include <string>

namespace brisela::testhost {

// The exit status a parent sees when the library ends a process with its
// fatal exit (status -1): POSIX keeps the low 8 bits, Windows the whole code.
#ifdef _WIN32
inline constexpr int kFatalExitStatus = -1;
#else
inline constexpr int kFatalExitStatus = 255;
#endif

// Standard output and error write their bytes unchanged (Windows otherwise
// writes CR LF for every LF); nothing to do on POSIX.
void use_binary_standard_streams();

std::string executable_dir();  // directory of the running program ("." if unknown)
unsigned process_id();         // of the running program

// Open handles of the running process (file descriptors on POSIX): for tests
// that check that nothing is left open.
std::size_t open_handle_count();

// dir/name with the platform's suffix of programs (".exe" on Windows).
std::string program_path(const std::string& dir, const std::string& name);

// A new empty directory under the system's temporary directory, removed with
// everything in it when the object goes.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& prefix = "brisela");
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    bool ok() const { return !path_.empty(); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// One argument quoted so that the program receives it unchanged
// ('...' for the POSIX shell, "..." with the Windows command-line escapes).
std::string quote_argument(const std::string& text);

// What happens to the command's standard error.
enum class ErrorStream { merged, separate, discarded };

struct CommandResult {
    int status = -1;   // exit status; -1 when the command could not be run or did not exit normally
    std::string out;   // standard output (with standard error when merged)
    std::string err;   // standard error when separate
};

// Runs a command line: a program path, then its arguments separated by
// spaces, each quoted with quote_argument where it needs it. On POSIX the
// shell runs it; on Windows the program is started directly, tried again a
// few times when its start fails in a way that can pass. A command that could
// not be started has status -1 and one line "run_command: ..." with the reason
// (the system's error text) in err, or in out when standard error is merged.
CommandResult run_command(const std::string& command_line, ErrorStream err = ErrorStream::merged);

}  // namespace brisela::testhost
