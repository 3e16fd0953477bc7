// A host-side front end for training: a sentence of text becomes an utterance
// with tokens, words, phrases, syllables, segments and pauses, built the way
// a host builds it, through the language's own installed functions
// ("tokentowords_func", "wordtosegments_func", "phrasesylendtone_func",
// "postlex_func"; each used when the language installs it).
#pragma once

#include <string>

#include "boundary/values.h"
#include "tools/testhost/testhost.h"

namespace brisela::train {

class FrontEnd {
public:
    FrontEnd();
    // Fills the empty utterance u from text (ISO-8859-15). Phrases end after a
    // token whose punctuation holds '.', '!' or '?' ("BB") or ',', ';' or ':'
    // ("B"), and at the end of the text ("BB"); a "pau" segment starts the
    // utterance and follows every phrase. Stressed syllables of content words
    // carry the accent "H*". Answers the number of ordinary segments.
    int build(testhost::TestUtterance& u, const std::string& text);
    // Which installed functions exist, for the report.
    std::string describe() const;
    language* lang() { return lang_.record(); }

private:
    testhost::Language lang_;
    ItemFn token_to_words_ = nullptr;
    ItemFn word_to_segments_ = nullptr;
    ItemFn phrase_tone_ = nullptr;
    UttFn postlex_ = nullptr;
};

}  // namespace brisela::train
