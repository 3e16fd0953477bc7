// Letter-to-sound through the installed "wordtosegments_func": every general
// rule row and every exception row, with syllables and stress as the word
// comes back to the host. Expected lists are worked out by hand from the
// rule table, the onset rule and the stress rule. A few tokens go through the
// installed "tokentowords_func" first.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

#include "data/letter_rules.h"
#include "tests/phonology/support.h"

namespace brisela::phonology_test {
namespace {

using namespace core;

// One row of a test table. The struct sits in an unnamed namespace, so it stays local to this
// source file and a `Case` with other fields elsewhere in the same outer namespace does not clash
// with it.
struct Case {
    const char* id;
    // Letters outside ASCII are written as hex escapes. Such an escape swallows every hex digit
    // after it, so a literal must be split when the next letter is one of a to f: "\xE7" "a" is
    // two characters, while "\xE7a" would be read as one oversized escape.
    const char* word;  // ISO-8859-15
    // Text form of the phone list: phones separated by spaces, "-" between syllables, "1" on the
    // end of a stressed vowel. An empty list reads "(none)", so a word without phones still has
    // something to compare with.
    const char* expected;
    // Shown only when the row fails. Row numbers count from 1 over the whole rule table,
    // exceptions included, so row N is `kLetterRules[N - 1]`.
    const char* note;
};

// Each word is chosen so that the named row decides part of the answer. For "casa" the word edges
// go through row 191, which emits nothing, c gives k by row 52, s comes from row 153 and both a
// from row 41. The onset rule then splits k a - s a, and the stress rule marks the last syllable
// but one: k a1 - s a. Where a note says one row is ahead of another, both could match and the
// earlier one must win, so moving rows in the table can change these answers.
const Case kGeneralRows[] = {
    {"lts.1", "casa", "k a1 - s a", "rows 191 52 41 153; penultimate stress"},
    {"lts.2", "est\xE1", "e s - t a1", "row 42; written accent keeps its stress"},
    {"lts.3", "\xE0", "a1", "row 43; monosyllable stressed"},
    {"lts.4", "ambos", "a1 m - b o s", "row 44 b after m"},
    {"lts.5", "boca", "b o1 - k a", "row 45 b word-initially"},
    {"lts.6", "cabo", "k a1 - bh o", "row 46 b between vowels"},
    {"lts.7", "crack", "k r a1 k", "rows 47 ck, 139 r after a consonant"},
    {"lts.8", "noche", "n o1 - ch e", "row 48"},
    {"lts.9", "cena", "th e1 - n a", "row 49 c before e"},
    {"lts.10", "t\xE9" "cnico", "t e1 gh - n i - k o", "row 50 c before n"},
    {"lts.11", "an\xE9" "cdota", "a - n e1 gh - dh o - t a", "rows 51 c before d, 57 d after c"},
    {"lts.12", "\xE7" "a", "s a1", "row 53"},
    {"lts.13", "caldo", "k a1 l - d o", "row 54 d after l"},
    {"lts.14", "mundo", "m u1 n - d o", "row 55 d after n"},
    {"lts.15", "dedo", "d e1 - dh o", "rows 56, 57"},
    {"lts.16", "caf\xE9", "k a - f e1", "rows 59, 62"},
    {"lts.17", "\xE8", "e1", "row 60"},
    {"lts.18", "offset", "o f - s e1 t", "row 61; final stress after t"},
    {"lts.19", "anguiano", "a ng - g j a1 - n o", "rows 117, 63"},
    {"lts.20", "aren" "gu\xE9", "a - r e ng - g e1", "row 64"},
    {"lts.21", "distinguir", "d i s - t i ng - g i1 r", "row 65 gui after n gives g"},
    {"lts.22", "merengue", "m e - r e1 ng - g e", "row 66 gue after n gives g"},
    {"lts.23", "distingu\xED", "d i s - t i ng - g i1", "row 67"},
    {"lts.24", "guiar", "g j a1 r", "row 68"},
    {"lts.25", "aguiar", "a - gh j a1 r", "row 69 ahead of row 70"},
    {"lts.26", "\xE1guila", "a1 - gh i - l a", "row 70 gui after a vowel gives gh"},
    {"lts.27", "llegue", "lj e1 - gh e", "rows 104, 71"},
    {"lts.28", "llegu\xE9", "lj e - gh e1", "row 72"},
    {"lts.29", "segu\xED", "s e - gh i1", "row 73"},
    {"lts.30", "guitarra", "g i - t a1 - rr a", "rows 74, 136"},
    {"lts.31", "erguir", "e r - gh i1 r", "row 75"},
    {"lts.32", "guerra", "g e1 - rr a", "row 76 gue word-initially gives g"},
    {"lts.33", "albergue", "a l - bh e1 r - gh e", "rows 46, 77"},
    {"lts.34", "gu\xE9", "g e1", "row 78"},
    {"lts.35", "albergu\xE9", "a l - bh e r - gh e1", "row 79"},
    {"lts.36", "gu\xED" "a", "g i1 - a", "row 80; two vowels split"},
    {"lts.37", "largu\xEDsimo", "l a r - gh i1 - s i - m o", "row 81"},
    {"lts.38", "g\xFC" "elfo", "g w e1 l - f o", "row 82"},
    {"lts.39", "ping\xFCino", "p i ng - gh w i1 - n o", "row 83"},
    {"lts.40", "verg\xFC" "enza", "b e r - gh w e1 n - th a", "row 83: g\xFC" "e inside a word gives gh w e"},
    {"lts.41", "gnomo", "n o1 - m o", "row 84"},
    {"lts.42", "gente", "h e1 n - t e", "row 85"},
    {"lts.43", "tuaregs", "t w a1 - r e g s", "rows 161, 86 g before s"},
    {"lts.44", "tango", "t a1 ng - g o", "rows 117, 87"},
    {"lts.45", "gato", "g a1 - t o", "row 88"},
    {"lts.46", "lago", "l a1 - gh o", "row 89"},
    {"lts.47", "huevo", "w e1 - bh o", "rows 90 hu before a vowel word-initially, 169"},
    {"lts.48", "prohibir", "p r o j - bh i1 r", "row 91 hi after S whatever follows"},
    {"lts.49", "rehusar", "rr e w - s a1 r", "row 92"},
    {"lts.50", "hielo", "jj e1 - l o", "row 93 hi before a vowel"},
    {"lts.51", "hola", "o1 - l a", "row 94 h silent"},
    {"lts.52", "sirius", "s i1 - r j u s", "row 95"},
    {"lts.53", "chiita", "ch i1 j - t a", "row 96"},
    {"lts.54", "piano", "p j a1 - n o", "row 97"},
    {"lts.55", "aire", "a1 j - r e", "row 98"},
    {"lts.56", "pino", "p i1 - n o", "row 99"},
    {"lts.57", "pa\xEDs", "p a - i1 s", "row 100"},
    {"lts.58", "jam\xF3n", "h a - m o1 n", "rows 101, 122"},
    {"lts.59", "kilo", "k i1 - l o", "row 102"},
    {"lts.60", "sabadell", "s a - bh a - dh e1 l", "row 103 ll at the end gives l"},
    {"lts.61", "calle", "k a1 - lj e", "row 104"},
    {"lts.62", "mnem\xF3nico", "n e - m o1 - n i - k o", "rows 106, 109"},
    {"lts.63", "amta", "a1 n - t a", "row 107"},
    {"lts.64", "amka", "a1 ng - k a", "row 108"},
    {"lts.65", "ancho", "a1 n - ch o", "row 110"},
    {"lts.66", "banquete", "b a ng - k e1 - t e", "row 111"},
    {"lts.67", "anqa", "a1 ng - k a", "row 112"},
    {"lts.68", "banco", "b a1 ng - k o", "row 113"},
    {"lts.69", "ancla", "a1 ng - k l a", "row 114"},
    {"lts.70", "ring", "rr i1 ng", "rows 138, 115"},
    {"lts.71", "banyoles", "b a n - jj o1 - l e s", "row 116"},
    {"lts.72", "monja", "m o1 ng - h a", "row 117 n before j"},
    {"lts.73", "env\xEDo", "e m - b i1 - o", "rows 118, 167"},
    {"lts.74", "ni\xF1o", "n i1 - ni o", "rows 119, 120"},
    {"lts.75", "\xF2", "o1", "row 123"},
    {"lts.76", "psicolog\xED" "a", "s i - k o - l o - h i1 - a", "row 124 ahead of row 126"},
    {"lts.77", "sophia", "s o1 - f j a", "row 125"},
    {"lts.78", "pseudo", "s e1 w - dh o", "row 126 ps word-initially loses p"},
    {"lts.79", "ptolomeo", "t o - l o - m e1 - o", "row 127 pt word-initially loses p"},
    {"lts.80", "papa", "p a1 - p a", "row 128"},
    {"lts.81", "quiosco", "k j o1 s - k o", "row 129"},
    {"lts.82", "queso", "k e1 - s o", "row 130"},
    {"lts.83", "quince", "k i1 n - th e", "row 131"},
    {"lts.84", "qu\xE9", "k e1", "row 132"},
    {"lts.85", "aqu\xED", "a - k i1", "row 133"},
    {"lts.86", "qu\xF3rum", "k w o1 - r u m", "row 134"},
    {"lts.87", "qatar", "k a - t a1 r", "row 135"},
    {"lts.88", "perro", "p e1 - rr o", "row 136"},
    {"lts.89", "honra", "o1 n - rr a", "row 137 r after n"},
    {"lts.90", "rosa", "rr o1 - s a", "row 138 r word-initially"},
    {"lts.91", "pero", "p e1 - r o", "row 139"},
    {"lts.92", "rasgue", "rr a1 z - gh e", "row 140"},
    {"lts.93", "rasguito", "rr a z - gh i1 - t o", "row 141"},
    {"lts.94", "rasgu\xE9", "rr a z - gh e1", "row 142"},
    {"lts.95", "rasgu\xED", "rr a z - gh i1", "row 143"},
    {"lts.96", "deshielo", "d e z - j e1 - l o", "row 144"},
    {"lts.97", "desyemar", "d e z - jj e - m a1 r", "row 145"},
    {"lts.98", "disg\xE9nico", "d i s - h e1 - n i - k o", "row 146"},
    {"lts.99", "rasgo", "rr a1 z - gh o", "row 147"},
    {"lts.100", "tsunami", "t s u - n a1 - m i", "row 148 s after t"},
    {"lts.101", "mismo", "m i1 z - m o", "row 149 s before m"},
    {"lts.102", "cross", "k r o1 s", "row 150"},
    {"lts.103", "israel", "i z - rr a - e1 l", "row 151; z plus rr opens no syllable"},
    {"lts.104", "stop", "e s - t o1 p", "row 152 st word-initially"},
    {"lts.105", "watt", "g w a1 t", "rows 171, 154"},
    {"lts.106", "f\xFAtbol", "f u1 dh - bh o l", "row 155"},
    {"lts.107", "atm\xF3sfera", "a dh - m o1 s - f e - r a", "row 156"},
    {"lts.108", "buhardilla", "b w a r - dh i1 - lj a", "row 158"},
    {"lts.109", "cuidado", "k w i - dh a1 - dh o", "row 159"},
    {"lts.110", "causa", "k a1 w - s a", "row 160"},
    {"lts.111", "cuatro", "k w a1 - t r o", "row 161"},
    {"lts.112", "luna", "l u1 - n a", "row 162"},
    {"lts.113", "b\xFAho", "b u1 - o", "row 163"},
    {"lts.114", "m\xFCller", "m u - lj e1 r", "row 164"},
    {"lts.115", "men\xFC", "m e - n u1", "row 165; a final letter outside the list gives final stress"},
    {"lts.116", "\xFC", "w", "row 166; no vowel, no stress"},
    {"lts.117", "vaca", "b a1 - k a", "row 168"},
    {"lts.118", "uva", "u1 - bh a", "row 169"},
    {"lts.119", "wc", "u1 k", "row 170"},
    {"lts.120", "web", "g w e1 bh", "row 171"},
    {"lts.121", "kiwi", "k i1 - w i", "row 172"},
    {"lts.122", "xil\xF3" "fono", "s i - l o1 - f o - n o", "row 173 x word-initially"},
    {"lts.123", "exmarido", "e k - z m a - r i1 - dh o", "row 174 x before m"},
    {"lts.124", "taxi", "t a1 k - s i", "row 175"},
    {"lts.125", "yyla", "i1 - l a", "row 176"},
    {"lts.126", "ayy", "a1 j", "row 177"},
    {"lts.127", "byy", "b i1", "row 178"},
    {"lts.128", "byyb", "b i1 bh", "row 179"},
    {"lts.129", "ayyb", "a1 j bh", "row 180"},
    {"lts.130", "ayya", "a1 - jj a", "row 181"},
    {"lts.131", "y", "i", "row 182; the conjunction stays unstressed"},
    {"lts.132", "ylang", "i - l a1 ng", "row 183"},
    {"lts.133", "rey", "rr e1 j", "row 184 y after a vowel at the end"},
    {"lts.134", "sexy", "s e1 k - s i", "row 185; a final y gives penultimate stress"},
    {"lts.135", "pyme", "p i1 - m e", "row 186"},
    {"lts.136", "aymara", "a j - m a1 - r a", "row 187"},
    {"lts.137", "mayo", "m a1 - jj o", "row 189 y between vowels"},
    {"lts.138", "zapato", "th a - p a1 - t o", "row 190"},
};

// Edge cases of the word as a whole: unknown letters, stress rules.
const Case kWordEdges[] = {
    {"word.1", "CASA", "(none)", "capitals have no rule: empty list"},
    {"word.2", "", "(none)", "empty name: the buffers are sized for the padding"},
    {"word.3", "c'asa", "k a1 - s a", "an apostrophe is skipped"},
    {"word.4", "el", "e l", "unstressed word"},
    {"word.5", "reloj", "rr e - l o1 h", "ends in j: final stress"},
    {"word.6", "lentamente", "l e1 n - t a - m e1 n - t e", "adverb: stem stress and men"},
    {"word.7", "r\xE1pidamente", "rr a1 - p i - dh a - m e1 n - t e", "written accent kept, men stressed"},
    {"word.8", "comente", "k o - m e1 n - t e", "stem co is an exception: ordinary stress"},
    {"word.9", "sol", "s o1 l", "monosyllable not in the unstressed list"},
    {"word.10", "caj\xF3n", "k a - h o1 n", "accent: the stress rule leaves the word alone"},
    {"word.11", "reloj\xEF", "rr e - l o1 h", "an accented letter without a rule is skipped"},
    {"word.12", "mente", "m e1 n - t e", "two syllables are no adverb"},
};

// The exception rows, each through the whole function.
const Case kExceptions[] = {
    {"exc.1", "czar", "th a1 r", "word beginning"},
    {"exc.2", "czarina", "th a - r i1 - n a", "word beginning, longer word"},
    {"exc.3", "pizza", "p i1 t - s a", "word beginning"},
    {"exc.4", "pizzer\xED" "a", "p i t - s e - r i1 - a", "word beginning, longer word"},
    {"exc.5", "ballet", "b a - l e1", ""},
    {"exc.6", "blues", "b l u1 s", ""},
    {"exc.7", "camping", "k a1 m - p i n", ""},
    {"exc.8", "chalet", "ch a - l e1", ""},
    {"exc.9", "convoy", "k o m - b o1 j", "final stress despite the final y"},
    {"exc.10", "estoy", "e s - t o1 j", "final stress despite the final y"},
    {"exc.11", "footing", "f u1 - t i n", ""},
    {"exc.12", "hall", "h o1 l", ""},
    {"exc.13", "h\xE1mster", "h a1 m s - t e r", ""},
    {"exc.14", "hobby", "h o1 - bh i", ""},
    {"exc.15", "hockey", "h o1 - k e j", ""},
    {"exc.16", "iceberg", "a1 j s - bh e r g", ""},
    {"exc.17", "jacuzzi", "jj a - k u1 - s i", ""},
    {"exc.18", "jazz", "jj a1 s", ""},
    {"exc.19", "jeans", "jj i1 n s", ""},
    {"exc.20", "jersey", "h e r - s e1 j", ""},
    {"exc.21", "marketing", "m a1 r - k e - t i n", ""},
    {"exc.22", "mouse", "m a1 w s", ""},
    {"exc.23", "paraguay", "p a - r a - gh w a1 j", ""},
    {"exc.24", "parking", "p a1 r - k i n", ""},
    {"exc.25", "pub", "p a1 bh", ""},
    {"exc.26", "ranking", "rr a1 ng - k i n", ""},
    {"exc.27", "rugby", "rr u1 gh - bh i", "no row of its own: the general rules, g before b as gh"},
    {"exc.28", "s\xE1ndwich", "s a1 n - d w i ch", "no row of its own: the general rules give the same"},
    {"exc.29", "shampoo", "ch a m - p u1", ""},
    {"exc.30", "sheriff", "ch e1 - r i f", ""},
    {"exc.31", "shock", "ch o1 k", ""},
    {"exc.32", "show", "ch o1 w", ""},
    {"exc.33", "software", "s o1 - f w e r", "f plus glide opens the syllable"},
    {"exc.34", "spray", "e s - p r a1 j", ""},
    {"exc.35", "texas", "t e1 - h a s", ""},
    {"exc.36", "uruguay", "u - r u - gh w a1 j", ""},
    {"exc.37", "virrey", "b i - rr e1 j", ""},
    {"exc.38", "w\xE1ter", "b a1 - t e r", ""},
    {"exc.39", "whisky", "g w i1 s - k i", ""},
    {"exc.40", "windsurf", "g w i1 n - s u r f", ""},
    {"exc.41", "m\xE9xico", "m e1 - h i - k o", "x as h, with the accent"},
    {"exc.42", "mexicano", "m e - h i - k a1 - n o", "x as h, without the accent"},
    {"exc.43", "nuevomexicano", "n w e - bh o - m e - h i - k a1 - n o", "no context: inside a word too"},
    {"exc.44", "ballets", "b a1 - lj e t s", "a whole-word row does not fire on a longer word"},
    {"exc.45", "veintiun", "b e j n - t j u1 n", "final stress: the rules alone stress vein"},
    {"exc.46", "copyright", "k o1 - p i - r a j t", "the rules alone give k o - p i - r i1 gh t"},
};

// The general, edge and exception tables all run through this fixture. The framework builds a new
// fixture object for each row, so each word is pronounced with its own `InstalledLanguage`.
class WordToSegments : public ::testing::TestWithParam<Case> {
protected:
    // Supplies both the function looked up by name and the record attached to the token, so the
    // two belong to the same installation. As a fixture member it outlives the utterance built
    // inside `pronounce`.
    InstalledLanguage lang_;
};

// Takes one word along the host's path: find the function by its installed name, build a token
// with a word under it, call, and turn the returned list into text. The result is a string of its
// own, so the caller has no phone list to release.
std::string pronounce(InstalledLanguage& lang, const char* word) {
    auto fn = lang.function<ItemFn>("wordtosegments_func");
    // No expected list has this text, so a missing function makes the row fail with a readable
    // answer instead of a call through a null pointer.
    if (!fn) return "(not installed)";
    testhost::TestUtterance u;
    // The language record goes in with the token and the word is then made from that token, so the
    // token has to come first. Both carry the same spelling here. That differs from the token
    // tests below, where one token can yield several words.
    item* t = u.token(word, lang.record());
    item* w = u.word(t, word);
    val* list = fn(w);
    // The text has to be taken before the list is released, since the comparison happens after
    // this function has returned.
    std::string text = phone_list_text(list);
    value_release(list);
    return text;
}

TEST_P(WordToSegments, GivesHandWorkedPhones) {
    const Case& c = GetParam();
    EXPECT_EQ(pronounce(lang_, c.word), c.expected) << c.id << " word \"" << c.word << "\": " << c.note;
}

// A body written with TEST_P runs nothing until values are attached to it. The first argument
// becomes part of the test name and must be unique within the fixture, which is what keeps row 0
// of the three tables apart. The number of rows comes from the array, so a new row needs no change
// here.
INSTANTIATE_TEST_SUITE_P(GeneralRows, WordToSegments, ::testing::ValuesIn(kGeneralRows));
INSTANTIATE_TEST_SUITE_P(WordEdges, WordToSegments, ::testing::ValuesIn(kWordEdges));
INSTANTIATE_TEST_SUITE_P(Exceptions, WordToSegments, ::testing::ValuesIn(kExceptions));

// Tokens read by "tokentowords_func", each word then by "wordtosegments_func"
// (lists joined by " | "): an exception row only helps while its letters are
// exactly the spelling the text normaliser writes.
const Case kNormalisedTokens[] = {
    {"tok.1", "21.000", "b e j n - t j u1 n | m i1 l", "veintiun before mil keeps its final stress"},
    {"tok.2", "21000000", "b e j n - t j u1 n | m i - lj o1 - n e s", "veintiun before millones"},
    {"tok.3", "\xA9", "k o1 - p i - r a j t", "the character name of the copyright sign"},
};

// Needs to be a fixture apart from `WordToSegments`, although the member is the same: a TEST_P
// body runs over every table attached to its fixture. On a shared one, "21.000" would also go
// straight to the letter rules as if it were a word.
class TokenToSegments : public ::testing::TestWithParam<Case> {
protected:
    InstalledLanguage lang_;
};

// Chains the two installed functions: the first turns the token into a list of words, the second
// turns each word into phones. For "21.000" the words are veintiun and mil, and their lists are
// joined as b e j n - t j u1 n | m i1 l. The row therefore fails if either the normaliser's
// spelling or the exception row for veintiun changes alone.
TEST_P(TokenToSegments, GivesEachWordItsPhones) {
    const Case& c = GetParam();
    auto to_words = lang_.function<ItemFn>("tokentowords_func");
    auto to_segments = lang_.function<ItemFn>("wordtosegments_func");
    // A fatal check, because both pointers are called below. It leaves the test before any item or
    // list has been made.
    ASSERT_TRUE(to_words && to_segments);
    testhost::TestUtterance u;
    item* t = u.token(c.word, lang_.record());
    // Set before the call, so that the token reaches the word function with this feature present
    // but empty.
    item_feature_set_string(t, "punc", "");
    val* words = to_words(t);
    std::string text;
    // The list is a chain of cells: `first.head` holds the word, `second.tail` the next cell, and
    // null ends it. An empty list skips the loop and leaves the text empty, which matches none of
    // the expected values.
    for (val* w = words; w; w = w->second.tail) {
        // Each word becomes an item made from the same token `t`, as several words read from one
        // number would be. The spelling is read out of the word list, which therefore has to stay
        // alive through the loop.
        val* list = to_segments(u.word(t, value_as_string(w->first.head)));
        if (!text.empty()) text += " | ";
        text += phone_list_text(list);
        // Each phone list belongs to one pass and is released there, after its text has been
        // copied.
        value_release(list);
    }
    // Has to wait until the loop is over, because every step reads both the spelling and the link
    // to the next cell from this list.
    value_release(words);
    EXPECT_EQ(text, c.expected) << c.id << " token \"" << c.word << "\": " << c.note;
}

INSTANTIATE_TEST_SUITE_P(NormalisedTokens, TokenToSegments, ::testing::ValuesIn(kNormalisedTokens));

// Row 188 (y between two y) can never fire inside a word: a "y" followed by
// "y" is always taken by a "yy" row first. Its contexts are checked directly.
TEST(LetterRules, Row188FitsBetweenTwoY) {
    // Index 187 is row 188, as the notes count from 1.
    const rewrite_rule& r = data::kLetterRules[187];
    // Fatal, because the context checks below mean nothing if a row was added or removed above and
    // another rule now stands at this index.
    ASSERT_STREQ(r.letters, "y");
    // The arguments after the rule are the padded text, its length and the position of the letter
    // under test. In "#yyy#" position 2 is the middle y, with a y on both sides, so the contexts
    // fit.
    EXPECT_TRUE(phonology::rule_fits(r, "#yyy#", 5, 2));
    // Here position 2 is a y with "a" before it and the closing "#" after it, so neither neighbour
    // is a y.
    EXPECT_FALSE(phonology::rule_fits(r, "#ay#", 4, 2));
    char out[64];
    // Shows the table order at work on the same text. The first two y are taken together and give
    // jj, which leaves the last y standing before "#", where it gives i. The two "#" add nothing,
    // so the result is jj|i| and the middle y is never looked at alone.
    phonology::rewrite_rules_apply("#yyy#", data::kLetterRules, out, sizeof out);
    EXPECT_STREQ(out, "jj|i|") << "row 181 takes the first two, row 185 the last";
}

// Pins the layout that the row numbers in the notes depend on. If a row is inserted or removed,
// these checks show the shift directly, while the word tables would only show wrong phones.
TEST(LetterRules, TableCountsAndKnownRows) {
    EXPECT_EQ(std::size(data::kLetterRules), 192u);
    // The apply function is given the table without a row count, so this closing row with a null
    // `left` is what can mark the end. It is included in the 192 above.
    EXPECT_EQ(data::kLetterRules[191].left, nullptr);
    EXPECT_STREQ(data::kLetterRules[0].letters, "czar");
    EXPECT_STREQ(data::kLetterRules[0].output, "th|a|r|");
    // A null first context means no condition on that side. That is why this row also fires in
    // "czarina", where more letters follow.
    EXPECT_EQ(data::kLetterRules[0].right[0], nullptr);
    EXPECT_STREQ(data::kLetterRules[62].letters, "gui");  // row 63
    EXPECT_STREQ(data::kLetterRules[62].output, "g|j|");
    // Words are padded with "#" at both ends so that rules can test for a word edge. This row
    // consumes the padding with an empty output, so the padding leaves no phones behind.
    EXPECT_STREQ(data::kLetterRules[190].letters, "#");  // row 191
    EXPECT_STREQ(data::kLetterRules[190].output, "");
    // `whole` is a subset of `hash_left`: rows bound at both edges count in both, rows bound only
    // at the beginning count in `hash_left` alone.
    int hash_left = 0, whole = 0, free_rows = 0;
    for (int i = 0; i < data::kLetterExceptionCount; ++i) {
        const rewrite_rule& r = data::kLetterRules[i];
        // Pointers are compared here, not text. A row has to refer to the shared `kSetHash`
        // itself; a separate string with the same content is not guaranteed to count.
        bool left_hash = r.left[0] == data::kSetHash;
        bool right_hash = r.right[0] == data::kSetHash;
        hash_left += left_hash;
        whole += left_hash && right_hash;
        free_rows += r.left[0] == nullptr && r.right[0] == nullptr;
        // Every output is phones each followed by "|".
        std::size_t n = std::strlen(r.output);
        // The length is tested first, so an empty output fails the check without reading the byte
        // before the string. A good row looks like "th|a|r|", with a bar after the last phone too.
        EXPECT_TRUE(n > 0 && r.output[n - 1] == '|') << "exception row " << i + 1;
    }
    // The counts fit together: 38 rows start at a word edge, 36 of those also end at one, and the
    // 2 left over match word beginnings such as "czar" and "pizza". With the 2 rows free of
    // context, which also match inside "nuevomexicano", that makes 40 exception rows.
    EXPECT_EQ(hash_left, 38);
    EXPECT_EQ(whole, 36);
    EXPECT_EQ(free_rows, 2);
    // Index 40 follows directly on the 40 exception rows counted above. A new exception row moves
    // this boundary and every general row number in the notes.
    EXPECT_STREQ(data::kLetterRules[40].letters, "a");  // row 41 opens the general rules
}

// Every phone an exception row emits is a phone of the phone set.
TEST(LetterRules, ExceptionOutputsArePhones) {
    const phoneset* ps = phonology::spanish_phoneset();
    // The bound is `kLetterRuleCount` and not the exception count used above, so the general rows
    // go through the same check.
    for (int i = 0; i < data::kLetterRuleCount; ++i) {
        val* list = phonology::phone_list_from_text(data::kLetterRules[i].output);
        for (val* c = list; c; c = c->second.tail) {
            std::string name = value_as_string(c->first.head);
            // The stress mark is removed before the lookup, so "a1" is looked up as "a". The test
            // for an empty name comes first because `back()` on an empty string is undefined.
            if (!name.empty() && name.back() == '1') name.pop_back();
            // A negative index means the phone set does not know the name. The check is not fatal,
            // so one run reports every bad phone in the table.
            EXPECT_GE(phone_index(ps, name.c_str()), 0) << "row " << i + 1 << " phone " << name;
        }
        value_release(list);
    }
}

TEST(Lexicons, LanguageLexiconsAreEmpty) {
    EXPECT_EQ(phonology::language_lexicon("es-US")->count, 0);
    EXPECT_EQ(phonology::language_lexicon("es-ES")->count, 0);
    // Each language has a table of its own even while both are empty, so an entry added to one
    // does not appear in the other.
    EXPECT_NE(phonology::language_lexicon("es-US"), phonology::language_lexicon("es-ES"));
    // A miss is a null list. "casa" still gets its phones in lts.1, because there they come from
    // the letter rules.
    EXPECT_EQ(phonology::lexicon_lookup(phonology::language_lexicon("es-US"), "casa", nullptr), nullptr);
}

}  // namespace
}  // namespace brisela::phonology_test
