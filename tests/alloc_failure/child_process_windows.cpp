// Child processes on Windows, where a process cannot be copied: a child is
// this test program started again on the running test alone
// (--gtest_filter), with the index of its piece of work in its environment.
// It does what the test did up to run_in_children, then its piece, and exits;
// so everything a test does before run_in_children must come out the same in
// every run. A child that dies of an exception ends with the exception's code
// (no debugger, no error box), which is told apart from an exit status.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/alloc_failure/child_process.h"

namespace brisela::test {
namespace {

constexpr char kWorkVariable[] = "BRISELA_CHILD_WORK";

// Under wine a new process now and then fails while it sets itself up: a
// start is tried again a few times, and a child that ends with anything but
// status 0 or the fatal exit's -1 is run once more, so that only an end that
// comes again is reported and a start gone wrong is not taken for the work's.
constexpr int kStartAttempts = 5;
constexpr int kRunAttempts = 2;

LONG WINAPI end_with_exception_code(EXCEPTION_POINTERS* e) {
    ::TerminateProcess(::GetCurrentProcess(), e->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

[[noreturn]] void run_as_child(const char* index, const std::function<void(std::size_t)>& work) {
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    ::SetUnhandledExceptionFilter(end_with_exception_code);
    work(static_cast<std::size_t>(std::strtoull(index, nullptr, 10)));
    std::_Exit(0);
}

// This process's environment block with NAME=value for the child's work.
std::string environment_with_work(std::size_t index) {
    std::string block;
    char* own = ::GetEnvironmentStringsA();
    const std::size_t name_bytes = std::strlen(kWorkVariable);
    for (const char* entry = own; entry && *entry; entry += std::strlen(entry) + 1) {
        if (std::strncmp(entry, kWorkVariable, name_bytes) == 0 && entry[name_bytes] == '=') continue;
        block.append(entry);
        block.push_back('\0');
    }
    if (own) ::FreeEnvironmentStringsA(own);
    block += std::string(kWorkVariable) + "=" + std::to_string(index);
    block.push_back('\0');
    block.push_back('\0');
    return block;
}

struct Running {
    HANDLE process;
    std::size_t index;
    int attempt;
};

class Launcher {
public:
    Launcher() {
        char path[MAX_PATH * 4];
        const DWORD n = ::GetModuleFileNameA(nullptr, path, sizeof path);
        if (n > 0 && n < sizeof path) program_.assign(path, n);
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        if (test) filter_ = std::string(test->test_suite_name()) + "." + test->name();
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        null_ = ::CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                              OPEN_EXISTING, 0, nullptr);
    }
    ~Launcher() {
        if (null_ != INVALID_HANDLE_VALUE) ::CloseHandle(null_);
    }
    Launcher(const Launcher&) = delete;
    Launcher& operator=(const Launcher&) = delete;

    // The child's process handle, or none when it cannot be started.
    HANDLE start(std::size_t index) const {
        if (program_.empty() || filter_.empty() || null_ == INVALID_HANDLE_VALUE) return nullptr;
        std::string environment = environment_with_work(index);
        STARTUPINFOA si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = si.hStdOutput = si.hStdError = null_;
        for (int attempt = 1; attempt <= kStartAttempts; ++attempt) {
            std::string line = "\"" + program_ + "\" --gtest_filter=" + filter_;  // CreateProcessA may write into it
            PROCESS_INFORMATION pi{};
            if (::CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, environment.data(), nullptr, &si,
                                 &pi)) {
                ::CloseHandle(pi.hThread);
                return pi.hProcess;
            }
            ::Sleep(static_cast<DWORD>(10 * attempt));
        }
        return nullptr;
    }

private:
    std::string program_;
    std::string filter_;
    HANDLE null_ = INVALID_HANDLE_VALUE;
};

// An exit code with the two top bits set is an exception's status; the
// fatal exit's -1 (0xFFFFFFFF) is the one exit status among them.
ChildEnd end_of(DWORD code) {
    const bool is_exception = (code & 0xC0000000u) == 0xC0000000u && code != 0xFFFFFFFFu;
    return {is_exception ? ChildEnd::crashed : ChildEnd::exited, static_cast<int>(code)};
}

bool is_expected_end(const ChildEnd& e) { return e.kind == ChildEnd::exited && (e.code == 0 || e.code == -1); }

}  // namespace

std::vector<ChildEnd> run_in_children(std::size_t count, const std::function<void(std::size_t)>& work, int jobs) {
    if (const char* index = std::getenv(kWorkVariable)) run_as_child(index, work);
    std::vector<ChildEnd> ends(count);
    const Launcher launcher;
    // One wait covers every running child, and a wait takes so many handles at most.
    const std::size_t most = static_cast<std::size_t>(std::clamp(jobs, 1, MAXIMUM_WAIT_OBJECTS));
    std::vector<Running> running;
    std::size_t next = 0;
    while (next < count || !running.empty()) {
        while (next < count && running.size() < most) {
            if (HANDLE process = launcher.start(next)) running.push_back({process, next, 1});
            ++next;
        }
        if (running.empty()) continue;
        std::vector<HANDLE> handles;
        for (const Running& r : running) handles.push_back(r.process);
        const DWORD woke =
            ::WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, INFINITE);
        if (woke >= WAIT_OBJECT_0 + handles.size()) break;
        Running done = running[woke - WAIT_OBJECT_0];
        running.erase(running.begin() + (woke - WAIT_OBJECT_0));
        DWORD code = 0;
        const bool has_code = ::GetExitCodeProcess(done.process, &code) != FALSE;
        ::CloseHandle(done.process);
        if (!has_code) continue;
        const ChildEnd end = end_of(code);
        if (!is_expected_end(end) && done.attempt < kRunAttempts) {
            if (HANDLE again = launcher.start(done.index)) {
                running.push_back({again, done.index, done.attempt + 1});
                continue;
            }
        }
        ends[done.index] = end;
    }
    for (const Running& r : running) {
        ::TerminateProcess(r.process, 1);
        ::CloseHandle(r.process);
    }
    return ends;
}

}  // namespace brisela::test
