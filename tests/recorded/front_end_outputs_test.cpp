// The front end's outputs against the recording in front_end_outputs.txt.gz
// (see README.md): every word of the recorded word list through
// "wordtosegments_func", every recorded token through "tokentowords_func"
// under both language codes with the token features it changes and each
// word's phone list, and the hash of each utterance built whole. The plug-in
// of this build is loaded by path and driven as a host drives it. A mismatch
// reports the first differing input, what was recorded and what came back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "tools/record-outputs/recording.h"

namespace brisela {
namespace {

// The environment variable wins over the directory compiled in, so the same test binary can be
// pointed at another build without recompiling. A variable set to the empty string still counts as
// set.
std::string build_dir() {
    const char* dir = std::getenv("BRISELA_BUILD_DIR");
    return dir ? dir : BRISELA_BUILD_DIR;
}

// The file is read once, on the first call, and the tests share the result. A failed read is
// reported in whichever test calls first and does not stop it; later callers get the same object,
// with no second attempt and no second report.
const tools::Recording& recording() {
    static const tools::Recording r = [] {
        tools::Recording loaded;
        std::string error;
        if (!tools::read_recording(std::string(BRISELA_SOURCE_DIR) + "/tests/recorded/front_end_outputs.txt.gz", loaded,
                                   error))
            ADD_FAILURE() << error;
        return loaded;
    }();
    return r;
}

// One plug-in instance serves the whole binary, loaded on the first call. The tests that drive it
// assert ok() before anything else, so that a failed load ends them with the loader's message.
tools::FrontEnd& front_end() {
    static tools::FrontEnd f(build_dir() + "/" + testhost::kPluginFileName);
    return f;
}

// Counts mismatches and keeps the first one's description.
struct Mismatches {
    std::size_t count = 0;
    std::string first;
    void add(const std::string& what) {
        // The comparison sees the value before the increment, so the text is stored for the first
        // mismatch and later calls raise the count alone.
        if (count++ == 0) first = what;
    }
};

std::string shown(const std::string& text) { return "\"" + tools::escape_field(text) + "\""; }

// The other tests loop over whatever the recording holds, so an empty or cut-off recording would
// give them no mismatch and let them pass. The exact counts here catch that, and they have to
// change together with a new recording.
TEST(RecordedOutputs, RecordingHoldsTheWholeCorpus) {
    const tools::Recording& r = recording();
    // The word list and the fortunes as recorded (README.md).
    EXPECT_EQ(r.words.size(), 86016u);
    EXPECT_EQ(r.utterances.size(), 10755u);
    std::size_t tokens = 0;
    for (const tools::RecordedUtterance& u : r.utterances) tokens += u.tokens.size();
    EXPECT_EQ(tokens, 150686u);
}

TEST(RecordedOutputs, EveryWordGivesItsRecordedPhones) {
    ASSERT_TRUE(front_end().ok()) << front_end().error();
    const tools::Recording& r = recording();
    std::vector<std::string> words;
    for (const tools::RecordedPhones& w : r.words) words.push_back(w.word);
    const std::vector<std::string> phones = front_end().phones_of_words(words);
    // The loop below indexes both lists with the same k. This has to be an ASSERT: with a shorter
    // result the loop would read past its end.
    ASSERT_EQ(phones.size(), words.size());
    Mismatches m;
    for (std::size_t k = 0; k < words.size(); ++k) {
        if (phones[k] != r.words[k].phones)
            m.add("word " + std::to_string(k) + " " + shown(words[k]) + ": recorded [" + r.words[k].phones +
                  "], now [" + phones[k] + "]");
    }
    EXPECT_EQ(m.count, 0u) << "first: " << m.first;
}

TEST(RecordedOutputs, EveryTokenGivesItsRecordedWords) {
    ASSERT_TRUE(front_end().ok()) << front_end().error();
    const tools::Recording& r = recording();
    // Joins both recorded lists into one lookup by word. emplace keeps the entry already there, so
    // for a word in both lists the phones from the word list count.
    std::map<std::string, std::string> known;
    for (const tools::RecordedPhones& w : r.words) known.emplace(w.word, w.phones);
    for (const tools::RecordedPhones& w : r.token_words) known.emplace(w.word, w.phones);
    Mismatches m;
    for (std::size_t k = 0; k < r.utterances.size(); ++k) {
        const tools::RecordedUtterance& recorded = r.utterances[k];
        // Takes over just the input fields of each token. The output fields stay at their defaults
        // until run_tokens fills them, so a recorded answer can't be compared with itself.
        tools::RecordedUtterance now;
        for (const tools::RecordedToken& t : recorded.tokens) {
            tools::RecordedToken input;
            input.name = t.name;
            input.punc = t.punc;
            // Presence travels apart from the text, which keeps a token without the feature
            // distinct from one whose feature is empty.
            input.has_prepunctuation = t.has_prepunctuation;
            input.prepunctuation = t.prepunctuation;
            now.tokens.push_back(input);
        }
        std::vector<tools::RecordedPhones> word_phones;
        front_end().run_tokens(now, word_phones);
        // Tokens are paired by position. Four outputs are compared separately, so one token can
        // add up to four mismatches to the count.
        for (std::size_t t = 0; t < now.tokens.size(); ++t) {
            const tools::RecordedToken& a = recorded.tokens[t];
            const tools::RecordedToken& b = now.tokens[t];
            const std::string where = "utterance " + std::to_string(k) + " token " + std::to_string(t) + " " +
                                      shown(a.prepunctuation + a.name + a.punc);
            if (b.words != a.words) m.add(where + ": recorded words [" + a.words + "], now [" + b.words + "]");
            if (b.changes != a.changes) m.add(where + ": recorded changes [" + a.changes + "], now [" + b.changes + "]");
            if (b.us_words != a.us_words)
                m.add(where + " (es-US): recorded words [" + a.us_words + "], now [" + b.us_words + "]");
            if (b.us_changes != a.us_changes)
                m.add(where + " (es-US): recorded changes [" + a.us_changes + "], now [" + b.us_changes + "]");
        }
        for (const tools::RecordedPhones& w : word_phones) {
            auto at = known.find(w.word);
            if (at == known.end()) {
                // A word the recording lacks counts as a mismatch too; skipping it would hide a
                // token that now reads as something new.
                m.add("utterance " + std::to_string(k) + ": the word " + shown(w.word) + " was not recorded");
            } else if (at->second != w.phones) {
                m.add("utterance " + std::to_string(k) + " word " + shown(w.word) + ": recorded [" + at->second +
                      "], now [" + w.phones + "]");
            }
        }
    }
    // One expectation closes the whole run, so thousands of differences still give a single
    // message with the total and the first case.
    EXPECT_EQ(m.count, 0u) << "first: " << m.first;
}

TEST(RecordedOutputs, EveryWholeUtteranceHashesAsRecorded) {
    ASSERT_TRUE(front_end().ok()) << front_end().error();
    const tools::Recording& r = recording();
    Mismatches m;
    for (std::size_t k = 0; k < r.utterances.size(); ++k) {
        // A hash shows that an utterance differs but not where, so the message quotes its text to
        // find it by. The token test above gives the finer detail when words or features are the
        // cause.
        const std::string hash = front_end().whole_utterance_hash(r.utterances[k]);
        if (hash != r.utterances[k].whole_hash)
            m.add("utterance " + std::to_string(k) + " " + shown(tools::utterance_text(r.utterances[k])) +
                  ": recorded " + r.utterances[k].whole_hash + ", now " + hash);
    }
    EXPECT_EQ(m.count, 0u) << "first: " << m.first;
}

}  // namespace
}  // namespace brisela
