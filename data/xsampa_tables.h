// X-SAMPA tables: the symbols and suffixes the bracketing step recognises,
// the rewrite rules from bracketed symbols to Spanish phones, the reverse
// rules from phones to X-SAMPA handed to the host, and the stress information
// list. The engine and the six conversion steps are phonology/xsampa.cpp.
#pragma once

#include <iterator>

#include "boundary/pronunciation.h"

namespace brisela::data {

// Symbol classes (bits, so that a suffix mask can be tested against them).
inline constexpr int kXsampaVowel = 1;
// Bits let one mask cover two classes: a suffix fits when mask & symbol_class is non-zero. Mask 3
// gives 3 & 2 = 2 after a consonant and 3 & 1 = 1 after a vowel, while mask 1 gives 1 & 2 = 0
// here.
inline constexpr int kXsampaConsonant = 2;
// No mask in kXsampaSuffixes has this bit, so no suffix can attach to a mark: even the widest mask
// gives 3 & 4 = 0. A new class would need the next free bit, 8, to keep these tests independent.
inline constexpr int kXsampaMark = 4;  // stress, syllable and other marks

// One row of kXsampaSymbols. That table has no closing row, unlike the null-ended text lists
// below, so a scan must be bounded by kXsampaSymbolCount.
struct XsampaSymbol {
    const char* text;
    // Exactly one bit per row, and it belongs to the whole symbol rather than to its first
    // character: "O" is a vowel but "O\\" a consonant, and "<" is a mark but "<\\" a consonant. A
    // longer form therefore can't inherit the class of the shorter one.
    int symbol_class;  // kXsampaVowel, kXsampaConsonant or kXsampaMark
};

// One row of kXsampaSuffixes, which also has no closing row. Where one suffix begins another, the
// longer must come first: "_B_L" before "_B", "_H_T" before "_H", "_R_F" before "_R" and ":\\"
// before ":".
struct XsampaSuffix {
    // The kept suffixes and the tone marks repeat texts from this column, so spellings must agree
    // across the three lists. Many suffixes, such as "_h" or "_d", are in neither of the other
    // two, and no rule's letters mention them.
    const char* text;
    // The rules depend on these masks. "=" has mask 2, so it can follow the consonant "l" and
    // produce "[l]=" for rule 28; "_^" has mask 1, so it can follow the vowel "6" and produce
    // "[6]_^" for rule 138. Narrowing a mask can leave such a rule without input.
    int mask;  // classes the suffix may follow: 1 vowels, 2 consonants, 3 both
};

// Number of rows, valid as an exclusive upper bound for an index: 0 to 119. Adding or removing a
// symbol means changing this number too, or the assertion after the table stops the build.
inline constexpr int kXsampaSymbolCount = 120;
// Exclusive upper bound as well: suffix indices run from 0 to 58.
inline constexpr int kXsampaSuffixCount = 59;
// Counts the real rules only. Indices 0 to 166 hold the rules numbered 1 to 167 in the row
// comments, and index 167 holds the closing row.
inline constexpr int kXsampaRuleCount = 167;
// Excludes the closing row too, which sits at index 31.
inline constexpr int kXsampaReverseRuleCount = 31;

// Tried in this order: every multi-character symbol precedes the single
// characters, so the longest form wins. '"' is primary stress, '%' secondary
// stress, '.' the syllable mark.
inline constexpr XsampaSymbol kXsampaSymbols[] = {
    {"|\\|\\", 2},
    {"r\\`", 2},
    {"!\\", 2},
    {"-\\", 4},
    {"3\\", 1},
    {"3`", 1},
    {"<\\", 2},
    {"=\\", 2},
    {">\\", 2},
    {"?\\", 2},
    {"@\\", 1},
    {"@`", 1},
    {"B\\", 2},
    {"G\\", 2},
    {"H\\", 2},
    {"I\\", 1},
    {"J\\", 2},
    {"K\\", 2},
    {"L\\", 2},
    {"M\\", 2},
    {"N\\", 2},
    {"O\\", 2},
    {"R\\", 2},
    {"U\\", 1},
    {"X\\", 2},
    {"d`", 2},
    {"h\\", 2},
    {"j\\", 2},
    {"l\\", 2},
    {"l`", 2},
    {"n`", 2},
    {"p\\", 2},
    {"r\\", 2},
    {"r`", 2},
    {"s\\", 2},
    {"s`", 2},
    {"t`", 2},
    {"v\\", 2},
    {"x\\", 2},
    {"z\\", 2},
    {"z`", 2},
    {"|\\", 2},
    {"||", 4},
    {"!", 4},
    {"\"", 4},
    {"$", 4},
    {"%", 4},
    {"&", 1},
    {"*", 4},
    {"-", 4},
    {".", 4},
    {"1", 1},
    {"2", 1},
    {"3", 1},
    {"4", 2},
    {"5", 2},
    {"6", 1},
    {"7", 1},
    {"8", 1},
    {"9", 1},
    {"<", 4},
    {">", 4},
    {"?", 2},
    {"@", 1},
    {"A", 1},
    {"B", 2},
    {"C", 2},
    {"D", 2},
    {"E", 1},
    {"F", 2},
    {"G", 2},
    {"H", 2},
    {"I", 1},
    {"J", 2},
    {"K", 2},
    {"L", 2},
    {"M", 1},
    {"N", 2},
    {"O", 1},
    {"P", 2},
    {"Q", 1},
    {"R", 2},
    {"S", 2},
    {"T", 2},
    {"U", 1},
    {"V", 1},
    {"W", 2},
    {"X", 2},
    {"Y", 1},
    {"Z", 2},
    {"^", 4},
    {"a", 1},
    {"b", 2},
    {"c", 2},
    {"d", 2},
    {"e", 1},
    {"f", 2},
    {"g", 2},
    {"h", 2},
    {"i", 1},
    {"j", 2},
    {"k", 2},
    {"l", 2},
    {"m", 2},
    {"n", 2},
    {"o", 1},
    {"p", 2},
    {"q", 2},
    {"r", 2},
    {"s", 2},
    {"t", 2},
    {"u", 1},
    {"v", 2},
    {"w", 2},
    {"x", 2},
    {"y", 1},
    {"z", 2},
    {"{", 1},
    {"|", 4},
    {"}", 1},
};
// Only the number of rows is checked, not their order. If "r\\" were moved above "r\\`", the build
// would still pass, but the text r\` would be taken as "r\\" and leave a lone `, which starts no
// symbol or suffix in these tables.
static_assert(std::size(kXsampaSymbols) == kXsampaSymbolCount);

// Diacritics and length and tone marks that may follow a symbol, tried in this order.
inline constexpr XsampaSuffix kXsampaSuffixes[] = {
    {"_B_L", 3},
    {"_H_T", 3},
    {"_R_F", 3},
    {"<F>", 3},
    {"<R>", 3},
    {"_?\\", 3},
    {":\\", 1},
    {"_\"", 1},
    {"_+", 1},
    {"_-", 1},
    {"_/", 3},
    {"_0", 3},
    {"_1", 3},
    {"_2", 3},
    {"_3", 3},
    {"_4", 3},
    {"_5", 3},
    {"_6", 3},
    {"_<", 2},
    {"_=", 2},
    {"_>", 2},
    {"_A", 1},
    {"_B", 3},
    {"_F", 3},
    {"_G", 2},
    {"_H", 3},
    {"_L", 3},
    {"_M", 3},
    {"_N", 2},
    {"_O", 1},
    {"_R", 3},
    {"_T", 3},
    {"_X", 3},
    {"_\\", 3},
    {"_^", 1},
    {"_a", 2},
    {"_c", 1},
    {"_d", 2},
    {"_e", 3},
    {"_h", 2},
    {"_j", 2},
    {"_k", 3},
    {"_l", 2},
    {"_m", 2},
    {"_n", 2},
    {"_o", 3},
    {"_q", 1},
    {"_r", 3},
    {"_t", 3},
    {"_v", 3},
    {"_w", 2},
    {"_x", 1},
    {"_}", 2},
    {"_~", 3},
    {"'", 2},
    {"/", 1},
    {":", 3},
    {"=", 2},
    {"~", 3},
};
// The order is not covered by this check. With "_B" above "_B_L" the build would pass, yet the
// text _B_L would be split into the two tone marks "_B" and "_L". With ":" above ":\\" a stray
// backslash would be left over.
static_assert(std::size(kXsampaSuffixes) == kXsampaSuffixCount);

// Suffixes copied after the bracketed symbol, unbracketed.
inline constexpr const char* kXsampaKeptSuffixes[] = {":", "=", "_=", "_^", "_~", "~", nullptr};
// Six texts and the null that ends the scan. Each of the six occurs in the letters of some rule,
// so dropping one silently changes results: without "=", a syllabic l arrives as "[l]" and gives
// "l|" by rule 30 instead of "e|l|" by rule 28.
static_assert(std::size(kXsampaKeptSuffixes) == 6 + 1);

// Tone marks: copied in brackets when the stress information has a record.
inline constexpr const char* kXsampaToneMarks[] = {
    "_B_L", "_H_T", "_R_F", "_/", "_1", "_2", "_3", "_4", "_5", "_6",
    "_B", "_F", "_H", "_L", "_M", "_R", "_T", "_\\", nullptr,
};
// Eighteen marks and the closing null. The combined marks stand before the single ones they begin
// with, as in kXsampaSuffixes. "<F>" and "<R>" are suffixes there but not members here, and no
// rewrite rule in this header has a bracketed tone mark as its letters.
static_assert(std::size(kXsampaToneMarks) == 18 + 1);

// Phone names of the vowels onto which stress digits move.
inline constexpr const char* kPhoneVowelNames[] = {"a", "e", "i", "o", "u", nullptr};

// Stress information: one record, level 1 (the digit "1"), then the end record.
inline constexpr stress_info kXquenzStressInfo[] = {{1, 1, 0, 0}, {0, 0, 0, 0}};

// ---- context sets of the X-SAMPA rules ----
// RW: symbols before which "w" is the vowel "u" (voiced consonants, rounded
// vowels, glides, the text end). LN, LM: laterals and nasals, then optional
// syllable and stress marks, after which "D" is a stop. RR: rhotics after
// which a rhotacised schwa-like vowel loses its r. LV: vowels after which
// "@" is "a". "[$]" marks both ends of the bracketed text.
inline constexpr const char* kXSetRW[] = {
    "[b]", "[d]", "[d`]", "[g]", "[G\\]", "[j]", "[N]", "[N\\]", "[J]", "[u]:", "[u]", "[y]:", "[y]",
    "[M]", "[U]:", "[U]", "[U\\]:", "[U\\]", "[Y]:", "[Y]", "[}]:", "[}]", "[w]", "[H]", "[z]", "[$]", nullptr,
};
// Used as the right context of rule 61: "[w][b]" gives "u|b|", while "[w][a]" falls through to
// rule 62 and gives "w|a|". The neighbour must follow directly. In "[w][.][b]" the next text is
// "[.]", which is not in the set, so the result is "w|-b|".
static_assert(std::size(kXSetRW) == 26 + 1);
// Forms with a kept suffix need their own entries because a left context has to end right where
// the next part begins: in "[l]=[D]" the text before "[D]" ends in "=", not in "[l]". The nasal
// vowels belong here because rules 79, 80, 102 and 103 make them end in "n|". "[m]", "[N]" and
// "[J]" are not members, so "[m][D]" gives "m|dh|".
inline constexpr const char* kXSetLN[] = {
    "[l]", "[l`]", "[K]", "[L\\]", "[5]", "[l]=", "[l]_=", "[n]",
    "[n`]", "[n]=", "[n]_=", "[E]~", "[E]_~", "[O]~", "[O]_~", nullptr,
};
// The count also catches a forgotten comma. Adjacent string literals are joined by the language,
// so "[l]" "[l`]" would become one text that matches neither symbol, and the size would drop by
// one.
static_assert(std::size(kXSetLN) == 15 + 1);
// Each combination is written out as a single text, since one set supplies one alternative to a
// context. Both orders of syllable and stress mark are listed, so "[n][.][\"][D]" and
// "[n][\"][.][D]" both reach rule 77. Other marks block it: "[n][-][D]" gives "dh|" for the last
// symbol, although "[-]" itself produces no output.
inline constexpr const char* kXSetLM[] = {
    "", "[.]", "[\"]", "[.][\"]", "[\"][.]", "[%]", "[.][%]", "[%][.]", nullptr,
};
// Primary and secondary stress have separate forms although rules 2 and 3 turn both into "-1",
// because contexts are written in terms of the bracketed symbols and not of the output.
static_assert(std::size(kXSetLM) == 8 + 1);
// Used as a right context, by rules 128 to 130, so the rhotic follows the vowel. "[3`][r]" gives
// "e|rr|", whereas "[3`][a]" takes rule 131 and gives "e|r|a|"; without the set the first would
// become "e|r|rr|". Rule 129 also shortens "[3]:" to a single "e|" here. "[@`]" has no such rule
// and keeps its r in front of a rhotic.
inline constexpr const char* kXSetRR[] = {"[r]", "[r`]", "[r\\]", "[r\\`]", "[R]", "[R\\]", nullptr};
// Brackets make each symbol distinct, so "[r]" does not cover "[r`]" and every form needs an
// entry. "[4]" is not one of the six, although rule 136 turns it into "r|" as well: "[3`][4]"
// gives "e|r|r|".
static_assert(std::size(kXSetRR) == 6 + 1);
// Left context of rule 153: "[i][@]" gives "i|a|", but "[b][@]" gives "b|e|" by rule 154. No entry
// carries a length mark, so after "[i]:" the text ends in ":" and the schwa stays "e|". A long
// "[@]:" is taken earlier, by rule 152, and becomes "e|e|" whatever precedes it.
inline constexpr const char* kXSetLV[] = {"[e]", "[E]", "[i]", "[I]", "[I\\]", "[1]", "[u]", "[U]", nullptr};
// Eight vowels and the closing null. A vowel outside the set, such as "[o]" or "[a]", leaves a
// following "[@]" to rule 154: "[o][@]" gives "o|e|".
static_assert(std::size(kXSetLV) == 8 + 1);
// Rule 5 turns this marker into nothing, so it can serve as a context without adding a phone. "$"
// is also a row of kXsampaSymbols, so one bracketed inside the text reads the same as an end
// marker to the rules that use this set.
inline constexpr const char* kXSetDollar[] = {"[$]", nullptr};

// An empty context is an array whose first set is null, not a null pointer. The difference matters
// on the left side of a rule: a null left pointer is the closing row, so writing nullptr instead
// of this name would end the table there and cut off every later rule.
inline constexpr RuleSet kXCtxNone[] = {nullptr};
// Two levels of null: the one inside kXSetRW ends the alternatives, and this one ends the list of
// sets. Leaving out the outer null would let a matcher run past the array.
inline constexpr RuleSet kXCtxRW[] = {kXSetRW, nullptr};
// Sets stand in reading order, so the lateral or nasal comes first and the marks come between it
// and the consumed letters. "[n][.][D]" matches and gives "n|-d|". With the two sets swapped, the
// marks would have to stand before the nasal and this input would give "n|-dh|".
inline constexpr RuleSet kXCtxLNLM[] = {kXSetLN, kXSetLM, nullptr};
// Belongs on the right side of a rule. Rules 128 to 130 use it and must stay above their
// context-free versions, 131 to 133, which accept the same letters anywhere.
inline constexpr RuleSet kXCtxRR[] = {kXSetRR, nullptr};
// Belongs on the left side, for rule 153 only. That rule has to stay above rule 154, which accepts
// "[@]" after anything and would otherwise always win.
inline constexpr RuleSet kXCtxLV[] = {kXSetLV, nullptr};
// Means the text start on the left side (rule 67) and the text end on the right side (rules 13, 15
// and 68). So "[$][z][o][$]" gives "s|o|" and "[$][a][d][$]" gives "a|t|", while a "[z]" or "[d]"
// between two other symbols keeps its voiced phone.
inline constexpr RuleSet kXCtxDollar[] = {kXSetDollar, nullptr};

// X-SAMPA to phones. A row: left context, bracketed letters (possibly with a
// copied suffix or a second symbol), right context, output: phones each
// followed by "|", or "-" (syllable mark), "-1" (syllable mark and stress),
// or empty. The closing row (left context none) is not counted.
inline constexpr rewrite_rule kXsampaRules[] = {
    {kXCtxNone, "[.]", kXCtxNone, "-"},                                             /* 1 */
    {kXCtxNone, "[\"]", kXCtxNone, "-1"},                                           /* 2 */
    {kXCtxNone, "[%]", kXCtxNone, "-1"},                                            /* 3 */
    {kXCtxNone, "[-]", kXCtxNone, ""},                                              /* 4 */
    {kXCtxNone, "[$]", kXCtxNone, ""},                                              /* 5 */
    {kXCtxNone, "[a]:", kXCtxNone, "a|a|"},                                         /* 6 */
    {kXCtxNone, "[a]", kXCtxNone, "a|"},                                            /* 7 */
    {kXCtxNone, "[b]", kXCtxNone, "b|"},                                            /* 8 */
    {kXCtxNone, "[c]", kXCtxNone, "ch|"},                                           /* 9 */
    {kXCtxNone, "[d][Z]", kXCtxNone, "ch|"},                                        /* 10 */
    {kXCtxNone, "[d][z`]", kXCtxNone, "ch|"},                                       /* 11 */
    {kXCtxNone, "[d][z\\]", kXCtxNone, "ch|"},                                      /* 12 */
    {kXCtxNone, "[d]", kXCtxDollar, "t|"},                                          /* 13 */
    {kXCtxNone, "[d]", kXCtxNone, "d|"},                                            /* 14 */
    {kXCtxNone, "[d`]", kXCtxDollar, "t|"},                                         /* 15 */
    {kXCtxNone, "[d`]", kXCtxNone, "d|"},                                           /* 16 */
    {kXCtxNone, "[e]:", kXCtxNone, "e|e|"},                                         /* 17 */
    {kXCtxNone, "[e]", kXCtxNone, "e|"},                                            /* 18 */
    {kXCtxNone, "[f]", kXCtxNone, "f|"},                                            /* 19 */
    {kXCtxNone, "[g]", kXCtxNone, "g|"},                                            /* 20 */
    {kXCtxNone, "[h]", kXCtxNone, "h|"},                                            /* 21 */
    {kXCtxNone, "[h\\]", kXCtxNone, "h|"},                                          /* 22 */
    {kXCtxNone, "[i]:", kXCtxNone, "i|i|"},                                         /* 23 */
    {kXCtxNone, "[i]", kXCtxNone, "i|"},                                            /* 24 */
    {kXCtxNone, "[j]", kXCtxNone, "j|"},                                            /* 25 */
    {kXCtxNone, "[j\\]", kXCtxNone, "jj|"},                                         /* 26 */
    {kXCtxNone, "[k]", kXCtxNone, "k|"},                                            /* 27 */
    {kXCtxNone, "[l]=", kXCtxNone, "e|l|"},                                         /* 28 */
    {kXCtxNone, "[l]_=", kXCtxNone, "e|l|"},                                        /* 29 */
    {kXCtxNone, "[l]", kXCtxNone, "l|"},                                            /* 30 */
    {kXCtxNone, "[l\\]", kXCtxNone, "r|"},                                          /* 31 */
    {kXCtxNone, "[l`]", kXCtxNone, "l|"},                                           /* 32 */
    {kXCtxNone, "[m]=", kXCtxNone, "e|m|"},                                         /* 33 */
    {kXCtxNone, "[m]_=", kXCtxNone, "e|m|"},                                        /* 34 */
    {kXCtxNone, "[m]", kXCtxNone, "m|"},                                            /* 35 */
    {kXCtxNone, "[n]=", kXCtxNone, "e|n|"},                                         /* 36 */
    {kXCtxNone, "[n]_=", kXCtxNone, "e|n|"},                                        /* 37 */
    {kXCtxNone, "[n]", kXCtxNone, "n|"},                                            /* 38 */
    {kXCtxNone, "[n`]", kXCtxNone, "n|"},                                           /* 39 */
    {kXCtxNone, "[o]:", kXCtxNone, "o|o|"},                                         /* 40 */
    {kXCtxNone, "[o]", kXCtxNone, "o|"},                                            /* 41 */
    {kXCtxNone, "[p]", kXCtxNone, "p|"},                                            /* 42 */
    {kXCtxNone, "[p\\]", kXCtxNone, "p|"},                                          /* 43 */
    {kXCtxNone, "[q]", kXCtxNone, "k|"},                                            /* 44 */
    {kXCtxNone, "[r]", kXCtxNone, "rr|"},                                           /* 45 */
    {kXCtxNone, "[r\\]", kXCtxNone, "r|"},                                          /* 46 */
    {kXCtxNone, "[r\\`]", kXCtxNone, "r|"},                                         /* 47 */
    {kXCtxNone, "[r`]", kXCtxNone, "r|"},                                           /* 48 */
    {kXCtxNone, "[s]", kXCtxNone, "s|"},                                            /* 49 */
    {kXCtxNone, "[s\\]", kXCtxNone, "ch|"},                                         /* 50 */
    {kXCtxNone, "[s`]", kXCtxNone, "ch|"},                                          /* 51 */
    {kXCtxNone, "[t][S]", kXCtxNone, "ch|"},                                        /* 52 */
    {kXCtxNone, "[t][s\\]", kXCtxNone, "ch|"},                                      /* 53 */
    {kXCtxNone, "[t][s`]", kXCtxNone, "ch|"},                                       /* 54 */
    {kXCtxNone, "[t]", kXCtxNone, "t|"},                                            /* 55 */
    {kXCtxNone, "[t`]", kXCtxNone, "t|"},                                           /* 56 */
    {kXCtxNone, "[u]:", kXCtxNone, "u|u|"},                                         /* 57 */
    {kXCtxNone, "[u]", kXCtxNone, "u|"},                                            /* 58 */
    {kXCtxNone, "[v]", kXCtxNone, "bh|"},                                           /* 59 */
    {kXCtxNone, "[v\\]", kXCtxNone, "bh|"},                                         /* 60 */
    {kXCtxNone, "[w]", kXCtxRW, "u|"},                                              /* 61 */
    {kXCtxNone, "[w]", kXCtxNone, "w|"},                                            /* 62 */
    {kXCtxNone, "[x]", kXCtxNone, "h|"},                                            /* 63 */
    {kXCtxNone, "[x\\]", kXCtxNone, "ch|"},                                         /* 64 */
    {kXCtxNone, "[y]:", kXCtxNone, "u|u|"},                                         /* 65 */
    {kXCtxNone, "[y]", kXCtxNone, "u|"},                                            /* 66 */
    {kXCtxDollar, "[z]", kXCtxNone, "s|"},                                          /* 67 */
    {kXCtxNone, "[z]", kXCtxDollar, "s|"},                                          /* 68 */
    {kXCtxNone, "[z]", kXCtxNone, "z|"},                                            /* 69 */
    {kXCtxNone, "[z\\]", kXCtxNone, "ch|"},                                         /* 70 */
    {kXCtxNone, "[z`]", kXCtxNone, "ch|"},                                          /* 71 */
    {kXCtxNone, "[A]:", kXCtxNone, "a|a|"},                                         /* 72 */
    {kXCtxNone, "[A]", kXCtxNone, "a|"},                                            /* 73 */
    {kXCtxNone, "[B]", kXCtxNone, "bh|"},                                           /* 74 */
    {kXCtxNone, "[B\\]", kXCtxNone, "bh|"},                                         /* 75 */
    {kXCtxNone, "[C]", kXCtxNone, "h|"},                                            /* 76 */
    {kXCtxLNLM, "[D]", kXCtxNone, "d|"},                                            /* 77 */
    {kXCtxNone, "[D]", kXCtxNone, "dh|"},                                           /* 78 */
    {kXCtxNone, "[E]~", kXCtxNone, "e|n|"},                                         /* 79 */
    {kXCtxNone, "[E]_~", kXCtxNone, "e|n|"},                                        /* 80 */
    {kXCtxNone, "[E]:", kXCtxNone, "e|e|"},                                         /* 81 */
    {kXCtxNone, "[E]", kXCtxNone, "e|"},                                            /* 82 */
    {kXCtxNone, "[F]", kXCtxNone, "m|"},                                            /* 83 */
    {kXCtxNone, "[G]", kXCtxNone, "gh|"},                                           /* 84 */
    {kXCtxNone, "[G\\]", kXCtxNone, "g|"},                                          /* 85 */
    {kXCtxNone, "[H]", kXCtxNone, "w|"},                                            /* 86 */
    {kXCtxNone, "[H\\]", kXCtxNone, "h|"},                                          /* 87 */
    {kXCtxNone, "[I]:", kXCtxNone, "i|i|"},                                         /* 88 */
    {kXCtxNone, "[I]", kXCtxNone, "i|"},                                            /* 89 */
    {kXCtxNone, "[I\\]:", kXCtxNone, "i|i|"},                                       /* 90 */
    {kXCtxNone, "[I\\]", kXCtxNone, "i|"},                                          /* 91 */
    {kXCtxNone, "[J]", kXCtxNone, "ni|"},                                           /* 92 */
    {kXCtxNone, "[J\\]", kXCtxNone, "jj|"},                                         /* 93 */
    {kXCtxNone, "[K]", kXCtxNone, "l|"},                                            /* 94 */
    {kXCtxNone, "[K\\]", kXCtxNone, "l|ch|"},                                       /* 95 */
    {kXCtxNone, "[L]", kXCtxNone, "lj|"},                                           /* 96 */
    {kXCtxNone, "[L\\]", kXCtxNone, "l|"},                                          /* 97 */
    {kXCtxNone, "[M]", kXCtxNone, "u|"},                                            /* 98 */
    {kXCtxNone, "[M\\]", kXCtxNone, "gh|"},                                         /* 99 */
    {kXCtxNone, "[N]", kXCtxNone, "ng|"},                                           /* 100 */
    {kXCtxNone, "[N\\]", kXCtxNone, "ng|"},                                         /* 101 */
    {kXCtxNone, "[O]~", kXCtxNone, "o|n|"},                                         /* 102 */
    {kXCtxNone, "[O]_~", kXCtxNone, "o|n|"},                                        /* 103 */
    {kXCtxNone, "[O]:", kXCtxNone, "o|o|"},                                         /* 104 */
    {kXCtxNone, "[O]", kXCtxNone, "o|"},                                            /* 105 */
    {kXCtxNone, "[O\\]", kXCtxNone, ""},                                            /* 106 */
    {kXCtxNone, "[P]", kXCtxNone, "bh|"},                                           /* 107 */
    {kXCtxNone, "[Q]", kXCtxNone, "o|"},                                            /* 108 */
    {kXCtxNone, "[R]", kXCtxNone, "r|"},                                            /* 109 */
    {kXCtxNone, "[R\\]", kXCtxNone, "r|"},                                          /* 110 */
    {kXCtxNone, "[S]", kXCtxNone, "ch|"},                                           /* 111 */
    {kXCtxNone, "[T]", kXCtxNone, "th|"},                                           /* 112 */
    {kXCtxNone, "[U]:", kXCtxNone, "u|u|"},                                         /* 113 */
    {kXCtxNone, "[U]", kXCtxNone, "u|"},                                            /* 114 */
    {kXCtxNone, "[U\\]:", kXCtxNone, "u|u|"},                                       /* 115 */
    {kXCtxNone, "[U\\]", kXCtxNone, "u|"},                                          /* 116 */
    {kXCtxNone, "[V]", kXCtxNone, "a|"},                                            /* 117 */
    {kXCtxNone, "[W]", kXCtxNone, "h|w|"},                                          /* 118 */
    {kXCtxNone, "[X]", kXCtxNone, "h|"},                                            /* 119 */
    {kXCtxNone, "[X\\]", kXCtxNone, "h|"},                                          /* 120 */
    {kXCtxNone, "[Y]:", kXCtxNone, "u|u|"},                                         /* 121 */
    {kXCtxNone, "[Y]", kXCtxNone, "u|"},                                            /* 122 */
    {kXCtxNone, "[Z]", kXCtxNone, "ch|"},                                           /* 123 */
    {kXCtxNone, "[1]:", kXCtxNone, "i|i|"},                                         /* 124 */
    {kXCtxNone, "[1]", kXCtxNone, "i|"},                                            /* 125 */
    {kXCtxNone, "[2]:", kXCtxNone, "e|e|"},                                         /* 126 */
    {kXCtxNone, "[2]", kXCtxNone, "e|"},                                            /* 127 */
    {kXCtxNone, "[3`]", kXCtxRR, "e|"},                                             /* 128 */
    {kXCtxNone, "[3]:", kXCtxRR, "e|"},                                             /* 129 */
    {kXCtxNone, "[3]", kXCtxRR, "e|"},                                              /* 130 */
    {kXCtxNone, "[3`]", kXCtxNone, "e|r|"},                                         /* 131 */
    {kXCtxNone, "[3]:", kXCtxNone, "e|e|"},                                         /* 132 */
    {kXCtxNone, "[3]", kXCtxNone, "e|"},                                            /* 133 */
    {kXCtxNone, "[3\\]:", kXCtxNone, "o|o|"},                                       /* 134 */
    {kXCtxNone, "[3\\]", kXCtxNone, "o|"},                                          /* 135 */
    {kXCtxNone, "[4]", kXCtxNone, "r|"},                                            /* 136 */
    {kXCtxNone, "[5]", kXCtxNone, "l|"},                                            /* 137 */
    {kXCtxNone, "[6]_^", kXCtxNone, "r|"},                                          /* 138 */
    {kXCtxNone, "[6]:", kXCtxNone, "a|a|"},                                         /* 139 */
    {kXCtxNone, "[6]", kXCtxNone, "a|"},                                            /* 140 */
    {kXCtxNone, "[7]:", kXCtxNone, "a|a|"},                                         /* 141 */
    {kXCtxNone, "[7]", kXCtxNone, "a|"},                                            /* 142 */
    {kXCtxNone, "[8]:", kXCtxNone, "o|o|"},                                         /* 143 */
    {kXCtxNone, "[8]", kXCtxNone, "o|"},                                            /* 144 */
    {kXCtxNone, "[9]:", kXCtxNone, "e|e|"},                                         /* 145 */
    {kXCtxNone, "[9]", kXCtxNone, "e|"},                                            /* 146 */
    {kXCtxNone, "[{]:", kXCtxNone, "e|e|"},                                         /* 147 */
    {kXCtxNone, "[{]", kXCtxNone, "e|"},                                            /* 148 */
    {kXCtxNone, "[}]:", kXCtxNone, "u|u|"},                                         /* 149 */
    {kXCtxNone, "[}]", kXCtxNone, "u|"},                                            /* 150 */
    {kXCtxNone, "[@][U]", kXCtxNone, "o|u|"},                                       /* 151 */
    {kXCtxNone, "[@]:", kXCtxNone, "e|e|"},                                         /* 152 */
    {kXCtxLV, "[@]", kXCtxNone, "a|"},                                              /* 153 */
    {kXCtxNone, "[@]", kXCtxNone, "e|"},                                            /* 154 */
    {kXCtxNone, "[@`]", kXCtxNone, "e|r|"},                                         /* 155 */
    {kXCtxNone, "[@\\]:", kXCtxNone, "e|e|"},                                       /* 156 */
    {kXCtxNone, "[@\\]", kXCtxNone, "e|"},                                          /* 157 */
    {kXCtxNone, "[&]:", kXCtxNone, "a|a|"},                                         /* 158 */
    {kXCtxNone, "[&]", kXCtxNone, "a|"},                                            /* 159 */
    {kXCtxNone, "[!\\]", kXCtxNone, ""},                                            /* 160 */
    {kXCtxNone, "[<\\]", kXCtxNone, "h|"},                                          /* 161 */
    {kXCtxNone, "[=\\]", kXCtxNone, ""},                                            /* 162 */
    {kXCtxNone, "[>\\]", kXCtxNone, "k|"},                                          /* 163 */
    {kXCtxNone, "[?]", kXCtxNone, ""},                                              /* 164 */
    {kXCtxNone, "[?\\]", kXCtxNone, "h|"},                                          /* 165 */
    {kXCtxNone, "[|\\]", kXCtxNone, ""},                                            /* 166 */
    {kXCtxNone, "[|\\|\\]", kXCtxNone, ""},                                         /* 167 */
    {nullptr, nullptr, nullptr, nullptr},
};
// The extra one is the closing row. Order is not checked, though it carries meaning: rules with
// longer letters or a context precede the plain ones. "[d][Z]" gives "ch|" by rule 10, but with
// rule 14 first it would give "d|ch|". Likewise "[@][U]" gives "o|u|" only because rule 151
// precedes rule 154.
static_assert(std::size(kXsampaRules) == kXsampaRuleCount + 1);

// Phones to X-SAMPA, for the host: one rule per phone except "pau", in
// alphabetical order of the phone names except that "rr" precedes "r" (so
// that "[rr]" is never read as "[r]" plus rest). Output: the X-SAMPA symbol.
inline constexpr rewrite_rule kXquenzToXsampaRules[] = {
    {kXCtxNone, "[a]", kXCtxNone, "a"},     /* 1 */
    {kXCtxNone, "[b]", kXCtxNone, "b"},     /* 2 */
    {kXCtxNone, "[bh]", kXCtxNone, "B"},    /* 3 */
    {kXCtxNone, "[ch]", kXCtxNone, "tS"},   /* 4 */
    {kXCtxNone, "[d]", kXCtxNone, "d"},     /* 5 */
    {kXCtxNone, "[dh]", kXCtxNone, "D"},    /* 6 */
    {kXCtxNone, "[e]", kXCtxNone, "e"},     /* 7 */
    {kXCtxNone, "[f]", kXCtxNone, "f"},     /* 8 */
    {kXCtxNone, "[g]", kXCtxNone, "g"},     /* 9 */
    {kXCtxNone, "[gh]", kXCtxNone, "G"},    /* 10 */
    {kXCtxNone, "[h]", kXCtxNone, "x"},     /* 11 */
    {kXCtxNone, "[i]", kXCtxNone, "i"},     /* 12 */
    {kXCtxNone, "[j]", kXCtxNone, "j"},     /* 13 */
    {kXCtxNone, "[jj]", kXCtxNone, "j\\"},  /* 14 */
    {kXCtxNone, "[k]", kXCtxNone, "k"},     /* 15 */
    {kXCtxNone, "[l]", kXCtxNone, "l"},     /* 16 */
    {kXCtxNone, "[lj]", kXCtxNone, "L"},    /* 17 */
    {kXCtxNone, "[m]", kXCtxNone, "m"},     /* 18 */
    {kXCtxNone, "[n]", kXCtxNone, "n"},     /* 19 */
    {kXCtxNone, "[ng]", kXCtxNone, "N"},    /* 20 */
    {kXCtxNone, "[ni]", kXCtxNone, "J"},    /* 21 */
    {kXCtxNone, "[o]", kXCtxNone, "o"},     /* 22 */
    {kXCtxNone, "[p]", kXCtxNone, "p"},     /* 23 */
    {kXCtxNone, "[rr]", kXCtxNone, "r"},    /* 24 */
    {kXCtxNone, "[r]", kXCtxNone, "4"},     /* 25 */
    {kXCtxNone, "[s]", kXCtxNone, "s"},     /* 26 */
    {kXCtxNone, "[t]", kXCtxNone, "t"},     /* 27 */
    {kXCtxNone, "[th]", kXCtxNone, "T"},    /* 28 */
    {kXCtxNone, "[u]", kXCtxNone, "u"},     /* 29 */
    {kXCtxNone, "[w]", kXCtxNone, "w"},     /* 30 */
    {kXCtxNone, "[z]", kXCtxNone, "z"},     /* 31 */
    {nullptr, nullptr, nullptr, nullptr},
};
// The outputs match the forward rules, so each symbol can be read back as its phone: "ch" becomes
// "tS", and "[t][S]" gives "ch|" again; "r" becomes "4", and "[4]" gives "r|". Keep both tables in
// step when changing either. Context rules can still alter a phone on the way back: "d" at the
// text end returns as "t", "z" at either end as "s", "dh" after "n" as "d", and "w" before "b" as
// "u".
static_assert(std::size(kXquenzToXsampaRules) == kXsampaReverseRuleCount + 1);

}  // namespace brisela::data
