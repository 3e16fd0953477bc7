// register_voice on paths that name no regular file: a FIFO (which blocks a
// reader until a writer comes), a character device and a directory, given
// directly or found where the voice's database belongs. Each fails at once
// with the loader's message and registers nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "tools/testhost/host_os.h"
#include "tools/testhost/testhost.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace brisela {
namespace {

enum class Kind { fifo, directory, device };

struct OddFile {
    const char* id;
    Kind kind;
    bool at_database_place;  // made at dir/vox_es_brisela/1461204773/vox_es_brisela22v, dir registered
    const char* device;      // Kind::device: the path itself
    const char* note;
};

const OddFile kOddFiles[] = {
    {"odd.1", Kind::fifo, false, nullptr, "a FIFO given as the database"},
    {"odd.2", Kind::fifo, true, nullptr, "a FIFO where the voice's database belongs"},
    {"odd.3", Kind::device, false, "/dev/zero", "a character device that reads zeros"},
    {"odd.4", Kind::device, false, "/dev/null", "a character device that reads nothing"},
    {"odd.5", Kind::directory, false, nullptr, "a directory without the voice's database"},
    {"odd.6", Kind::directory, true, nullptr, "a directory where the voice's database belongs"},
};

void PrintTo(const OddFile& c, std::ostream* os) { *os << c.id; }

const testhost::Plugin& plugin() {
    static const testhost::Plugin p(std::string(BRISELA_BUILD_DIR) + "/" + testhost::kPluginFileName);
    return p;
}

// Ends a register_voice that blocks on a FIFO (a broken loader would wait for
// a writer for ever): if the call has not returned after a generous while,
// the FIFO is opened for writing once, which lets the reader go on, and the
// test fails. It never acts when the loader refuses the FIFO at once.
class FifoWatchdog {
public:
    explicit FifoWatchdog(std::string fifo) : fifo_(std::move(fifo)), thread_([this] { watch(); }) {}
    ~FifoWatchdog() { finish(); }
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
#ifndef _WIN32
        const int fd = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
#endif
    }

    std::string fifo_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    bool fired_ = false;
    std::thread thread_;
};

class OddFiles : public testing::TestWithParam<OddFile> {};

TEST_P(OddFiles, FailAtOnceWithTheLoadersMessage) {
    const OddFile& c = GetParam();
#ifdef _WIN32
    if (c.kind != Kind::directory) GTEST_SKIP() << "FIFOs and /dev devices are POSIX files";
#endif
    ASSERT_TRUE(plugin().ok()) << plugin().error();
    testhost::ScratchDir dir("odd_files_test");
    ASSERT_TRUE(dir.ok());
    const std::string database_dir = dir.path() + "/vox_es_brisela/1461204773";
    const std::string place = c.at_database_place ? database_dir + "/vox_es_brisela22v" : dir.path() + "/odd";
    std::string registered = c.at_database_place ? dir.path() : place;
    if (c.at_database_place) std::filesystem::create_directories(database_dir);
    switch (c.kind) {
    case Kind::fifo:
#ifndef _WIN32
        ASSERT_EQ(::mkfifo(place.c_str(), 0600), 0) << place;
#endif
        break;
    case Kind::directory:
        std::filesystem::create_directories(place);
        break;
    case Kind::device:
        registered = c.device;
        break;
    }
    // The path the loader tries: a directory names the database inside it.
    const std::string tried = c.kind == Kind::device ? registered
                              : c.kind == Kind::directory && !c.at_database_place
                                  ? place + "/vox_es_brisela/1461204773/vox_es_brisela22v"
                                  : place;

    FifoWatchdog watchdog(c.kind == Kind::fifo ? place : std::string());
    testing::internal::CaptureStderr();
    voice* v = plugin().register_voice(registered.c_str());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(watchdog.finish()) << c.id << ": register_voice waited on the FIFO";
    EXPECT_EQ(v, nullptr) << c.id;
    if (v) plugin().unregister_voice(v);
    EXPECT_EQ(err, "**Error: cannot open or incorrect file `" + tried + "'\n") << c.id << " (" << c.note << ")";
}

INSTANTIATE_TEST_SUITE_P(Table, OddFiles, testing::ValuesIn(kOddFiles));

}  // namespace
}  // namespace brisela
