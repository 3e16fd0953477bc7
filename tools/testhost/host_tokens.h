// The host's tokenizer, as the test host does it: a text is cut at the
// language's "text_whitespace" characters, leading "text_prepunctuation" goes
// to a token's "prepunctuation" and trailing "text_postpunctuation" to its
// "punc", and every token carries the language record as "lang_dat_core_data".
#pragma once

#include "boundary/language.h"
#include "boundary/utterance.h"

namespace brisela::testhost {

// Appends the tokens of text (ISO-8859-15) to the utterance's "Token" relation
// (created when missing); answers the number of tokens appended. Every token
// gets "name" and "punc" (possibly ""), "prepunctuation" only when some was
// cut. A token made only of punctuation keeps its last character as its name.
int append_tokens(utterance* u, const char* text, language* lang);

}  // namespace brisela::testhost
