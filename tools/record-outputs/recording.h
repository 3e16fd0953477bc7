// The front end's outputs on a fixed corpus, for comparing one plug-in with
// another: every word of a word list through "wordtosegments_func", every
// token of a set of utterances through "tokentowords_func" (with each word's
// phone list), under the default language code and under "es-US", and a hash
// of each utterance built whole (post-lexical rules, end tones, durations).
// A FrontEnd drives a plug-in loaded by path through its exports and the
// function values they install, as a host does; a Recording holds the inputs
// with the outputs and is kept as one gzip-compressed text file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "boundary/language.h"
#include "tools/testhost/host_os.h"
#include "tools/testhost/testhost.h"

namespace brisela::tools {

// One token as the host cut it, and what the plug-in made of it.
struct RecordedToken {
    std::string name;
    std::string punc;
    bool has_prepunctuation = false;
    std::string prepunctuation;
    // Outputs under the default language code, then under "es-US": the words
    // (each escaped, joined by ' ') and the token features the calls changed
    // ("punc=,;nsw=nide", read after every token of the utterance was asked).
    std::string words;
    std::string changes;
    std::string us_words;
    std::string us_changes;
};

struct RecordedUtterance {
    std::vector<RecordedToken> tokens;
    std::string whole_hash;  // 16 hex digits, see FrontEnd::whole_utterance_hash
};

struct RecordedPhones {
    std::string word;
    std::string phones;  // the phone list, escaped names joined by ' '
};

struct Recording {
    std::vector<std::string> notes;        // "#" lines: how the file was made
    std::vector<RecordedPhones> words;     // the word list
    std::vector<RecordedUtterance> utterances;
    std::vector<RecordedPhones> token_words;  // the phone list of every distinct word of the tokens
};

// Text form of one field: '\\', bytes below 0x20, ' ' and 0x7F as \xHH.
std::string escape_field(const std::string& text);
std::string unescape_field(const std::string& text);

// The file: a gzip-compressed text, one record per line. False on failure,
// with the reason in `error`.
bool write_recording(const std::string& path, const Recording& r, std::string& error);
bool read_recording(const std::string& path, Recording& r, std::string& error);

// A plug-in loaded by path, its language record twice (the second with the
// language code "es-US") and a voice registered from a small database
// written in a scratch directory (its duration function and built-in
// duration tree are what the whole utterances use).
class FrontEnd {
public:
    explicit FrontEnd(const std::string& plugin_path);  // check ok() afterwards
    ~FrontEnd();
    FrontEnd(const FrontEnd&) = delete;
    FrontEnd& operator=(const FrontEnd&) = delete;
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    language* language_record() { return lang_->record(); }  // the default language code's

    // The phone lists of words asked as Word items under their own tokens,
    // sixteen to an utterance.
    std::vector<std::string> phones_of_words(const std::vector<std::string>& words);
    // Fills the outputs of every token (the inputs stay) and appends the
    // phone list of every word the tokens gave, in order, to `word_phones`.
    void run_tokens(RecordedUtterance& u, std::vector<RecordedPhones>& word_phones);
    // The utterance's text rebuilt from its tokens, built whole by the test
    // host (tokens, words, syllables, segments, phrases, "postlex_func", end
    // tones), timed by the voice's "duration_func", and hashed: segment names
    // and "end" bits, syllable stress and end tones, phrase names and end tones.
    std::string whole_utterance_hash(const RecordedUtterance& u);

private:
    std::string error_;
    std::unique_ptr<testhost::Plugin> plugin_;
    std::unique_ptr<testhost::Language> lang_;
    std::unique_ptr<testhost::Language> lang_us_;
    std::unique_ptr<testhost::ScratchDir> scratch_;
    voice* voice_ = nullptr;
};

// The text of an utterance's tokens: prepunctuation, name and punctuation,
// tokens joined by spaces (the host's tokenizer cuts it into the same tokens).
std::string utterance_text(const RecordedUtterance& u);

}  // namespace brisela::tools
