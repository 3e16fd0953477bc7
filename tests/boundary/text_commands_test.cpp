// The text debugging views of the brisela command: `regexp --list`,
// `regexp [--latin1] NAME TEXT` and `tokens TEXT`, run as a host integrator
// runs them (UTF-8 arguments, UTF-8 output).
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tools/testhost/host_os.h"

namespace brisela {
namespace {

// The environment variable takes precedence over the directory compiled in.
std::string build_dir() {
    const char* dir = std::getenv("BRISELA_BUILD_DIR");
    return dir ? dir : BRISELA_BUILD_DIR;
}

struct RunResult {
    int status;
    std::vector<std::string> out;  // stdout lines
};

// Quoting each argument separately lets texts with spaces, tabs or bars reach the command as one
// argument. Error output is discarded, so tests here can judge only the status and the standard
// output.
RunResult run_brisela(const std::vector<std::string>& args) {
    std::string line = testhost::quote_argument(testhost::program_path(build_dir(), "brisela"));
    for (const std::string& a : args) line += " " + testhost::quote_argument(a);
    testhost::CommandResult c = testhost::run_command(line, testhost::ErrorStream::discarded);
    RunResult r{c.status, {}};
    std::istringstream lines(c.out);
    // The newline is dropped from each line, a final newline adds no empty entry, and empty output
    // gives an empty vector.
    for (std::string l; std::getline(lines, l);) r.out.push_back(l);
    return r;
}

TEST(TextCommands, RegexpListGivesEveryStoredProgramWithItsSizeInOrder) {
    const RunResult r = run_brisela({"regexp", "--list"});
    ASSERT_EQ(r.status, 0);
    // Whole vectors are compared, so a missing, extra or reordered line fails as well as a changed
    // size.
    const std::vector<std::string> expected = {
        "time_pattern 184",           "date_mdy_pattern 388",       "date_dmy_pattern 388",
        "date_ymd_pattern 388",       "amount_code_pattern 595",    "scale_word_pattern 137",
        "symbol_amount_pattern 497",  "digits_pattern 44",          "ordinal_number_pattern 387",
        "number_pattern 545",         "dotted_letters_pattern 303", "word_pattern 143",
        "vowel_pattern 51",           "roman_pattern 53",           "fraction_pattern 67",
        "duration_pattern 57",        "numeric_date_pattern 550",   "date_format_pattern 154",
        "dot_grouping_pattern 245",   "comma_grouping_pattern 245", "letters_pattern 141",
        "dotted_initials_pattern 151",
    };
    EXPECT_EQ(r.out, expected);
}

TEST(TextCommands, RegexpTakesUtf8OrRawBytes) {
    struct Case {
        std::vector<std::string> args;
        std::string expected;
    };
    // The literals are split after the last escape because a hex escape takes in every hex digit
    // that follows: "\xAC5" would be read as one escape. The "o" after \xB1 is no hex digit and
    // needs no split.
    const Case cases[] = {
        {{"regexp", "symbol_amount_pattern", "\xE2\x82\xAC" "5,50"}, "1"},  // UTF-8 euro becomes A4
        {{"regexp", "--latin1", "symbol_amount_pattern", "\xE2\x82\xAC" "5,50"}, "0"},  // raw: three bytes
        {{"regexp", "word_pattern", "ni\xC3\xB1o"}, "1"},
        {{"regexp", "digits_pattern", "12a"}, "0"},
    };
    for (const Case& c : cases) {
        const RunResult r = run_brisela(c.args);
        // A text that does not match is still a successful run: "0" is printed and the status
        // stays 0. Status 2 is kept for an unknown pattern name or missing arguments.
        EXPECT_EQ(r.status, 0) << c.args.back();
        EXPECT_EQ(r.out, std::vector<std::string>{c.expected}) << c.args.back();
    }
    EXPECT_EQ(run_brisela({"regexp", "no_such_pattern", "x"}).status, 2);
    EXPECT_EQ(run_brisela({"regexp"}).status, 2);
}

TEST(TextCommands, RegexpTakesLatin1BytesAsTheyAre) {
#ifdef _WIN32
    GTEST_SKIP() << "a Windows command line is UTF-16 text: it carries no byte that is not UTF-8";
#endif
    // The single byte A4 is what the UTF-8 euro is turned into without --latin1, so passing it raw
    // must match too.
    const RunResult r = run_brisela({"regexp", "--latin1", "symbol_amount_pattern", "\xA4" "5,50"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::vector<std::string>{"1"});
}

TEST(TextCommands, TokensPrintsTheFourPartsWithControlBytesEscaped) {
    const RunResult r = run_brisela({"tokens", "  \xC2\xA1Hola, (mundo)...\ta|b"});
    ASSERT_EQ(r.status, 0);
    // Bars separate the four fields, so a bar inside a token is printed as \x7C to keep them
    // apart. In the first line the fields are two spaces, nothing, the word and the comma.
    const std::vector<std::string> expected = {
        "  ||\xC2\xA1Hola|,",  // the inverted mark stays in the name
        " ||(|",
        "||mundo|",
        "||)|...",
        "\\x09||a\\x7Cb|",
    };
    EXPECT_EQ(r.out, expected);
}

}  // namespace
}  // namespace brisela
