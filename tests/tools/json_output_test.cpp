// The --json of every command that prints a result, against the one schema
// of the tools (tools/brisela/json_view.h): an object; lists are arrays,
// never joined strings; times, rates, sizes and counts carry their unit in
// the field name (no "duration", "end" or "sample_rate" without one);
// features are {"name", "type", "value"}; a list holds the same kind of
// element in every command that gives it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/testhost/host_os.h"

namespace brisela {
namespace {

using nlohmann::json;

std::string build_dir() {
    // The environment variable wins over the compiled-in directory, so one test binary can be
    // pointed at another build tree.
    const char* dir = std::getenv("BRISELA_BUILD_DIR");
    return dir ? dir : BRISELA_BUILD_DIR;
}

// Fields that hold lists; none of them may be a string. (Null where a
// command has no list to give: xsampa's phones of a text it refuses, the
// units of a database without a catalogue.)
const char* const kListFields[] = {"tokens",  "words",    "phones",   "syllables", "segments", "sentences",
                                   "phrases", "features", "locales",  "patterns",  "sections", "candidates",
                                   "units",   "diphones", "failures", "questions"};
// Names of quantities without their unit: the old fields, forbidden now.
const char* const kUnitlessFields[] = {"duration", "start", "end",  "offset", "seconds",      "samples", "f0",
                                       "sample_rate", "size", "length", "skip", "program_size", "parts", "gaps"};
// Suffixes of fields that hold numbers (or lists of numbers).
const char* const kUnitSuffixes[] = {"_ms", "_hz", "_bytes", "_count", "_samples"};

// What the elements of a list are, wherever the list appears: the same
// field has one shape in every command (`say --json` and `phones --utt
// --json` disagreed on a phrase's words).
enum class Kind { string, object };
struct Shape {
    // Matched as a suffix, with "[]" standing for any element: "phrases[].words[]" also covers
    // ".sentences[].phrases[].words[]".
    const char* path;  // the end of the element's path
    Kind kind;
    const char* note;
};
// The suffix match makes "features[]" cover "language_features[]" too, while the leading dot of
// ".phones[]" keeps it from catching ".diphones[]". A list that no row matches, such as a
// top-level "words", may hold elements of either kind.
const Shape kShapes[] = {
    {"tokens[].words[]", Kind::string, "a token's words by name"},
    {"phrases[].words[]", Kind::string, "a phrase's words by name; the words themselves are the sentence's"},
    {"sentences[].words[]", Kind::object, "a sentence's words with their syllables"},
    {"syllables[].segments[]", Kind::string, "a syllable's segments by name"},
    {"sentences[].segments[]", Kind::object, "a sentence's segments with their times"},
    {"sentences[]", Kind::object, ""},
    {"features[]", Kind::object, ""},
    {".phones[]", Kind::string, "phone names"},
};

bool ends_with(const std::string& s, const std::string& tail) {
    // The length test must come first: for a shorter s the subtraction would wrap around and
    // compare would throw.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Every violation of the schema under a value, with its path.
void check_schema(const json& v, const std::string& where, std::vector<std::string>* faults) {
    // Walks the document depth first. Violations are collected rather than asserted, so one run
    // can show several of them.
    if (v.is_array()) {
        for (const Shape& shape : kShapes) {
            if (!ends_with(where + "[]", shape.path)) continue;
            for (const json& e : v)
                if (shape.kind == Kind::string ? !e.is_string() : !e.is_object())
                    faults->push_back(where + "[] holds " + e.dump().substr(0, 60) + ", not " +
                                      (shape.kind == Kind::string ? "a string" : "an object") + " (" + shape.note + ")");
        }
        // The element's index is left out of the path, so all elements of a list share the path
        // that kShapes is matched against.
        for (std::size_t k = 0; k < v.size(); ++k)
            check_schema(v[k], where + "[]", faults);
        return;
    }
    // Strings, numbers, booleans and null have no fields; the walk ends here.
    if (!v.is_object()) return;
    for (const auto& [key, value] : v.items()) {
        const std::string at = where + "." + key;
        for (const char* f : kListFields)
            if (key == f && !value.is_array() && !value.is_null()) faults->push_back(at + " is not an array");
        // The whole name must match and the value does not matter: "duration" is a fault,
        // "duration_ms" is not.
        for (const char* f : kUnitlessFields)
            if (key == f) faults->push_back(at + " names no unit");
        for (const char* s : kUnitSuffixes) {
            if (!ends_with(key, s)) continue;
            // Null is accepted as a missing quantity, and an array passes for now, until its
            // elements are looked at.
            bool is_numbers = value.is_number() || value.is_null() || value.is_array();
            // For a value that is no array this loops over an empty one and leaves the verdict as
            // it was. An empty list passes; a list with one string or one nested list fails.
            for (const json& e : value.is_array() ? value : json::array()) is_numbers = is_numbers && e.is_number();
            if (!is_numbers) faults->push_back(at + " is not a number");
        }
        // Here the name must be exactly "features"; the lists under other names ending in it are
        // held only to the object rule of kShapes. With the size fixed at 3, an additional field
        // is a fault as well, while "value" may be of any type.
        if (key == "features" && value.is_array()) {
            for (const json& f : value) {
                if (!f.is_object() || f.size() != 3 || !f["name"].is_string() || !f["type"].is_string() ||
                    !f.contains("value"))
                    faults->push_back(at + " holds " + f.dump() + ", not {name, type, value}");
            }
        }
        check_schema(value, at, faults);
    }
}

struct JsonCase {
    const char* id;
    const char* program;
    std::vector<std::string> args;       // @db, @voice, @block, @silk, @out, @fortunes: the fixture's
    std::vector<std::string> required;  // top-level fields
    const char* note;
};

// The ids must stay unique, since they become the test names. When adding accented text, mind that
// a hex escape takes in every hex digit after it: "\xC3\xB3s" is fine because s is not one, but a
// following a to f needs a split literal.
const JsonCase kCases[] = {
    {"json.1", "brisela", {"words", "--json", "El 25/12/2010 a las 10:30."}, {"tokens"}, "was an array of objects"},
    {"json.2", "brisela", {"phones", "--json", "--xsampa", "casa"}, {"words"}, "phones were a joined string"},
    {"json.3", "brisela", {"phones", "--json", "--utt", "Hola. \xC2\xBFQu\xC3\xA9 tal?"}, {"sentences"},
     "segments were joined strings"},
    {"json.4", "brisela", {"utt", "--json", "Hola. Adi\xC3\xB3s."}, {"voice", "sentences"},
     "durations were seconds in \"duration\""},
    {"json.5", "brisela", {"xsampa", "--json", "\"ka.sa"}, {"text", "phones"}, ""},
    {"json.6", "brisela", {"tokens", "--json", "a, (b)"}, {"tokens"}, ""},
    {"json.7", "brisela", {"regexp", "--list", "--json"}, {"patterns"}, ""},
    {"json.8", "brisela", {"regexp", "--json", "digits_pattern", "12"}, {"pattern", "text", "match"}, ""},
    {"json.9", "brisela", {"info", "--json"}, {"language", "language_features", "voice"}, ""},
    {"json.10", "brisela", {"voxdb", "--json", "@db"}, {"file", "header", "sections", "opened"}, ""},
    {"json.11", "brisela", {"graph", "--json", "--voice", "@db", "pau", "a", "pau"}, {"phones", "candidates"}, ""},
    {"json.12", "brisela", {"unit", "--json", "--voice", "@db", "--block", "@block", "@out"},
     {"block", "sample_count", "sample_rate_hz"}, ""},
    {"json.13", "brisela", {"silk-decode", "--json", "@silk", "@out"}, {"frame_count", "failures", "sample_count"}, ""},
    {"json.14", "brisela", {"say", "--json", "Hola."}, {"sentences", "sample_rate_hz", "audio"},
     "times were seconds in \"start\", \"end\" and \"duration\""},
    {"json.15", "voxdb", {"list", "--json", "@voice"}, {"file", "catalogue", "diphones"}, "a new listing"},
    {"json.16", "voxdb", {"units", "--json", "--codec", "2", "@out", "@raw"}, {"file", "units"}, ""},
    {"json.17", "train-durations", {"--json", "--fortunes", "@fortunes", "--max-leaves", "2"},
     {"tree", "fit_training", "fit_held_out"}, "a report of a tiny training"},
    {"json.18", "build-voice", {"formant", "--json", "--only", "a-pau", "@out"}, {"file", "unit_count", "sample_rate_hz"},
     "printed only a line of text"},
    {"json.19", "voxdb", {"list", "--json", "@db"}, {"file", "catalogue", "diphones"}, "a database without a catalogue"},
};

// gtest finds this by argument type, so it has to stay in the struct's namespace. Without it,
// gtest would print a parameter as raw bytes.
std::ostream& operator<<(std::ostream& os, const JsonCase& c) { return os << c.id; }

class JsonOutput : public testing::TestWithParam<JsonCase> {
protected:
    // Runs once before the first case, and all cases then share the directory. Every row with @out
    // therefore names the same path, so a row must not rely on what an earlier one left there.
    static void SetUpTestSuite() {
        dir_ = new testhost::ScratchDir("json_output_test");
        const std::string d = dir_->path();
        std::string raw;
        // The braces build a two-byte string, the second byte zero; parentheses would mean a count
        // and a character. The 200 bytes, read as little-endian 16-bit samples, are a ramp from 0
        // to 99.
        for (int k = 0; k < 100; ++k) raw += std::string{char(k), 0};
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before the command below reads it.
        std::ofstream(d + "/in.raw", std::ios::binary) << raw;
        // Only the header, with no frame after it: silk-decode must still exit with 0 and print
        // its full report.
        std::ofstream(d + "/empty.silk", std::ios::binary) << "#!SILK_V3";
        std::filesystem::create_directories(d + "/fortunes");
        std::ofstream(d + "/fortunes/texts", std::ios::binary)
            << "El perro de San Roque no tiene rabo.\n%\nLa casa es blanca y la puerta azul.\n%\n";
        // Builds the database behind @db, so this has to follow the writing of in.raw and precede
        // every case.
        const testhost::CommandResult r = testhost::run_command(
            testhost::quote_argument(testhost::program_path(build_dir(), "voxdb")) + " units --codec 2 " +
            testhost::quote_argument(d + "/units.db") + " " + testhost::quote_argument(d + "/in.raw"));
        // The first line printed by the command is kept as the @block argument. Without a line
        // break, find gives npos and the whole output is taken.
        block_ = r.out.substr(0, r.out.find('\n'));
    }
    static void TearDownTestSuite() { delete dir_; }
    static std::string path(const std::string& name) {
        const std::string d = dir_->path();
        if (name == "@db") return d + "/units.db";
        if (name == "@block") return block_;
        if (name == "@silk") return d + "/empty.silk";
        if (name == "@out") return d + "/out";
        if (name == "@raw") return d + "/in.raw";
        if (name == "@fortunes") return d + "/fortunes";
        if (name == "@voice") return build_dir() + "/voices/vox_es_brisela/1461204773/vox_es_brisela22v";
        // A placeholder not listed above reaches the command line unchanged.
        return name;
    }
    static testhost::ScratchDir* dir_;
    static std::string block_;
};
testhost::ScratchDir* JsonOutput::dir_ = nullptr;
std::string JsonOutput::block_;

TEST_P(JsonOutput, FollowsTheSchema) {
    const JsonCase& c = GetParam();
    if (!std::filesystem::exists(testhost::program_path(build_dir(), c.program)))
        GTEST_SKIP() << c.program << " is not built here (the Windows builds leave out train-durations)";
#ifdef _WIN32
    // The byte is read as unsigned: where char is signed, 0xC3 would be negative and never reach
    // 0x80.
    for (const std::string& a : c.args)
        for (unsigned char b : a)
            if (b >= 0x80) GTEST_SKIP() << "a Windows command line is UTF-16 text; the test host passes ASCII rows only";
#endif
    std::string line = testhost::quote_argument(testhost::program_path(build_dir(), c.program));
    // Only a leading '@' marks a placeholder, and what path() returns is quoted like any other
    // argument. An empty argument is fine here, as a[0] is then the terminating zero.
    for (const std::string& a : c.args) line += " " + testhost::quote_argument(a[0] == '@' ? path(a) : a);
    // Standard error is kept apart so that a warning cannot end up inside the text parsed as JSON.
    const testhost::CommandResult r = testhost::run_command(line, testhost::ErrorStream::separate);
    ASSERT_EQ(r.status, 0) << c.id << ": " << r.err;
    // With exceptions off, malformed output yields a discarded value, which is not an object; the
    // next assertion then fails and shows the raw text.
    const json doc = json::parse(r.out, nullptr, false);
    ASSERT_TRUE(doc.is_object()) << c.id << ": not a JSON object\n" << r.out;
    for (const std::string& key : c.required) EXPECT_TRUE(doc.contains(key)) << c.id << ": no \"" << key << "\"";
    std::vector<std::string> faults;
    // The root's path is empty, so paths in the messages begin with a dot, as in
    // ".tokens[].words".
    check_schema(doc, "", &faults);
    // At most five violations are printed for a case; the check after the loop still reports the
    // full count.
    for (std::size_t k = 0; k < faults.size() && k < 5; ++k) ADD_FAILURE() << c.id << ": " << faults[k] << " (" << c.note << ")";
    EXPECT_EQ(faults.size(), 0u) << c.id;
}

INSTANTIATE_TEST_SUITE_P(Table, JsonOutput, testing::ValuesIn(kCases), [](const auto& p) {
    // gtest allows only letters, digits and underscores in these names, so "json.1" becomes
    // "json_1".
    std::string name = p.param.id;
    for (char& ch : name)
        if (ch == '.') ch = '_';
    return name;
});

// Long texts are worked through sentence by sentence: each sentence is an
// utterance of its own, with its own pauses and times from zero.
TEST(JsonOutputSentences, EachSentenceIsAnUtterance) {
    const testhost::CommandResult r = testhost::run_command(
        testhost::quote_argument(testhost::program_path(build_dir(), "brisela")) + " utt --json " +
            testhost::quote_argument("La casa. El perro ladra. Hola."),
        testhost::ErrorStream::separate);
    ASSERT_EQ(r.status, 0) << r.err;
    const json doc = json::parse(r.out, nullptr, false);
    ASSERT_TRUE(doc.is_object()) << r.out;
    const json& sentences = doc["sentences"];
    // Fatal, because the next line indexes the second sentence.
    ASSERT_EQ(sentences.size(), 3u) << r.out;
    EXPECT_EQ(sentences[1]["text"], "El perro ladra.");
    for (const json& s : sentences) {
        ASSERT_FALSE(s["segments"].empty());
        EXPECT_EQ(s["segments"].front()["name"], "pau") << s["text"];
        EXPECT_EQ(s["segments"].back()["name"], "pau") << s["text"];
        double sum = 0;
        for (const json& g : s["segments"]) sum += g["duration_ms"].get<double>();
        // The sum of the durations equals the last end only if the segments are contiguous and
        // start at zero: 100, 80 and 120 ms must end at 300. Times counted from the start of the
        // whole text would fail from the second sentence on.
        EXPECT_NEAR(sum, s["segments"].back()["end_ms"].get<double>(), 0.01) << "times from the sentence's start";
    }
}

}  // namespace
}  // namespace brisela
