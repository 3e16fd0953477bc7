// Long and hostile tokens through the installed "tokentowords_func": a token
// of thousands of periods, of alternating classes, of digit groups with a
// broken end, of hyphens or percent signs, dotted letters and grouped numbers
// with more repetitions than the matcher follows, and seeded random tokens.
// Each answer (the words, then the token's "punc", "nsw", "name" and
// "endtone" after the call) is compared with its recorded hash, so the
// classifier reads every such token exactly as it always has.
#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>

#include "tests/long_input.h"
#include "tests/textnorm/textnorm_fixture.h"

namespace brisela::textnorm_test {
namespace {

// The token is the prefix, then the unit repeated count times, then the suffix. long.4 is x1, 2000
// times .234 and .5 with an ordinal sign, which makes 2 + 8000 + 3 = 8005 bytes. Keeping the parts
// and not the text lets the table stay readable.
struct LongToken {
    const char* id;
    const char* prefix;
    const char* unit;
    int count;
    const char* suffix;
    const char* punc;
    const char* say_as;  // "interpret-as", or none
    // Hash of the whole answer, features included, so a token whose words are unchanged still
    // fails when its punc or nsw comes out differently.
    std::uint64_t expected;
    const char* note;
};

// Some shapes come in a shorter and a longer row, such as 300 and 3000 dotted letters or 300 and
// 1500 groups of zeros, so that tokens on both sides of the matcher's depth are held to a recorded
// answer. A reading that is meant to change needs a new hash here; the failure message prints it
// in the form the table uses.
const LongToken kLongTokens[] = {
    {"long.1", "", ".", 5000, "", "", nullptr, 0x79f876bf8f003dedull, "periods: one piece each"},
    {"long.2", "", ".", 20000, "", ".", nullptr, 0xe9efdd3752da4883ull, "periods with a period as punc"},
    {"long.3", "", "a1", 5000, "", "", nullptr, 0xe9481bae5cc45c1dull, "alternating letter and digit pieces"},
    {"long.4", "x1", ".234", 2000, ".5\xBA", "", nullptr, 0xd951accf189ffe8eull, "digit groups with a broken end"},
    {"long.5", "x1", ".234", 1000, "\xBA", "", nullptr, 0x96444f925238f7cdull, "an ordinal after a first piece"},
    {"long.6", "x12", ",345", 1000, "o", "", nullptr, 0x45ab2850a65cd57aull, "an ordinal in comma groups"},
    {"long.7", "1", "2", 20000, "", "", nullptr, 0xc9d8d6f190221a40ull, "a long cardinal is read digit by digit"},
    {"long.8", "", "0", 3000, "", "", nullptr, 0xc220e64818b94793ull, "leading zero: spelt"},
    {"long.9", "", "a-", 3000, "", "", nullptr, 0x2f0368fa912d7dedull, "hyphens"},
    {"long.10", "", "-", 3000, "", "", nullptr, 0xbe6f80b8a663c79bull, "hyphens only"},
    {"long.11", "5", "%", 3000, "", "", nullptr, 0x555416bce489bd24ull, "percent signs"},
    {"long.12", "", "ab12.-%x", 1000, "", "", nullptr, 0x8d3ac5710fc9a7e6ull, "every test in turn"},
    {"long.13", "", "bcdfg", 2000, "", "", nullptr, 0xd16ad63da11de35bull, "a word without vowels is spelt"},
    {"long.14", "", "ab", 5000, "", "", nullptr, 0x4ddde1660b276f5dull, "a long word"},
    {"long.15", "", "A.", 300, "", "", nullptr, 0xffd750ba260ac9c3ull, "dotted letters the matcher follows"},
    {"long.16", "", "A.", 3000, "", "", nullptr, 0xc0a845c45a00d8adull, "dotted letters past the matcher's depth"},
    {"long.17", "1", ".000", 300, "", "", nullptr, 0xe638ce76a5d8a8c4ull, "a grouped number the matcher follows"},
    {"long.18", "1", ".000", 1500, "", "", nullptr, 0x15a5c2f19e1eb802ull, "a grouped number past the matcher's depth"},
    {"long.19", "1", ".000", 1500, "x", "", nullptr, 0xcfd2475410023087ull, "grouped digits then a letter"},
    {"long.20", "", "\xDF" "a", 3000, ".", "", nullptr, 0x4d640e2186899f4bull, "letters outside the split classes"},
    {"long.21", "", "12\xBA", 2000, "", "", nullptr, 0x967ad8d0428f45deull, "ordinals in a row"},
    {"long.22", "", "1-2/", 2000, "3", "", "fraction", 0xf80c6b6786f9e592ull, "a long say-as fraction"},
    {"long.23", "", "Ab", 3000, "", "", "characters", 0xcfa4474e4ad38cdbull, "a long say-as spelling"},
    {"long.24", "", "ab", 2000, "?^", "", nullptr, 0x283354721f4f2a90ull, "the rising question marker"},
    {"long.25", "", ".a", 3000, "", "", nullptr, 0x5349f7817f8e7f8dull, "periods and letters"},
    {"long.26", "", "1.", 3000, "", "", nullptr, 0x097f111b0a0c92bdull, "digits and periods"},
    {"long.27", "x1", ".234", 1400, "\xBA", "", nullptr, 0x4e83fc8cb591ea82ull, "more groups than the matcher follows"},
    {"long.28", "x1", ",234", 1400, "\xAA", "", nullptr, 0x0935d4fe2748b1d0ull, "the same in comma groups"},
    {"long.29", "x", "1", 3000, "\xBA", "", nullptr, 0xd8f6cde64868ab72ull, "digits only, after a first piece"},
    {"long.30", "x", "0.000", 600, "\xBA", "", nullptr, 0x2aea24bf3da09da9ull, "zeros leading every group"},
    {"long.31", "x1.234", ",234", 600, "o", "", nullptr, 0x922de761eaf93cdbull, "mixed group marks"},
};

// The token is not stored, only what it is made from. The alphabet, the length and the seed have
// to give the same text on every run, so a change to the generator makes the recorded hashes
// useless even if the driver reads as before.
struct RandomToken {
    const char* id;
    const char* alphabet;
    int length;
    std::uint32_t seed;
    std::uint64_t expected;
    const char* note;
};

const RandomToken kRandomTokens[] = {
    {"random.1", "0123456789.,", 3000, 1, 0x5bd34dc58bd911faull, "digits and separators"},
    {"random.2", "0123456789.,\xBA\xAAoa", 3000, 2, 0xf7a939f101ddeb3dull, "digits, separators, ordinal signs"},
    {"random.3", "abc123.-%\xBA'`\xDF", 3000, 3, 0xa40f36ca965e0d9bull, "every class"},
    {"random.4", "aAbBcC.", 3000, 4, 0xb1de3785d558d071ull, "letters and periods"},
    {"random.5", "1.", 3000, 5, 0x6f321440690e6828ull, "ones and periods"},
    {"random.6", "0123456789.,-+eE/%\xBA\xAA"
                 "abcxyz\xF1\xE1\xDF'`$\xA4?^_",
     3000, 6, 0x996e3093fe3db9a3ull, "anything the tests look for"},
};

// The words and the features the call may write.
std::string answer_of(TokenHost& host, item* t) {
    // The words are read first, because the call may write the features that are appended after
    // them. For A4 the answer starts with a cuatro, followed by lines for an empty punc and for
    // nsw=nide. The order of the four names and the line breaks are part of the hashed text, so
    // changing either changes every recorded value.
    std::string s = host.words(t);
    for (const char* f : {"punc", "nsw", "name", "endtone"}) s += "\n" + std::string(f) + "=" + feature(t, f);
    return s;
}

std::string hex(std::uint64_t h) {
    std::ostringstream os;
    // The width holds for the next output only, so it stands directly before the number, and the
    // zero fill keeps leading zeros: the hash of long.26 begins with 09 and would otherwise be
    // padded with a blank. With the prefix and the suffix the result is a literal that can go into
    // the table.
    os << "0x" << std::hex << std::setw(16) << std::setfill('0') << h << "ull";
    return os.str();
}

// GoogleTest looks for this function when it prints a parameter. The id is enough here, since the
// failure message below gives the parts of the token itself.
void PrintTo(const LongToken& c, std::ostream* os) { *os << c.id; }

class LongTokens : public testing::TestWithParam<LongToken> {};

TEST_P(LongTokens, ReadAsRecorded) {
    const LongToken& c = GetParam();
    const std::string name = test::repeated_text(c.prefix, c.unit, c.count, c.suffix);
    TokenHost host;
    item* t = host.token(name.c_str(), c.punc);
    // The request has to be on the token before the call. Rows with a null pointer leave the
    // feature absent, so the default tests read the token.
    if (c.say_as) core::item_feature_set_string(t, "interpret-as", c.say_as);
    const std::string answer = answer_of(host, t);
    // Only the hash is compared, so a failure cannot show the expected words. The message gives
    // the new hash and the first 80 bytes of the answer, as a full one can run to thousands of
    // words.
    EXPECT_EQ(test::fnv1a(answer), c.expected)
        << c.id << " \"" << c.prefix << "\" + \"" << c.unit << "\" x " << c.count << " + \"" << c.suffix << "\" ("
        << c.note << "): answer hash " << hex(test::fnv1a(answer)) << ", answer begins \"" << answer.substr(0, 80)
        << "\"";
}

INSTANTIATE_TEST_SUITE_P(Table, LongTokens, testing::ValuesIn(kLongTokens));

void PrintTo(const RandomToken& c, std::ostream* os) { *os << c.id; }

class RandomTokens : public testing::TestWithParam<RandomToken> {};

TEST_P(RandomTokens, ReadAsRecorded) {
    const RandomToken& c = GetParam();
    const std::string name = test::random_text(c.alphabet, static_cast<std::size_t>(c.length), c.seed);
    TokenHost host;
    const std::string answer = answer_of(host, host.token(name.c_str()));
    // The table holds no text for these rows, so the message shows the first 40 bytes of the
    // generated token.
    EXPECT_EQ(test::fnv1a(answer), c.expected) << c.id << " (" << c.note << "): answer hash "
                                               << hex(test::fnv1a(answer)) << ", token begins \""
                                               << name.substr(0, 40) << "\"";
}

INSTANTIATE_TEST_SUITE_P(Table, RandomTokens, testing::ValuesIn(kRandomTokens));

}  // namespace
}  // namespace brisela::textnorm_test
