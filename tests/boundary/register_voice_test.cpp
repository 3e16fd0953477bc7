// register_voice and unregister_voice: the voice's features in build order,
// the opened database, the blacklist of the matching edition, and failures
// that leave nothing behind. Through the exports linked into this binary, and
// through the plug-in loaded with dlopen by the test host.
#include <gtest/gtest.h>

#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "boundary/boundary.h"
#include "core/core.h"
#include "tools/testhost/host_os.h"
#include "tools/testhost/testhost.h"
#include "tools/voxdb/voxdb_writer.h"

extern "C" {
// Declared by hand with C linkage, so calls made directly from these tests reach the exports
// linked into this binary and not the plug-in. A null result means that no voice was made. A voice
// that was made goes back through the matching release function.
brisela::voice* register_voice(const char* path) noexcept;
void unregister_voice(brisela::voice* v) noexcept;
}

namespace brisela {
namespace {

using namespace core;

using TempDir = testhost::ScratchDir;

// A two-diphone database of the given edition where the voice looks for it in dir.
std::string write_database(const std::string& dir, std::uint32_t identity) {
    // The identity is stored inside the file, while the directory below keeps the name 1461204773
    // whatever edition is asked for. A database with identity 1506418391 is therefore still found
    // by a caller that passes only dir.
    tools::VoxdbPlan plan = tools::minimal_voice_plan("vox_es_brisela", identity, {"pau-a", "a-pau"});
    tools::DurationModel m;
    m.strings = {"pau"};
    m.stats = {{0, 320, 79}};
    m.nodes = {{255, 0, 0}};
    tools::add_duration_model(plan, m);
    std::string path = dir + "/vox_es_brisela/1461204773/vox_es_brisela22v";
    // An ASSERT macro needs a function returning void, so a failed write is only recorded here and
    // the path is returned all the same. The calling test goes on and fails again when it
    // registers the voice.
    EXPECT_TRUE(tools::write_voxdb_file(path, plan));
    return path;
}

std::string plugin_path() {
    // The environment variable wins over the directory compiled in, so the same test binary can be
    // pointed at a plug-in built elsewhere.
    const char* dir = std::getenv("BRISELA_BUILD_DIR");
    return std::string(dir ? dir : BRISELA_BUILD_DIR) + "/" + testhost::kPluginFileName;
}

// The voice's entries in build order; the set lists them newest first.
const char* const kVoiceEntries[] = {
    "name", "voxdbname", "checksum", "voxdb_format", "voice_name", "voice_name_ascii", "voice_gender",
    "voice_age", "language_code", "language_name", "vox_lexicon", "duration_stretch", "duration_func",
    "zdur_cart", "sample_rate", "diphonedb", "pitchmarks_on_fly", "diphone_graph_func", "viterbi_beam",
    "blacklist", "eng_version",
};
// Entries every voice has already; the others arrive with their stages.
const char* const kRequiredEntries[] = {
    "name", "voxdbname", "checksum", "voxdb_format", "voice_name", "voice_name_ascii", "voice_gender",
    "voice_age", "language_code", "language_name", "duration_stretch", "zdur_cart", "sample_rate",
    "diphonedb", "pitchmarks_on_fly", "viterbi_beam", "blacklist", "eng_version",
};

// Shared by the tests of the linked exports and of the plug-in, so both are held to the same
// entries. An ASSERT that fails in here leaves only this helper, and the calling test continues
// and still releases its voice.
void expect_voice_features(const features* f, std::uint32_t identity) {
    std::vector<std::string> walked;
    // Each name is inserted at the front, which turns the newest-first list round: a walk that
    // meets "eng_version" first and "name" last gives a vector from "name" to "eng_version".
    for (const feature_pair* p = f->head; p; p = p->next) walked.insert(walked.begin(), p->name);
    std::vector<std::string> expected;
    // Only names that are present are expected, so "vox_lexicon", "duration_func" and
    // "diphone_graph_func" may be absent. An unlisted name, a name stored twice or a changed order
    // still makes the two vectors differ.
    for (const char* n : kVoiceEntries) {
        if (features_has(f, n)) expected.push_back(n);
    }
    EXPECT_EQ(walked, expected) << "entries in build order, nothing else";
    for (const char* n : kRequiredEntries) EXPECT_TRUE(features_has(f, n)) << n;
    ASSERT_NE(f->head, nullptr);
    EXPECT_STREQ(f->head->name, "eng_version");

    EXPECT_STREQ(features_get_string(f, "name"), "vox_es_brisela");
    EXPECT_STREQ(features_get_string(f, "voxdbname"), "vox_es_brisela");
    // This text names both accepted identities and is the same for either edition. Which edition
    // was really opened is checked further down, on the database's own identity.
    EXPECT_STREQ(features_get_string(f, "checksum"), "1461204773;1506418391");
    EXPECT_STREQ(features_get_string(f, "voxdb_format"), "22v");
    EXPECT_STREQ(features_get_string(f, "voice_name"), "Brisela");
    EXPECT_STREQ(features_get_string(f, "voice_name_ascii"), "Brisela");
    EXPECT_STREQ(features_get_string(f, "voice_gender"), "Female");
    EXPECT_STREQ(features_get_string(f, "voice_age"), "39");
    EXPECT_STREQ(features_get_string(f, "language_code"), "es-ES");
    EXPECT_STREQ(features_get_string(f, "language_name"), "Castilian Spanish");
    // The type is checked apart from the number, so an entry stored under another type fails even
    // if its getter would answer the same value.
    EXPECT_EQ(value_type(features_get(f, "duration_stretch")), kTypeFloat);
    EXPECT_EQ(features_get_float(f, "duration_stretch"), 1.0f);
    EXPECT_EQ(value_type(features_get(f, "zdur_cart")), kTypeZdurCart);
    EXPECT_EQ(value_type(features_get(f, "sample_rate")), kTypeInt);
    EXPECT_EQ(features_get_int(f, "sample_rate"), 22050);
    EXPECT_EQ(value_type(features_get(f, "pitchmarks_on_fly")), kTypeInt);
    EXPECT_EQ(features_get_int(f, "pitchmarks_on_fly"), 0);
    EXPECT_EQ(value_type(features_get(f, "viterbi_beam")), kTypeInt);
    EXPECT_EQ(features_get_int(f, "viterbi_beam"), 50);
    EXPECT_STREQ(features_get_string(f, "eng_version"), "1.6.71");

    val* dbv = features_get(f, "diphonedb");
    // This has to stop the helper on a wrong type, because the lines after it read the object as a
    // diphonedb.
    ASSERT_EQ(value_type(dbv), kTypeDiphonedb);
    const diphonedb* db = value_as_diphonedb(dbv);
    EXPECT_STREQ(db->name, "vox_es_brisela");
    EXPECT_EQ(db->identity, identity);
    EXPECT_EQ(db->diphone_count, 2);

    // One block: the edition's blacklist.
    val* bl = features_get(f, "blacklist");
    // Checked from the outside in: a list cell, then its head's type, and only then the cast of
    // the untyped object pointer. Without the type check the cast could read some other object as
    // a blacklist block.
    ASSERT_TRUE(is_list_cell(bl));
    EXPECT_EQ(value_list_length(bl), 1);
    val* head = value_head(bl);
    ASSERT_EQ(value_type(head), kTypeBlacklist);
    const auto* block = static_cast<const blacklist_block*>(head->second.object);
    EXPECT_EQ(block->count, 2);
    EXPECT_EQ(block->units[0], 375062);
    EXPECT_EQ(block->units[1], 375063);
}

TEST(RegisterVoice, BothEditionsThroughTheExports) {
    for (std::uint32_t identity : {1461204773u, 1506418391u}) {
        TempDir dir;
        write_database(dir.path(), identity);
        // Capturing starts before the call and is ended before the first ASSERT. If an ASSERT
        // returned in between, standard error would stay redirected for the tests that follow.
        testing::internal::CaptureStderr();
        voice* v = register_voice(dir.path().c_str());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        ASSERT_NE(v, nullptr) << identity;
        EXPECT_EQ(v->unused2, nullptr);
        EXPECT_EQ(v->unused3, nullptr);
        expect_voice_features(v->feats, identity);
        unregister_voice(v);
    }
}

TEST(RegisterVoice, DatabaseFileGivenDirectly) {
    TempDir dir;
    std::string path = write_database(dir.path(), 1461204773u);
    // Calls the boundary functions directly instead of the exports, and destroy_voice is the
    // partner of build_voice. The path kept in the open database must equal the given one, which
    // shows that no directory layout was appended to a path that is already a file.
    voice* v = boundary::build_voice(path.c_str());
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(value_as_diphonedb(features_get(v->feats, "diphonedb"))->file->path, path.c_str());
    boundary::destroy_voice(v);
}

TEST(RegisterVoice, NoPathOpensTheVoiceNameInTheWorkingDirectory) {
    TempDir dir;
    // The helper creates a directory called vox_es_brisela, the very name the file needs in the
    // working directory. Writing under "/written" first keeps that name free for the rename.
    std::string path = write_database(dir.path() + "/written", 1461204773u);
    std::filesystem::rename(path, dir.path() + "/vox_es_brisela");
    std::string cwd = std::filesystem::current_path().string();
    std::filesystem::current_path(dir.path());
    voice* v = register_voice(nullptr);
    // The working directory belongs to the whole process. It is put back before the ASSERT, so a
    // failure cannot leave later tests running inside the scratch directory.
    std::filesystem::current_path(cwd);
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(value_as_diphonedb(features_get(v->feats, "diphonedb"))->file->path, "vox_es_brisela");
    unregister_voice(v);
}

TEST(RegisterVoice, AnotherEditionGivesNoneSilently) {
    TempDir dir;
    // One above the accepted 1461204773. The file is complete and lies where the voice looks for
    // it, so the identity is the only thing left to refuse.
    write_database(dir.path(), 1461204774u);
    testing::internal::CaptureStderr();
    voice* v = register_voice(dir.path().c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(v, nullptr);
}

TEST(RegisterVoice, MissingDatabaseGivesNoneWithTheLoadersMessage) {
    TempDir dir;
    testing::internal::CaptureStderr();
    voice* v = register_voice(dir.path().c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "**Error: cannot open or incorrect file `" + dir.path() +
                  "/vox_es_brisela/1461204773/vox_es_brisela22v'\n");
    EXPECT_EQ(v, nullptr);
}

// A file that cannot be read while the object lives: on Windows another
// handle holds it with no sharing; on POSIX its permission bits are taken away
// (which does not stop root, so the case is skipped there).
class UnreadableFile {
public:
    explicit UnreadableFile(const std::string& path) {
#ifdef _WIN32
        // A share mode of 0 makes other attempts to open the file fail until this handle is
        // closed.
        handle_ = ::CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ok_ = handle_ != INVALID_HANDLE_VALUE;
#else
        path_ = path;
        // For root, or when the file is missing, ok_ stays false. Nothing is changed then, the
        // destructor has nothing to undo, and the test can skip.
        ok_ = ::geteuid() != 0 && std::filesystem::exists(path);
        if (ok_) std::filesystem::permissions(path, std::filesystem::perms::none);
#endif
    }
    ~UnreadableFile() {
#ifdef _WIN32
        if (ok_) ::CloseHandle(handle_);
#else
        if (ok_) std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
#endif
    }
    // A copy would undo the lock a second time, closing the same handle twice on Windows.
    UnreadableFile(const UnreadableFile&) = delete;
    UnreadableFile& operator=(const UnreadableFile&) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_ = false;
#ifdef _WIN32
    HANDLE handle_ = INVALID_HANDLE_VALUE;
#else
    std::string path_;
#endif
};

// Databases the loader cannot use: each gives none with the loader's one
// line naming the path it tried, and leaves no file or mapping handle open.
TEST(RegisterVoice, UnusableDatabasesLeaveNothingOpen) {
    struct Case {
        // Each case has its own builder because some only compose a path and others must create or
        // damage files first. The path given and the path reported are separate, since a directory
        // is reported with the database layout appended: dir becomes dir + kFile.
        const char* id;
        // Makes the case in dir; answers the path to register and the path the message names.
        std::function<void(const std::string& dir, std::string* given, std::string* tried)> make;
        const char* note;
    };
    const std::string kFile = "/vox_es_brisela/1461204773/vox_es_brisela22v";
    const Case cases[] = {
        {"unusable.1",
         [](const std::string& dir, std::string* given, std::string* tried) { *given = *tried = dir + "/none"; },
         "a path that does not exist"},
        {"unusable.2",
         [&](const std::string& dir, std::string* given, std::string* tried) {
             *given = dir;
             *tried = dir + kFile;
         },
         "a directory without the database"},
        {"unusable.3",
         [&](const std::string& dir, std::string* given, std::string* tried) {
             // The last component is created as a directory too, so the expected name exists but
             // is no regular file.
             std::filesystem::create_directories(dir + kFile);
             *given = dir;
             *tried = dir + kFile;
         },
         "a directory where the database file belongs"},
        {"unusable.4",
         [](const std::string& dir, std::string* given, std::string* tried) {
             std::string path = write_database(dir, 1461204773u);
             std::filesystem::resize_file(path, std::filesystem::file_size(path) - 1);
             *given = *tried = path;
         },
         "a file one byte shorter than its sections: the mapping is refused after the file was opened"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::string given, tried;
        c.make(dir.path(), &given, &tried);
        // Counted after the case's files are made and before the capture starts. The capture keeps
        // a duplicate descriptor until its text is fetched, so the second count must come after
        // that.
        const std::size_t before = testhost::open_handle_count();
        testing::internal::CaptureStderr();
        voice* v = register_voice(given.c_str());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "**Error: cannot open or incorrect file `" + tried + "'\n")
            << c.id << ": " << c.note;
        EXPECT_EQ(v, nullptr) << c.id;
        // With the expected null this does nothing. If a voice was made after all, it is released
        // here and does not disturb the cases that follow.
        unregister_voice(v);
        EXPECT_EQ(testhost::open_handle_count(), before) << c.id << ": " << c.note;
    }
}

TEST(RegisterVoice, LockedOrUnreadableDatabaseLeavesNothingOpen) {
    TempDir dir;
    std::string path = write_database(dir.path(), 1461204773u);
    // Declared after dir and so destroyed before it: the file is released before the scratch
    // directory goes away. On Windows the lock's own handle is already open when the count is
    // taken, so it is in both counts.
    UnreadableFile lock(path);
    if (!lock.ok()) GTEST_SKIP() << "permission bits do not stop this user from reading a file";
    const std::size_t before = testhost::open_handle_count();
    testing::internal::CaptureStderr();
    voice* v = register_voice(path.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "**Error: cannot open or incorrect file `" + path + "'\n");
    EXPECT_EQ(v, nullptr);
    EXPECT_EQ(testhost::open_handle_count(), before);
}

// The standard error stream of the process sent to a file while the object
// lives: the Windows standard error handle, or descriptor 2 on POSIX. What the
// plug-in writes there is then read back as raw bytes.
class ErrorStreamToFile {
public:
    explicit ErrorStreamToFile(const std::string& path) : path_(path) {
        // Text still buffered from earlier belongs to the old target and must leave before the
        // switch.
        std::fflush(stderr);
#ifdef _WIN32
        saved_ = ::GetStdHandle(STD_ERROR_HANDLE);
        file_ = ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
        ::SetStdHandle(STD_ERROR_HANDLE, file_);
#else
        // The duplicate keeps the original stream reachable. Once descriptor 2 refers to the new
        // file, closing f drops only the extra descriptor, and writes to 2 still arrive there.
        saved_ = ::dup(2);
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ::dup2(::fileno(f), 2);
        std::fclose(f);
#endif
    }
    std::string bytes() {
        // Ends the redirection first, so the text is flushed and the file closed before it is
        // read. Binary mode then keeps any CR LF visible.
        restore();
        std::ifstream in(path_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ~ErrorStreamToFile() { restore(); }
    ErrorStreamToFile(const ErrorStreamToFile&) = delete;
    ErrorStreamToFile& operator=(const ErrorStreamToFile&) = delete;

private:
    void restore() {
        // Both bytes() and the destructor come here. A second pass would close the saved
        // descriptor or the file handle again.
        if (restored_) return;
        restored_ = true;
        std::fflush(stderr);
#ifdef _WIN32
        ::SetStdHandle(STD_ERROR_HANDLE, saved_);
        ::CloseHandle(file_);
#else
        ::dup2(saved_, 2);
        ::close(saved_);
#endif
    }
    std::string path_;
    bool restored_ = false;
#ifdef _WIN32
    HANDLE saved_;
    HANDLE file_;
#else
    int saved_;
#endif
};

// On Windows the C runtime's stderr is the host's and writes CR LF in text
// mode: the loader's line must still arrive as its exact bytes.
TEST(RegisterVoice, LoadersMessageReachesTheErrorStreamByteForByte) {
    TempDir dir;
    std::string missing = dir.path() + "/none";
    std::string bytes;
    {
        ErrorStreamToFile err(dir.path() + "/stderr");
        EXPECT_EQ(register_voice(missing.c_str()), nullptr);
        bytes = err.bytes();
    }
    EXPECT_EQ(bytes, "**Error: cannot open or incorrect file `" + missing + "'\n");
}

TEST(RegisterVoice, RegisteredAndUnregisteredLeavesNothingOpen) {
    TempDir dir;
    std::string path = write_database(dir.path(), 1461204773u);
    const std::size_t before = testhost::open_handle_count();
    voice* v = register_voice(path.c_str());
    ASSERT_NE(v, nullptr);
    // Shows that the handle count does notice an open database; without it the equality at the end
    // could pass for a counter that never moves.
    EXPECT_GT(testhost::open_handle_count(), before) << "the mapping holds the file while the voice lives";
    unregister_voice(v);
    EXPECT_EQ(testhost::open_handle_count(), before);
}

TEST(RegisterVoice, UnregisterOfNoneDoesNothing) {
    unregister_voice(nullptr);
    boundary::destroy_voice(nullptr);
}

TEST(RegisterVoice, ThroughThePluginLoadedLikeAHost) {
    // Declared first, so the library is unloaded last. Voices made by the plug-in are also
    // released through it, not through the exports linked into this binary.
    testhost::Plugin plugin(plugin_path());
    ASSERT_TRUE(plugin.ok()) << plugin.error();
    TempDir dir;
    write_database(dir.path(), 1506418391u);
    voice* v = plugin.register_voice(dir.path().c_str());
    ASSERT_NE(v, nullptr);
    expect_voice_features(v->feats, 1506418391u);
    // Two voices at once are independent.
    voice* w = plugin.register_voice(dir.path().c_str());
    ASSERT_NE(w, nullptr);
    // The two sets must hold different database values. Releasing v first and then reading from w
    // shows that w does not depend on anything v owned.
    EXPECT_NE(features_get(v->feats, "diphonedb"), features_get(w->feats, "diphonedb"));
    plugin.unregister_voice(v);
    EXPECT_EQ(features_get_int(w->feats, "viterbi_beam"), 50);
    plugin.unregister_voice(w);
    plugin.unregister_voice(nullptr);
}

}  // namespace
}  // namespace brisela
