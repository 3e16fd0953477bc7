// The post-lexical rules through the installed "postlex_func", on small
// utterances built by the test host from hand-written phone lists: nasal
// place, b/d/g alternation, s voicing, the conjunctions and the titles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/phonology/support.h"
#include "tools/testhost/host_utterance.h"

namespace brisela::phonology_test {
namespace {

using namespace core;

// One word of an utterance to build. The constructor below gives the spelling to both the token
// and the word, and turns the phone text into a list with phone_list_of. A digit in the phone text
// is a stress mark, and the segment names compared later carry neither digits nor "-".
struct WordPhones {
    const char* word;
    const char* phones;  // space-separated, "-" between syllables
    // Null is stored as an empty string. A comma here is what puts "san" and "pedro" in separate
    // phrases in case t.3.
    const char* punc;    // the token's punctuation
};

// The title tests build a Case too, but leave expected and note empty because they compare
// stresses() and not segments().
struct Case {
    const char* id;
    std::vector<WordPhones> words;
    // False in pl.14 alone, so that a word's own first segment, and not a pause, stands at the
    // start of the utterance.
    bool pauses;  // a "pau" at both ends
    const char* expected;  // segment names after the rules
    const char* note;
};

// Holds one utterance ready for the rules. The constructor builds it, run() applies the installed
// rules to it, and segments() and stresses() read whatever state it is in, so they show the effect
// of the rules when called after run().
class PostlexFixture {
public:
    explicit PostlexFixture(const Case& c) {
        utterance* u = utt_.get();
        if (c.pauses) testhost::append_pause(u);
        for (const WordPhones& w : c.words) {
            item* t = utt_.token(w.word, lang_.record());
            // The punctuation has to be on the token before group_phrases is called at the end of
            // the constructor, since the phrase break expected in t.3 comes from it.
            item_feature_set_string(t, "punc", w.punc ? w.punc : "");
            val* phones = phone_list_of(w.phones);
            testhost::append_word_with_phones(u, t, w.word, phones);
            // The list was made here by phone_list_of, so it is released here, once for each word
            // and after the append has read it.
            value_release(phones);
        }
        // The closing pause goes in after the last word and before grouping, so group_phrases sees
        // the complete utterance.
        if (c.pauses) testhost::append_pause(u);
        testhost::group_phrases(u);
    }
    // Gives null when the language has no "postlex_func" entry, so a comparison with get() fails
    // instead of calling through a null pointer.
    utterance* run() {
        auto fn = lang_.function<UttFn>("postlex_func");
        return fn ? fn(utt_.get()) : nullptr;
    }
    // Walks the relation from head through next and joins the names with single spaces. A missing
    // relation gives an empty string.
    std::string segments() {
        std::string s;
        relation* r = testhost::relation_of(utt_.get(), "Segment");
        for (item* i = r ? r->head : nullptr; i; i = i->next) s += (s.empty() ? "" : " ") + std::string(item_feature_string(i, "name"));
        return s;
    }
    // Stress of each syllable in utterance order, as digits.
    std::string stresses() {
        std::string s;
        relation* r = testhost::relation_of(utt_.get(), "Syllable");
        // Digits are joined without a separator, so one character stands for one syllable: "don"
        // at 0 followed by "juan" at 1 reads "01". Pauses add no digit in the expected strings.
        for (item* i = r ? r->head : nullptr; i; i = i->next) s += std::to_string(item_feature_int(i, "stress"));
        return s;
    }
    utterance* get() { return utt_.get(); }

private:
    // Declared before utt_ so that it is built first and destroyed last: the tokens of the
    // utterance are made with this record.
    InstalledLanguage lang_;
    testhost::TestUtterance utt_;
};

// In pl.1 the input phones give pau u n b a r k o pau; n stands before b and becomes m, and b then
// follows a nasal and stays. Several pairs feed the two variants of one consonant into the same
// context, as pl.1 with b and pl.2 with bh, to show that the result depends on the neighbours and
// not on the variant given. Rows such as pl.10 and pl.12 depend on the order of the steps, because
// a later step must see the name an earlier one wrote.
const Case kCases[] = {
    {"pl.1", {{"un", "u1 n", ""}, {"barco", "b a1 r - k o", ""}}, true, "pau u m b a r k o pau",
     "n before b becomes m; b after m stays b"},
    {"pl.2", {{"un", "u1 n", ""}, {"vaso", "bh a1 - s o", ""}}, true, "pau u m b a s o pau",
     "n before bh becomes m; bh after the new m becomes b"},
    {"pl.3", {{"un", "u1 n", ""}, {"gato", "g a1 - t o", ""}}, true, "pau u ng g a t o pau",
     "n before g becomes ng; g after ng stays a stop"},
    {"pl.4", {{"el", "e l", ""}, {"gato", "g a1 - t o", ""}}, true, "pau e l gh a t o pau", "g after l becomes gh"},
    {"pl.5", {{"gato", "gh a1 - t o", ""}}, true, "pau g a t o pau", "gh after pau becomes g"},
    {"pl.6", {{"el", "e l", ""}, {"dedo", "d e1 - dh o", ""}}, true, "pau e l d e dh o pau", "d after l stays d"},
    {"pl.7", {{"la", "l a", ""}, {"dedo", "d e1 - dh o", ""}}, true, "pau l a dh e dh o pau", "d after a vowel becomes dh"},
    {"pl.8", {{"un", "u1 n", ""}, {"dedo", "dh e1 - dh o", ""}}, true, "pau u n d e dh o pau", "dh after n becomes d"},
    {"pl.9", {{"dedo", "dh e1 - dh o", ""}}, true, "pau d e dh o pau", "dh after pau becomes d"},
    {"pl.10", {{"tom", "t o1 m", ""}, {"dado", "d a1 - dh o", ""}}, true, "pau t o n d a dh o pau",
     "m before d becomes n, and step 5 sees the new n: d stays d"},
    {"pl.11", {{"tan", "t a1 n", ""}, {"kilo", "k i1 - l o", ""}}, true, "pau t a ng k i l o pau", "n before k becomes ng"},
    {"pl.12", {{"mas", "m a1 s", ""}, {"nga", "ng a1", ""}}, true, "pau m a z n a pau",
     "ng after a consonant becomes n; then the final s before n voices"},
    {"pl.13", {{"la", "l a", ""}, {"nga", "ng a1", ""}}, true, "pau l a ng a pau", "ng after a vowel stays"},
    {"pl.14", {{"boca", "b o1 - k a", ""}}, false, "b o k a", "the first segment is never renamed by steps 2 to 5"},
    {"pl.15", {{"mismo", "m i1 s - m o", ""}}, true, "pau m i z m o pau", "s inside a word between a vowel and m"},
    {"pl.16", {{"consmo", "k o n s - m o", ""}}, true, "pau k o n s m o pau", "s inside a word after a consonant stays"},
    {"pl.17", {{"aswa", "a s - w a", ""}}, true, "pau a s w a pau", "s inside a word before a glide stays"},
    {"pl.18", {{"las", "l a s", ""}, {"damas", "d a1 - m a s", ""}}, true, "pau l a z dh a m a s pau",
     "word-final s before dh voices (d became dh first); before pau it stays"},
    {"pl.19", {{"los", "l o s", ""}, {"hielos", "jj e1 - l o s", ""}}, true, "pau l o z jj e l o s pau",
     "word-final s before a voiced consonant voices"},
    {"pl.20", {{"los", "l o s", ""}, {"yates", "j a1 - t e s", ""}}, true, "pau l o z j a t e s pau",
     "word-final s before a glide voices too"},
    {"pl.21", {{"los", "l o s", ""}, {"otros", "o1 - t r o s", ""}}, true, "pau l o s o t r o s pau",
     "word-final s before a vowel stays"},
    {"pl.22", {{"mis", "m i s", ""}, {"tios", "t i1 - o s", ""}}, true, "pau m i s t i o s pau",
     "word-final s before a voiceless consonant stays"},
    {"pl.23", {{"siete", "s j e1 - t e", ""}, {"u", "u", ""}, {"ocho", "o1 - ch o", ""}}, true,
     "pau s j e t e w o ch o pau", "u before o becomes w"},
    {"pl.24", {{"pan", "p a1 n", ""}, {"y", "i", ""}, {"isla", "i1 z - l a", ""}}, true,
     "pau p a n i i z l a pau", "y before i stays i"},
    {"pl.25", {{"pan", "p a1 n", ""}, {"y", "i", ""}, {"agua", "a1 - gh w a", ""}}, true,
     "pau p a n j a gh w a pau", "y before a becomes j"},
    {"pl.26", {{"u", "u", ""}, {"uno", "u1 - n o", ""}}, true, "pau u u n o pau", "u before u stays u"},
};

class Postlex : public ::testing::TestWithParam<Case> {};

// The rules rename segments in place, so run() has to come before segments(). The assertion stops
// the case when the function is missing or another utterance comes back, before any names are
// compared.
TEST_P(Postlex, RenamesSegments) {
    const Case& c = GetParam();
    PostlexFixture f(c);
    ASSERT_EQ(f.run(), f.get()) << "the same utterance comes back";
    EXPECT_EQ(f.segments(), c.expected) << c.id << ": " << c.note;
}

// Each row becomes its own test, so a new row in kCases needs no other change.
INSTANTIATE_TEST_SUITE_P(Cases, Postlex, ::testing::ValuesIn(kCases));

// Both words are given a stressed vowel, so without the title rule the result would be "11".
TEST(PostlexTitles, DonBeforeAContentWordLosesStress) {
    PostlexFixture f({"t.1", {{"don", "d o1 n", ""}, {"juan", "h w a1 n", ""}}, true, "", ""});
    f.run();
    EXPECT_EQ(f.stresses(), "01");
}

// "pedro" has two syllables, 1 and 0, so the unchanged result would be "110"; the title turns the
// first digit to 0.
TEST(PostlexTitles, SanBeforeAContentWordLosesStress) {
    PostlexFixture f({"t.2", {{"san", "s a1 n", ""}, {"pedro", "p e1 - dh r o", ""}}, true, "", ""});
    f.run();
    EXPECT_EQ(f.stresses(), "010");
}

// Same phones as t.2; the comma after "san" is the one difference, and it keeps the 1.
TEST(PostlexTitles, SanAtTheEndOfAPhraseKeepsStress) {
    PostlexFixture f({"t.3", {{"san", "s a1 n", ","}, {"pedro", "p e1 - dh r o", ""}}, true, "", ""});
    f.run();
    EXPECT_EQ(f.stresses(), "110") << "the next word is in another phrase";
}

// "el" carries no digit in its phones and reads 0 in any case, so the first digit is the one that
// tests the rule.
TEST(PostlexTitles, DonBeforeAFunctionWordKeepsStress) {
    PostlexFixture f({"t.4", {{"don", "d o1 n", ""}, {"el", "e l", ""}}, true, "", ""});
    f.run();
    EXPECT_EQ(f.stresses(), "10");
}

// Nothing is appended, so the rules must cope with absent relations and hand back the pointer they
// got. A null utterance gives null.
TEST(PostlexEmpty, AnUtteranceWithoutRelations) {
    InstalledLanguage lang;
    auto fn = lang.function<UttFn>("postlex_func");
    ASSERT_NE(fn, nullptr);
    testhost::TestUtterance u;
    EXPECT_EQ(fn(u.get()), u.get());
    EXPECT_EQ(fn(nullptr), nullptr);
}

}  // namespace
}  // namespace brisela::phonology_test

namespace brisela::phonology_test {
namespace {

// The whole host pipeline of the test host: tokens, words, segments,
// phrases, post-lexical rules and end tones.
TEST(HostUtterance, BuildsAndRunsTheRules) {
    InstalledLanguage lang;
    testhost::TestUtterance u;
    // The text is one byte per character: \xBF is the inverted question mark in Latin-1.
    ASSERT_TRUE(testhost::build_host_utterance(u.get(), "Un barco en el agua, \xBFverdad?", lang.record()));
    std::string segs;
    relation* r = testhost::relation_of(u.get(), "Segment");
    for (item* i = r ? r->head : nullptr; i; i = i->next) segs += (segs.empty() ? "" : " ") + std::string(item_feature_string(i, "name"));
    EXPECT_EQ(segs, "pau u m b a r k o e n e l a gh w a bh e r dh a dh pau")
        << "no pause at the comma: b after a vowel becomes bh";
    relation* phrases = testhost::relation_of(u.get(), "Phrase");
    ASSERT_NE(phrases, nullptr);
    item* first = phrases->head;
    // The assertions on both phrases guard the reads below, which would otherwise follow null
    // pointers.
    ASSERT_NE(first, nullptr);
    item* second = first->next;
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(item_feature_string(first, "name"), "B");
    EXPECT_STREQ(item_feature_string(first, "endtone"), "L*");
    // The five words before the comma: un, barco, en, el, agua.
    EXPECT_EQ(item_feature_int(first, "phrase_num_words"), 5);
    EXPECT_STREQ(item_feature_string(second, "name"), "BB");
    EXPECT_STREQ(item_feature_string(second, "endtone"), "H") << "one-word tag question";
    // The tone also sits on the phrase's last syllable.
    item* last_syl = item_down_last(item_in(item_down_last(second), "SylStructure"));
    EXPECT_STREQ(item_feature_string(last_syl, "endtone"), "H");
    EXPECT_EQ(testhost::relation_of(u.get(), "PhrPun") != nullptr, true);
}

}  // namespace
}  // namespace brisela::phonology_test
