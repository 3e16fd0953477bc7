// The voice lexicon record handed to the host as "vox_lexicon" and the entry
// lookup: binary search, equal words, parts of speech.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

#include "data/voice_lexicon.h"
#include "tests/phonology/support.h"

namespace brisela::phonology_test {
namespace {

using namespace core;

// Local to this file through the unnamed namespace. `expected` uses the same text form as the
// other phone tests, and "(none)" stands for a word that is not found.
struct Case {
    const char* id;
    const char* word;
    const char* expected;
    const char* note;
};

// The misses surround the table: "aaa" sorts before the first entry, "zzz" after the last, and the
// empty word before everything. These are the places where a binary search can step outside its
// range.
const Case kEntries[] = {
    {"lex.1", "facebook", "f e1 j s - b u k", ""},
    {"lex.2", "leader", "l i1 - dh e r", ""},
    {"lex.3", "siemens", "s j e1 - m e n s", ""},
    {"lex.4", "email", "i1 - m e j l", "the first entry"},
    {"lex.5", "speech", "s p i1 ch", "the example entry: codes 1 12 10 13"},
    {"lex.6", "twitter", "t w i1 - t e r", ""},
    {"lex.7", "weekend", "w i1 - k e n d", ""},
    {"lex.8", "casa", "(none)", "not in the lexicon"},
    {"lex.9", "Speech", "(none)", "byte-exact"},
    {"lex.10", "", "(none)", "empty word"},
    {"lex.11", "aaa", "(none)", "before the first entry"},
    {"lex.12", "zzz", "(none)", "after the last entry"},
};

class VoiceLexicon : public ::testing::TestWithParam<Case> {};

TEST_P(VoiceLexicon, LooksUpEntries) {
    const Case& c = GetParam();
    const lexicon* lex = phonology::voice_lexicon();
    // No part of speech is given, so the first entry with an equal word is accepted.
    val* list = phonology::lexicon_lookup(lex->entries, c.word, nullptr);
    EXPECT_EQ(phone_list_text(list), c.expected) << c.id << " " << c.word << ": " << c.note;
    value_release(list);
}

INSTANTIATE_TEST_SUITE_P(Entries, VoiceLexicon, ::testing::ValuesIn(kEntries));

TEST(VoiceLexiconRecord, FieldsAndTable) {
    const lexicon* lex = phonology::voice_lexicon();
    EXPECT_STREQ(lex->name, "vox_es_brisela");
    EXPECT_EQ(lex->unused2, nullptr);
    EXPECT_EQ(lex->unused6, nullptr);
    EXPECT_EQ(lex->unused8, nullptr);
    EXPECT_EQ(lex->unused9, nullptr);
    ASSERT_NE(lex->entries, nullptr);
    EXPECT_EQ(lex->entries->count, 7);
    // With 23 names the valid codes are 0 to 22, which is the limit checked for each entry below.
    EXPECT_EQ(std::size(data::kVoiceLexiconPhones), 23u);
    EXPECT_STREQ(lex->entries->phone_names[0], "-");
    EXPECT_STREQ(lex->entries->phone_names[22], "b");
    const lexicon_entry* speech = lex->entries->entries[4];
    EXPECT_STREQ(speech->word, "speech");
    // An entry starts with its part of speech, then one code per phone, then the end byte 255.
    // Codes 1, 12, 10 and 13 index the phone names and give s p i1 ch.
    const std::uint8_t expected[] = {'0', 1, 12, 10, 13, 255};
    EXPECT_EQ(std::memcmp(speech->bytes, expected, sizeof expected), 0);
    // Sorted by word, every code within the phone names, every entry ended.
    for (int i = 0; i < lex->entries->count; ++i) {
        const lexicon_entry* e = lex->entries->entries[i];
        if (i > 0) {
            // Binary search depends on this byte order. The comparison is strict, so two entries
            // for one word would fail here, although the lookup itself can handle them.
            EXPECT_LT(std::strcmp(lex->entries->entries[i - 1]->word, e->word), 0) << e->word;
        }
        EXPECT_EQ(e->bytes[0], '0') << e->word;
        int b = 1;
        // The bound is tested before the byte is read, so an entry without an end byte stops at
        // the array's edge. `b` then equals the bound and the check after the loop reports it.
        while (b < kLexiconEntryBytes && e->bytes[b] != kLexiconEnd) {
            EXPECT_LT(e->bytes[b], 23) << e->word;
            ++b;
        }
        EXPECT_LT(b, kLexiconEntryBytes) << e->word << " has no end byte";
    }
}

// Two entries of one word with different parts of speech.
constexpr lexicon_entry kRead1 = {"read", {'v', 9, 10, 19, kLexiconEnd}};
// Differs from the entry before it in the vowel, code 3 for e1 against code 10 for i1, so the
// answer tells which entry was chosen.
constexpr lexicon_entry kRead2 = {"read", {'n', 9, 3, 19, kLexiconEnd}};
constexpr lexicon_entry kStar = {"star", {'*', 1, 17, 21, 9, kLexiconEnd}};
constexpr const lexicon_entry* kSmallEntries[] = {&kRead1, &kRead2, &kStar};
// Uses the phone names of the real voice lexicon, so the codes above follow that table and change
// meaning if it is reordered. The count is written by hand and must match the array.
constexpr lexicon_entries kSmall = {3, kSmallEntries, data::kVoiceLexiconPhones};

TEST(LexiconLookup, PartsOfSpeech) {
    auto text = [](const char* word, const char* pos) {
        val* l = phonology::lexicon_lookup(&kSmall, word, pos);
        std::string s = phone_list_text(l);
        value_release(l);
        return s;
    };
    // Null, "" and "0" all count as no part of speech and take the first equal entry, the one
    // marked v. Swapping the two entries would change all three answers.
    EXPECT_EQ(text("read", nullptr), "r i1 d") << "none accepts the first equal entry";
    EXPECT_EQ(text("read", ""), "r i1 d");
    EXPECT_EQ(text("read", "0"), "r i1 d");
    EXPECT_EQ(text("read", "n"), "r e1 d") << "scan forward over equal entries";
    // Finding the word is not enough: both entries are refused, and the lookup does not fall back
    // to the first.
    EXPECT_EQ(text("read", "x"), "(none)") << "no equal entry accepted";
    EXPECT_EQ(text("star", "q"), "s t a1 r") << "an entry of part of speech * accepts any";
}

}  // namespace
}  // namespace brisela::phonology_test
