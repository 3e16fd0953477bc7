// The stored regular expressions and their matcher: program sizes and the two
// hand-laid programs, a table of match cases per stored pattern, group
// positions, the search modes for unanchored programs, the fatal paths, the
// one allocation per match, and the committed programs against a fresh run of
// the pattern compiler.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/core.h"
#include "tools/testhost/alloc_counter.h"
#include "tools/testhost/host_os.h"

namespace brisela::core {
namespace {

// ---- the stored-program table ----

struct SizeCase {
    const char* name;
    const compiled_regexp* pattern;
    // Length in bytes of the whole program, counting the leading 0x9C and the three bytes of the
    // closing op_end.
    int size;
};

// Names, order and program sizes as listed for the stored programs.
const SizeCase kSizes[] = {
    {"time_pattern", &time_pattern, 184},
    {"date_mdy_pattern", &date_mdy_pattern, 388},
    {"date_dmy_pattern", &date_dmy_pattern, 388},
    {"date_ymd_pattern", &date_ymd_pattern, 388},
    {"amount_code_pattern", &amount_code_pattern, 595},
    {"scale_word_pattern", &scale_word_pattern, 137},
    {"symbol_amount_pattern", &symbol_amount_pattern, 497},
    {"digits_pattern", &digits_pattern, 44},
    {"ordinal_number_pattern", &ordinal_number_pattern, 387},
    {"number_pattern", &number_pattern, 545},
    {"dotted_letters_pattern", &dotted_letters_pattern, 303},
    {"word_pattern", &word_pattern, 143},
    {"vowel_pattern", &vowel_pattern, 51},
    {"roman_pattern", &roman_pattern, 53},
    {"fraction_pattern", &fraction_pattern, 67},
    {"duration_pattern", &duration_pattern, 57},
    {"numeric_date_pattern", &numeric_date_pattern, 550},
    {"date_format_pattern", &date_format_pattern, 154},
    {"dot_grouping_pattern", &dot_grouping_pattern, 245},
    {"comma_grouping_pattern", &comma_grouping_pattern, 245},
    {"letters_pattern", &letters_pattern, 141},
    {"dotted_initials_pattern", &dotted_initials_pattern, 151},
};
// Stops the build when a row is added or lost; the test below then requires kStoredPatterns to
// have the same length.
static_assert(std::size(kSizes) == 22);

TEST(StoredPatterns, TableHasEveryProgramInOrderWithItsSizeAndHints) {
    // Must be fatal, since the loop indexes both tables with the same i.
    ASSERT_EQ(std::size(kStoredPatterns), std::size(kSizes));
    for (std::size_t i = 0; i < std::size(kSizes); ++i) {
        SCOPED_TRACE(kSizes[i].name);
        EXPECT_STREQ(kStoredPatterns[i].name, kSizes[i].name);
        // Compares addresses: the table has to refer to the named object itself, not to another
        // program that happens to be equal.
        EXPECT_EQ(kStoredPatterns[i].pattern, kSizes[i].pattern);
        const compiled_regexp& p = *kSizes[i].pattern;
        EXPECT_EQ(p.program_size, kSizes[i].size);
        // The matcher takes this byte as proof that it was given a program; with 0x9B in its place
        // the death test below gets "corrupted program".
        EXPECT_EQ(p.program[0], 0x9C);
        // The three search hints: no known first byte, a match tried at position 0 only, and no
        // literal that must occur. UnanchoredProgramsSearchLeftToRight shows what each one does
        // when set otherwise.
        EXPECT_EQ(p.first_char, 0);
        EXPECT_EQ(p.anchored, 1);
        EXPECT_EQ(p.must_text, nullptr);
        // Every program closes with op_end.
        EXPECT_EQ(p.program[p.program_size - 3], 0);
        EXPECT_EQ(p.program[p.program_size - 2], 0);
        EXPECT_EQ(p.program[p.program_size - 1], 0);
    }
}

// A node is an opcode, a two-byte distance to the next node with the high byte first, and for some
// opcodes an operand. The op_branch at 1 holds 0x0028 = 40, so its next is 41. A set operand is
// its characters and a closing zero.
TEST(StoredPatterns, DigitsProgramIsLaidOutByteForByte) {
    const std::vector<std::uint8_t> expected = {
        0x9C,
        0x06, 0x00, 0x28,  // 1: op_branch, next 41
        0x01, 0x00, 0x03,  // 4: op_line_start, next 7
        0x04, 0x00, 0x0E, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x00,  // 7
        0x0A, 0x00, 0x11,  // 21: op_star, next 38
        0x04, 0x00, 0x00, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x00,  // 24
        0x02, 0x00, 0x03,  // 38: op_line_end, next 41
        0x00, 0x00, 0x00,  // 41: op_end
    };
    // Checked first because the comparison below reads 44 bytes from the program pointer.
    ASSERT_EQ(digits_pattern.program_size, 44);
    EXPECT_EQ(std::vector<std::uint8_t>(digits_pattern.program, digits_pattern.program + 44), expected);
}

TEST(StoredPatterns, FractionProgramIsLaidOutByteForByte) {
    // The closing zero is part of the operand and counts in the positions: a digit set takes 3 +
    // 11 = 14 bytes, so one at 25 ends just before 39.
    const std::uint8_t digits[] = {0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x00};
    std::vector<std::uint8_t> expected = {0x9C};
    // Appends the three header bytes of a node. Calls pass the distance as target minus own
    // position, such as 64 - 1, so the positions can be read straight from the code; the operand,
    // if there is one, is appended right after.
    auto node = [&](int op, int next_offset) {
        expected.push_back(static_cast<std::uint8_t>(op));
        expected.push_back(static_cast<std::uint8_t>(next_offset >> 8));
        expected.push_back(static_cast<std::uint8_t>(next_offset & 0xFF));
    };
    // (position, node, next) as laid out by hand.
    node(6, 64 - 1);                                          // 1 op_branch -> 64
    // Positions add up as the nodes are laid down: this header is three bytes with no operand, so
    // the next node starts at 4 + 3 = 7.
    node(1, 7 - 4);                                           // 4 op_line_start -> 7
    node(6, 16 - 7);                                          // 7 op_branch (B1) -> 16
    // The comma operator keeps the order: header first, then the operand. 3 + 3 bytes from 10 lead
    // to 16, where the second branch starts.
    node(4, 19 - 10), expected.insert(expected.end(), {'-', '+', 0});  // 10 op_any_of "-+" -> 19
    // The optional sign is laid out as two branches, the second of them empty. "-3/4" takes B1,
    // while "1/2" fails there and goes through B2; both carry on at the op_empty at 19.
    node(6, 19 - 16);                                         // 16 op_branch (B2) -> 19
    node(9, 22 - 19);                                         // 19 op_empty (N) -> 22
    node(11, 39 - 22);                                        // 22 op_plus -> 39
    // The node that op_plus repeats has no next of its own, hence distance 0; the way onward is
    // the next of the op_plus itself, 39.
    node(4, 0), expected.insert(expected.end(), std::begin(digits), std::end(digits));  // 25
    node(8, 44 - 39), expected.insert(expected.end(), {'/', 0});  // 39 op_literal "/" -> 44
    node(11, 61 - 44);                                        // 44 op_plus -> 61
    node(4, 0), expected.insert(expected.end(), std::begin(digits), std::end(digits));  // 47
    node(2, 64 - 61);                                         // 61 op_line_end -> 64
    // The last three bytes, 64 to 66, which give the 67 checked below.
    node(0, 0);                                               // 64 op_end
    ASSERT_EQ(expected.size(), 67u);
    ASSERT_EQ(fraction_pattern.program_size, 67);
    EXPECT_EQ(std::vector<std::uint8_t>(fraction_pattern.program, fraction_pattern.program + 67), expected);
}

// The LETTER set as it must appear, byte for byte, inside letters_pattern:
// ^ then op_plus over op_any_of LETTER.
TEST(StoredPatterns, LetterSetHoldsEveryLatin9LetterAsSingleBytes) {
    // Built in the exact order of the stored set. Order does not change what a set matches, but
    // the comparison below is of bytes, so the runs must not be rearranged.
    std::string letter;
    // Both ends are included, and each code becomes one byte, as the stored patterns work on
    // Latin-9 text and not on UTF-8.
    auto range = [&](int a, int b) { for (int c = a; c <= b; ++c) letter += static_cast<char>(c); };
    // The lower-case run is broken at 0xF7, the division sign, just as the upper-case one is at
    // 0xD7, the multiplication sign; word.7 and word.8 check that neither is taken for a letter.
    range('a', 'z'), range(0xE0, 0xF6), range(0xF8, 0xF8), range(0xBD, 0xBD), range(0xF9, 0xFF);
    range(0xB8, 0xB8), range(0xA8, 0xA8), range(0xDF, 0xDF);
    range('A', 'Z'), range(0xC0, 0xD6), range(0xD8, 0xD8), range(0xBC, 0xBC), range(0xD9, 0xDE);
    range(0xBE, 0xBE), range(0xB4, 0xB4), range(0xA6, 0xA6);
    // One term per run or group of single letters, 121 in all, so a mistyped bound is caught
    // before the program is looked at.
    ASSERT_EQ(letter.size(), 26u + 23 + 1 + 1 + 7 + 3 + 26 + 23 + 1 + 1 + 6 + 3);
    // 1 op_branch, 4 op_line_start, 7 op_plus, 10 op_any_of.
    const std::uint8_t* p = letters_pattern.program;
    // These two checks must hold before p + 13 can be read as the start of the set: the header at
    // 10 takes three bytes.
    ASSERT_EQ(p[7], 11);
    ASSERT_EQ(p[10], 4);
    // The string ends at the operand's closing zero, so a missing, extra or displaced letter in
    // the program makes the two differ.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p + 13)), letter);
    // The 0x9C, headers for op_branch, op_line_start, op_plus and op_any_of, 121 letters, the
    // closing zero, op_line_end and op_end: 1 + 12 + 121 + 1 + 6 = 141.
    EXPECT_EQ(letters_pattern.program_size, 1 + 3 + 3 + 3 + 3 + static_cast<int>(letter.size()) + 1 + 3 + 3);
}

// ---- match cases ----

struct MatchCase {
    // Becomes part of the test name, with points turned into underscores, so it must be unique and
    // otherwise hold only letters, digits and underscores.
    const char* id;
    const compiled_regexp* pattern;
    // Raw Latin-9 bytes. Where a hex digit follows an escape the literal is split, as in "\xA4"
    // "5,50": unsplit, the compiler would read the 5 as part of the escape.
    const char* text;
    // 1 means that the pattern accepts the text as a whole. A good beginning is not enough:
    // "12:30h" gives 0 because the pattern's end must meet the end of the text.
    int expected;
    const char* note;
};

// Rows are grouped by pattern, and each pattern needs at least one row with 1 and one with 0, or
// EveryStoredPatternHasACaseThatMatchesAndOneThatDoesNot fails.
const MatchCase kMatchCases[] = {
    {"time.1", &time_pattern, "12:30", 1, ""},
    {"time.2", &time_pattern, "9:05", 1, "one-digit hour"},
    {"time.3", &time_pattern, "24:00", 1, ""},
    {"time.4", &time_pattern, "23:59", 1, "2[0-4] after [01]?[0-9] fails"},
    {"time.5", &time_pattern, "25:00", 0, "hour out of range"},
    {"time.6", &time_pattern, "12:60", 0, "minutes out of range"},
    {"time.7", &time_pattern, "7:30pm", 1, ""},
    {"time.8", &time_pattern, "7:30P.M.", 1, ""},
    {"time.9", &time_pattern, "7:30 pm", 0, "space"},
    {"time.10", &time_pattern, "12:3", 0, "one-digit minutes"},
    {"time.11", &time_pattern, "12:30h", 0, "valid prefix only"},
    {"time.12", &time_pattern, "", 0, "empty"},
    {"date_mdy.1", &date_mdy_pattern, "12/31/1999", 1, ""},
    {"date_mdy.2", &date_mdy_pattern, "13/01/2000", 0, "month 13"},
    {"date_mdy.3", &date_mdy_pattern, "ene-5-2020", 1, "month as word"},
    {"date_mdy.4", &date_mdy_pattern, "XII.25.1990", 1, "Roman month"},
    {"date_mdy.5", &date_mdy_pattern, "12/31/99", 0, "two-digit year"},
    {"date_mdy.6", &date_mdy_pattern, "\xF1o/1/2000", 1, "letter above 0x7F"},
    {"date_mdy.7", &date_mdy_pattern, "1/32/2000", 0, "day 32"},
    {"date_mdy.8", &date_mdy_pattern, "", 0, "empty"},
    {"date_dmy.1", &date_dmy_pattern, "31/12/1999", 1, ""},
    {"date_dmy.2", &date_dmy_pattern, "32/12/1999", 0, "day 32"},
    {"date_dmy.3", &date_dmy_pattern, "5-dic-2004", 1, ""},
    {"date_dmy.4", &date_dmy_pattern, "05.XI.2004", 1, ""},
    {"date_dmy.5", &date_dmy_pattern, "31/13/1999", 0, "month 13"},
    {"date_dmy.6", &date_dmy_pattern, "1/ene/3000", 0, "year starts with 3"},
    {"date_dmy.7", &date_dmy_pattern, "", 0, "empty"},
    {"date_ymd.1", &date_ymd_pattern, "1999-12-31", 1, ""},
    {"date_ymd.2", &date_ymd_pattern, "2004/feb/29", 1, ""},
    {"date_ymd.3", &date_ymd_pattern, "3000-01-01", 0, "year starts with 3"},
    {"date_ymd.4", &date_ymd_pattern, "1999-12-32", 0, "day 32"},
    {"date_ymd.5", &date_ymd_pattern, "", 0, "empty"},
    {"amount_code.1", &amount_code_pattern, "100eur", 1, ""},
    {"amount_code.2", &amount_code_pattern, "1.000,50EUR", 1, "dot grouping"},
    {"amount_code.3", &amount_code_pattern, "1,000.50usd", 1, "comma grouping"},
    {"amount_code.4", &amount_code_pattern, "-5gbp", 1, ""},
    {"amount_code.5", &amount_code_pattern, "0ESP", 1, ""},
    {"amount_code.6", &amount_code_pattern, "100 eur", 0, "space"},
    {"amount_code.7", &amount_code_pattern, "100eu", 0, "cut code"},
    {"amount_code.8", &amount_code_pattern, "01eur", 0, "leading zero"},
    {"amount_code.9", &amount_code_pattern, "100Eur", 0, "mixed case code"},
    {"amount_code.10", &amount_code_pattern, "", 0, "empty"},
    {"scale_word.1", &scale_word_pattern, "mil", 1, ""},
    {"scale_word.2", &scale_word_pattern, "mill\xF3n", 1, "o acute as one byte"},
    {"scale_word.3", &scale_word_pattern, "millones", 1, ""},
    {"scale_word.4", &scale_word_pattern, "milionesimo", 1, "milion.*"},
    {"scale_word.5", &scale_word_pattern, "millardos", 1, ""},
    {"scale_word.6", &scale_word_pattern, "bill\xF3nes", 1, "billón.*"},
    {"scale_word.7", &scale_word_pattern, "billones", 0, "no accent: no alternative"},
    {"scale_word.8", &scale_word_pattern, "mill\xC3\xB3n", 0, "UTF-8 bytes are not the Latin-9 byte"},
    {"scale_word.9", &scale_word_pattern, "mile", 0, "valid prefix only"},
    {"scale_word.10", &scale_word_pattern, "Mil", 0, "case"},
    {"scale_word.11", &scale_word_pattern, "", 0, "empty"},
    {"symbol_amount.1", &symbol_amount_pattern, "$100", 1, ""},
    {"symbol_amount.2", &symbol_amount_pattern, "\xA4" "5,50", 1, "euro sign as its single byte"},
    {"symbol_amount.3", &symbol_amount_pattern, "\xA3" "1.000", 1, "pound"},
    {"symbol_amount.4", &symbol_amount_pattern, "\xA5" "7", 1, "yen"},
    {"symbol_amount.5", &symbol_amount_pattern, "$-5", 1, "sign after the symbol"},
    {"symbol_amount.6", &symbol_amount_pattern, "\xE2\x82\xAC" "5", 0, "UTF-8 euro"},
    {"symbol_amount.7", &symbol_amount_pattern, "100$", 0, "symbol after"},
    {"symbol_amount.8", &symbol_amount_pattern, "$", 0, "no number"},
    {"symbol_amount.9", &symbol_amount_pattern, "", 0, "empty"},
    {"digits.1", &digits_pattern, "0", 1, ""},
    {"digits.2", &digits_pattern, "0123", 1, ""},
    {"digits.3", &digits_pattern, "12a", 0, "valid prefix only"},
    {"digits.4", &digits_pattern, "-1", 0, ""},
    {"digits.5", &digits_pattern, "\xB2", 0, "byte above 0x7F"},
    {"digits.6", &digits_pattern, "", 0, "empty"},
    {"ordinal.1", &ordinal_number_pattern, "1\xBA", 1, "masculine ordinal sign"},
    {"ordinal.2", &ordinal_number_pattern, "2\xAA", 1, "feminine ordinal sign"},
    {"ordinal.3", &ordinal_number_pattern, "3o", 1, ""},
    {"ordinal.4", &ordinal_number_pattern, "1.000\xBA", 1, "backtracks into the grouped alternative"},
    {"ordinal.5", &ordinal_number_pattern, "1,000a", 1, ""},
    {"ordinal.6", &ordinal_number_pattern, "1", 0, "no sign"},
    {"ordinal.7", &ordinal_number_pattern, "01\xBA", 0, "leading zero"},
    {"ordinal.8", &ordinal_number_pattern, "\xBA", 0, "sign alone"},
    {"ordinal.9", &ordinal_number_pattern, "", 0, "empty"},
    {"number.1", &number_pattern, "0", 1, ""},
    {"number.2", &number_pattern, "-3,14", 1, ""},
    {"number.3", &number_pattern, "1.234.567,89", 1, ""},
    {"number.4", &number_pattern, "1,234,567.89", 1, ""},
    {"number.5", &number_pattern, "1.5e-3", 1, "second alternative, then exponent"},
    {"number.6", &number_pattern, "1.2345", 1, "decimal point, not grouping"},
    {"number.7", &number_pattern, "+7E5", 1, ""},
    {"number.8", &number_pattern, "12.34.56", 0, "bad grouping"},
    {"number.9", &number_pattern, "007", 0, "leading zeros"},
    {"number.10", &number_pattern, "1.", 0, "no decimals"},
    {"number.11", &number_pattern, "1e", 0, "no exponent digits"},
    {"number.12", &number_pattern, "", 0, "empty"},
    {"dotted_letters.1", &dotted_letters_pattern, "E.E.U.U.", 1, ""},
    {"dotted_letters.2", &dotted_letters_pattern, "a.b", 1, ""},
    {"dotted_letters.3", &dotted_letters_pattern, "\xC1.\xD1.", 1, "letters above 0x7F"},
    {"dotted_letters.4", &dotted_letters_pattern, "a.", 0, "one letter"},
    {"dotted_letters.5", &dotted_letters_pattern, "ab", 0, ""},
    {"dotted_letters.6", &dotted_letters_pattern, "1.2.", 0, ""},
    {"dotted_letters.7", &dotted_letters_pattern, "", 0, "empty"},
    {"word.1", &word_pattern, "casa", 1, ""},
    {"word.2", &word_pattern, "ni\xF1o", 1, "n tilde"},
    {"word.3", &word_pattern, "O'Donnell", 1, "apostrophe"},
    {"word.4", &word_pattern, "l`a", 1, "grave accent"},
    {"word.5", &word_pattern, "\xBD\xBC\xBE\xA6\xA8\xB4\xB8", 1, "the Latin-9 letters"},
    {"word.6", &word_pattern, "\xA4", 0, "euro sign is no letter"},
    {"word.7", &word_pattern, "\xD7", 0, "multiplication sign inside the A-grave..Y-acute block"},
    {"word.8", &word_pattern, "\xF7", 0, "division sign"},
    {"word.9", &word_pattern, "casa1", 0, ""},
    {"word.10", &word_pattern, "ni\xC3\xB1o", 0, "UTF-8: B1 is no letter"},
    {"word.11", &word_pattern, "", 0, "empty"},
    {"vowel.1", &vowel_pattern, "bcda", 1, "only vowel last: .* gives back one at a time"},
    {"vowel.2", &vowel_pattern, "abc", 1, ""},
    {"vowel.3", &vowel_pattern, "xyz", 1, "y counts"},
    {"vowel.4", &vowel_pattern, "\xE1", 1, "a acute"},
    {"vowel.5", &vowel_pattern, "bcd", 0, ""},
    {"vowel.6", &vowel_pattern, "\xE0", 0, "a grave is not in the set"},
    {"vowel.7", &vowel_pattern, "r\xFC", 0, "u diaeresis is not in the set"},
    {"vowel.8", &vowel_pattern, "", 0, "empty"},
    {"roman.1", &roman_pattern, "XIV", 1, ""},
    {"roman.2", &roman_pattern, "mcmxc", 1, ""},
    {"roman.3", &roman_pattern, "XIv", 0, "mixed case"},
    {"roman.4", &roman_pattern, "ABC", 0, ""},
    {"roman.5", &roman_pattern, "", 0, "empty"},
    {"fraction.1", &fraction_pattern, "1/2", 1, ""},
    {"fraction.2", &fraction_pattern, "-3/4", 1, ""},
    {"fraction.3", &fraction_pattern, "+10/20", 1, ""},
    {"fraction.4", &fraction_pattern, "1/", 0, ""},
    {"fraction.5", &fraction_pattern, "/2", 0, ""},
    {"fraction.6", &fraction_pattern, "1/2/3", 0, ""},
    {"fraction.7", &fraction_pattern, "", 0, "empty"},
    {"duration.1", &duration_pattern, "3'20\"", 1, ""},
    {"duration.2", &duration_pattern, "3'20", 0, "no seconds mark"},
    {"duration.3", &duration_pattern, "'20\"", 0, ""},
    {"duration.4", &duration_pattern, "3\xB4" "20\"", 0, "byte above 0x7F for the minute mark"},
    {"duration.5", &duration_pattern, "", 0, "empty"},
    {"numeric_date.1", &numeric_date_pattern, "12/31/1999", 1, ""},
    {"numeric_date.2", &numeric_date_pattern, "1999-12-31", 1, "third alternative"},
    {"numeric_date.3", &numeric_date_pattern, "5", 1, ""},
    {"numeric_date.4", &numeric_date_pattern, "12-5", 1, ""},
    {"numeric_date.5", &numeric_date_pattern, "12345", 0, "five digits"},
    {"numeric_date.6", &numeric_date_pattern, "1.2.3.4", 0, "four parts"},
    {"numeric_date.7", &numeric_date_pattern, "", 0, "empty"},
    {"date_format.1", &date_format_pattern, "mdy", 1, ""},
    {"date_format.2", &date_format_pattern, "dmy", 1, ""},
    {"date_format.3", &date_format_pattern, "ymd", 1, ""},
    {"date_format.4", &date_format_pattern, "my", 1, ""},
    {"date_format.5", &date_format_pattern, "ydm", 0, "order"},
    {"date_format.6", &date_format_pattern, "mm", 0, ""},
    {"date_format.7", &date_format_pattern, "MDY", 0, "case"},
    {"date_format.8", &date_format_pattern, "", 0, "empty"},
    {"dot_grouping.1", &dot_grouping_pattern, "1.000", 1, ""},
    {"dot_grouping.2", &dot_grouping_pattern, "-12.345.678,9", 1, ""},
    {"dot_grouping.3", &dot_grouping_pattern, "1,000", 1, "decimal comma"},
    {"dot_grouping.4", &dot_grouping_pattern, "1000", 1, ""},
    {"dot_grouping.5", &dot_grouping_pattern, "1.00", 0, "short group"},
    {"dot_grouping.6", &dot_grouping_pattern, "1.000.00", 0, ""},
    {"dot_grouping.7", &dot_grouping_pattern, "00", 0, ""},
    {"dot_grouping.8", &dot_grouping_pattern, "", 0, "empty"},
    {"comma_grouping.1", &comma_grouping_pattern, "1,000", 1, ""},
    {"comma_grouping.2", &comma_grouping_pattern, "+1,234,567.0", 1, ""},
    {"comma_grouping.3", &comma_grouping_pattern, "1.000", 1, "decimal point"},
    {"comma_grouping.4", &comma_grouping_pattern, "1,00", 0, "short group"},
    {"comma_grouping.5", &comma_grouping_pattern, "", 0, "empty"},
    {"letters.1", &letters_pattern, "abc", 1, ""},
    {"letters.2", &letters_pattern, "\xBD\xBE\xDF\xFF", 1, "letters above 0x7F"},
    {"letters.3", &letters_pattern, "ab c", 0, ""},
    {"letters.4", &letters_pattern, "a1", 0, ""},
    {"letters.5", &letters_pattern, "\xAA", 0, "feminine ordinal sign is no letter"},
    {"letters.6", &letters_pattern, "\xB5", 0, "micro sign"},
    {"letters.7", &letters_pattern, "'", 0, "apostrophe only in word_pattern"},
    {"letters.8", &letters_pattern, "", 0, "empty"},
    {"dotted_initials.1", &dotted_initials_pattern, "a", 1, ""},
    {"dotted_initials.2", &dotted_initials_pattern, "J.R", 1, ""},
    {"dotted_initials.3", &dotted_initials_pattern, "J.R.", 0, "final point"},
    {"dotted_initials.4", &dotted_initials_pattern, "ab", 0, ""},
    {"dotted_initials.5", &dotted_initials_pattern, "\xC1", 0, "ASCII letters only"},
    {"dotted_initials.6", &dotted_initials_pattern, "", 0, "empty"},
};

// Holds no state; it only carries one row of kMatchCases to the test body as its parameter.
class RegexpMatchCases : public testing::TestWithParam<MatchCase> {};

TEST_P(RegexpMatchCases, MatchesAsExpected) {
    const MatchCase& c = GetParam();
    EXPECT_EQ(regexp_match(c.pattern, c.text), c.expected) << c.id << " text \"" << c.text << "\" " << c.note;
}

// Makes one test per row, so a failing case does not hide the others and can be run alone by name:
// "time.1" ends in time_1.
INSTANTIATE_TEST_SUITE_P(Stored, RegexpMatchCases, testing::ValuesIn(kMatchCases),
                         [](const testing::TestParamInfo<MatchCase>& row) {
                             std::string id = row.param.id;
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter name, so the point of the id has to go.
                             for (char& ch : id) if (ch == '.') ch = '_';
                             return id;
                         });

// Guards the table, not the matcher: a pattern added to kStoredPatterns without both kinds of case
// fails here under its name.
TEST(Regexp, EveryStoredPatternHasACaseThatMatchesAndOneThatDoesNot) {
    for (const StoredPattern& s : kStoredPatterns) {
        bool has_match = false, has_miss = false;
        for (const MatchCase& c : kMatchCases) {
            // Compares addresses, so rows count for the very program that the stored table lists.
            if (c.pattern != s.pattern) continue;
            (c.expected ? has_match : has_miss) = true;
        }
        EXPECT_TRUE(has_match && has_miss) << s.name;
    }
}

// Callers may pass an empty token to any stored pattern and rely on a plain no. An empty text is
// valid input, unlike a null one, which is fatal.
TEST(Regexp, EmptyTextMatchesNoStoredPattern) {
    for (const StoredPattern& s : kStoredPatterns) EXPECT_EQ(regexp_match(s.pattern, ""), 0) << s.name;
}

// This holds for regexp_match alone: regexp_execute with a null pattern, or regexp_match with a
// null text, ends the process, as the death test shows.
TEST(Regexp, MissingPatternGivesZero) { EXPECT_EQ(regexp_match(nullptr, "12"), 0); }

TEST(Regexp, VowelAtTheEndOfALongTextIsFoundByGivingBack) {
    std::string text(5000, 'x');
    // The slow case: the leading .* first takes all 5,000 characters, then gives them back one by
    // one, and no position offers a vowel.
    EXPECT_EQ(regexp_match(&vowel_pattern, text.c_str()), 0);
    text += 'e';
    EXPECT_EQ(regexp_match(&vowel_pattern, text.c_str()), 1);
}

// Each repetition of a group holds backtracking entries; a bound keeps a
// huge token from holding them without end (it then answers no match).
TEST(Regexp, RepeatedGroupsAreBoundedInDepthNotInCorrectness) {
    std::string grouped = "1";
    // Gives "1" and 1,000 groups of ".000", 4,001 characters, which is still below the bound.
    for (int k = 0; k < 1000; ++k) grouped += ".000";
    EXPECT_EQ(regexp_match(&dot_grouping_pattern, grouped.c_str()), 1);
    // The temporary string lives until the end of the full expression, so the pointer from c_str
    // stays valid during the match.
    EXPECT_EQ(regexp_match(&number_pattern, (grouped + ",5").c_str()), 1);
    std::string huge = "1";
    for (int k = 0; k < 100000; ++k) huge += ".000";
    // The text is correctly grouped, so this 0 comes from the bound and not from the pattern: a
    // caller cannot tell "too long" from "no match".
    EXPECT_EQ(regexp_match(&dot_grouping_pattern, huge.c_str()), 0);
    EXPECT_EQ(regexp_match(&number_pattern, huge.c_str()), 0);
    // Closures over simple nodes loop without recursing: no bound applies.
    const std::string letters(200000, 'a');
    EXPECT_EQ(regexp_match(&letters_pattern, letters.c_str()), 1);
}

TEST(Regexp, ExecuteRecordsGroupsAndKeepsTheLastIterationOfARepeatedGroup) {
    const char* text = "12:30pm";
    // On a match the caller gets a state of its own and must free it with mem_free; without one
    // the result is null, as the last check of this test shows.
    regexp_match_state* st = regexp_execute(&time_pattern, text);
    ASSERT_NE(st, nullptr);
    // The state points into the caller's text and holds no copy, so the text must live as long as
    // the groups are read.
    EXPECT_EQ(st->text_start, text);
    EXPECT_EQ(st->group_start[0], text);
    // Ends point one past the last character: the seven characters of "12:30pm" give text + 7.
    // Group 0 is the whole match.
    EXPECT_EQ(st->group_end[0], text + 7);
    EXPECT_EQ(std::string(st->group_start[1], st->group_end[1]), "12");
    EXPECT_EQ(std::string(st->group_start[4], st->group_end[4]), "30");
    EXPECT_EQ(std::string(st->group_start[5], st->group_end[5]), "pm");
    // A group that took no part in the match stays null, so its start has to be checked before a
    // string is made from it.
    EXPECT_EQ(st->group_start[3], nullptr);  // the 2[0-4] alternative was not taken
    mem_free(st);

    const char* letters = "a.b.c";
    st = regexp_execute(&dotted_letters_pattern, letters);
    ASSERT_NE(st, nullptr);
    // The group matches "a." first and "b." next, and the second overwrites the first; the closing
    // "c" is outside it. Earlier repetitions cannot be recovered from the state.
    EXPECT_EQ(std::string(st->group_start[1], st->group_end[1]), "b.");
    mem_free(st);

    EXPECT_EQ(regexp_execute(&time_pattern, "12:3"), nullptr);
}

// Hand-laid program for the unanchored pattern "b": branch, literal "b", end.
const std::uint8_t kProgramB[] = {0x9C, 0x06, 0x00, 0x08, 0x08, 0x00, 0x05, 'b', 0x00, 0x00, 0x00, 0x00};

// The fields in order are first_char, anchored, must_text, its length, the program size and the
// program. All four records share one program, so any difference in the answers comes from the
// hints.
TEST(Regexp, UnanchoredProgramsSearchLeftToRight) {
    const compiled_regexp anywhere = {0, 0, nullptr, 0, 12, kProgramB};
    const compiled_regexp first_b = {'b', 0, nullptr, 0, 12, kProgramB};
    // The length 1 cuts "cd" down to "c": the text must contain a "c" somewhere, although the
    // program itself never asks for one.
    const compiled_regexp must_c = {0, 0, "cd", 1, 12, kProgramB};
    // The program has no op_line_start, so the flag alone keeps the match at position 0.
    const compiled_regexp anchored = {0, 1, nullptr, 0, 12, kProgramB};
    const char* text = "abcb";
    for (const compiled_regexp* p : {&anywhere, &first_b}) {
        regexp_match_state* st = regexp_execute(p, text);
        ASSERT_NE(st, nullptr);
        // "abcb" has a "b" at 1 and at 3. The first_char hint may skip starting points but must
        // not change which match is found.
        EXPECT_EQ(st->group_start[0], text + 1);  // leftmost
        EXPECT_EQ(st->group_end[0], text + 2);
        mem_free(st);
    }
    EXPECT_EQ(regexp_match(&anywhere, "aaa"), 0);
    EXPECT_EQ(regexp_match(&must_c, "abc"), 1);   // one byte of "cd" is compared
    // "ab" does hold a "b" and would match by the program alone; the missing "c" rejects it.
    EXPECT_EQ(regexp_match(&must_c, "ab"), 0);    // the required literal is missing
    EXPECT_EQ(regexp_match(&anchored, "ab"), 0);  // only position 0 is tried
    EXPECT_EQ(regexp_match(&anchored, "ba"), 1);
}

// A yes-or-no match keeps its state on the stack; regexp_execute allocates
// the one state it hands back (freed again when there is no match).
TEST(Regexp, OnlyAReturnedStateIsAllocated) {
    // The same text matches some patterns, such as number_pattern, and fails others, such as
    // digits_pattern, so both outcomes are counted.
    for (const StoredPattern& s : kStoredPatterns) {
        std::uint64_t before = testhost::allocation_count();
        regexp_match(s.pattern, "1.234,56");
        EXPECT_EQ(testhost::allocation_count() - before, 0u) << s.name;
        before = testhost::allocation_count();
        regexp_match_state* st = regexp_execute(s.pattern, "1.234,56");
        // The counter adds up allocations and does not go down on a free, so a failed match also
        // shows 1, for the state that was made and given back.
        EXPECT_EQ(testhost::allocation_count() - before, 1u) << s.name;
        // For patterns that do not match, st is null here, so mem_free has to accept null.
        mem_free(st);
    }
}

// ---- fatal paths ----

const std::uint8_t kBadMagic[] = {0x9B, 0x00, 0x00, 0x00};
// A correct first byte followed by a node whose opcode, 14, the matcher does not know.
const std::uint8_t kBadOpcode[] = {0x9C, 14, 0x00, 0x00};
const std::uint8_t kNoEnd[] = {0x9C, 0x09, 0x00, 0x00};  // op_empty with no next node
// The op_star at 1 has its next at 1 + 6 = 7, the op_end, and repeats the node at 4. That node is
// an op_branch, but a star may only repeat a node that matches single characters.
const std::uint8_t kStarOverBranch[] = {0x9C, 0x0A, 0x00, 0x06, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00};

// Each failure has its own message, and the patterns run from ^ to $, so any further output on the
// error stream fails the check as well.
TEST(RegexpDeathTest, EngineFailuresAreFatalWithTheirMessage) {
    // A fresh process per check: leak checking at exit then sees only this test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // All four records are anchored and have no hints, so the matcher goes straight to the program
    // bytes, which hold the one defect under test.
    const compiled_regexp bad_magic = {0, 1, nullptr, 0, 4, kBadMagic};
    const compiled_regexp bad_opcode = {0, 1, nullptr, 0, 4, kBadOpcode};
    const compiled_regexp no_end = {0, 1, nullptr, 0, 4, kNoEnd};
    const compiled_regexp star_over_branch = {0, 1, nullptr, 0, 10, kStarOverBranch};
    EXPECT_EXIT(regexp_match(&digits_pattern, nullptr), testing::ExitedWithCode(testhost::kFatalExitStatus),
                "^regexp failure: NULL parameter\n$");
    // The null pattern goes through regexp_execute because regexp_match answers 0 for it.
    EXPECT_EXIT(regexp_execute(nullptr, "1"), testing::ExitedWithCode(testhost::kFatalExitStatus), "^regexp failure: NULL parameter\n$");
    EXPECT_EXIT(regexp_match(&bad_magic, "1"), testing::ExitedWithCode(testhost::kFatalExitStatus),
                "^regexp failure: corrupted program\n$");
    EXPECT_EXIT(regexp_match(&bad_opcode, "1"), testing::ExitedWithCode(testhost::kFatalExitStatus),
                "^regexp failure: memory corruption\n$");
    // op_empty matches without reading a character, so the matcher moves on to the next node and
    // finds distance 0, no next, before any op_end.
    EXPECT_EXIT(regexp_match(&no_end, "1"), testing::ExitedWithCode(testhost::kFatalExitStatus),
                "^regexp failure: corrupted pointers\n$");
    EXPECT_EXIT(regexp_match(&star_over_branch, "1"), testing::ExitedWithCode(testhost::kFatalExitStatus),
                "^regexp failure: internal foulup\n$");
}

// ---- the committed programs are the compiler's output ----

std::string read_file(const std::string& path) {
    // Binary mode keeps line endings as they are, so the two headers are compared byte for byte. A
    // file that cannot be opened gives an empty string and no error.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The header is generated from data/pattern_texts.txt, so the two must change together: a hand
// edit of the programs, or a new pattern text without a fresh run, fails here.
TEST(StoredPatterns, CommittedProgramsAreWhatTheCompilerWritesToday) {
#ifdef _WIN32
    // GTEST_SKIP returns from the test, so on Windows nothing below this line runs, though it
    // still has to compile.
    GTEST_SKIP() << "the pattern compiler is a python3 tool of the build machine; the Linux builds compare its output";
#endif
    // A trial run of an empty program: a machine without python3 skips the test instead of failing
    // it.
    if (std::system("python3 -c pass >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 not installed";
    const std::string source = BRISELA_SOURCE_DIR;
    // Written to the build directory, so the test never overwrites the committed header it is
    // checking.
    const std::string out = std::string(BRISELA_BUILD_DIR) + "/stored_programs.regenerated.h";
    const std::string command = "python3 " + source + "/tools/regexp_compile/regexp_compile.py --input " + source +
                                "/data/pattern_texts.txt --output " + out;
    // A failed run must end the test here, or the comparison could read a file left by an earlier
    // run.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string committed = read_file(source + "/data/stored_programs.h");
    // read_file gives "" for a file it cannot open, so without this check two unreadable files
    // would count as equal.
    ASSERT_FALSE(committed.empty());
    EXPECT_EQ(read_file(out), committed) << "regenerate data/stored_programs.h with tools/regexp_compile";
    // Reached even when the comparison above fails, because EXPECT lets the test go on; the
    // regenerated file is gone either way.
    std::remove(out.c_str());
}

}  // namespace
}  // namespace brisela::core
