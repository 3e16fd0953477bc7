// X-SAMPA to phones through the installed "xsampa_to_xquenz_func", the
// bracketing, stress and mark steps on their own, and the tables handed to
// the host. Expected results are worked by hand through the six steps.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>

#include "data/xsampa_tables.h"
#include "tests/phonology/support.h"

namespace brisela::phonology_test {
namespace {

using namespace core;

// The input is X-SAMPA text. Expected is the final phone list as text, "(none)" when the
// conversion gives a null list.
struct Case {
    const char* id;
    const char* input;
    const char* expected;
    const char* note;
};

// xs.1 runs through the steps like this: the input is bracketed as [$]["][k][a][.][s][a][$], the
// rules turn that into -1k|a|-s|a|, the digit moves to give -k|a1|-s|a|, the leading mark goes,
// and the list reads "k a1 - s a". Rows without marks in the input, such as xs.37, get theirs from
// syllabification at the end. Symbols whose phone depends on the neighbours have a row for each
// context, as z in xs.12 to xs.14.
const Case kConversions[] = {
    {"xs.1", "\"ka.sa", "k a1 - s a", "stress moves onto the vowel; the leading mark goes"},
    {"xs.2", "a:", "a - a", "long vowel: two vowels, split by syllabification"},
    {"xs.3", "E~", "e n", "nasalised vowel: vowel plus n"},
    {"xs.4", "l=", "e l", "syllabic consonant: e plus the consonant"},
    {"xs.5", "tSa", "ch a", "postalveolar affricate"},
    {"xs.6", "dZa", "ch a", "voiced postalveolar affricate"},
    {"xs.7", "ca", "ch a", "palatal stop"},
    {"xs.8", "Sa", "ch a", "postalveolar fricative"},
    {"xs.9", "Za", "ch a", "voiced postalveolar fricative"},
    {"xs.10", "ra", "rr a", "trill"},
    {"xs.11", "4a", "r a", "tap"},
    {"xs.12", "zo", "s o", "z at the start"},
    {"xs.13", "oz", "o s", "z at the end"},
    {"xs.14", "ozo", "o - z o", "z elsewhere"},
    {"xs.15", "ad", "a t", "d at the end"},
    {"xs.16", "da", "d a", "d elsewhere"},
    {"xs.17", "wu", "u - u", "w before a symbol of RW"},
    {"xs.18", "aw", "a - u", "w at the end"},
    {"xs.19", "wa", "w a", "w elsewhere"},
    {"xs.20", "e@", "e - a", "@ after a symbol of LV"},
    {"xs.21", "k@", "k e", "@ elsewhere"},
    {"xs.22", "lDa", "l d a", "D after a lateral"},
    {"xs.23", "l.\"Da", "l - d a1", "D after a lateral with marks of LM between"},
    {"xs.24", "n%.Da", "n - d a", "the other order of marks; the stress before the mark is lost"},
    {"xs.25", "aDa", "a - dh a", "D elsewhere"},
    {"xs.26", "\"k.sa", "k - s a", "a stress mark with no vowel before the next mark is lost"},
    {"xs.27", "E~:", "e - e", "suffixes in table order: [E]:~, row 81, the ~ skipped"},
    {"xs.28", "a_H", "a", "a tone mark gives no phone"},
    {"xs.29", "a_1", "a", "a tone mark gives no phone"},
    {"xs.30", "az_H", "a z", "a tone mark between [z] and [$] stops the final-z row"},
    {"xs.31", "", "(none)", "empty input"},
    {"xs.32", " # ", "(none)", "unknown characters only"},
    {"xs.33", "|\\", "(none)", "a click has no counterpart"},
    {"xs.34", "\"", "(none)", "a lone stress mark"},
    {"xs.35", "%ka", "k a1", "secondary stress is a stress too"},
    {"xs.36", "a\"tra", "a - t rr a1", "existing mark kept, stress after the onset"},
    {"xs.37", "kasa", "k a - s a", "marks added by syllabification"},
    {"xs.38", "@U", "o - u", "the diphthong row"},
    {"xs.39", "3`r", "e rr", "rhotacised vowel before a rhotic"},
    {"xs.40", "3`", "e r", "rhotacised vowel elsewhere"},
    {"xs.41", "Ja", "ni a", "palatal nasal"},
    {"xs.42", "a.Ja", "a - ni a", "the i of ni keeps the mark before it"},
    {"xs.43", "k_ha", "k a", "a dropped diacritic"},
    {"xs.44", "..ka", "k a", "leading and repeated marks collapse"},
    {"xs.45", "a..", "a", "a mark with no vowel after it goes"},
};

class XsampaConversion : public ::testing::TestWithParam<Case> {
protected:
    InstalledLanguage lang_;
};

// The converter is reached through the language record, as a host would do it, so a missing or
// wrongly named entry stops the test before the call.
TEST_P(XsampaConversion, GivesPhones) {
    const Case& c = GetParam();
    auto fn = lang_.function<XsampaFn>("xsampa_to_xquenz_func");
    ASSERT_NE(fn, nullptr);
    val* list = fn(c.input);
    EXPECT_EQ(phone_list_text(list), c.expected) << c.id << " \"" << c.input << "\": " << c.note;
    value_release(list);
}

INSTANTIATE_TEST_SUITE_P(Cases, XsampaConversion, ::testing::ValuesIn(kConversions));

// The bracketed text is a buffer the caller owns. It is copied into a string first and then given
// back with mem_free.
std::string bracket(const char* text, const stress_info* stress) {
    char* b = phonology::xsampa_bracket(text, stress);
    std::string s = b;
    mem_free(b);
    return s;
}

TEST(XsampaBracket, SymbolsAndSuffixes) {
    const stress_info* si = phonology::xquenz_stress_info();
    // [$] stands at both ends so that rule contexts can ask for the start or end of the text as if
    // it were a symbol.
    EXPECT_EQ(bracket("\"ka.sa", si), "[$][\"][k][a][.][s][a][$]");
    EXPECT_EQ(bracket("E~:", si), "[$][E]:~[$]") << "suffixes in table order";
    EXPECT_EQ(bracket("a::", si), "[$][a]:[$]") << "a suffix recorded twice counts once";
    EXPECT_EQ(bracket("a=", si), "[$][a][$]") << "= follows consonants only";
    EXPECT_EQ(bracket("n=", si), "[$][n]=[$]");
    EXPECT_EQ(bracket("a_H", si), "[$][a][_H][$]");
    EXPECT_EQ(bracket("a_H", nullptr), "[$][a][$]") << "tone marks need a stress record";
    EXPECT_EQ(bracket(".:", si), "[$][.][$]") << "marks keep no suffixes";
    EXPECT_EQ(bracket("r\\`t`", si), "[$][r\\`][t`][$]") << "longest symbol first";
    // The tone mark comes before ":" in the input but after it in the output, since suffixes stay
    // attached to their symbol and tone marks get brackets of their own.
    EXPECT_EQ(bracket("a_1:", si), "[$][a]:[_1][$]") << "kept suffixes, then tone marks";
    EXPECT_EQ(bracket("", si), "[$][$]");
}

// The function edits its argument, so each text is a writable array and not a literal. A digit is
// taken out and held, then written after the first run that is a whole vowel name. The text
// therefore never grows: "-1k|a|" and "-k|a1|" have the same length.
TEST(XsampaSteps, StressDigitMove) {
    const stress_info* si = phonology::xquenz_stress_info();
    char a[] = "-1k|a|-s|a|";
    phonology::stress_digit_move(a, data::kPhoneVowelNames, si);
    EXPECT_STREQ(a, "-k|a1|-s|a|");
    char b[] = "11a|";
    phonology::stress_digit_move(b, data::kPhoneVowelNames, si);
    EXPECT_STREQ(b, "a1|") << "a second digit replaces the pending one";
    char c[] = "-1k|-a|";
    phonology::stress_digit_move(c, data::kPhoneVowelNames, si);
    EXPECT_STREQ(c, "-k|-a|") << "a mark drops the pending digit";
    char d[] = "-1k|";
    phonology::stress_digit_move(d, data::kPhoneVowelNames, si);
    EXPECT_STREQ(d, "-k|") << "a digit still pending at the end goes";
    // The digit passes "ni" because the whole run is compared with the vowel names, and lands on
    // o.
    char e[] = "-1ni|o|";
    phonology::stress_digit_move(e, data::kPhoneVowelNames, si);
    EXPECT_STREQ(e, "-ni|o1|") << "the run ni is no vowel name";
}

// Also edits in place. A mark stays if something comes before it and a vowel follows before the
// next mark, so the leading one in the first text goes, and so do both in "a|--b|". Unlike the
// digit move, this step accepts a vowel letter inside a longer name.
TEST(XsampaSteps, SyllableMarkCleanup) {
    char a[] = "-k|a|";
    phonology::syllable_mark_cleanup(a, data::kPhoneVowelNames);
    EXPECT_STREQ(a, "k|a|");
    char b[] = "a|--b|";
    phonology::syllable_mark_cleanup(b, data::kPhoneVowelNames);
    EXPECT_STREQ(b, "a|b|");
    char c[] = "a|-ni|";
    phonology::syllable_mark_cleanup(c, data::kPhoneVowelNames);
    EXPECT_STREQ(c, "a|-ni|") << "the i of ni counts as a vowel";
    char d[] = "--";
    phonology::syllable_mark_cleanup(d, data::kPhoneVowelNames);
    EXPECT_STREQ(d, "");
}

TEST(XsampaTables, CountsAndOrder) {
    EXPECT_EQ(std::size(data::kXsampaSymbols), 120u);
    // Indexed by symbol_class, so a class above 4 would write past the array. The three counts
    // below add up to 120, which leaves classes 0 and 3 without symbols.
    int per_class[5] = {};
    // Once a one-character symbol has been seen, no longer one may follow. The scan takes the
    // first match, so an r placed before r\` would hide it.
    bool single_seen = false;
    for (const data::XsampaSymbol& s : data::kXsampaSymbols) {
        ++per_class[s.symbol_class];
        if (std::strlen(s.text) == 1) single_seen = true;
        EXPECT_FALSE(single_seen && std::strlen(s.text) > 1) << s.text << " after a single character";
    }
    EXPECT_EQ(per_class[1], 32);
    EXPECT_EQ(per_class[2], 75);
    EXPECT_EQ(per_class[4], 13);
    EXPECT_STREQ(data::kXsampaSymbols[0].text, "|\\|\\");
    EXPECT_STREQ(data::kXsampaSymbols[119].text, "}");
    EXPECT_EQ(std::size(data::kXsampaSuffixes), 59u);
    EXPECT_STREQ(data::kXsampaSuffixes[0].text, "_B_L");
    EXPECT_STREQ(data::kXsampaSuffixes[58].text, "~");
    // The counts for masks 1, 2 and 3 add up to all 59 suffixes, so none has mask 0.
    int per_mask[4] = {};
    for (const data::XsampaSuffix& s : data::kXsampaSuffixes) ++per_mask[s.mask];
    EXPECT_EQ(per_mask[1], 11);
    EXPECT_EQ(per_mask[2], 16);
    EXPECT_EQ(per_mask[3], 32);
    // The size includes the closing row at index 167, whose left is null. Row numbers in the notes
    // start at 1, so index 76 is row 77.
    EXPECT_EQ(std::size(data::kXsampaRules), 168u);
    EXPECT_STREQ(data::kXsampaRules[1].letters, "[\"]");
    EXPECT_STREQ(data::kXsampaRules[1].output, "-1");
    EXPECT_STREQ(data::kXsampaRules[76].letters, "[D]");  // row 77
    // Compares addresses, not contents: the rule has to point at the shared LM set itself.
    EXPECT_EQ(data::kXsampaRules[76].left[1], data::kXSetLM);
    EXPECT_STREQ(data::kXsampaRules[166].letters, "[|\\|\\]");  // row 167
    EXPECT_EQ(data::kXsampaRules[167].left, nullptr);
}

TEST(XsampaTables, ReverseRulesAndStressInfoAreInstalled) {
    InstalledLanguage lang;
    val* rules = features_get(lang.feats(), "xquenz_to_xsampa_rules");
    ASSERT_NE(rules, nullptr);
    // The payload is an untyped pointer, so the type is checked before it is cast to rules.
    EXPECT_EQ(value_type(rules), kTypeUserdata);
    auto* r = static_cast<const rewrite_rule*>(rules->second.object);
    int n = 0;
    while (r[n].left) ++n;
    // The closing row with a null left is not counted.
    EXPECT_EQ(n, 31);
    EXPECT_STREQ(r[23].letters, "[rr]");
    EXPECT_STREQ(r[24].letters, "[r]");
    EXPECT_STREQ(r[3].output, "tS");
    char out[64];
    // These outputs have no separator, so the phones run together: k, a, r and o give "karo".
    phonology::rewrite_rules_apply("[k][a][rr][o]", r, out, sizeof out);
    EXPECT_STREQ(out, "karo") << "rr is read before r";
    phonology::rewrite_rules_apply("[ch][jj][r]", r, out, sizeof out);
    EXPECT_STREQ(out, "tSj\\4");

    val* info = features_get(lang.feats(), "xquenz_stress_info");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(value_type(info), kTypeUserdata);
    auto* s = static_cast<const stress_info*>(info->second.object);
    // The first record has level 1 and the one after it has level 0.
    EXPECT_EQ(s[0].level, 1);
    EXPECT_EQ(s[0].field2, 1);
    EXPECT_EQ(s[0].field3, 0);
    EXPECT_EQ(s[0].tone_mask, 0);
    EXPECT_EQ(s[1].level, 0);
}

// Every phone the rules emit is a phone of the phone set.
TEST(XsampaTables, OutputsArePhones) {
    const phoneset* ps = phonology::spanish_phoneset();
    // The count has to stop before any row whose output is null, because strcmp needs a real
    // string.
    for (int i = 0; i < data::kXsampaRuleCount; ++i) {
        const char* o = data::kXsampaRules[i].output;
        // A lone mark, with or without a stress digit, is used up by later steps and is not a
        // phone name, so it is not looked up.
        if (std::strcmp(o, "-") == 0 || std::strcmp(o, "-1") == 0) continue;
        val* list = phonology::phone_list_from_text(o);
        for (val* c = list; c; c = c->second.tail)
            EXPECT_GE(phone_index(ps, value_as_string(c->first.head)), 0) << "row " << i + 1;
        value_release(list);
    }
}

}  // namespace
}  // namespace brisela::phonology_test
