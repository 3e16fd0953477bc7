// Long and hostile inputs through the installed pronunciation functions: words
// without vowels, with thousands of syllables or of one letter through
// "wordtosegments_func", long phone lists through "syl_boundaries_func" and
// long X-SAMPA texts (runs of stress or syllable marks, consonants, seeded
// random symbols) through "xsampa_to_xquenz_func". Each phone list is
// compared with its recorded hash, so these inputs are pronounced exactly as
// they always have been.
#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>

#include "tests/long_input.h"
#include "tests/phonology/support.h"

namespace brisela::phonology_test {
namespace {

using namespace core;

// Input: prefix + unit x count + suffix, or (alphabet non-empty) `count`
// bytes drawn from the alphabet with the seed.
struct LongInput {
    const char* id;
    const char* prefix;
    const char* unit;
    // Repetitions of `unit`, or the number of bytes when an alphabet is given.
    int count;
    const char* suffix;
    const char* alphabet;
    // Has no effect in rows that repeat a unit.
    std::uint32_t seed;
    // FNV-1a hash of the list's text form, so any change of a phone, syllable mark, stress mark or
    // space alters it.
    std::uint64_t expected;
    const char* note;
};

// The row words.6 gives "a" followed by 1500 times "str", 4501 bytes in all. The row words.8 gives
// 4000 bytes picked from its alphabet. The same seed has to give the same bytes on every run, or
// the recorded hash could not match.
std::string input_of(const LongInput& c) {
    if (c.alphabet[0]) return test::random_text(c.alphabet, static_cast<std::size_t>(c.count), c.seed);
    return test::repeated_text(c.prefix, c.unit, c.count, c.suffix);
}

// Found by the test framework through the type's namespace. Without it a parameter would be
// printed as the raw bytes of the struct.
void PrintTo(const LongInput& c, std::ostream* os) { *os << c.id; }

// Writes a hash the way the tables spell it, so a reported value can be compared with a row or
// copied into it. The fill keeps leading zeros, as in 0x089c1307b5454527ull, and the width applies
// to the number alone, so the suffix is not padded.
std::string hex(std::uint64_t h) {
    std::ostringstream os;
    os << "0x" << std::hex << std::setw(16) << std::setfill('0') << h << "ull";
    return os.str();
}

// Only reads the list; the caller still has to release it. The answers are far too long to print,
// so a failure shows both hashes and the first 80 characters.
void expect_recorded(const LongInput& c, const val* list) {
    const std::string answer = phone_list_text(list);
    EXPECT_EQ(test::fnv1a(answer), c.expected)
        << c.id << " (" << c.note << "): answer hash " << hex(test::fnv1a(answer)) << ", answer begins \""
        << answer.substr(0, 80) << "\"";
}

// Sizes run from about 3000 to 6000 bytes: words.1 repeats 17 consonants 300 times for 5100 bytes,
// words.4 is 600 times "lenta" plus "mente" for 3005. They strain anything that grows with
// letters, syllables or the length of a single cluster.
const LongInput kWords[] = {
    {"words.1", "", "bcdfghjklmnprstvz", 300, "", "", 0, 0xd97e02ab85f191edull, "no vowels: one syllable"},
    {"words.2", "", "ka", 3000, "", "", 0, 0x437edf3c1196f641ull, "thousands of syllables"},
    {"words.3", "", "r", 5000, "", "", 0, 0x4e2295cdd5e7a0b7ull, "one letter"},
    {"words.4", "", "lenta", 600, "mente", "", 0, 0x21e12b5da8453d39ull, "an adverb in -mente"},
    {"words.5", "", "str", 1500, "a", "", 0, 0x298d9527ccd5616full, "consonants before the only vowel"},
    {"words.6", "a", "str", 1500, "", "", 0, 0x8f57c2893711faf7ull, "consonants after the only vowel"},
    {"words.7", "", "aeiou\xE1", 1000, "", "", 0, 0xd5d83ba2171f18f0ull, "vowels only, one accented"},
    {"words.8", "", "", 4000, "", "abcdefghijklmnopqrstuvwxyz\xE1\xE9\xED\xF3\xFA\xF1\xFC", 7, 0xc25a0ae0b89e2480ull,
     "seeded letters"},
    {"words.9", "", "", 4000, "", "bcdfgjklmnpqrstvwxyz\xF1" "aaeiou", 8, 0x6754bfc804c4b04eull, "seeded, few vowels"},
};

class LongWords : public testing::TestWithParam<LongInput> {};

TEST_P(LongWords, PronouncedAsRecorded) {
    const LongInput& c = GetParam();
    InstalledLanguage lang;
    auto fn = lang.function<ItemFn>("wordtosegments_func");
    ASSERT_NE(fn, nullptr);
    // Kept in a variable because the token and the word are both built from its characters.
    const std::string name = input_of(c);
    testhost::TestUtterance u;
    val* phones = fn(u.word(u.token(name.c_str(), lang.record()), name.c_str()));
    expect_recorded(c, phones);
    value_release(phones);
}

INSTANTIATE_TEST_SUITE_P(Table, LongWords, testing::ValuesIn(kWords));

// Phone names are separated by spaces, so the space inside a unit matters: "k " repeated gives
// 5000 phones, while "k" would give one very long name.
const LongInput kPhoneLists[] = {
    {"syl.1", "", "k ", 5000, "", "", 0, 0xf1231e523231a387ull, "consonants only"},
    {"syl.2", "", "a k ", 3000, "", "", 0, 0x6703aa31aedec460ull, "vowel, consonant"},
    {"syl.3", "a ", "s t r ", 1500, "a", "", 0, 0x6f0f98cfc60a4fc0ull, "clusters between two vowels"},
    {"syl.4", "", "k a - ", 2000, "", "", 0, 0x5d3343f1c735d027ull, "marks already present"},
    {"syl.5", "", "a pau ", 2000, "", "", 0, 0xc00f0408ef116487ull, "pauses"},
    {"syl.6", "", "- ", 3000, "a", "", 0, 0x6813d9048fb1a5acull, "marks only, then a vowel"},
    {"syl.7", "", "", 6000, "", "aaeiou bbddkkmnnrrsst chjjzflwg-- ", 9, 0xa4812537a9c91df4ull, "seeded phone names"},
};

class LongPhoneLists : public testing::TestWithParam<LongInput> {};

TEST_P(LongPhoneLists, SyllabifiedAsRecorded) {
    const LongInput& c = GetParam();
    InstalledLanguage lang;
    // Takes a phone list directly, so this test needs no token, word or utterance.
    auto fn = lang.function<PhoneFn>("syl_boundaries_func");
    ASSERT_NE(fn, nullptr);
    // A seeded text is cut at its spaces; its letters then form names such as "ab" (no phone).
    val* list = fn(phone_list_of(input_of(c)));
    expect_recorded(c, list);
    value_release(list);
}

INSTANTIATE_TEST_SUITE_P(Table, LongPhoneLists, testing::ValuesIn(kPhoneLists));

// In X-SAMPA the double quote marks primary stress, "%" secondary stress and "." a syllable break.
// Several rows pile these marks up with no vowel between them: xlong.2 has 5000 stress marks
// before its single vowel.
const LongInput kXsampa[] = {
    {"xlong.1", "", "kst", 2000, "", "", 0, 0x55df62f6c000ebe7ull, "consonants only"},
    {"xlong.2", "", "\"", 5000, "a", "", 0, 0x089c1307b5454527ull, "stress marks, then a vowel"},
    {"xlong.3", "a", ".", 5000, "a", "", 0, 0xad50f909cdac2230ull, "syllable marks between two vowels"},
    {"xlong.4", "", "\"ka.", 2000, "", "", 0, 0x2d436dfa61923710ull, "stressed syllables"},
    {"xlong.5", "", "\"k.", 2000, "a", "", 0, 0xf0ce72fba460915bull, "stress marks lost before marks"},
    {"xlong.6", "", "%.\"", 2000, "sa", "", 0, 0xd5ae19178004ed3cull, "marks of every kind"},
    {"xlong.7", "", "a:E~l=tSdZ", 600, "", "", 0, 0xd17d06ab020cbe92ull, "suffixes and two-symbol rows"},
    {"xlong.8", "", "", 6000, "", "\"%.aeiokstrnlmDGTSZ@E~:_=H1w4j\\`' ", 10, 0x64d264ef21f632d1ull, "seeded symbols"},
    {"xlong.9", "", "", 6000, "", "\"%.-a1k", 11, 0xea12ca0cadee115eull, "seeded marks"},
};

class LongXsampa : public testing::TestWithParam<LongInput> {};

TEST_P(LongXsampa, ConvertedAsRecorded) {
    const LongInput& c = GetParam();
    InstalledLanguage lang;
    auto fn = lang.function<XsampaFn>("xsampa_to_xquenz_func");
    ASSERT_NE(fn, nullptr);
    // The temporary string lives until the end of this statement, which covers the call. The list
    // is read only afterwards, when the input text is already gone.
    val* list = fn(input_of(c).c_str());
    expect_recorded(c, list);
    value_release(list);
}

INSTANTIATE_TEST_SUITE_P(Table, LongXsampa, testing::ValuesIn(kXsampa));

}  // namespace
}  // namespace brisela::phonology_test
