// The stored regular expressions: one constant record per program of
// data/stored_programs.h, and the table of all 22 in their listed order.
// Every stored pattern begins with ^, so each is anchored, with no first
// character and no required literal.
#include <iterator>

#include "core/regexp.h"
#include "data/stored_programs.h"

namespace brisela::core {
namespace {

// Turns raw program bytes into the constant records that regexp_match and regexp_execute take. The
// template reads a program's length from its array type, so no length is typed by hand, and a
// program has to be visible here as an array of known size, not as a pointer. The records point at
// those arrays and the table points at the records; no program is copied. The initializers are
// constant expressions, so records and table are ready before other files' static initializers
// run.
template <std::size_t N>
constexpr compiled_regexp anchored_program(const std::uint8_t (&program)[N]) {
    // The values follow the field order of compiled_regexp, so reordering that struct means
    // changing this line. N includes the magic byte, as program_size requires. With anchored at 1,
    // execute_into makes one try, at the start of the text; a program without a leading line-start
    // node would miss matches further along.
    return compiled_regexp{0, 1, nullptr, 0, static_cast<std::int32_t>(N), program};
}

}  // namespace

const compiled_regexp time_pattern = anchored_program(data::kTimeProgram);
const compiled_regexp date_mdy_pattern = anchored_program(data::kDateMdyProgram);
const compiled_regexp date_dmy_pattern = anchored_program(data::kDateDmyProgram);
const compiled_regexp date_ymd_pattern = anchored_program(data::kDateYmdProgram);
const compiled_regexp amount_code_pattern = anchored_program(data::kAmountCodeProgram);
const compiled_regexp scale_word_pattern = anchored_program(data::kScaleWordProgram);
const compiled_regexp symbol_amount_pattern = anchored_program(data::kSymbolAmountProgram);
const compiled_regexp digits_pattern = anchored_program(data::kDigitsProgram);
const compiled_regexp ordinal_number_pattern = anchored_program(data::kOrdinalNumberProgram);
const compiled_regexp number_pattern = anchored_program(data::kNumberProgram);
const compiled_regexp dotted_letters_pattern = anchored_program(data::kDottedLettersProgram);
const compiled_regexp word_pattern = anchored_program(data::kWordProgram);
const compiled_regexp vowel_pattern = anchored_program(data::kVowelProgram);
const compiled_regexp roman_pattern = anchored_program(data::kRomanProgram);
const compiled_regexp fraction_pattern = anchored_program(data::kFractionProgram);
const compiled_regexp duration_pattern = anchored_program(data::kDurationProgram);
const compiled_regexp numeric_date_pattern = anchored_program(data::kNumericDateProgram);
const compiled_regexp date_format_pattern = anchored_program(data::kDateFormatProgram);
const compiled_regexp dot_grouping_pattern = anchored_program(data::kDotGroupingProgram);
const compiled_regexp comma_grouping_pattern = anchored_program(data::kCommaGroupingProgram);
const compiled_regexp letters_pattern = anchored_program(data::kLettersProgram);
const compiled_regexp dotted_initials_pattern = anchored_program(data::kDottedInitialsProgram);

// Name and pointer are paired by hand in each row. The size is repeated in regexp.h: an extra row
// fails to compile, but a dropped one compiles and leaves a null name and pattern at the end.
const StoredPattern kStoredPatterns[22] = {
    {"time_pattern", &time_pattern},                      /* 0 */
    {"date_mdy_pattern", &date_mdy_pattern},              /* 1 */
    {"date_dmy_pattern", &date_dmy_pattern},              /* 2 */
    {"date_ymd_pattern", &date_ymd_pattern},              /* 3 */
    {"amount_code_pattern", &amount_code_pattern},        /* 4 */
    {"scale_word_pattern", &scale_word_pattern},          /* 5 */
    {"symbol_amount_pattern", &symbol_amount_pattern},    /* 6 */
    {"digits_pattern", &digits_pattern},                  /* 7 */
    {"ordinal_number_pattern", &ordinal_number_pattern},  /* 8 */
    {"number_pattern", &number_pattern},                  /* 9 */
    {"dotted_letters_pattern", &dotted_letters_pattern},  /* 10 */
    {"word_pattern", &word_pattern},                      /* 11 */
    {"vowel_pattern", &vowel_pattern},                    /* 12 */
    {"roman_pattern", &roman_pattern},                    /* 13 */
    {"fraction_pattern", &fraction_pattern},              /* 14 */
    {"duration_pattern", &duration_pattern},              /* 15 */
    {"numeric_date_pattern", &numeric_date_pattern},      /* 16 */
    {"date_format_pattern", &date_format_pattern},        /* 17 */
    {"dot_grouping_pattern", &dot_grouping_pattern},      /* 18 */
    {"comma_grouping_pattern", &comma_grouping_pattern},  /* 19 */
    {"letters_pattern", &letters_pattern},                /* 20 */
    {"dotted_initials_pattern", &dotted_initials_pattern},  /* 21 */
};

}  // namespace brisela::core
