// The tools' one option parser (tools/cli): long and short options, values
// given as --opt=value or --opt value, "--", repeated options, operand
// counts, the numbers a command takes, and the errors it answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/cli/command_line.h"

namespace brisela::cli {
namespace {

CommandSyntax syntax(bool options_first = false) {
    CommandSyntax s;
    s.program = "tool sub";
    s.synopsis = {"[OPTIONS] TEXT..."};
    // In order: long name, short letter (0 for none), name of the value (null for an option that
    // takes none) and help text.
    s.options = {{"rate", 0, "HZ", "a rate"}, {"json", 0, nullptr, "JSON"}, {"output", 'o', "FILE", "an output"},
                 {"section", 0, "ID:FILE", "repeatable"}};
    s.operand_names = "TEXT";
    // Three operands are the limit, so in parse.10 the fourth, 'd', is the first to be refused,
    // and parse.4 just fits with "a", "--rate" and "7".
    s.max_operands = 3;
    s.options_first = options_first;
    return s;
}

struct ParseCase {
    const char* id;
    std::vector<std::string> args;
    bool options_first;
    std::string error;                   // "" when it parses
    std::string rate;                    // --rate's value
    std::vector<std::string> operands;
    const char* note;
};

// Rows that expect an error leave rate and operands empty; these are not compared, since the
// exception skips those checks.
const ParseCase kCases[] = {
    {"parse.1", {"--rate", "100", "a"}, false, "", "100", {"a"}, "--opt value"},
    {"parse.2", {"--rate=100", "a"}, false, "", "100", {"a"}, "--opt=value"},
    {"parse.3", {"a", "--rate", "7", "b"}, false, "", "7", {"a", "b"}, "options among the operands"},
    {"parse.4", {"a", "--rate", "7"}, true, "", "", {"a", "--rate", "7"}, "options end at the first operand"},
    {"parse.5", {"--", "--rate", "7"}, false, "", "", {"--rate", "7"}, "-- ends the options"},
    {"parse.6", {"--bogus", "a"}, false, "unknown option '--bogus'", "", {}, "never an operand"},
    {"parse.7", {"-x"}, false, "unknown option '-x'", "", {}, ""},
    {"parse.8", {"--rate"}, false, "--rate needs a value (HZ)", "", {}, ""},
    {"parse.9", {"--json=1"}, false, "--json takes no value", "", {}, ""},
    {"parse.10", {"a", "b", "c", "d"}, false, "unexpected argument 'd' (expected TEXT)", "", {}, "too many operands"},
    {"parse.11", {"--rate", "1", "--rate", "2"}, false, "", "2", {}, "the last value counts"},
    {"parse.12", {"-ofile", "a"}, false, "", "", {"a"}, "a short option with its value attached"},
    {"parse.13", {"-"}, false, "", "", {"-"}, "'-' is an operand"},
};

TEST(OptionParser, Table) {
    for (const ParseCase& c : kCases) {
        // Either outcome is held against the same field: a parse that succeeds needs an empty
        // c.error, and one that throws must give exactly that text. A valid row that throws and a
        // bad row that parses both fail.
        try {
            const CommandSyntax s = syntax(c.options_first);
            std::optional<ParsedArgs> a = parse(s, c.args);
            // Fatal for the whole test: the rows after this one would not run.
            ASSERT_TRUE(a.has_value()) << c.id;
            EXPECT_EQ(c.error, "") << c.id << ": parsed, " << c.note;
            // An option that was not given reads as an empty string, which parse.4 and parse.5
            // rely on.
            EXPECT_EQ(a->value("rate"), c.rate) << c.id << ": " << c.note;
            EXPECT_EQ(a->operands(), c.operands) << c.id << ": " << c.note;
        } catch (const UsageError& e) {
            EXPECT_EQ(std::string(e.what()), c.error) << c.id << ": " << c.note;
        }
    }
}

TEST(OptionParser, RepeatedOptionsKeepEveryValueInOrder) {
    const CommandSyntax s = syntax();
    // Mixes both ways of giving a value, to show that they feed one list. The value given with -o
    // is then read back under the long name "output".
    std::optional<ParsedArgs> a = parse(s, {"--section", "1:a", "--section=2:b", "-o", "out"});
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->values("section"), (std::vector<std::string>{"1:a", "2:b"}));
    EXPECT_EQ(a->value("output"), "out");
    EXPECT_FALSE(a->has("json"));
}

struct NumberCase {
    const char* id;
    std::string text;
    bool is_ok;
    double value;
    const char* note;
};

const NumberCase kIntegers[] = {
    {"int.1", "8000", true, 8000, ""},        {"int.2", "abc", false, 0, "was taken as 0"},
    {"int.3", "12x", false, 0, "trailing bytes"}, {"int.4", "", false, 0, "empty"},
    {"int.5", " 9000", false, 0, "leading space"}, {"int.6", "7", false, 0, "below the range"},
    {"int.7", "99999999999999999999", false, 0, "beyond 64 bits"}, {"int.8", "-8000", false, 0, "negative"},
    {"int.9", "+9000", false, 0, "a sign is not a digit"},
};

TEST(OptionParser, NumbersAreCheckedAgainstTheirRange) {
    for (const NumberCase& c : kIntegers) {
        try {
            // The value check alone is not enough: "abc" accepted as 0 would match the row's 0,
            // and only the next line would notice.
            EXPECT_EQ(double(parse_integer(c.text, 8000, 96000, "--rate")), c.value) << c.id;
            EXPECT_TRUE(c.is_ok) << c.id << ": accepted, " << c.note;
        } catch (const UsageError& e) {
            EXPECT_FALSE(c.is_ok) << c.id << ": " << e.what();
            // One message serves malformed text and numbers out of range alike, and it quotes the
            // argument as it was typed.
            EXPECT_EQ(std::string(e.what()), "--rate takes a whole number from 8000 to 96000, not '" + c.text + "'")
                << c.id;
        }
    }
    EXPECT_EQ(parse_unsigned("0x10", 255, "ID"), 16u) << "hex for the unsigned ones";
    EXPECT_EQ(parse_unsigned("010", 255, "ID"), 10u) << "a leading zero is not octal";
    // This is 2^64, one more than the largest value, accepted below. Wrapped to 64 bits it would
    // be 0 and pass the range check, so overflow has to be caught while the digits are read.
    EXPECT_THROW(parse_unsigned("18446744073709551616", UINT64_MAX, "OFFSET"), UsageError) << "past 64 bits";
    EXPECT_EQ(parse_unsigned("18446744073709551615", UINT64_MAX, "OFFSET"), UINT64_MAX);
    // The lower bound itself is allowed.
    EXPECT_DOUBLE_EQ(parse_real("-0.1", -0.1, 1, "--quality"), -0.1);
    // NaN is neither below the lower bound nor above the upper one, so a test for those two alone
    // would let it through.
    EXPECT_THROW(parse_real("nan", -1, 1, "--quality"), UsageError);
    EXPECT_THROW(parse_real("99", -0.1, 1, "--quality"), UsageError) << "was accepted";
}

TEST(OptionParser, HelpTextListsEveryOption) {
    const std::string help = help_text(syntax());
    // rfind with position 0 can match only at the start, so this asks whether the text begins with
    // the usage line.
    EXPECT_EQ(help.rfind("Usage: tool sub [OPTIONS] TEXT...\n", 0), 0u) << help;
    // --help and --version are not in syntax(), so help_text has to add them itself. An option
    // without a short letter is indented by six spaces, to line up with the long names after "-o,
    // ".
    for (const char* line : {"      --rate HZ", "  -o, --output FILE", "  -h, --help", "      --version"})
        EXPECT_NE(help.find(line), std::string::npos) << line << "\n" << help;
}

}  // namespace
}  // namespace brisela::cli
