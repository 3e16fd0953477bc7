// The brisela command's info view, run as the built binary: the language
// record, the language features with their types, the voice's features with
// their values, and exit status 1 with the loader's message for an unusable
// database.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tools/testhost/host_os.h"
#include "tools/voxdb/voxdb_writer.h"

namespace brisela {
namespace {

using TempDir = testhost::ScratchDir;

std::string build_dir() {
    const char* dir = std::getenv("BRISELA_BUILD_DIR");
    return dir ? dir : BRISELA_BUILD_DIR;
}

struct RunResult {
    int status;
    std::vector<std::string> out;  // stdout lines
    std::string err;
};

RunResult run_brisela(const std::string& args) {
    testhost::CommandResult c = testhost::run_command(
        testhost::quote_argument(testhost::program_path(build_dir(), "brisela")) + " " + args,
        testhost::ErrorStream::separate);
    RunResult r{c.status, {}, c.err};
    std::istringstream lines(c.out);
    for (std::string line; std::getline(lines, line);) r.out.push_back(line);
    return r;
}

// Index of the first line equal to text, or -1.
int find_line(const std::vector<std::string>& lines, const std::string& text) {
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (lines[k] == text) return static_cast<int>(k);
    }
    return -1;
}

// The line of a listed feature: "  NAME  SHOWN" with the name padded.
bool feature_line_is(const std::string& line, const std::string& name, const std::string& shown) {
    std::istringstream in(line);
    std::string n;
    in >> n;
    std::string rest;
    std::getline(in, rest);
    rest.erase(0, rest.find_first_not_of(' '));
    return line.rfind("  ", 0) == 0 && n == name && rest == shown;
}

TEST(InfoCommand, PrintsLanguageAndVoice) {
    TempDir dir;
    tools::VoxdbPlan plan = tools::minimal_voice_plan("vox_es_brisela", 1461204773u, {"pau-a", "a-pau"});
    plan.sample_rate = 16000;
    tools::DurationModel m;
    m.strings = {"pau"};
    m.stats = {{0, 320, 79}};
    m.nodes = {{255, 0, 0}};
    tools::add_duration_model(plan, m);
    ASSERT_TRUE(tools::write_voxdb_file(dir.path() + "/vox_es_brisela/1461204773/vox_es_brisela22v", plan));

    RunResult r = run_brisela("info --voice " + testhost::quote_argument(dir.path()));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    ASSERT_GE(r.out.size(), 4u);
    EXPECT_EQ(r.out[0], "language: spanish");
    EXPECT_EQ(r.out[1], "locales: es-ES es-US");
    EXPECT_EQ(r.out[2].rfind("language features (", 0), 0u) << r.out[2];

    // Language features newest first: "encoding", installed first, closes the list.
    int ffuncs = -1;
    for (std::size_t k = 3; k < r.out.size(); ++k) {
        if (r.out[k].rfind("language feature functions: ", 0) == 0) {
            ffuncs = static_cast<int>(k);
            break;
        }
    }
    ASSERT_GT(ffuncs, 3);
    EXPECT_TRUE(feature_line_is(r.out[static_cast<std::size_t>(ffuncs) - 1], "encoding", "string"))
        << r.out[static_cast<std::size_t>(ffuncs) - 1];
    int phoneset = -1, silence = -1;
    for (int k = 3; k < ffuncs; ++k) {
        if (feature_line_is(r.out[static_cast<std::size_t>(k)], "phoneset", "phoneset")) phoneset = k;
        if (feature_line_is(r.out[static_cast<std::size_t>(k)], "silence", "string")) silence = k;
    }
    EXPECT_GT(phoneset, silence) << "silence is installed after phoneset";
    EXPECT_GT(silence, 0);

    int voice = find_line(r.out, "voice: " + dir.path());
    ASSERT_GT(voice, ffuncs);
    ASSERT_LT(static_cast<std::size_t>(voice) + 2, r.out.size());
    EXPECT_EQ(r.out[static_cast<std::size_t>(voice) + 1].rfind("voice features (", 0), 0u);
    EXPECT_TRUE(feature_line_is(r.out[static_cast<std::size_t>(voice) + 2], "eng_version", "string \"1.6.71\""));
    EXPECT_TRUE(feature_line_is(r.out.back(), "name", "string \"vox_es_brisela\"")) << "the first entry set comes last";
    auto has = [&](const std::string& name, const std::string& shown) {
        for (std::size_t k = static_cast<std::size_t>(voice) + 2; k < r.out.size(); ++k) {
            if (feature_line_is(r.out[k], name, shown)) return true;
        }
        return false;
    };
    EXPECT_TRUE(has("viterbi_beam", "int 50"));
    EXPECT_TRUE(has("sample_rate", "int 16000"));
    EXPECT_TRUE(has("duration_stretch", "float 1"));
    EXPECT_TRUE(has("diphonedb", "diphonedb"));
    EXPECT_TRUE(has("pitchmarks_on_fly", "int 0"));
    EXPECT_TRUE(has("checksum", "string \"1461204773;1506418391\""));
    EXPECT_TRUE(has("blacklist", "list of blacklist"));
}

TEST(InfoCommand, DefaultVoiceDatabaseOfTheBuild) {
    RunResult r = run_brisela("info");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The command's directory as the system names it, which is this test's own.
    EXPECT_NE(find_line(r.out, "voice: " + testhost::executable_dir() + "/voices"), -1);
}

TEST(InfoCommand, UnusableDatabaseExitsWithStatus1AndTheLoadersMessage) {
    TempDir dir;
    std::string missing = dir.path() + "/nothing_here";
    RunResult r = run_brisela("info --voice " + testhost::quote_argument(missing));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "**Error: cannot open or incorrect file `" + missing + "'\n");

    // A database of another edition or name: the loader is silent by design,
    // so the command says what it found and what the voice accepts (it used
    // to exit 1 with no message at all).
    struct Refused {
        const char* id;
        const char* name;
        std::uint32_t identity;
        const char* expected;  // the whole message after the path
        const char* note;
    };
    const Refused cases[] = {
        {"refused.1", "vox_es_brisela", 7u, ": its identity is 7, the voice takes 1461204773 or 1506418391",
         "another identity"},
        {"refused.2", "vox_en_other", 1461204773u,
         ": its database name is \"vox_en_other\", the voice takes \"vox_es_brisela\" (or that name followed by '_'"
         " and more)",
         "another name"},
    };
    for (const Refused& c : cases) {
        tools::VoxdbPlan plan = tools::minimal_voice_plan(c.name, c.identity, {"pau-a", "a-pau"});
        std::string path = dir.path() + "/" + c.id + "22v";
        ASSERT_TRUE(tools::write_voxdb_file(path, plan));
        RunResult other = run_brisela("info --voice " + testhost::quote_argument(path));
        EXPECT_EQ(other.status, 1) << c.id << ": " << c.note;
        EXPECT_EQ(other.err, "brisela info: the voice refuses " + path + c.expected + "\n") << c.id << ": " << c.note;
    }
    // In a directory, the file of the expected layout and what it holds.
    tools::VoxdbPlan plan = tools::minimal_voice_plan("vox_es_brisela", 7u, {"pau-a", "a-pau"});
    const std::string file = dir.path() + "/voices/vox_es_brisela/1461204773/vox_es_brisela22v";
    ASSERT_TRUE(tools::write_voxdb_file(file, plan));
    RunResult in_dir = run_brisela("info --voice " + testhost::quote_argument(dir.path() + "/voices"));
    EXPECT_EQ(in_dir.status, 1);
    EXPECT_NE(in_dir.err.find("the voice refuses " + file + ": its identity is 7"), std::string::npos) << in_dir.err;
    EXPECT_NE(in_dir.err.find("a voice directory DIR holds DIR/vox_es_brisela/IDENTITY/vox_es_brisela22v"),
              std::string::npos)
        << in_dir.err;
}

}  // namespace
}  // namespace brisela
