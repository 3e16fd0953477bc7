// Syllable marks through the installed "syl_boundaries_func" (each row of the
// onset rule, the silence rule, existing marks) and the stress helpers and
// rule on phone lists. Expected lists are worked by hand.
#include <gtest/gtest.h>

#include <iterator>

#include "data/stress_words.h"
#include "tests/phonology/support.h"

namespace brisela::phonology_test {
namespace {

using namespace core;

// Input and expected are phone lists written as text. The input is parsed into cells, and the
// result is turned back into text for the comparison.
struct Case {
    const char* id;
    const char* input;
    const char* expected;
    const char* note;
};

// The notes call the consonant under test N1 and the cells after it N2 and N3: in "a f l j a" they
// are f, l and j. Case A has N1 right after a vowel, and case B has it after another consonant, as
// s in "i n s t r u". Rows in case A differ in the class of N2 or N3, which decides whether the
// mark goes before N1 or after it: "a t r a" gives "a - t r a", but "a l t a" gives "a l - t a".
const Case kSyllableCases[] = {
    {"syl.1", "k a s a", "k a - s a", "single consonant opens the next syllable"},
    {"syl.2", "a k a", "a - k a", "case A: N2 a vowel"},
    {"syl.3", "a k s a", "a k - s a", "case A: N2 fricative keeps N1 in the coda"},
    {"syl.4", "a n ch a", "a n - ch a", "case A: N2 ch"},
    {"syl.5", "a n jj a", "a n - jj a", "case A: N2 jj"},
    {"syl.6", "a g n a", "a g - n a", "case A: N2 nasal"},
    {"syl.7", "a l t a", "a l - t a", "case A: N2 stop"},
    {"syl.8", "a f r i k a", "a - f r i - k a", "case A: fricative plus rhotic opens"},
    {"syl.9", "a z l a", "a z - l a", "case A: z plus liquid does not open"},
    {"syl.10", "a f l j a", "a f - l j a", "case A: fricative with N3 not a vowel"},
    {"syl.11", "a ch r a", "a - ch r a", "case A: ch counts with the fricatives"},
    {"syl.12", "a t r a", "a - t r a", "case A: stop plus rhotic opens"},
    {"syl.13", "a b l a", "a - b l a", "case A: stop plus lateral opens"},
    {"syl.14", "a j r a", "a j - r a", "case A: N1 glide stays"},
    {"syl.15", "a r j a", "a - r j a", "case A: N2 glide opens"},
    {"syl.16", "a l r a", "a l - r a", "case A: N2 rhotic"},
    {"syl.17", "a n l a", "a n - l a", "case A: anything else, no break after the vowel"},
    {"syl.18", "i n s t r u", "i n s - t r u", "case B: fricative before a stop stays in the coda"},
    {"syl.19", "a n f a", "a n - f a", "case B: fricative before a vowel opens"},
    {"syl.20", "a j n t a", "a j n - t a", "case B: glide, nasal, stop stay together"},
    {"syl.21", "a l p a", "a l - p a", "case B: anything else breaks"},
    {"syl.22", "i z rr a e l", "i z - rr a - e l", "z plus rr; two vowels split"},
    {"syl.23", "a e i", "a - e - i", "adjacent vowels always split"},
    {"syl.24", "k j e n", "k j e n", "glides are consonants: one syllable"},
    {"syl.25", "k a - s a", "k a - s a", "existing mark respected"},
    {"syl.26", "k a s - a", "k a s - a", "no vowel before the next mark: no new mark"},
    {"syl.27", "pau a pau", "pau a - pau", "a mark before every pau after another cell"},
    {"syl.28", "pau k a s a pau", "pau k a - s a - pau", "pauses at both ends"},
    {"syl.29", "a1 m i1 g o", "a1 - m i1 - g o", "stress digits do not change the classes"},
    {"syl.30", "a", "a", "one cell unchanged"},
    {"syl.31", "nx k a", "nx - k a", "a syllabic nx counts as a vowel"},
    {"syl.32", "s t", "s t", "no vowel, no mark"},
};

// A fixture object is made for each test, so each row gets a freshly initialised language.
class SylBoundaries : public ::testing::TestWithParam<Case> {
protected:
    InstalledLanguage lang_;
};

TEST_P(SylBoundaries, InsertsMarks) {
    const Case& c = GetParam();
    auto fn = lang_.function<PhoneFn>("syl_boundaries_func");
    ASSERT_NE(fn, nullptr);
    val* list = phone_list_of(c.input);
    val* out = fn(list);
    // Marks are inserted after existing cells, so the head stays the same cell. Input and result
    // are one list, and it must be released just once.
    EXPECT_EQ(out, list) << "the list is changed in place";
    EXPECT_EQ(phone_list_text(out), c.expected) << c.id << " " << c.input << ": " << c.note;
    value_release(out);
}

INSTANTIATE_TEST_SUITE_P(Rows, SylBoundaries, ::testing::ValuesIn(kSyllableCases));

// A null list is the empty phone list and has to come back as null.
TEST(SylBoundariesNone, NoneGivesNone) {
    InstalledLanguage lang;
    auto fn = lang.function<PhoneFn>("syl_boundaries_func");
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(fn(nullptr), nullptr);
}

// assign_word_stress on syllabified lists: word spelling decides.
struct StressCase {
    const char* id;
    // The spelling, in Latin-1 bytes, chooses the syllable; the phone list only receives the
    // digit. \xE1 and \xE9 are the accented a and e.
    const char* word;
    // Already split by "-", because assign_word_stress counts syllables by these marks and adds
    // none itself.
    const char* input;
    const char* expected;
    const char* note;
};

// In "lentamente" the ending and the stem are stressed separately: m e1 n in the ending, and l e1
// n because the stem "lenta" ends in a vowel and takes its penultimate. The stem "feliz" ends in z
// and takes its last syllable, l i1 th. In the accented adverb the stem already has its digit, so
// just the ending gains one, while an ordinary word that has a digit, such as str.10, is left
// alone. Glides take no digit: in str.12 j is passed over.
const StressCase kStressCases[] = {
    {"str.1", "casa", "k a - s a", "k a1 - s a", "ends in a vowel: penultimate"},
    {"str.2", "el", "e l", "e l", "unstressed word"},
    {"str.3", "reloj", "rr e - l o h", "rr e - l o1 h", "ends in j: final"},
    {"str.4", "virrey", "b i - rr e j", "b i1 - rr e j", "ends in y: penultimate"},
    {"str.5", "sol", "s o l", "s o1 l", "monosyllable"},
    {"str.6", "lentamente", "l e n - t a - m e n - t e", "l e1 n - t a - m e1 n - t e", "adverb"},
    {"str.7", "r\xE1pidamente", "rr a1 - p i - dh a - m e n - t e", "rr a1 - p i - dh a - m e1 n - t e",
     "adverb with a written accent"},
    {"str.8", "comente", "k o - m e n - t e", "k o - m e1 n - t e", "stem co: ordinary stress"},
    {"str.9", "felizmente", "f e - l i th - m e n - t e", "f e - l i1 th - m e1 n - t e",
     "stem ends in z: the stem's final syllable"},
    {"str.10", "caf\xE9", "k a - f e1", "k a - f e1", "already stressed"},
    {"str.11", "mente", "m e n - t e", "m e1 n - t e", "n = 2: no adverb"},
    {"str.12", "ciudad", "th j u - dh a dh", "th j u - dh a1 dh", "diphthong with a glide: one vowel marked"},
    {"str.13", "xyz", "", "(none)", "empty list stays empty"},
    {"str.14", "aa", "a a", "a1 a1", "every vowel of the syllable gets the digit"},
};

class WordStress : public ::testing::TestWithParam<StressCase> {};

TEST_P(WordStress, MarksTheStressedSyllable) {
    const StressCase& c = GetParam();
    val* list = phone_list_of(c.input);
    // The result replaces the list pointer and is what gets released. In str.13 the input text
    // gives a null list, which prints as "(none)".
    list = phonology::assign_word_stress(phonology::spanish_phoneset(), c.word, list);
    EXPECT_EQ(phone_list_text(list), c.expected) << c.id << " " << c.word << ": " << c.note;
    value_release(list);
}

INSTANTIATE_TEST_SUITE_P(Rows, WordStress, ::testing::ValuesIn(kStressCases));

// The result is a position counted from the end, 1 for the last syllable and 2 for the one before
// it. The second argument is the syllable count, taken as given and not worked out from the
// spelling. With more than one syllable, endings in a vowel, n, s or y give 2, and others give 1;
// an empty word gives 1 as well.
TEST(StressHelpers, SyllablesFromEnd) {
    EXPECT_EQ(phonology::syllables_from_end("sol", 1), 1);
    EXPECT_EQ(phonology::syllables_from_end("casas", 2), 2);
    EXPECT_EQ(phonology::syllables_from_end("cantan", 2), 2);
    EXPECT_EQ(phonology::syllables_from_end("hoy", 2), 2);
    EXPECT_EQ(phonology::syllables_from_end("papel", 2), 1);
    EXPECT_EQ(phonology::syllables_from_end("", 2), 1);
}

TEST(StressHelpers, CountAndMarks) {
    val* list = phone_list_of("k a - s a - pau");
    // Two marks make three syllables, and the lone pau counts as one of them.
    EXPECT_EQ(phonology::count_syllables(list), 3);
    EXPECT_FALSE(phonology::has_stress_mark(list));
    // The third argument is the digit and the fourth is the syllable index, which starts at 0 at
    // the front of the list. This differs from syllables_from_end, which counts from the end,
    // starting at 1.
    phonology::mark_stress(phonology::spanish_phoneset(), list, 1, 5);   // beyond the last: nothing
    phonology::mark_stress(phonology::spanish_phoneset(), list, 1, -1);  // negative: nothing
    EXPECT_EQ(phone_list_text(list), "k a - s a - pau");
    // Index 1 is the second syllable, "s a", and the digit 2 goes on its vowel and not on s.
    phonology::mark_stress(phonology::spanish_phoneset(), list, 2, 1);
    EXPECT_EQ(phone_list_text(list), "k a - s a2 - pau");
    EXPECT_TRUE(phonology::has_stress_mark(list));
    value_release(list);

    val* cell = phone_list_of("abcdefg");
    // The name already has seven characters, so the digit finds no room. It is dropped and no
    // letter gives way to it.
    phonology::append_stress_digit(cell, 1);
    EXPECT_EQ(phone_list_text(cell), "abcdefg") << "at most 7 characters are kept";
    phonology::append_stress_digit(cell, 0);
    EXPECT_EQ(phone_list_text(cell), "abcdefg");
    value_release(cell);

    val* e = phone_list_of("e");
    // The digit is written as given, so levels above 2 work too.
    phonology::append_stress_digit(e, 3);
    EXPECT_EQ(phone_list_text(e), "e3");
    value_release(e);
    // A null list has no syllables, although a list without any mark counts as one.
    EXPECT_EQ(phonology::count_syllables(nullptr), 0);
}

TEST(StressHelpers, PhoneListFromText) {
    // A "-" at the front of a run becomes a cell of its own: "-k" gives "-" and "k".
    val* list = phonology::phone_list_from_text("-k|a1|-s|a|");
    EXPECT_EQ(phone_list_text(list), "- k a1 - s a");
    value_release(list);
    // Spaces separate names just as "|" does, and a run of separators adds no empty cell.
    list = phonology::phone_list_from_text("k a|-|s  a");
    EXPECT_EQ(phone_list_text(list), "k a - s a");
    value_release(list);
    EXPECT_EQ(phonology::phone_list_from_text(""), nullptr);
    // Text made up of separators alone gives null, the same as empty text.
    EXPECT_EQ(phonology::phone_list_from_text("||| "), nullptr);
}

TEST(StressWords, CountsAndKnownRows) {
    // The size includes the closing null at index 36, so there are 36 words, from "el" to "que". A
    // loop over the table can stop at the null, and a word added after it would not be found.
    EXPECT_EQ(std::size(data::kUnstressedWords), 37u);
    EXPECT_STREQ(data::kUnstressedWords[0], "el");
    EXPECT_STREQ(data::kUnstressedWords[35], "que");
    EXPECT_EQ(data::kUnstressedWords[36], nullptr);
    EXPECT_EQ(std::size(data::kMenteExceptions), 63u);
    EXPECT_STREQ(data::kMenteExceptions[0], "aci");
    EXPECT_STREQ(data::kMenteExceptions[61], "tor");
}

}  // namespace
}  // namespace brisela::phonology_test
