// The trainer's front end: a text becomes an utterance through the test
// host's utterance builder (tools/testhost/host_utterance.h), which calls the
// language's own installed functions as a host does: tokens, words from
// "tokentowords_func", syllables and segments from "wordtosegments_func",
// phrases from punctuation ("BB" at a sentence end, "B" at a comma, semicolon
// or colon), a "pau" at each end, "postlex_func" and the end tones.
#pragma once

#include <string>

#include "tools/testhost/testhost.h"

namespace brisela::train {

class FrontEnd {
public:
    FrontEnd();
    // Fills the empty utterance u from text (ISO-8859-15); answers the number
    // of ordinary (non-pause) segments.
    int build(testhost::TestUtterance& u, const std::string& text);
    // Which of the language's functions the builder finds, for the report.
    std::string describe() const;

private:
    testhost::Language lang_;
};

}  // namespace brisela::train
