// Character names, glyph names and accent folding: the 256-row name table
// against the letter rule and the listed rows, spelling and folding, and
// their use by the installed "tokentowords_func".
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "data/character_names.h"
#include "tests/textnorm/textnorm_fixture.h"
#include "textnorm/textnorm.h"

namespace brisela::textnorm_test {
namespace {

std::string str(const char* s) { return s ? s : "<none>"; }

// ---- the character_names table ----

TEST(CharacterNames, RowsWithoutNames) {
    // Has to stop the test on failure, because the loop reads rows up to 255 whatever the table's
    // size.
    ASSERT_EQ(std::size(data::kCharacterNames), 256u);
    for (int b = 0; b < 256; ++b) {
        // Control codes and the soft hyphen: 32 rows below the space, 33 from 127 to 159, and 173,
        // which makes 66 rows without a name and 190 with one.
        const bool is_unnamed = b < 32 || (b >= 127 && b < 160) || b == 173;
        EXPECT_EQ(data::kCharacterNames[b].name == nullptr, is_unnamed) << "byte " << b;
        // A glyph name requires a name, but not the other way round: the space has a name and no
        // glyph name, and that is allowed.
        if (is_unnamed) {
            EXPECT_EQ(data::kCharacterNames[b].glyph, nullptr) << "byte " << b;
        }
    }
}

TEST(CharacterNames, AsciiLettersFollowTheLetterRule) {
    // In alphabetical order, because the index is the distance from 'A' and from 'a': k = 22 is
    // "uve doble" and is checked against both 'W' and 'w'.
    const char* const names[26] = {"a",   "be", "ce", "de",  "e",   "efe",  "ge",  "hache",     "i",
                                   "jota", "ka", "ele", "eme", "ene", "o",   "pe",  "cu",        "erre",
                                   "ese", "te", "u",  "uve", "uve doble", "equis", "i griega", "zeta"};
    for (int k = 0; k < 26; ++k) {
        std::string base = names[k];
        // Glyph names close up the two names made of two words, so 'W' is named "uve doble" but
        // its glyph is "uvedoble may\xFAscula".
        std::string glyph_base = base == "uve doble" ? "uvedoble" : base == "i griega" ? "igriega" : base;
        const data::CharacterName& upper = data::kCharacterNames['A' + k];
        const data::CharacterName& lower = data::kCharacterNames['a' + k];
        EXPECT_EQ(str(upper.name), base);
        EXPECT_EQ(str(lower.name), base);
        EXPECT_EQ(str(upper.glyph), glyph_base + " may\xFAscula");
        EXPECT_EQ(str(lower.glyph), glyph_base + " min\xFAscula");
    }
}

TEST(CharacterNames, AccentedLettersFollowTheLetterRule) {
    struct Accented {
        const char* letters;  // upper-case letters sharing base and diacritic
        const char* base;
        const char* glyph_base;
        const char* diacritic;
    };
    // Grouped by diacritic, as that part of the name is common to a group; base_of supplies the
    // part that varies from letter to letter.
    const Accented groups[] = {
        {"\xC0\xC8\xCC\xD2\xD9", nullptr, nullptr, "acento grave"},
        {"\xC1\xC9\xCD\xD3\xDA\xDD", nullptr, nullptr, "acento agudo"},
        {"\xC2\xCA\xCE\xD4\xDB", nullptr, nullptr, "acento circunflejo"},
        {"\xC3\xD5", nullptr, nullptr, "tilde"},
        {"\xC4\xCB\xCF\xD6\xDC\xBE", nullptr, nullptr, "di\xE9resis"},
        {"\xC5", nullptr, nullptr, "anillo"},
        {"\xC7", nullptr, nullptr, "cedilla"},
        {"\xD8", nullptr, nullptr, "barra"},
        {"\xA6\xB4", nullptr, nullptr, "car\xF3n"},
    };
    // The base letter of each accented capital, and its lower-case byte.
    auto base_of = [](unsigned char c) -> std::string {
        // The ranges step around letters that have names of their own: 0xC6 lies between the a and
        // c rows, and 0xD1 just before the o row. Whatever matches no line ends as "zeta", so a
        // letter added to the groups may need a line here as well.
        if (c >= 0xC0 && c <= 0xC5) return "a";
        if (c == 0xC7) return "ce";
        if (c >= 0xC8 && c <= 0xCB) return "e";
        if (c >= 0xCC && c <= 0xCF) return "i";
        if ((c >= 0xD2 && c <= 0xD6) || c == 0xD8) return "o";
        if (c >= 0xD9 && c <= 0xDC) return "u";
        if (c == 0xDD || c == 0xBE) return "i griega";
        if (c == 0xA6) return "ese";
        return "zeta";  // 0xB4
    };
    // Capitals from 0xC0 up have their small letter 0x20 higher, as 0xC1 and 0xE1. The three
    // exceptions sit where ISO 8859-15 placed them outside that block, with partners that follow
    // no fixed distance.
    auto lower_of = [](unsigned char c) -> unsigned char {
        if (c == 0xBE) return 0xFF;
        if (c == 0xA6) return 0xA8;
        if (c == 0xB4) return 0xB8;
        return c + 0x20;
    };
    int letters = 0;
    for (const Accented& g : groups) {
        for (const char* p = g.letters; *p; ++p) {
            // Plain char may be signed, and then these bytes would be negative and index before
            // the start of the table.
            unsigned char up = static_cast<unsigned char>(*p);
            std::string base = base_of(up);
            std::string glyph_base = base == "i griega" ? "igriega" : base;
            const data::CharacterName& u = data::kCharacterNames[up];
            const data::CharacterName& l = data::kCharacterNames[lower_of(up)];
            EXPECT_EQ(str(u.name), base + " con " + g.diacritic) << "byte " << int(up);
            EXPECT_EQ(str(l.name), base + " con " + g.diacritic) << "byte " << int(lower_of(up));
            // The case word stands between letter and diacritic: 0xDD is named "i griega con
            // acento agudo", while its glyph is "igriega may\xFAscula con acento agudo".
            EXPECT_EQ(str(u.glyph), glyph_base + " may\xFAscula con " + g.diacritic) << "byte " << int(up);
            EXPECT_EQ(str(l.glyph), glyph_base + " min\xFAscula con " + g.diacritic) << "byte " << int(up);
            ++letters;
        }
    }
    // The groups hold 5+6+5+2+6+1+1+1+2 letters. The total fails if an edit to the strings drops
    // or adds one, which the loops alone would not notice.
    EXPECT_EQ(letters, 29);  // capitals; each with its lower-case letter
}

TEST(CharacterNames, LettersOfTheirOwn) {
    // Letters whose name is not a base plus "con" and a diacritic. The literal for 0xF1 is split
    // in two because a hex escape takes in every hex digit that follows, and the next letter, e,
    // is one.
    const struct {
        unsigned char upper, lower;
        const char* name;
    } own[] = {{0xC6, 0xE6, "ae"}, {0xD0, 0xF0, "eth"}, {0xD1, 0xF1, "e\xF1" "e"}, {0xDE, 0xFE, "thorn"},
               {0xBC, 0xBD, "oe"}};
    for (const auto& o : own) {
        EXPECT_EQ(str(data::kCharacterNames[o.upper].name), o.name);
        EXPECT_EQ(str(data::kCharacterNames[o.lower].name), o.name);
        EXPECT_EQ(str(data::kCharacterNames[o.upper].glyph), std::string(o.name) + " may\xFAscula");
        EXPECT_EQ(str(data::kCharacterNames[o.lower].glyph), std::string(o.name) + " min\xFAscula");
    }
    // The sharp s has no capital in this encoding, so there is no case to tell apart and no glyph
    // name; spell_glyphs then uses the name, as row glyph.2 shows.
    EXPECT_EQ(str(data::kCharacterNames[0xDF].name), "ese zeta");
    EXPECT_EQ(data::kCharacterNames[0xDF].glyph, nullptr);
}

TEST(CharacterNames, OtherRows) {
    const struct {
        int byte;
        const char* name;
        const char* glyph;
    } rows[] = {
        {32, "espacio", nullptr},
        {33, "signo de exclamaci\xF3n", "cierra exclamaci\xF3n"},
        {34, "comillas", "comilla doble"},
        {37, "por ciento", "tanto por ciento"},
        {45, "gui\xF3n", nullptr},
        {47, "barra", "barra inclinada"},
        {48, "cero", nullptr},
        {57, "nueve", nullptr},
        {63, "signo de interrogaci\xF3n", "cierra interrogaci\xF3n"},
        {64, "arroba", nullptr},
        {92, "antibarra", "barra invertida"},
        {95, "gui\xF3n bajo", nullptr},
        {123, "llave abierto", "abre llave"},
        {126, "virgulilla", "tilde"},
        {160, "espacio", nullptr},
        {161, "signo de exclamaci\xF3n abierta", "abre exclamaci\xF3n"},
        {164, "euro", nullptr},
        {170, "indicador ordinal femenino", nullptr},
        {187, "comillas de cierre", "cierre comillas bajas"},
        {191, "signo de interrogaci\xF3n abierta", "abre interrogaci\xF3n"},
        {215, "signo de multiplicaci\xF3n", nullptr},
        {247, "signo de divisi\xF3n", nullptr},
    };
    // Both sides go through str, so a null glyph in a row demands that the table has none, rather
    // than skipping the check.
    for (const auto& r : rows) {
        EXPECT_EQ(str(data::kCharacterNames[r.byte].name), str(r.name)) << "byte " << r.byte;
        EXPECT_EQ(str(data::kCharacterNames[r.byte].glyph), str(r.glyph)) << "byte " << r.byte;
    }
}

// ---- spelling ----

const Case kSpellCases[] = {
    {"spell.1", "a-b", "a gui\xF3n be", ""},
    {"spell.2", "2+2", "dos m\xE1s dos", ""},
    {"spell.3", "x\x01y", "equis i griega", "a control character gives no word"},
    {"spell.4", "A\xF1o", "a e\xF1" "e o", ""},
    {"spell.5", "\xA4" "%", "euro por ciento", "names of several words give several words"},
    {"spell.6", "Wz", "uve doble zeta", ""},
    {"spell.7", "", "", ""},
};
// Names are looked up byte by byte and joined. A byte without a name leaves no gap: "x\x01y" gives
// the same words as "xy" would.
class SpellCharacters : public testing::TestWithParam<Case> {};
TEST_P(SpellCharacters, Reads) {
    const Case& c = GetParam();
    EXPECT_EQ(join_words(textnorm::spell_characters(c.input)), c.expected) << c.note;
}
// A row added to the table becomes a test of its own with no other change.
INSTANTIATE_TEST_SUITE_P(Table, SpellCharacters, testing::ValuesIn(kSpellCases));

// The rows cover the order of choice: the glyph name, else the plain name, else nothing. In
// "w\xDF" the first byte has a glyph name and the second falls back to its name.
const Case kGlyphCases[] = {
    {"glyph.1", "A\xF1o", "a may\xFAscula e\xF1" "e min\xFAscula o min\xFAscula", ""},
    {"glyph.2", "w\xDF", "uvedoble min\xFAscula ese zeta", "no glyph name: the name"},
    {"glyph.3", "\xE1!", "a min\xFAscula con acento agudo cierra exclamaci\xF3n", ""},
    {"glyph.4", "\x7F", "", "neither name"},
};
class SpellGlyphs : public testing::TestWithParam<Case> {};
TEST_P(SpellGlyphs, Reads) {
    const Case& c = GetParam();
    EXPECT_EQ(join_words(textnorm::spell_glyphs(c.input)), c.expected) << c.note;
}
INSTANTIATE_TEST_SUITE_P(Table, SpellGlyphs, testing::ValuesIn(kGlyphCases));

// ---- folding ----

const Case kFoldCases[] = {
    {"fold.1", "PING\xDCINO", "ping\xFCino", ""},
    {"fold.2", "\xBCuvre", "ouvre", "OE ligature"},
    {"fold.3", "Stra\xDF" "e", "strasse", "sharp s is replaced by two letters"},
    {"fold.4", "\xC1RBOL", "\xE1rbol", "Spanish letters stay"},
    {"fold.5", "\xBE", "y", ""},
    {"fold.6", "cr\xE8me", "cr\xE8me", ""},
    {"fold.7", "na\xEFve", "naive", ""},
    {"fold.8", "\xDE\xF3r", "f\xF3r", ""},
    {"fold.9", "\xA6\xB4\xE2\xF0", "szad", ""},
    {"fold.10", "\xD1\x61nd\xDA", "\xF1\x61nd\xFA", ""},
    {"fold.11", "\xC7" "a 1-\xA4", "\xE7" "a 1-\xA4", "other bytes unchanged"},
    {"fold.12", "\xDF\xDF", "ssss", ""},
};
// Folding lowers case and may change the length, so it can't be done in place: "\xDF\xDF" grows
// from two bytes to four. Letters used in Spanish keep their accents, as do \xE8 and \xE7 in these
// rows, while \xEF and \xE2 lose theirs.
class FoldAccents : public testing::TestWithParam<Case> {};
TEST_P(FoldAccents, Folds) {
    const Case& c = GetParam();
    // The caller owns the returned buffer and gives it back with core::mem_free. The expectation
    // is not fatal, so the buffer is freed after a mismatch as well.
    char* folded = textnorm::fold_accents(c.input);
    EXPECT_EQ(std::string(folded), c.expected) << c.note;
    core::mem_free(folded);
}
INSTANTIATE_TEST_SUITE_P(Table, FoldAccents, testing::ValuesIn(kFoldCases));

TEST(FoldCharacters, GeneralSets) {
    const char* const replacements[] = {"XY"};
    // Four bytes become five: 0xC0 and 0xE0 both end as "a", 0xC1 as the two letters "XY", and Q
    // as "q" though it is in neither set.
    char* folded = textnorm::fold_characters("\xC0\xE0\xC1Q", "\xC0\xC1", "\xE0\xE1", "a", replacements);
    EXPECT_EQ(std::string(folded), "aaXYq");
    core::mem_free(folded);
}

// One call takes at most one period, so ".." leaves "." and not an empty string.
TEST(DropAbbreviationPeriod, OnlyALeadingPeriod) {
    TokenHost host;
    item* t = host.token("x", "..");
    textnorm::drop_abbreviation_period(t);
    EXPECT_EQ(feature(t, "punc"), ".");
    // The period is now second, behind a comma, and has to stay: the function looks at the start
    // of the string and does not search it.
    core::item_feature_set_string(t, "punc", ",.");
    textnorm::drop_abbreviation_period(t);
    EXPECT_EQ(feature(t, "punc"), ",.");
}

// ---- through the installed function ----

const Case kWordCases[] = {
    {"word.1", "ONU", "onu", "a group with a vowel is one folded word"},
    {"word.2", "BBC", "be be ce", "no vowel: spelt"},
    {"word.3", "PING\xDCINO", "ping\xFCino", ""},
    {"word.4", "y", "y", "one-letter word"},
    {"word.5", "\xD3", "\xF3", "one-letter word, folded"},
    {"word.6", "b", "be", "other single letters are spelt"},
    {"word.7", "l'eau", "l'eau", "apostrophe inside a word"},
    {"word.8", "Stra\xDF" "e", "strasse", ""},
    {"word.9", "ETC", "etc", "not an abbreviation"},
    {"word.10", "\x01", "", "a control character gives no word"},
    {"word.11", "#", "almohadilla", ""},
};
// Each row gets a fresh host and token, so features written for one word can't reach the next.
class WordTokens : public testing::TestWithParam<Case> {};
TEST_P(WordTokens, Read) {
    const Case& c = GetParam();
    TokenHost host;
    item* t = host.token(c.input);
    // The words have to be asked for before the feature is checked; reading is what would write
    // "nsw", and an unread token would pass for the wrong reason.
    EXPECT_EQ(host.words(t), c.expected) << c.note;
    EXPECT_EQ(feature(t, "nsw"), "<none>") << "no split";
}
INSTANTIATE_TEST_SUITE_P(Table, WordTokens, testing::ValuesIn(kWordCases));

}  // namespace
}  // namespace brisela::textnorm_test
