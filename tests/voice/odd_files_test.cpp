// register_voice on paths that name no regular file: a FIFO (which blocks a
// reader until a writer comes), a character device and a directory, given
// directly or found where the voice's database belongs; on Windows the
// devices NUL, CON and CONIN$ and a named pipe (whose reads wait for the
// server to write). Each fails at once with the loader's message and
// registers nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "tools/testhost/host_os.h"
#include "tools/testhost/testhost.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace brisela {
namespace {

enum class Kind { fifo, directory, device, pipe };
enum class Where { posix, windows, everywhere };

struct OddFile {
    const char* id;
    Where where;
    Kind kind;
    bool at_database_place;  // made at dir/vox_es_brisela/1461204773/vox_es_brisela22v, dir registered
    const char* device;      // Kind::device: the path itself
    const char* note;
};

const OddFile kOddFiles[] = {
    {"odd.1", Where::posix, Kind::fifo, false, nullptr, "a FIFO given as the database"},
    {"odd.2", Where::posix, Kind::fifo, true, nullptr, "a FIFO where the voice's database belongs"},
    {"odd.3", Where::posix, Kind::device, false, "/dev/zero", "a character device that reads zeros"},
    {"odd.4", Where::posix, Kind::device, false, "/dev/null", "a character device that reads nothing"},
    {"odd.5", Where::everywhere, Kind::directory, false, nullptr, "a directory without the voice's database"},
    {"odd.6", Where::everywhere, Kind::directory, true, nullptr, "a directory where the voice's database belongs"},
    {"odd.7", Where::windows, Kind::device, false, "NUL", "the null device, which reads nothing"},
    {"odd.8", Where::windows, Kind::device, false, "CON", "the console, whose reads wait for a key"},
    {"odd.9", Where::windows, Kind::device, false, "CONIN$", "the console's input by its own name"},
    {"odd.10", Where::windows, Kind::pipe, false, nullptr,
     "a named pipe whose server never writes: a read would wait for ever"},
};

void PrintTo(const OddFile& c, std::ostream* os) { *os << c.id; }

const testhost::Plugin& plugin() {
    static const testhost::Plugin p(std::string(BRISELA_BUILD_DIR) + "/" + testhost::kPluginFileName);
    return p;
}

// Ends a register_voice that blocks (a broken loader would wait on a FIFO, a
// pipe or the console for ever): if the call has not returned after a
// generous while, the watchdog lets the reader go on where it can (it opens
// the FIFO for writing once, closes the pipe's server end) and the test
// fails; if the call still does not return, it ends the test program with a
// failure rather than leave it hanging. It never acts when the loader refuses
// the file at once.
class Watchdog {
public:
    explicit Watchdog(std::function<void()> release) : release_(std::move(release)), thread_([this] { watch(); }) {}
    ~Watchdog() { finish(); }
    bool finish() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
        return fired_;
    }

private:
    void watch() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (wake_.wait_for(lock, std::chrono::seconds(60), [this] { return done_; })) return;
        fired_ = true;
        if (release_) release_();
        if (wake_.wait_for(lock, std::chrono::seconds(30), [this] { return done_; })) return;
        // Standard error is being captured: the reason goes to standard output.
        std::printf("odd_files_test: register_voice never returned\n");
        std::fflush(stdout);
        std::_Exit(1);
    }

    std::function<void()> release_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    bool fired_ = false;
    std::thread thread_;
};

#ifdef _WIN32
// The server end of a named pipe of its own name, never written to.
class PipeServer {
public:
    PipeServer() {
        static unsigned serial = 0;
        name_ = "\\\\.\\pipe\\brisela_odd_files." + std::to_string(testhost::process_id()) + "." +
                std::to_string(serial++);
        handle_ = ::CreateNamedPipeA(name_.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096,
                                     0, nullptr);
    }
    ~PipeServer() { close(); }
    PipeServer(const PipeServer&) = delete;
    PipeServer& operator=(const PipeServer&) = delete;
    bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }
    const std::string& name() const { return name_; }
    // A reader waiting on the pipe then sees it broken.
    void close() {
        if (!ok()) return;
        ::DisconnectNamedPipe(handle_);
        ::CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    std::string name_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};
#endif

class OddFiles : public testing::TestWithParam<OddFile> {};

TEST_P(OddFiles, FailAtOnceWithTheLoadersMessage) {
    const OddFile& c = GetParam();
#ifdef _WIN32
    if (c.where == Where::posix) GTEST_SKIP() << "FIFOs and /dev devices are POSIX files";
#else
    if (c.where == Where::windows) GTEST_SKIP() << "Windows devices and named pipes";
#endif
    ASSERT_TRUE(plugin().ok()) << plugin().error();
    testhost::ScratchDir dir("odd_files_test");
    ASSERT_TRUE(dir.ok());
    const std::string database_dir = dir.path() + "/vox_es_brisela/1461204773";
    std::string place = c.at_database_place ? database_dir + "/vox_es_brisela22v" : dir.path() + "/odd";
    if (c.at_database_place) std::filesystem::create_directories(database_dir);
    std::function<void()> release;
#ifdef _WIN32
    PipeServer pipe;
#endif
    switch (c.kind) {
    case Kind::fifo:
#ifndef _WIN32
        ASSERT_EQ(::mkfifo(place.c_str(), 0600), 0) << place;
        release = [place] {
            const int fd = ::open(place.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
        };
#endif
        break;
    case Kind::pipe:
#ifdef _WIN32
        ASSERT_TRUE(pipe.ok()) << pipe.name() << ": error " << ::GetLastError();
        place = pipe.name();
        release = [&pipe] { pipe.close(); };
#endif
        break;
    case Kind::directory:
        std::filesystem::create_directories(place);
        break;
    case Kind::device:
        place = c.device;
        break;
    }
    const std::string registered = c.at_database_place ? dir.path() : place;
    // The path the loader tries: a directory names the database inside it.
    const std::string tried = c.kind == Kind::directory && !c.at_database_place
                                  ? place + "/vox_es_brisela/1461204773/vox_es_brisela22v"
                                  : place;

    Watchdog watchdog(release);
    testing::internal::CaptureStderr();
    voice* v = plugin().register_voice(registered.c_str());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(watchdog.finish()) << c.id << ": register_voice waited on " << place;
    EXPECT_EQ(v, nullptr) << c.id;
    if (v) plugin().unregister_voice(v);
    EXPECT_EQ(err, "**Error: cannot open or incorrect file `" + tried + "'\n") << c.id << " (" << c.note << ")";
}

INSTANTIATE_TEST_SUITE_P(Table, OddFiles, testing::ValuesIn(kOddFiles));

}  // namespace
}  // namespace brisela
