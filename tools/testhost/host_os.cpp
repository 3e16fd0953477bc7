// The operating-system side of the host tools (see host_os.h): POSIX with the
// shell and /proc, Windows with CreateProcessW and UTF-16 conversions.
#include "tools/testhost/host_os.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace brisela::testhost {
namespace {

namespace fs = std::filesystem;

std::string read_whole_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

#ifdef _WIN32

std::wstring to_wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
    return w;
}

std::string to_utf8(const std::wstring& wide) {
    if (wide.empty()) return {};
    int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                  nullptr);
    std::string s(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), s.data(), n, nullptr, nullptr);
    return s;
}

#endif

}  // namespace

#ifdef _WIN32
unsigned process_id() { return static_cast<unsigned>(::GetCurrentProcessId()); }
#else
unsigned process_id() { return static_cast<unsigned>(::getpid()); }
#endif

// GetProcessHandleCount, or the entries of /proc/self/fd (the listing's own
// descriptor is in every count). A running Windows process always holds
// handles, so a count of 0 means the system keeps none (wine answers 0); then
// the handle values are asked one by one whether they are open. A new handle
// takes the lowest free slot, so the open ones lie in one dense run: the
// search ends after 1024 closed values in a row.
std::size_t open_handle_count() {
#ifdef _WIN32
    DWORD n = 0;
    if (::GetProcessHandleCount(::GetCurrentProcess(), &n) && n > 0) return n;
    std::size_t open = 0;
    for (std::uintptr_t h = 4, closed_run = 0; closed_run < 1024; h += 4) {
        DWORD flags = 0;
        if (::GetHandleInformation(reinterpret_cast<HANDLE>(h), &flags)) {
            ++open;
            closed_run = 0;
        } else {
            ++closed_run;
        }
    }
    return open;
#else
    std::size_t n = 0;
    std::error_code ec;
    for (auto it = fs::directory_iterator("/proc/self/fd", ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        ++n;
    return n;
#endif
}

void use_binary_standard_streams() {
#ifdef _WIN32
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
#endif
}

std::string executable_dir() {
#ifdef _WIN32
    std::wstring buf(32768, L'\0');
    DWORD n = ::GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0 || n >= buf.size()) return ".";
    buf.resize(n);
    std::string path = to_utf8(buf);
    auto slash = path.find_last_of("\\/");
#else
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    buf[n] = '\0';
    std::string path(buf);
    auto slash = path.rfind('/');
#endif
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string program_path(const std::string& dir, const std::string& name) {
#ifdef _WIN32
    return dir + "/" + name + ".exe";
#else
    return dir + "/" + name;
#endif
}

ScratchDir::ScratchDir(const std::string& prefix) {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) return;
    static unsigned serial = 0;  // tool and test processes only; the plug-in has no such state
    for (int attempt = 0; attempt < 1000; ++attempt) {
        fs::path p = base / (prefix + "." + std::to_string(process_id()) + "." + std::to_string(serial++));
        if (fs::create_directory(p, ec)) {
            path_ = p.string();
            return;
        }
    }
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
}

#ifdef _WIN32

// The quoting that CommandLineToArgvW and the C runtime undo: backslashes
// double only before a quote.
std::string quote_argument(const std::string& text) {
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (char c : text) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') out.append(2 * backslashes + 1, '\\');
        else out.append(backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(2 * backslashes, '\\');
    return out + "\"";
}

namespace {

// A handle closed when its owner goes.
class OwnedHandle {
public:
    OwnedHandle() = default;
    explicit OwnedHandle(HANDLE h) : h_(h) {}
    ~OwnedHandle() { reset(); }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    HANDLE get() const { return h_; }
    bool is_open() const { return h_ != nullptr && h_ != INVALID_HANDLE_VALUE; }
    void reset(HANDLE h = nullptr) {
        if (is_open()) ::CloseHandle(h_);
        h_ = h;
    }

private:
    HANDLE h_ = nullptr;
};

// The system's text of an error code, with the code.
std::string error_text(DWORD code) {
    wchar_t* text = nullptr;
    DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                   FORMAT_MESSAGE_IGNORE_INSERTS,
                               nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string out = n ? to_utf8(std::wstring(text, n)) : std::string();
    if (text) ::LocalFree(text);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ' || out.back() == '.'))
        out.pop_back();
    return (out.empty() ? std::string("error") : out) + " (error " + std::to_string(code) + ")";
}

// The program of a command line: its first argument, without its quotes.
std::string program_of(const std::string& command_line) {
    if (!command_line.empty() && command_line[0] == '"')
        return command_line.substr(1, command_line.find('"', 1) - 1);
    return command_line.substr(0, command_line.find(' '));
}

// Under wine a new process now and then dies while it sets itself up, before
// the program runs ("failed to map the shared user data", a clash in its
// address space), and CreateProcessW then fails with ERROR_INTERNAL_ERROR; the
// next start does not meet it. So a start is tried again, a few times, unless
// the error is one that every try would meet.
constexpr int kStartAttempts = 5;

bool fails_every_start(DWORD code) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_ACCESS_DENIED:
    case ERROR_INVALID_NAME:
    case ERROR_DIRECTORY:
    case ERROR_BAD_EXE_FORMAT: return true;
    default: return false;
    }
}

}  // namespace

CommandResult run_command(const std::string& command_line, ErrorStream err) {
    CommandResult r;
    // Why the command did not run, one line where the caller reads its errors.
    auto not_run = [&](const std::string& why) {
        (err == ErrorStream::merged ? r.out : r.err) = "run_command: " + why + "\n";
        return r;
    };
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE pipe_ends[2] = {nullptr, nullptr};
    if (!::CreatePipe(&pipe_ends[0], &pipe_ends[1], &inherit, 0))
        return not_run("cannot make a pipe: " + error_text(::GetLastError()));
    OwnedHandle read_end(pipe_ends[0]), write_end(pipe_ends[1]);
    ::SetHandleInformation(read_end.get(), HANDLE_FLAG_INHERIT, 0);

    std::unique_ptr<ScratchDir> scratch;
    std::string err_path;
    OwnedHandle err_file;
    if (err == ErrorStream::discarded) {
        err_file.reset(::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                     OPEN_EXISTING, 0, nullptr));
        if (!err_file.is_open()) return not_run("cannot open NUL: " + error_text(::GetLastError()));
    } else if (err == ErrorStream::separate) {
        scratch = std::make_unique<ScratchDir>("run_command");
        if (!scratch->ok()) return not_run("cannot make a scratch directory for standard error");
        err_path = scratch->path() + "/stderr";
        err_file.reset(::CreateFileW(to_wide(err_path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                     CREATE_ALWAYS, 0, nullptr));
        if (!err_file.is_open()) return not_run("cannot create " + err_path + ": " + error_text(::GetLastError()));
    }
    OwnedHandle null_in(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                      OPEN_EXISTING, 0, nullptr));
    if (!null_in.is_open()) return not_run("cannot open NUL: " + error_text(::GetLastError()));

    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = null_in.get();
    si.hStdOutput = write_end.get();
    si.hStdError = err_file.is_open() ? err_file.get() : write_end.get();
    PROCESS_INFORMATION pi{};
    for (int attempt = 1;; ++attempt) {
        std::wstring line = to_wide(command_line);  // CreateProcessW may write into it
        if (::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) break;
        const DWORD code = ::GetLastError();
        if (attempt == kStartAttempts || fails_every_start(code)) {
            return not_run("cannot start " + program_of(command_line) + " (" + std::to_string(attempt) +
                           (attempt == 1 ? " attempt" : " attempts") + "): " + error_text(code));
        }
        ::Sleep(static_cast<DWORD>(10 * attempt));  // a moment for whatever the system is short of
    }
    OwnedHandle process(pi.hProcess), thread(pi.hThread);
    // Only the child holds the write ends now, so the pipe ends when it does.
    write_end.reset();
    err_file.reset();
    null_in.reset();
    char buf[4096];
    DWORD n = 0;
    while (::ReadFile(read_end.get(), buf, sizeof buf, &n, nullptr) && n > 0) r.out.append(buf, n);
    read_end.reset();
    ::WaitForSingleObject(process.get(), INFINITE);
    DWORD code = 0;
    if (::GetExitCodeProcess(process.get(), &code)) r.status = static_cast<int>(code);
    if (err == ErrorStream::separate) r.err = read_whole_file(err_path);
    return r;
}

#else

std::string quote_argument(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

CommandResult run_command(const std::string& command_line, ErrorStream err) {
    CommandResult r;
    // Why the command did not run, one line where the caller reads its errors.
    auto not_run = [&](const std::string& why) {
        (err == ErrorStream::merged ? r.out : r.err) = "run_command: " + why + "\n";
        return r;
    };
    std::unique_ptr<ScratchDir> scratch;
    std::string err_path;
    std::string command = command_line;
    switch (err) {
    case ErrorStream::merged: command += " 2>&1"; break;
    case ErrorStream::separate:
        scratch = std::make_unique<ScratchDir>("run_command");
        if (!scratch->ok()) return not_run("cannot make a scratch directory for standard error");
        err_path = scratch->path() + "/stderr";
        command += " 2>" + quote_argument(err_path);
        break;
    case ErrorStream::discarded: command += " 2>/dev/null"; break;
    }
    std::fflush(nullptr);
    std::FILE* p = ::popen(command.c_str(), "r");
    if (!p) return not_run(std::string("cannot start the shell: ") + std::strerror(errno));
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int status = ::pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (err == ErrorStream::separate) r.err = read_whole_file(err_path);
    return r;
}

#endif

}  // namespace brisela::testhost
