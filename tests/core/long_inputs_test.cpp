// Long inputs through the token stream and the stored patterns. The token
// stream cuts long runs, cut names and seeded texts exactly as recorded (every
// token's parts, start, position and line count, hashed); the 22 stored
// patterns answer as recorded on texts of many thousand bytes, among them
// repeated groups on both sides of the matcher's backtracking bound.
#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>

#include "core/core.h"
#include "tests/long_input.h"

namespace brisela::core {
namespace {

// Input: prefix + unit x count + suffix, or (alphabet non-empty) `count`
// bytes drawn from the alphabet with the seed.
struct TextRecipe {
    const char* prefix;
    const char* unit;
    int count;
    const char* suffix;
    // Must be an empty string, not null, for a repeated text, because text_of reads its first byte
    // to choose the kind of recipe.
    const char* alphabet;
    // The recorded answers hold only as long as the same seed draws the same bytes.
    std::uint32_t seed;
};

// A non-empty alphabet wins, and prefix, unit and suffix are then ignored. The row ts.1 has none
// and gives "(", 20000 times "a" and ")", 20002 bytes in all; ts.7 gives 20000 drawn bytes.
std::string text_of(const TextRecipe& t) {
    if (t.alphabet[0]) return test::random_text(t.alphabet, static_cast<std::size_t>(t.count), t.seed);
    return test::repeated_text(t.prefix, t.unit, t.count, t.suffix);
}

// Writes a hash the way the table spells it, so a failure message can be compared with the row
// directly: 0x1f becomes 0x000000000000001full. The width applies to the next output only, so it
// is set after the "0x" has been written.
std::string hex(std::uint64_t h) {
    std::ostringstream os;
    os << "0x" << std::hex << std::setw(16) << std::setfill('0') << h << "ull";
    return os.str();
}

struct LongTokenText {
    const char* id;
    TextRecipe text;
    // -1 in the rows without cut names, otherwise the length at which a name is cut: with 3, a run
    // of "a" comes out in pieces of three.
    int max_name_length;
    // Covers the joined text of all tokens, so one changed byte or position in any of them fails
    // the row.
    std::uint64_t expected;
    const char* note;
};

const LongTokenText kTokenTexts[] = {
    {"ts.1", {"(", "a", 20000, ")", "", 0}, -1, 0x8d015bacdf6e8f8eull, "a symbol, a long name pushed back, a symbol"},
    {"ts.2", {"", "a", 1500, "", "", 0}, 3, 0xb6caabcf66b7489cull, "a long name cut every three bytes"},
    {"ts.3", {"", "\"'`", 1000, "", "", 0}, 2, 0x7db503543197398cull, "prepunctuation moved into cut names"},
    {"ts.4", {"", "word, ", 3000, "", "", 0}, -1, 0xd33c3530a800ac3cull, "words and commas"},
    {"ts.5", {"x", ".", 20000, "", "", 0}, -1, 0xf368d4d20c4ba31aull, "a long run of postpunctuation"},
    {"ts.6", {"", "(a", 5000, "", "", 0}, -1, 0xc6bf7f5d9927e32cull, "symbols and letters"},
    {"ts.7", {"", "", 20000, "", "ab (){}.,;\"'`\n\t\xA0\xBF", 12}, -1, 0x1fa2e6bf4fc235d6ull, "seeded text"},
    {"ts.8", {"", "", 20000, "", "ab (.,\"'\n", 13}, 5, 0xdbd0f8c45e9586dcull, "seeded text, cut names"},
};

// GoogleTest finds this overload by argument type and prints the row's id. Without it the row
// would be shown as raw bytes, with pointer values among them.
void PrintTo(const LongTokenText& c, std::ostream* os) { *os << c.id; }

class LongTokenTexts : public testing::TestWithParam<LongTokenText> {};

TEST_P(LongTokenTexts, CutAsRecorded) {
    const LongTokenText& c = GetParam();
    const std::string text = text_of(c.text);
    token_stream* ts = token_stream_open_text(text.c_str());
    // Set before the first token is read, so that the limit holds for the whole text.
    ts->max_name_length = c.max_name_length;
    std::string answer;
    while (!token_stream_at_end(ts)) {
        const char* name = token_stream_next(ts);
        // The stream's fields describe the token just read, so they are copied out before the next
        // call moves on. The line starts with a std::string because adding two plain char pointers
        // would not compile.
        answer += std::string(ts->whitespace) + "|" + ts->prepunctuation + "|" + name + "|" + ts->postpunctuation +
                  "|" + std::to_string(ts->token_start) + "|" + std::to_string(ts->position) + "|" +
                  std::to_string(ts->line) + "\n";
    }
    token_stream_close(ts);
    // The hash cannot tell where the answers part, so the message also shows the first 80 bytes;
    // the whole answer can be very long.
    EXPECT_EQ(test::fnv1a(answer), c.expected) << c.id << " (" << c.note << "): answer hash "
                                               << hex(test::fnv1a(answer)) << ", answer begins \""
                                               << answer.substr(0, 80) << "\"";
}

// Each row runs as its own test, numbered by its place in the table from 0. The id appears only in
// the printed parameter and the messages.
INSTANTIATE_TEST_SUITE_P(Table, LongTokenTexts, testing::ValuesIn(kTokenTexts));

// Answers of the 22 stored patterns, in table order, as "0" and "1".
struct LongPatternText {
    const char* id;
    TextRecipe text;
    // One digit per pattern, so the place of a digit is the pattern's index: re.1 has "1" at 9 and
    // 18. Moving a pattern within kStoredPatterns shifts the digits in all rows.
    const char* expected;
    const char* note;
};

// Past the bound the matcher answers "no match" even though the text has the same shape. Pattern 8
// accepts the ordinal with 1300 groups in re.5 but no longer with 1333 in re.18. The bound does
// not strike all patterns alike: between re.6 and re.7 pattern 10 changes to "0" while pattern 12
// stays "1". Rows with the same shape therefore need their own recorded answers.
const LongPatternText kPatternTexts[] = {
    {"re.1", {"1", ".000", 300, "", "", 0}, "0000000001000000001000", "a grouped number the matcher follows"},
    {"re.2", {"1", ".000", 1300, "", "", 0}, "0000000001000000001000", "groups near the backtracking bound"},
    {"re.3", {"1", ".000", 1400, "", "", 0}, "0000000000000000000000", "groups past the backtracking bound"},
    {"re.4", {"1", ",000", 3000, "", "", 0}, "0000000000000000000000", "comma groups far past the bound"},
    {"re.5", {"1", ".000", 1300, "\xBA", "", 0}, "0000000010000000000000", "an ordinal near the bound"},
    {"re.6", {"", "A.", 300, "", "", 0}, "0000000000101000000000", "dotted letters the matcher follows"},
    {"re.7", {"", "A.", 1400, "", "", 0}, "0000000000001000000000", "dotted letters past the bound"},
    {"re.16", {"", "A.", 1000, "", "", 0}, "0000000000101000000000", "dotted letters under the bound"},
    {"re.17", {"", "A.", 1300, "A", "", 0}, "0000000000101000000001", "dotted initials near the bound"},
    {"re.18", {"1", ".000", 1333, "\xBA", "", 0}, "0000000000000000000000", "an ordinal at the bound"},
    {"re.19", {"1", ".000", 1334, "\xBA", "", 0}, "0000000000000000000000", "an ordinal one group past the bound"},
    {"re.8", {"", "A.", 3000, "A", "", 0}, "0000000000001000000000", "dotted initials past the bound"},
    {"re.9", {"", "a", 20000, "", "", 0}, "0000000000011000000010", "one long word"},
    {"re.10", {"1", "0", 20000, "", "", 0}, "0000000101000000001100", "one long digit string"},
    {"re.11", {"", "b", 20000, "a", "", 0}, "0000000000011000000010", "the only vowel last"},
    {"re.12", {"", "12", 50000, "/3", "", 0}, "0000000000000010000000", "a long fraction"},
    {"re.13", {"$1", ".000", 1000, ",5", "", 0}, "0000001000000000000000", "an amount of money"},
    {"re.14", {"", "", 20000, "", "0123456789.,/-:", 14}, "0000000000000000000000", "seeded digits and separators"},
    {"re.15", {"", "", 20000, "", "aA.IVXmil\xF3n", 15}, "0000000000001000000000", "seeded letters and periods"},
};

void PrintTo(const LongPatternText& c, std::ostream* os) { *os << c.id; }

class LongPatternTexts : public testing::TestWithParam<LongPatternText> {};

TEST_P(LongPatternTexts, AnswerAsRecorded) {
    const LongPatternText& c = GetParam();
    const std::string text = text_of(c.text);
    std::string answers;
    // The answers are collected first and compared as one string, so a failure shows all patterns
    // at once, and a pattern added or dropped fails by length alone.
    for (const StoredPattern& p : kStoredPatterns) answers += regexp_match(p.pattern, text.c_str()) ? '1' : '0';
    EXPECT_EQ(answers, c.expected) << c.id << " (" << c.note << ")";
}

// The number of a test follows the order of the rows, not their ids: re.16 stands eighth and runs
// as number 7.
INSTANTIATE_TEST_SUITE_P(Table, LongPatternTexts, testing::ValuesIn(kPatternTexts));

}  // namespace
}  // namespace brisela::core
