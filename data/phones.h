// The Spanish phone set "x-quenz-es": 32 phones, each with seven phonetic
// features. The phone set record (phonology/phone_set.cpp) points straight at
// these tables; core/phoneset.cpp answers lookups and class tests on it.
#pragma once

#include <cstdint>
#include <iterator>

#include "core/values.h"

namespace brisela::data {

inline constexpr const char* kPhoneSetName = "x-quenz-es";
inline constexpr const char* kSilencePhone = "pau";

inline constexpr int kPhoneCount = 32;
inline constexpr int kPhoneFeatureCount = 7;
inline constexpr int kPhoneFeatureValueCount = 16;

// Feature names in matrix column order; a none entry ends the list.
//   vc      "+" vowel, "-" consonant, "0" silence
//   cvox    "+" voiced, "-" voiceless, "0" not applicable
//   vheight 1 high, 2 mid, 3 low, 0 not a vowel
//   vfront  1 front, 2 central, 3 back, 0 not a vowel
//   vrnd    "+" rounded, "-" unrounded
//   ctype   "p" stop class, "f" fricative, "a" affricate, "n" nasal,
//           "l" lateral, "r" rhotic, "g" glide, "0" vowel or silence
//   cplace  place-of-articulation letter
inline constexpr const char* kPhoneFeatureNames[] = {
    "vc", "cvox", "vheight", "vfront", "vrnd", "ctype", "cplace", nullptr,
};
static_assert(std::size(kPhoneFeatureNames) == kPhoneFeatureCount + 1);

// The feature values, as constant string cells (count -1: handed out without
// copying, released harmlessly). A matrix entry is a position in this array.
inline val kPhoneFeatureValueCells[] = {
    core::make_const_string_cell("+"),  /*  0 */
    core::make_const_string_cell("0"),  /*  1 */
    core::make_const_string_cell("3"),  /*  2 */
    core::make_const_string_cell("2"),  /*  3 */
    core::make_const_string_cell("-"),  /*  4 */
    core::make_const_string_cell("p"),  /*  5 */
    core::make_const_string_cell("l"),  /*  6 */
    core::make_const_string_cell("f"),  /*  7 */
    core::make_const_string_cell("a"),  /*  8 */
    core::make_const_string_cell("d"),  /*  9 */
    core::make_const_string_cell("1"),  /* 10 */
    core::make_const_string_cell("b"),  /* 11 */
    core::make_const_string_cell("v"),  /* 12 */
    core::make_const_string_cell("g"),  /* 13 */
    core::make_const_string_cell("n"),  /* 14 */
    core::make_const_string_cell("r"),  /* 15 */
};
static_assert(std::size(kPhoneFeatureValueCells) == kPhoneFeatureValueCount);

// The same cells as the record's none-terminated pointer array.
inline val* const kPhoneFeatureValues[] = {
    &kPhoneFeatureValueCells[0],  &kPhoneFeatureValueCells[1],  &kPhoneFeatureValueCells[2],
    &kPhoneFeatureValueCells[3],  &kPhoneFeatureValueCells[4],  &kPhoneFeatureValueCells[5],
    &kPhoneFeatureValueCells[6],  &kPhoneFeatureValueCells[7],  &kPhoneFeatureValueCells[8],
    &kPhoneFeatureValueCells[9],  &kPhoneFeatureValueCells[10], &kPhoneFeatureValueCells[11],
    &kPhoneFeatureValueCells[12], &kPhoneFeatureValueCells[13], &kPhoneFeatureValueCells[14],
    &kPhoneFeatureValueCells[15], nullptr,
};
static_assert(std::size(kPhoneFeatureValues) == kPhoneFeatureValueCount + 1);

// Names of the value positions above, so that the matrix reads like the table.
enum PhoneValue : std::int32_t {
    kPlus = 0,   // "+"
    kZero = 1,   // "0"
    kThree = 2,  // "3"
    kTwo = 3,    // "2"
    kMinus = 4,  // "-"
    kP = 5,      // "p"
    kL = 6,      // "l"
    kF = 7,      // "f"
    kA = 8,      // "a"
    kD = 9,      // "d"
    kOne = 10,   // "1"
    kB = 11,     // "b"
    kV = 12,     // "v"
    kG = 13,     // "g"
    kN = 14,     // "n"
    kR = 15,     // "r"
};

// Phone names in stored order, which is ascending byte order (lookups use a
// binary search); a none entry follows the last.
inline constexpr const char* kPhoneNames[] = {
    "a",  "b",  "bh", "ch", "d",  "dh",  "e", "f",  "g",  "gh", "h", "i", "j", "jj", "k", "l",
    "lj", "m",  "n",  "ng", "ni", "o",   "p", "pau", "r", "rr", "s", "t", "th", "u", "w", "z",
    nullptr,
};
static_assert(std::size(kPhoneNames) == kPhoneCount + 1);

// The feature matrix: one row per phone in phone-name order, one column per
// feature in feature-name order; each entry is a position in the value cells.
inline constexpr std::int32_t kPhoneMatrix[][kPhoneFeatureCount] = {
    //  vc      cvox    vheight vfront  vrnd    ctype   cplace
    {kPlus,  kZero,  kThree, kTwo,   kMinus, kZero,  kZero},  // a     /*  0 */
    {kMinus, kPlus,  kZero,  kZero,  kZero,  kP,     kL},     // b     /*  1 */
    {kMinus, kPlus,  kZero,  kZero,  kZero,  kF,     kL},     // bh    /*  2 */
    {kMinus, kMinus, kZero,  kZero,  kZero,  kA,     kP},     // ch    /*  3 */
    {kMinus, kPlus,  kZero,  kZero,  kZero,  kP,     kD},     // d     /*  4 */
    {kMinus, kPlus,  kZero,  kZero,  kZero,  kF,     kD},     // dh    /*  5 */
    {kPlus,  kZero,  kTwo,   kOne,   kMinus, kZero,  kZero},  // e     /*  6 */
    {kMinus, kMinus, kZero,  kZero,  kZero,  kF,     kB},     // f     /*  7 */
    {kMinus, kPlus,  kZero,  kZero,  kZero,  kP,     kV},     // g     /*  8 */
    {kMinus, kPlus,  kZero,  kZero,  kZero,  kF,     kV},     // gh    /*  9 */
    {kMinus, kMinus, kZero,  kZero,  kZero,  kF,     kV},     // h     /* 10 */
    {kPlus,  kZero,  kOne,   kOne,   kMinus, kZero,  kZero},  // i     /* 11 */
    {kMinus, kPlus,  kZero,  kZero,  kZero,  kG,     kP},     // j     /* 12 */
    {kMinus, kPlus,  kZero,  kZero,  kZero,  kP,     kF},     // jj    /* 13 */
    {kMinus, kMinus, kZero,  kZero,  kZero,  kP,     kV},     // k     /* 14 */
    {kMinus, kPlus,  kZero,  kZero,  kZero,  kL,     kA},     // l     /* 15 */
    {kMinus, kPlus,  kZero,  kZero,  kZero,  kP,     kL},     // lj    /* 16 */
    {kMinus, kPlus,  kZero,  kZero,  kZero,  kN,     kL},     // m     /* 17 */
    {kMinus, kPlus,  kZero,  kZero,  kZero,  kN,     kA},     // n     /* 18 */
    {kMinus, kPlus,  kZero,  kZero,  kZero,  kN,     kV},     // ng    /* 19 */
    {kMinus, kPlus,  kZero,  kZero,  kZero,  kN,     kP},     // ni    /* 20 */
    {kPlus,  kZero,  kTwo,   kThree, kPlus,  kZero,  kZero},  // o     /* 21 */
    {kMinus, kMinus, kZero,  kZero,  kZero,  kP,     kL},     // p     /* 22 */
    {kZero,  kZero,  kZero,  kZero,  kZero,  kZero,  kZero},  // pau   /* 23 */
    {kMinus, kPlus,  kZero,  kZero,  kZero,  kR,     kA},     // r     /* 24 */
    {kMinus, kPlus,  kZero,  kZero,  kZero,  kR,     kA},     // rr    /* 25 */
    {kMinus, kMinus, kZero,  kZero,  kZero,  kF,     kA},     // s     /* 26 */
    {kMinus, kMinus, kZero,  kZero,  kZero,  kP,     kD},     // t     /* 27 */
    {kMinus, kMinus, kZero,  kZero,  kZero,  kF,     kD},     // th    /* 28 */
    {kPlus,  kZero,  kOne,   kThree, kPlus,  kZero,  kZero},  // u     /* 29 */
    {kMinus, kPlus,  kZero,  kZero,  kZero,  kG,     kV},     // w     /* 30 */
    {kMinus, kPlus,  kZero,  kZero,  kZero,  kF,     kA},     // z     /* 31 */
};
static_assert(std::size(kPhoneMatrix) == kPhoneCount);

// The record's per-phone row pointers, in phone order.
inline constexpr const std::int32_t* kPhoneMatrixRows[] = {
    kPhoneMatrix[0],  kPhoneMatrix[1],  kPhoneMatrix[2],  kPhoneMatrix[3],  kPhoneMatrix[4],
    kPhoneMatrix[5],  kPhoneMatrix[6],  kPhoneMatrix[7],  kPhoneMatrix[8],  kPhoneMatrix[9],
    kPhoneMatrix[10], kPhoneMatrix[11], kPhoneMatrix[12], kPhoneMatrix[13], kPhoneMatrix[14],
    kPhoneMatrix[15], kPhoneMatrix[16], kPhoneMatrix[17], kPhoneMatrix[18], kPhoneMatrix[19],
    kPhoneMatrix[20], kPhoneMatrix[21], kPhoneMatrix[22], kPhoneMatrix[23], kPhoneMatrix[24],
    kPhoneMatrix[25], kPhoneMatrix[26], kPhoneMatrix[27], kPhoneMatrix[28], kPhoneMatrix[29],
    kPhoneMatrix[30], kPhoneMatrix[31],
};
static_assert(std::size(kPhoneMatrixRows) == kPhoneCount);

}  // namespace brisela::data
