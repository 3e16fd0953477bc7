// A command's output: standard output or a file written whole or not at all.
#include "tools/cli/output.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <filesystem>

namespace brisela::cli {

const Option kOutputOption = {"output", 'o', "FILE", "write the result to FILE instead of standard output"};
const Option kJsonOption = {"json", 0, nullptr, "print the result as JSON"};

// A path that does not exist yet is not special, so a new file takes the route through FILE.part.
// Anything that exists and is not a regular file counts, a directory included.
bool is_special_file(const std::string& path) {
    std::error_code ec;
    const std::filesystem::file_status st = std::filesystem::status(path, ec);
    return !ec && std::filesystem::exists(st) && !std::filesystem::is_regular_file(st);
}

Output::Output(const std::string& path) : path_(path == "-" ? "" : path) {
    if (path_.empty()) {
        file_ = stdout;
        return;
    }
    // An empty part_ means from here on that the path is written in place, with nothing to rename
    // or remove.
    part_ = is_special_file(path_) ? "" : path_ + ".part";
    file_ = std::fopen(part_.empty() ? path_.c_str() : part_.c_str(), "wb");
    if (!file_) throw Failure("cannot write " + path_ + ": " + std::strerror(errno));
}

// A file still open here was not finished, as when an exception ends the command. The partial file
// is removed and the target is left alone. After finish() has closed the file, file_ is null and
// nothing happens.
Output::~Output() {
    if (file_ && file_ != stdout) {
        std::fclose(file_);
        std::error_code ec;
        if (!part_.empty()) std::filesystem::remove(part_, ec);
    }
}

std::string Output::name() const { return path_.empty() ? "standard output" : path_; }

void Output::check() {
    if (std::ferror(file_)) throw Failure("cannot write " + name() + ": " + std::strerror(errno ? errno : EIO));
}

void Output::write(const std::string& bytes) {
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
        throw Failure("cannot write " + name() + ": " + std::strerror(errno ? errno : EIO));
}

void Output::print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = std::vfprintf(file_, format, args);
    va_end(args);
    if (n < 0) check();
}

void Output::flush() {
    errno = 0;
    if (std::fflush(file_) != 0 || std::ferror(file_))
        throw Failure("cannot write " + name() + ": " + std::strerror(errno ? errno : EIO));
}

void Output::finish() {
    if (is_finished_) return;
    // Set before the work, so a second call does nothing even if the first one threw.
    is_finished_ = true;
    errno = 0;
    if (std::fflush(file_) != 0 || std::ferror(file_))
        throw Failure("cannot write " + name() + ": " + std::strerror(errno ? errno : EIO));
    if (file_ == stdout) return;
    std::FILE* f = file_;
    // fclose ends the stream even when it fails, so the pointer is dropped first; the destructor
    // would otherwise close it again.
    file_ = nullptr;
    // Closing can still report a failed write, so the rename waits until it has succeeded.
    if (std::fclose(f) != 0) {
        std::error_code ec;
        if (!part_.empty()) std::filesystem::remove(part_, ec);
        throw Failure("cannot write " + path_ + ": " + std::strerror(errno ? errno : EIO));
    }
    if (part_.empty()) return;  // a device or a pipe, written in place
    std::error_code ec;
    std::filesystem::rename(part_, path_, ec);
    if (ec) {
        std::filesystem::remove(part_, ec);
        throw Failure("cannot write " + path_ + ": " + ec.message());
    }
}

void check_writable(const std::string& path) {
    if (path.empty() || path == "-" || is_special_file(path)) return;
    // The same name that Output will open, so the probe tests the same directory and leaves FILE
    // itself unopened.
    const std::string probe = path + ".part";
    std::FILE* f = std::fopen(probe.c_str(), "wb");
    if (!f) throw Failure("cannot write " + path + ": " + std::strerror(errno));
    std::fclose(f);
    std::remove(probe.c_str());
}

}  // namespace brisela::cli
