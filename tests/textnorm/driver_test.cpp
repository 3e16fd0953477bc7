// The token driver through the installed "tokentowords_func": the question
// break and intonation markers, the order of its tests, say-as requests, the
// default classifier with its splits, and the features written on tokens.
#include <gtest/gtest.h>

#include <string>

#include "tests/textnorm/textnorm_fixture.h"
#include "textnorm/textnorm.h"
#include "tools/testhost/alloc_counter.h"
#include "tools/testhost/host_os.h"

namespace brisela::textnorm_test {
namespace {

using core::item_feature_set_string;

// ---- question break and intonation markers ----

TEST(Driver, OpeningQuestionMarkBreaksBefore) {
    // The text has no comma, so the one expected below can only come from reading: the opening
    // question mark before the second token turns the empty punc of the token in front into a
    // comma. The punc features are therefore checked only after the whole sentence was read in
    // order.
    TokenHost host;
    auto tokens = host.add("Hola \xBFqu\xE9 tal?");
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(feature(tokens[1], "prepunctuation"), "\xBF");
    for (item* t : tokens) host.words(t);
    EXPECT_EQ(feature(tokens[0], "punc"), ",");
    EXPECT_EQ(feature(tokens[1], "punc"), "");
    EXPECT_EQ(feature(tokens[2], "punc"), "?");
}

TEST(Driver, OpeningQuestionMarkKeepsExistingPunctuation) {
    TokenHost host;
    // The literal is in two parts because the a of ahora is a hexadecimal digit and would
    // otherwise be taken into the escape before it. The semicolon has to survive: the break fills
    // only an empty punc.
    auto tokens = host.add("Bueno; \xBFy \xA1" "ahora!");
    for (item* t : tokens) host.words(t);
    EXPECT_EQ(feature(tokens[0], "punc"), ";");
    EXPECT_EQ(feature(tokens[1], "punc"), "") << "inverted exclamation mark gives no break";
}

TEST(Driver, OpeningQuestionMarkOnTheFirstToken) {
    TokenHost host;
    auto tokens = host.add("\xBFQu\xE9?");
    EXPECT_EQ(host.words(tokens[0]), "qu\xE9");
    EXPECT_EQ(feature(tokens[0], "punc"), "?");
}

struct MarkerCase {
    const char* id;
    const char* name;
    const char* words;
    const char* name_after;
    const char* endtone;
    const char* punc;
    const char* note;
};
// GoogleTest prints the row of a failing test with this operator, found through the namespace of
// the row's type. Without it the message would show the struct as raw bytes, mostly pointers.
std::ostream& operator<<(std::ostream& os, const MarkerCase& c) { return os << c.id << " \"" << c.name << "\""; }
const MarkerCase kMarkerCases[] = {
    {"marker.1", "bien?^", "bien", "bien", "H", "?", "rising"},
    {"marker.2", "bien?_", "bien", "bien", "L", "?", "falling"},
    {"marker.3", "?^", "signo de interrogaci\xF3n acento circunflejo", "?^", "<none>", "", "two characters: no marker"},
    {"marker.4", "12?^", "doce", "12", "H", "?", "the rest is classified as usual"},
    {"marker.5", "bien?", "bien signo de interrogaci\xF3n", "bien?", "<none>", "", "no marker"},
};
class IntonationMarkers : public testing::TestWithParam<MarkerCase> {};
TEST_P(IntonationMarkers, Read) {
    const MarkerCase& c = GetParam();
    TokenHost host;
    item* t = host.token(c.name);
    EXPECT_EQ(host.words(t), c.words) << c.note;
    EXPECT_EQ(feature(t, "name"), c.name_after) << c.note;
    EXPECT_EQ(feature(t, "endtone"), c.endtone) << c.note;
    EXPECT_EQ(feature(t, "punc"), c.punc) << c.note;
}
INSTANTIATE_TEST_SUITE_P(Table, IntonationMarkers, testing::ValuesIn(kMarkerCases));

// ---- the driver's order of tests and the default classifier ----

struct TokenCase {
    const char* id;
    const char* name;
    const char* punc;
    const char* words;
    // What the call leaves of punc. An abbreviation takes one period for itself: Sra with punc
    // ".," keeps ",", while Sr with "," has nothing to take and keeps it all.
    const char* punc_after;
    const char* nsw;
    const char* note;
};
std::ostream& operator<<(std::ostream& os, const TokenCase& c) {
    return os << c.id << " \"" << c.name << "\" punc \"" << c.punc << "\"";
}
// The rows fix which test gets a token first. A whole 12345 is a number, but in AB-12345 the split
// marks the token, and its piece of five digits is then spelt; 1234 in the same place has four
// digits and is read as a number. Dotted letters take the period from punc only when the name does
// not already end in one. A change to the order of the tests shows up here as other words, another
// punc or another nsw.
const TokenCase kTokenCases[] = {
    // abbreviations: exact, case as listed, the period is theirs
    {"order.1", "Sr", ".", "se\xF1or", "", "<none>", ""},
    {"order.2", "etc", ".", "etc\xE9tera", "", "<none>", ""},
    {"order.3", "Etc", "", "etc\xE9tera", "", "<none>", ""},
    {"order.4", "Sra", ".,", "se\xF1ora", ",", "<none>", ""},
    {"order.5", "srta", "", "se\xF1orita", "", "<none>", ""},
    {"order.6", "Sr", ",", "se\xF1or", ",", "<none>", "no period to take"},
    {"order.7", "SR", ".", "ese erre", ".", "<none>", "not an abbreviation: no vowel, spelt"},
    // digit strings
    {"order.8", "007", "", "cero cero siete", "", "<none>", "leading zero: spelt"},
    {"order.9", "12345", "", "doce mil trescientos cuarenta y cinco", "", "<none>", ""},
    {"order.10", "0", "", "cero", "", "<none>", ""},
    {"order.11", "AB-12345", "", "ab uno dos tres cuatro cinco", "", "nide", "digits spelt after a split"},
    {"order.12", "AB-1234", "", "ab mil doscientos treinta y cuatro", "", "nide", "four digits stay a number"},
    // ordinals
    {"order.13", "1\xBA", "", "primero", "", "<none>", ""},
    {"order.14", "2\xAA", "", "segunda", "", "<none>", ""},
    {"order.15", "3a", "", "tercera", "", "<none>", ""},
    {"order.16", "21o", "", "vig\xE9simo primero", "", "<none>", ""},
    {"order.17", "1.000\xBA", "", "mil\xE9simo", "", "<none>", "grouped ordinal"},
    // percent
    {"order.18", "50%", "", "cincuenta por ciento", "", "<none>", ""},
    {"order.19", "2,5%", "", "dos coma cinco por ciento", "", "<none>", ""},
    {"order.20", "%", "", "por ciento", "", "<none>", ""},
    // dotted letters
    {"order.21", "E.E.U.U", ".", "e e u u", "", "<none>", "the period belongs to the abbreviation"},
    {"order.22", "E.E.U.U.", "", "e e u u", "", "<none>", ""},
    {"order.23", "E.E.U.U.", ".", "e e u u", ".", "<none>", "ends in its own period: the sentence ends"},
    {"order.24", "EE.UU", ".", "ee punto uu", ".", "nide", "not dotted letters: split by class"},
    {"order.25", "A.B", "", "a punto be", "", "nide", "no period at all: not an abbreviation"},
    // hyphens and class splits
    {"order.26", "A4", "", "a cuatro", "", "nide", ""},
    {"order.27", "12abc", "", "doce abc", "", "nide", ""},
    {"order.28", "a-b-c", "", "a be ce", "", "nide", "the hyphens are not read"},
    {"order.29", "x-", "", "equis", "", "nide", ""},
    {"order.30", "-5", "", "menos cinco", "", "<none>", "a signed number, not a hyphen split"},
    {"order.31", "(hola)", "", "par\xE9ntesis abierto hola par\xE9ntesis cerrado", "", "nide", ""},
    {"order.32", "3x4", "", "tres equis cuatro", "", "nide", ""},
    {"order.33", "1.5.3", "", "uno punto cinco punto tres", "", "nide", ""},
    {"order.34", "mil", "", "mil", "", "<none>", "scale word without an amount before"},
    {"order.35", "millones", "", "millones", "", "<none>", "the first token sees \"0\" before it"},
    // time and date before everything else
    {"order.36", "10:30", ".", "diez treinta", ".", "<none>", ""},
    {"order.37", "1/1/2000", "", "uno de enero de dos mil", "", "<none>", ""},
};
class DriverOrder : public testing::TestWithParam<TokenCase> {};
TEST_P(DriverOrder, Read) {
    const TokenCase& c = GetParam();
    TokenHost host;
    // The token is built directly and not through the tokenizer, so a row can hold a name that the
    // cut would divide: the tokenizer moves the last period of E.E.U.U. into punc, but the driver
    // also has to read the name with that period still in it.
    item* t = host.token(c.name, c.punc);
    EXPECT_EQ(host.words(t), c.words) << c.note;
    EXPECT_EQ(feature(t, "punc"), c.punc_after) << c.note;
    EXPECT_EQ(feature(t, "nsw"), c.nsw) << c.note;
    EXPECT_EQ(feature(t, "endtone"), "<none>");
}
INSTANTIATE_TEST_SUITE_P(Table, DriverOrder, testing::ValuesIn(kTokenCases));

TEST(Driver, SplitMarkStaysForLaterCalls) {
    TokenHost host;
    item* t = host.token("12345");
    // The mark is set by hand, with no split before it, so the reading can depend only on the
    // feature found on the token. The same digits without the mark are read as one number, doce
    // mil trescientos cuarenta y cinco.
    item_feature_set_string(t, "nsw", "nide");
    EXPECT_EQ(host.words(t), "uno dos tres cuatro cinco") << "a marked token spells long digit strings";
    item* d = host.token("1,5");
    item_feature_set_string(d, "nsw", "nide");
    EXPECT_EQ(host.words(d), "uno coma cinco") << "no number reading when marked";
}

TEST(Driver, ReturnsNewWordsOwnedByTheCaller) {
    TokenHost host;
    item* t = host.token("hola");
    val* fn = core::features_get(host.lang()->feats, "tokentowords_func");
    ASSERT_NE(fn, nullptr);
    ASSERT_EQ(core::value_type(fn), kTypeItemFunc);
    auto call = reinterpret_cast<ItemFn>(core::value_as_object(fn, kTypeItemFunc));
    val* a = call(t);
    // Both lists have to be alive together. If the first were released before this call, the
    // allocator could hand out the same address again, and comparing the two heads would prove
    // nothing.
    val* b = call(t);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(core::value_head(a), core::value_head(b)) << "each call makes its own vals";
    EXPECT_EQ(core::value_head(a)->first.atom.ref_count, 1) << "the list holds the only reference";
    core::value_release(a);
    core::value_release(b);
}

TEST(Driver, NoWordsIsNone) {
    TokenHost host;
    val* fn = core::features_get(host.lang()->feats, "tokentowords_func");
    auto call = reinterpret_cast<ItemFn>(core::value_as_object(fn, kTypeItemFunc));
    // A token with nothing to say gives a null pointer, so a caller has to test the result before
    // it looks at the head.
    EXPECT_EQ(call(host.token("\x02")), nullptr);
}

TEST(DriverDeathTest, MissingPuncEndsTheProcess) {
    TokenHost host;
    item* t = host.token("hola");
    core::features_remove(t->contents->feats, "punc");
    val* fn = core::features_get(host.lang()->feats, "tokentowords_func");
    auto call = reinterpret_cast<ItemFn>(core::value_as_object(fn, kTypeItemFunc));
    // EXPECT_EXIT runs the call in a child process, so the exit does not take the test program
    // with it. The pattern matches empty error output only: the process has to end with the fatal
    // status and print nothing on stderr.
    EXPECT_EXIT(call(t), testing::ExitedWithCode(testhost::kFatalExitStatus), "^$");
}

// ---- say-as requests ----

struct SayAsCase {
    const char* id;
    const char* name;
    const char* interpret_as;
    const char* format;  // "" for none
    const char* words;
    const char* note;
};
std::ostream& operator<<(std::ostream& os, const SayAsCase& c) {
    return os << c.id << " \"" << c.name << "\" as \"" << c.interpret_as << "\" format \"" << c.format << "\"";
}
// A request that gives no reading is dropped and the token is read as if it had none: abc is no
// cardinal, foo is no known request, and 2 with an ordinal sign is left to the ordinal test. Roman
// numerals count as their digits, so XII as digits gives uno dos, from 12. A request also replaces
// the default's care for leading zeros: 007 as number is siete, where the default says cero cero
// siete.
const SayAsCase kSayAsCases[] = {
    {"sayas.1", "A\xF1o", "characters", "", "a e\xF1" "e o", ""},
    {"sayas.2", "A\xF1o", "characters", "glyphs", "a may\xFAscula e\xF1" "e min\xFAscula o min\xFAscula", ""},
    {"sayas.3", "2024", "digits", "", "dos cero dos cuatro", ""},
    {"sayas.4", "2024", "cardinal", "", "dos mil veinticuatro", ""},
    {"sayas.5", "3", "ordinal", "", "tercero", ""},
    {"sayas.6", "iv", "number", "", "cuatro", "Roman numeral"},
    {"sayas.7", "XIV", "ordinal", "", "decimocuarto", ""},
    {"sayas.8", "XII", "digits", "", "uno dos", ""},
    {"sayas.9", "abc", "cardinal", "", "abc", "no say-as reading: the driver reads the token"},
    {"sayas.10", "3/4", "fraction", "", "tres entre cuatro", ""},
    {"sayas.11", "1-2/3", "fraction", "", "uno menos dos entre tres", ""},
    {"sayas.12", "a/b-", "fraction", "", "a entre be menos", "pieces through the classifier"},
    {"sayas.13", "10:30", "characters", "", "uno cero dos puntos tres cero", "say-as before the time test"},
    {"sayas.14", "hola", "foo", "", "hola", "unknown request"},
    {"sayas.15", "12", "Cardinal", "", "doce", "case-sensitive: no request, the default reads"},
    {"sayas.16", "007", "number", "", "siete", "no spelling of leading zeros"},
    {"sayas.17", "2\xAA", "ordinal", "", "segunda", "not digits: the driver reads the ordinal"},
    {"sayas.18", "mcmxc", "cardinal", "", "mil novecientos noventa", ""},
};
class SayAs : public testing::TestWithParam<SayAsCase> {};
TEST_P(SayAs, Read) {
    const SayAsCase& c = GetParam();
    TokenHost host;
    item* t = host.token(c.name);
    item_feature_set_string(t, "interpret-as", c.interpret_as);
    if (c.format[0]) item_feature_set_string(t, "interpret-as-format", c.format);
    EXPECT_EQ(host.words(t), c.words) << c.note;
}
INSTANTIATE_TEST_SUITE_P(Table, SayAs, testing::ValuesIn(kSayAsCases));

TEST(SayAsToWords, NoneWithoutARequest) {
    TokenHost host;
    EXPECT_EQ(textnorm::say_as_to_words(host.token("12"), "12"), nullptr);
}

// ---- a whole sentence, as a host reads it ----

TEST(Driver, SentenceOfMixedTokens) {
    TokenHost host;
    // Each entry holds all the words of one token, so a date or an amount is a single string. The
    // literal is cut after the currency sign because the 3 would be taken into the escape.
    std::vector<std::string> words =
        host.read("El 5/4/2010 a las 10:30 pagu\xE9 \xA4" "3,50, \xBFverdad?");
    ASSERT_EQ(words.size(), 8u);
    EXPECT_EQ(words[0], "el");
    EXPECT_EQ(words[1], "cinco de abril de dos mil diez");
    EXPECT_EQ(words[2], "a");
    EXPECT_EQ(words[3], "las");
    EXPECT_EQ(words[4], "diez treinta");
    EXPECT_EQ(words[5], "pagu\xE9");
    EXPECT_EQ(words[6], "tres euros y cincuenta c\xE9ntimos");
    EXPECT_EQ(words[7], "verdad");
}

// A token cut into pieces allocates its words and the one "nsw" entry the
// split adds to the token, nothing else: the pieces are read where they lie
// and the mark is a constant val, set once however often the token is cut.
TEST(Driver, SplitTokensAllocateTheirWordsAndTheirMarkOnly) {
    struct Split {
        const char* name;
        const char* words;
    } splits[] = {
        {"(1899-1986)", "par\xE9ntesis abierto mil ochocientos noventa y nueve mil novecientos ochenta y seis par\xE9ntesis cerrado"},
        {"--", ""},
        {"AB-12345", "ab uno dos tres cuatro cinco"},
    };
    for (const Split& c : splits) {
        TokenHost host;
        item* t = host.token(c.name);
        // The count starts once the host and the token exist and is read again right after the
        // call, before any string is built, so only the driver's own allocations lie between the
        // two readings.
        const std::uint64_t before = testhost::allocation_count();
        val* list = host.call(t);
        const std::uint64_t allocated = testhost::allocation_count() - before;
        std::uint64_t received = 0;
        // AB-12345 gives six words, so 18 allocations are received and 19 expected, the last one
        // being the mark. A null list leaves the sum at zero.
        for (const val* cell = list; cell; cell = cell->second.tail) received += 3;  // cell, val, text
        EXPECT_EQ(allocated, received + 1) << c.name;
        EXPECT_EQ(feature(t, "nsw"), "nide") << c.name;
        // A count of -1 belongs to a constant val. A val made for this token would carry a
        // positive count, as the words do, and would cost one more allocation.
        EXPECT_EQ(core::item_feature(t, "nsw")->first.atom.ref_count, -1) << c.name;
        std::string words = join_words(list);
        if (c.words[0]) {
            EXPECT_EQ(words, c.words) << c.name;
        }
    }
}

}  // namespace
}  // namespace brisela::textnorm_test
