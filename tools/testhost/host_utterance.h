// A whole utterance built the way a host builds one: tokens from the text,
// words from "tokentowords_func", syllables and segments from the phone lists
// of "wordtosegments_func", phrases from punctuation ("BB" at a sentence end,
// "B" at a comma, semicolon or colon), pauses at both ends, end tones from
// "phrasesylendtone_func" and the post-lexical rules of "postlex_func". The
// pieces are offered on their own for tests that start from phone lists.
#pragma once

#include "boundary/language.h"
#include "boundary/utterance.h"

namespace brisela::testhost {

// Appends a word under the token (Token daughter, "Word", "SylStructure") and
// builds its Syllable and Segment items from a phone list: "-" cells separate
// syllables; a syllable with a stressed vowel ("a1") gets int "stress" 1, the
// others 0; segment names carry no digits. The list stays the caller's.
item* append_word_with_phones(utterance* u, item* token, const char* name, const val* phones);
// The same Syllable and Segment items for a word item that exists already
// (cells that are not strings are passed over).
void append_syllables(utterance* u, item* word, const val* phones);
// Appends a "pau" segment (in "Segment" only, outside any word).
item* append_pause(utterance* u);
// Groups the words into "Phrase" and "PhrPun" phrases from their tokens'
// "punc"; the last phrase is "BB". Each phrase gets int "phrase_num_words".
void group_phrases(utterance* u);
// Calls the installed "phrasesylendtone_func" on every phrase and stores a
// tone as "endtone" on the phrase and on its last syllable.
void assign_end_tones(utterance* u, language* lang);

// Everything in order: tokens, words, pause, syllables and segments, pause,
// phrases; then, when `run_rules`, "postlex_func" and the end tones. Sets the
// utterance's "phoneset" from the language. Answers false when the language
// lacks "wordtosegments_func" (words without "tokentowords_func" are the
// token names themselves).
bool build_host_utterance(utterance* u, const char* text, language* lang, bool run_rules = true);

}  // namespace brisela::testhost
