// Stored regular expressions: constant compiled programs and the backtracking
// matcher that walks them. Patterns are never compiled at run time.
#pragma once

#include <cstdint>

namespace brisela::core {

// A compiled pattern (constant, shared by all callers).
struct compiled_regexp {
    char first_char;            // when not 0, every match begins with this character
    std::uint8_t anchored;      // 1: a match can only begin at the start of the text
    const char* must_text;      // a literal every match contains, or none
    std::int32_t must_length;   // bytes of must_text compared
    std::int32_t program_size;  // bytes of the program, magic byte included
    const std::uint8_t* program;
};

inline constexpr int kRegexpGroups = 20;

// The matcher's backtracking bound: the choice points and group boundaries a
// try may hold at once (a repeated group of 4 bytes holds 3 per repetition, so
// over 1,300 repetitions fit). A text that needs more is answered as no match.
inline constexpr int kRegexpMaxDepth = 4000;

struct regexp_match_state {
    const char* group_start[kRegexpGroups];
    const char* group_end[kRegexpGroups];
    const char* position;
    const char* text_start;
};

// 1 when the whole text has the pattern's form (every stored pattern is ^...$); none pattern gives 0.
int regexp_match(const compiled_regexp* pattern, const char* text);
// A new match state on success (the caller frees it with mem_free), none on failure.
regexp_match_state* regexp_execute(const compiled_regexp* pattern, const char* text);

// regexp_match on word_pattern and on vowel_pattern, answered by a table of
// bytes read off their programs (core/pattern_classes.cpp).
bool matches_word_pattern(const char* text);
bool matches_vowel_pattern(const char* text);

// The stored programs, by name.
extern const compiled_regexp time_pattern;
extern const compiled_regexp date_mdy_pattern;
extern const compiled_regexp date_dmy_pattern;
extern const compiled_regexp date_ymd_pattern;
extern const compiled_regexp amount_code_pattern;
extern const compiled_regexp scale_word_pattern;
extern const compiled_regexp symbol_amount_pattern;
extern const compiled_regexp digits_pattern;
extern const compiled_regexp ordinal_number_pattern;
extern const compiled_regexp number_pattern;
extern const compiled_regexp dotted_letters_pattern;
extern const compiled_regexp word_pattern;
extern const compiled_regexp vowel_pattern;
extern const compiled_regexp roman_pattern;
extern const compiled_regexp fraction_pattern;
extern const compiled_regexp duration_pattern;
extern const compiled_regexp numeric_date_pattern;
extern const compiled_regexp date_format_pattern;
extern const compiled_regexp dot_grouping_pattern;
extern const compiled_regexp comma_grouping_pattern;
extern const compiled_regexp letters_pattern;
extern const compiled_regexp dotted_initials_pattern;

struct StoredPattern {
    const char* name;
    const compiled_regexp* pattern;
};
// The 22 stored programs in their listed order.
extern const StoredPattern kStoredPatterns[22];

}  // namespace brisela::core
