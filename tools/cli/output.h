// Where a command's result goes: standard output, or the file of -o FILE.
// The file is written beside its name as FILE.part, opened at once (so an
// unwritable output fails before any work) and renamed into place by
// finish(); a command that fails leaves no file, and an existing one stays
// untouched. A path that names a device or a pipe (/dev/null, /dev/stdout)
// is written to directly, never replaced. Every write is checked.
#pragma once

#include <cstdio>
#include <string>

#include "tools/cli/command_line.h"

namespace brisela::cli {

// -o/--output FILE.
extern const Option kOutputOption;
// --json.
extern const Option kJsonOption;

class Output {
public:
    // "" or "-": standard output. Throws Failure when the file cannot be made.
    explicit Output(const std::string& path = "");
    ~Output();
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    void write(const std::string& bytes);
    void print(const char* format, ...)
#if defined(__MINGW32__)
        __attribute__((format(gnu_printf, 2, 3)))  // the C++ runtime's printf is the C99 one there
#elif defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;
    // Writes out what is buffered (before another stream speaks); throws Failure.
    void flush();
    // Flushes, checks and renames the file into place; throws Failure.
    void finish();
    bool is_standard_output() const { return file_ == stdout; }
    // The name for messages: the path, or "standard output".
    std::string name() const;

private:
    void check();
    std::string path_;
    std::string part_;
    std::FILE* file_ = nullptr;
    bool is_finished_ = false;
};

// Whether the path names something other than a regular file (a device such
// as /dev/null, a pipe): such a path is written to directly, never replaced
// by a file renamed over it.
bool is_special_file(const std::string& path);

// Whether FILE can be written, checked before work starts: a probe file
// beside it, removed again. Throws Failure with the reason.
void check_writable(const std::string& path);

}  // namespace brisela::cli
