// The operating-system side of the host tools (see host_os.h): POSIX with the
// shell and /proc, Windows with CreateProcessW and UTF-16 conversions.
#include "tools/testhost/host_os.h"

#include <cstdint>
#include <cstdio>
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

CommandResult run_command(const std::string& command_line, ErrorStream err) {
    CommandResult r;
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read_end = nullptr, write_end = nullptr;
    if (!::CreatePipe(&read_end, &write_end, &inherit, 0)) return r;
    ::SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);

    std::unique_ptr<ScratchDir> scratch;
    std::string err_path;
    HANDLE err_handle = write_end;
    if (err == ErrorStream::discarded) {
        err_handle = ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                                   0, nullptr);
    } else if (err == ErrorStream::separate) {
        scratch = std::make_unique<ScratchDir>("run_command");
        err_path = scratch->path() + "/stderr";
        err_handle = ::CreateFileW(to_wide(err_path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                   CREATE_ALWAYS, 0, nullptr);
    }
    HANDLE null_in = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                                   0, nullptr);

    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = null_in;
    si.hStdOutput = write_end;
    si.hStdError = err_handle;
    PROCESS_INFORMATION pi{};
    std::wstring line = to_wide(command_line);
    BOOL started = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    // Only the child holds the write ends now, so the pipe ends when it does.
    ::CloseHandle(write_end);
    if (err_handle != write_end && err_handle != INVALID_HANDLE_VALUE) ::CloseHandle(err_handle);
    if (null_in != INVALID_HANDLE_VALUE) ::CloseHandle(null_in);
    if (!started) {
        ::CloseHandle(read_end);
        return r;
    }
    char buf[4096];
    DWORD n = 0;
    while (::ReadFile(read_end, buf, sizeof buf, &n, nullptr) && n > 0) r.out.append(buf, n);
    ::CloseHandle(read_end);
    ::WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    if (::GetExitCodeProcess(pi.hProcess, &code)) r.status = static_cast<int>(code);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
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
    std::unique_ptr<ScratchDir> scratch;
    std::string err_path;
    std::string command = command_line;
    switch (err) {
    case ErrorStream::merged: command += " 2>&1"; break;
    case ErrorStream::separate:
        scratch = std::make_unique<ScratchDir>("run_command");
        err_path = scratch->path() + "/stderr";
        command += " 2>" + quote_argument(err_path);
        break;
    case ErrorStream::discarded: command += " 2>/dev/null"; break;
    }
    std::fflush(nullptr);
    std::FILE* p = ::popen(command.c_str(), "r");
    if (!p) return r;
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
