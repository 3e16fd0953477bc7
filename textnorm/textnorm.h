// The Spanish text normalisation subsystem's interface: the token-to-words
// function the language installs as "tokentowords_func", and the readers it is
// built from (numbers, dates, times, money, character names, accent folding).
// Every reader returns a new list of string vals, one per word in reading
// order (none for no words); the list and its vals belong to the caller.
// Texts are ISO-8859-15.
#pragma once

#include "boundary/utterance.h"
#include "core/regexp.h"

namespace brisela::textnorm {

// Number flags, a bit set passed down the number readers.
struct NumberFlags {
    static constexpr unsigned ordinal = 1;   // ordinal words instead of cardinal ones
    static constexpr unsigned feminine = 2;  // feminine forms
    static constexpr unsigned plural = 4;    // plural ordinal forms
    static constexpr unsigned apocope = 8;   // short forms before a noun ("un", "primer")
};

// ---- the token driver and its classifier ----
extern "C" val* token_to_words(item* token);  // installed as "tokentowords_func"
val* expand_token(item* token, const char* text);
val* say_as_to_words(item* token, const char* text);  // none: no say-as reading

// ---- numbers ----
// A text of decimal digits. A leading sign reads "menos" / "m\xE1s"; any other
// non-digit makes the rest be read character by character.
val* number_to_words(const char* digits, unsigned flags);
val* amount_to_words(const char* text, unsigned flags);  // "," and "." removed first
val* cardinal_to_words(const char* text);
val* digits_to_words(const char* text);
const char* decimal_separator(const item* i, const char* text);  // "," or "."
val* decimal_to_words(const item* i, const char* text, unsigned flags);
val* fraction_to_words(const char* text);

// ---- dates, times and money ----
val* time_to_words(item* i, const char* text);
val* duration_to_words(item* i, const char* text);
val* date_to_words(item* i, const char* text, const char* order);

// Day, month and year texts of a date, each a new text or none.
struct DateParts {
    char* day;
    char* month;
    char* year;
};
DateParts split_date(const char* text, const char* order, const core::compiled_regexp* month_pattern);
void date_parts_free(DateParts* parts);
val* date_parts_to_words(item* i, const char* month, const char* day, const char* year);
const char* month_name(const char* text);  // a constant month name, or none

val* money_to_words(item* i, const char* amount, const char* code);  // amount may be none
val* currency_by_symbol(item* i, const char* amount, char symbol);   // amount may be none

// ---- characters ----
val* spell_characters(const char* text);
val* spell_glyphs(const char* text);
char* fold_accents(const char* text);  // a new text (mem_free)
char* fold_characters(const char* text, const char* upper, const char* lower, const char* targets,
                      const char* const* replacements);
void drop_abbreviation_period(item* i);

}  // namespace brisela::textnorm
