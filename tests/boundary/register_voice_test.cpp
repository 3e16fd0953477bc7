// register_voice and unregister_voice: the voice's features in build order,
// the opened database, the blacklist of the matching edition, and failures
// that leave nothing behind. Through the exports linked into this binary, and
// through the plug-in loaded with dlopen by the test host.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "boundary/boundary.h"
#include "core/core.h"
#include "tools/testhost/testhost.h"
#include "tools/voxdb/voxdb_writer.h"

extern "C" {
brisela::voice* register_voice(const char* path) noexcept;
void unregister_voice(brisela::voice* v) noexcept;
}

namespace brisela {
namespace {

using namespace core;

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "register_voice_test.XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        path_ = mkdtemp(buf.data());
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A two-diphone database of the given edition where the voice looks for it in dir.
std::string write_database(const std::string& dir, std::uint32_t identity) {
    tools::VoxdbPlan plan = tools::minimal_voice_plan("vox_es_brisela", identity, {"pau-a", "a-pau"});
    tools::DurationModel m;
    m.strings = {"pau"};
    m.stats = {{0, 320, 79}};
    m.nodes = {{255, 0, 0}};
    tools::add_duration_model(plan, m);
    std::string path = dir + "/vox_es_brisela/1461204773/vox_es_brisela22v";
    EXPECT_TRUE(tools::write_voxdb_file(path, plan));
    return path;
}

std::string plugin_path() {
    const char* dir = std::getenv("BRISELA_BUILD_DIR");
    return std::string(dir ? dir : BRISELA_BUILD_DIR) + "/voice_es_brisela.so";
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

void expect_voice_features(const features* f, std::uint32_t identity) {
    std::vector<std::string> walked;
    for (const feature_pair* p = f->head; p; p = p->next) walked.insert(walked.begin(), p->name);
    std::vector<std::string> expected;
    for (const char* n : kVoiceEntries) {
        if (features_has(f, n)) expected.push_back(n);
    }
    EXPECT_EQ(walked, expected) << "entries in build order, nothing else";
    for (const char* n : kRequiredEntries) EXPECT_TRUE(features_has(f, n)) << n;
    ASSERT_NE(f->head, nullptr);
    EXPECT_STREQ(f->head->name, "eng_version");

    EXPECT_STREQ(features_get_string(f, "name"), "vox_es_brisela");
    EXPECT_STREQ(features_get_string(f, "voxdbname"), "vox_es_brisela");
    EXPECT_STREQ(features_get_string(f, "checksum"), "1461204773;1506418391");
    EXPECT_STREQ(features_get_string(f, "voxdb_format"), "22v");
    EXPECT_STREQ(features_get_string(f, "voice_name"), "Brisela");
    EXPECT_STREQ(features_get_string(f, "voice_name_ascii"), "Brisela");
    EXPECT_STREQ(features_get_string(f, "voice_gender"), "Female");
    EXPECT_STREQ(features_get_string(f, "voice_age"), "39");
    EXPECT_STREQ(features_get_string(f, "language_code"), "es-ES");
    EXPECT_STREQ(features_get_string(f, "language_name"), "Castilian Spanish");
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
    ASSERT_EQ(value_type(dbv), kTypeDiphonedb);
    const diphonedb* db = value_as_diphonedb(dbv);
    EXPECT_STREQ(db->name, "vox_es_brisela");
    EXPECT_EQ(db->identity, identity);
    EXPECT_EQ(db->diphone_count, 2);

    // One block: the edition's blacklist.
    val* bl = features_get(f, "blacklist");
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
    voice* v = boundary::build_voice(path.c_str());
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(value_as_diphonedb(features_get(v->feats, "diphonedb"))->file->path, path.c_str());
    boundary::destroy_voice(v);
}

TEST(RegisterVoice, NoPathOpensTheVoiceNameInTheWorkingDirectory) {
    TempDir dir;
    std::string path = write_database(dir.path() + "/written", 1461204773u);
    std::filesystem::rename(path, dir.path() + "/vox_es_brisela");
    std::string cwd = std::filesystem::current_path().string();
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    voice* v = register_voice(nullptr);
    ASSERT_EQ(chdir(cwd.c_str()), 0);
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(value_as_diphonedb(features_get(v->feats, "diphonedb"))->file->path, "vox_es_brisela");
    unregister_voice(v);
}

TEST(RegisterVoice, AnotherEditionGivesNoneSilently) {
    TempDir dir;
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

TEST(RegisterVoice, UnregisterOfNoneDoesNothing) {
    unregister_voice(nullptr);
    boundary::destroy_voice(nullptr);
}

TEST(RegisterVoice, ThroughThePluginLoadedLikeAHost) {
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
    EXPECT_NE(features_get(v->feats, "diphonedb"), features_get(w->feats, "diphonedb"));
    plugin.unregister_voice(v);
    EXPECT_EQ(features_get_int(w->feats, "viterbi_beam"), 50);
    plugin.unregister_voice(w);
    plugin.unregister_voice(nullptr);
}

}  // namespace
}  // namespace brisela
