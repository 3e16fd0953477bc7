// The Spanish pronunciation and prosody subsystem's interface: the phone set,
// the feature functions and word classes, and (as they arrive) letter-to-sound,
// syllables and stress, post-lexical rules, end tones and X-SAMPA.
#pragma once

#include "boundary/language.h"
#include "boundary/utterance.h"
#include "boundary/pronunciation.h"
#include "core/paths.h"

namespace brisela::phonology {

// The Spanish phone set "x-quenz-es", constant data.
const phoneset* spanish_phoneset();

// Registers the language's feature functions in a feature-function set, in table order.
void register_language_feature_functions(features* ffuncs);
// The feature functions that take a path memo (core/paths.h), for the memo
// of a call that evaluates many paths.
core::MemoFeatures memo_feature_functions();

extern "C" {
val* gpos(item* word);     // word class
val* ph_vcar(item* seg);   // phone feature "vcar": always "0" with this phone set
}

// ---- pronunciation: lexicons, letter-to-sound, syllables, stress ----

// The language lexicon for a language code ("es-US" or any other); both are empty.
const lexicon_entries* language_lexicon(const char* language_code);
// The voice's built-in lexicon record (installed as "vox_lexicon"), constant.
const lexicon* voice_lexicon();
// The entry's pronunciation as a new phone list, or none. A part of speech of
// none, "" or "0" accepts the first entry of the word.
val* lexicon_lookup(const lexicon_entries* table, const char* word, const char* part_of_speech);

// Runs a rule table (ended by a rule with a none left context) over the whole
// text and writes the concatenated outputs, NUL-terminated, into out (at most
// out_bytes bytes with the NUL; the outputs stop at the last one that fits).
// Answers the bytes written.
std::size_t rewrite_rules_apply(const char* text, const rewrite_rule* rules, char* out, std::size_t out_bytes);
// Whether one rule fits at byte p of the text (letters there, both contexts).
bool rule_fits(const rewrite_rule& rule, const char* text, std::size_t text_bytes, std::size_t p);
const rewrite_rule* letter_rules();  // the 191 letter-to-sound rules

// Splits a rules output at spaces and "|", with "-" a cell of its own; none when empty.
val* phone_list_from_text(const char* text);
int count_syllables(const val* list);
bool has_stress_mark(const val* list);  // a cell ending in '1', '2' or '3'
void mark_stress(const phoneset* ps, val* list, int digit, int syllable_index);  // 0-based
void append_stress_digit(val* cell, int digit);  // nothing when digit <= 0
val* insert_syllable_mark(val* cell);            // answers the new "-" cell

using SyllableBreakFn = int (*)(const phoneset* ps, const val* cell);
val* syllabify(const phoneset* ps, val* list, SyllableBreakFn decide);
int spanish_syllable_break(const phoneset* ps, const val* cell);  // 1 break after cell, 0 not
int syllables_from_end(const char* spelling, int syllable_count);
val* assign_word_stress(const phoneset* ps, const char* word, val* list);

// Spelling to a syllabified, stressed phone list by the letter-to-sound rules:
// the plain steps one after the other, and the hand-tuned form that gives the
// same list (debug builds check it on every word).
val* pronounce_spelling_plain(const char* name);
val* pronounce_spelling(const char* name);

// ---- X-SAMPA ----
const rewrite_rule* xsampa_rules();               // X-SAMPA symbols to phones, 167 rules
const rewrite_rule* xquenz_to_xsampa_rules();     // phones to X-SAMPA, 31 rules
const stress_info* xquenz_stress_info();          // one record {1, 1, 0, 0}, then level 0
// Each symbol of the text in brackets, with its kept suffixes and tone marks,
// between "[$]" marks. A new NUL-terminated text (mem_free it).
char* xsampa_bracket(const char* text, const stress_info* stress);
void stress_digit_move(char* buffer, const char* const* vowel_names, const stress_info* stress);
void syllable_mark_cleanup(char* buffer, const char* const* vowel_names);

// ---- phrase end tones ----
const char* phrase_final_mark(const item* phrase, char out[2]);  // out holds the mark or ""
item* sentence_start_phrase(item* phrase);
item* sentence_end_phrase(item* phrase);
bool is_alternative_question(item* phrase);
bool is_wh_question(item* phrase);

// ---- post-lexical passes (in the order postlex_func runs them) ----
void postlex_consonants(utterance* u);
void postlex_s_voicing(utterance* u);
void postlex_conjunctions(utterance* u);
void postlex_titles(utterance* u);
// The same with the memo of the whole post-lexical call.
void postlex_consonants(utterance* u, core::PathMemo* memo);
void postlex_s_voicing(utterance* u, core::PathMemo* memo);
void postlex_titles(utterance* u, core::PathMemo* memo);

extern "C" {
val* wordtosegments_func(item* word);              // itemfunc
val* syl_boundaries_func(val* list);               // phonefunc
utterance* postlex_func(utterance* u);             // uttfunc
val* xsampa_to_xquenz_func(const char* text);      // xsampafunc
val* phrasesylendtone_func(item* phrase);          // itemfunc
}

}  // namespace brisela::phonology
