// Phrase end tones through the installed "phrasesylendtone_func": yes/no,
// question-word, alternative and tag questions, statements and minor breaks,
// on utterances built with the test host from tokens, words and phrases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/end_tone_words.h"
#include "tests/phonology/support.h"

namespace brisela::phonology_test {
namespace {

using namespace core;

// Each entry becomes one token and one word of the same text, so the number of entries is also the
// word count of its phrase.
struct Tok {
    const char* word;
    const char* punc;
    const char* prepunctuation;  // none: the token has no such feature
};

// The order of the tokens is the order of the words in the phrase, and the name ("B", "BB" or
// another) is part of what decides the tone.
struct Phr {
    const char* name;
    std::vector<Tok> tokens;
};

struct Case {
    const char* id;
    std::vector<Phr> phrases;
    // When this is false the feature is left unset, not set to 0. The pair et.1 and et.2 differs
    // only here, and the last tone changes from H to L.
    bool stores_num_words;  // the host stores "phrase_num_words" on phrase items
    const char* expected;   // tones of the phrases, space-separated; "-" for none
    const char* note;
};

// Builds the whole utterance first and asks for tones in a second loop. The order matters because
// a tone can depend on other phrases: in et.12 the last phrase is judged together with the one
// before it, so asking while building would show the function an unfinished sentence.
std::string run_case(const Case& c) {
    InstalledLanguage lang;
    auto fn = lang.function<ItemFn>("phrasesylendtone_func");
    // This text equals no expected answer, so a missing function fails the case with a readable
    // message and no null pointer is called.
    if (!fn) return "(not installed)";
    testhost::TestUtterance u;
    std::vector<item*> phrases;
    for (const Phr& p : c.phrases) {
        item* ph = u.phrase(p.name);
        for (const Tok& t : p.tokens) {
            item* tok = u.token(t.word, lang.record());
            item_feature_set_string(tok, "punc", t.punc);
            // A null leaves the feature absent, which is a different input from a feature holding
            // an empty text.
            if (t.prepunctuation) item_feature_set_string(tok, "prepunctuation", t.prepunctuation);
            u.phrase_add(ph, u.word(tok, t.word));
        }
        if (c.stores_num_words) item_feature_set_int(ph, "phrase_num_words", static_cast<int>(p.tokens.size()));
        phrases.push_back(ph);
    }
    // Tones are joined with single spaces. In et.1 the first phrase gives "L*" and the second
    // appends " H", which makes "L* H".
    std::string tones;
    for (item* ph : phrases) {
        val* tone = fn(ph);
        // A function that answers no val shows up as "-", as in et.21. The text is copied into the
        // string here, so nothing reads the val after its release on the next line.
        tones += (tones.empty() ? "" : " ") + std::string(tone ? value_as_string(tone) : "-");
        value_release(tone);
    }
    return tones;
}

// The texts are single-byte Latin, written as hex escapes so that the encoding of the source
// cannot change them. A hex escape takes in every hex digit after it, so a letter from a to f
// directly behind one would need a split literal.
const char* const kQ = "\xBF";  // inverted question mark

// Many rows are near copies that differ in one input, so a failure points at one rule: et.7 and
// et.8 differ by a single skipped word, et.12 and et.13 by a comma against a semicolon. Keep such
// pairs together when a row changes.
const Case kCases[] = {
    {"et.1", {{"B", {{"qu\xE9", "", kQ}, {"dices", ",", nullptr}}}, {"BB", {{"verdad", "?", nullptr}}}}, true, "L* H",
     "one-word tag question rises when the phrase's word count is known"},
    {"et.2", {{"B", {{"qu\xE9", "", kQ}, {"dices", ",", nullptr}}}, {"BB", {{"verdad", "?", nullptr}}}}, false, "L* L",
     "without the word count the sentence is a question-word question"},
    {"et.3", {{"BB", {{"llueve", "?", kQ}}}}, true, "H", "yes/no question of one content word"},
    {"et.4", {{"BB", {{"llueve", "?", kQ}}}}, false, "H", "the same without the word count"},
    {"et.5", {{"BB", {{"qu\xE9", "", kQ}, {"hora", "", nullptr}, {"es", "?", nullptr}}}}, true, "L", "question word first"},
    {"et.6", {{"BB", {{"y", "", kQ}, {"qu\xE9", "", nullptr}, {"quieres", "?", nullptr}}}}, true, "L",
     "a conjunction before the question word is skipped"},
    {"et.7",
     {{"BB",
       {{"y", "", kQ}, {"a", "", nullptr}, {"de", "", nullptr}, {"en", "", nullptr}, {"qu\xE9", "", nullptr},
        {"vas", "?", nullptr}}}},
     true, "L", "four skipped words still count"},
    {"et.8",
     {{"BB",
       {{"y", "", kQ}, {"a", "", nullptr}, {"de", "", nullptr}, {"en", "", nullptr}, {"con", "", nullptr},
        {"qu\xE9", "", nullptr}, {"vas", "?", nullptr}}}},
     true, "H", "a question word after five skipped words does not count"},
    {"et.9", {{"BB", {{"no", "", kQ}, {"qu\xE9", "", nullptr}, {"pasa", "?", nullptr}}}}, true, "L",
     "no is a skip word"},
    {"et.10", {{"B", {{"si", "", nullptr}, {"llueve", ",", nullptr}}}, {"BB", {{"qu\xE9", "", kQ}, {"hacemos", "?", nullptr}}}},
     true, "L* L", "the inverted mark starts the sentence at the second phrase"},
    {"et.11", {{"B", {{"si", "", nullptr}, {"llueve", ",", nullptr}}}, {"BB", {{"qu\xE9", "", nullptr}, {"hacemos", "?", nullptr}}}},
     true, "L* L", "without it, si sends the search to the first word of the last phrase"},
    {"et.12", {{"B", {{"vienes", ",", kQ}}}, {"BB", {{"o", "", nullptr}, {"te", "", nullptr}, {"quedas", "?", nullptr}}}},
     true, "L* L", "alternative question: the last phrase starts with o"},
    {"et.13", {{"B", {{"vienes", ";", kQ}}}, {"BB", {{"o", "", nullptr}, {"te", "", nullptr}, {"quedas", "?", nullptr}}}},
     true, "L* H", "a first phrase ending in ; is no alternative"},
    {"et.14", {{"B", {{"vienes", ",", kQ}}}, {"BB", {{"u", "", nullptr}, {"otro", "?", nullptr}}}}, true, "L* L",
     "u opens an alternative too"},
    {"et.15", {{"B", {{"vienes", ",", kQ}}}, {"BB", {{"te", "", nullptr}, {"quedas", "", nullptr}, {"o", "", nullptr},
                                                      {"no", "?", nullptr}}}},
     true, "L* H", "an o inside the last phrase does not count"},
    {"et.16", {{"BB", {{"o", "", kQ}, {"no", "?", nullptr}}}}, true, "H", "a one-phrase sentence is no alternative"},
    {"et.17", {{"BB", {{"hola", ".", nullptr}}}}, true, "L", "statement"},
    {"et.18", {{"BB", {{"hola", "!", nullptr}}}}, true, "L", "exclamation"},
    {"et.19", {{"B", {{"hola", "?", nullptr}}}, {"BB", {{"adios", ".", nullptr}}}}, true, "L* L",
     "a B phrase is L* whatever its punctuation"},
    {"et.20", {{"BB", {{"hola", "", nullptr}}}}, true, "L", "BB without punctuation"},
    {"et.21", {{"NB", {{"hola", "?", nullptr}}}}, true, "-", "another name: no tone"},
    {"et.22", {{"BB", {{"hola", ".", nullptr}}}, {"BB", {{"vienes", "?", kQ}}}}, true, "L H",
     "a previous BB phrase ends the walk back"},
    {"et.23", {{"BB", {{"s\xED", "?", kQ}}}}, true, "H", "s\xED is a tag"},
    {"et.24", {{"BB", {{"Qu\xE9", "", kQ}, {"hora", "", nullptr}, {"es", "?", nullptr}}}}, true, "H",
     "a capitalised question word is a content word"},
    {"et.25", {{"BB", {{"verdad", "?\"", nullptr}}}}, true, "L", "the final mark is the last character only"},
};

class EndTones : public ::testing::TestWithParam<Case> {};

// The comparison is between a std::string and a C string, so it goes by content.
TEST_P(EndTones, GivesTheTone) {
    const Case& c = GetParam();
    EXPECT_EQ(run_case(c), c.expected) << c.id << ": " << c.note;
}

// Each row becomes its own test, numbered from zero: et.1 runs as index 0 and et.25 as index 24.
// The id in the failure message saves counting.
INSTANTIATE_TEST_SUITE_P(Cases, EndTones, ::testing::ValuesIn(kCases));

// Pins the sizes of the word lists and a few rows the tone cases rely on: et.1 needs "verdad" as a
// tag, et.23 needs the accented s\xED, and et.9 needs "no" among the skip words.
TEST(EndToneWords, CountsAndKnownRows) {
    EXPECT_EQ(std::size(data::kQuestionTags), 8u);
    EXPECT_STREQ(data::kQuestionTags[0], "verdad");
    EXPECT_STREQ(data::kQuestionTags[3], "s\xED");
    EXPECT_EQ(std::size(data::kWhSkipWords), 3u);
    EXPECT_STREQ(data::kWhSkipWords[1], "no");
}

// A phrase with no words and no neighbours is the smallest input for the helpers: the sentence
// starts and ends at the phrase itself.
TEST(EndToneHelpers, FinalMarkOfAPhraseWithoutTokens) {
    testhost::TestUtterance u;
    item* p = u.phrase("BB");
    // Room for one mark and the terminating zero.
    char out[2];
    EXPECT_STREQ(phonology::phrase_final_mark(p, out), "0") << "a path that fails reads \"0\"";
    EXPECT_EQ(phonology::sentence_end_phrase(p), p);
    EXPECT_EQ(phonology::sentence_start_phrase(p), p);
}

}  // namespace
}  // namespace brisela::phonology_test
