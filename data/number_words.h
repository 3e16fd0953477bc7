// Spanish number words: each row is a pair (cardinal word, ordinal stem).
// An ordinal word is its stem followed by "o" or "a" (and "s" for the plural).
// Texts are ISO-8859-15; an absent ordinal stem is none. Rows are indexed by
// value, the index ending each row.
#pragma once

#include <cstddef>
#include <iterator>

namespace brisela::data {

struct NumberWord {
    const char* cardinal;
    const char* ordinal_stem;  // none: no ordinal of its own (read as tens and units)
};

// Values 0 to 29: 21 to 29 are written as one cardinal word; the ordinals
// above 20 are built from the tens and the units.
inline constexpr NumberWord kNumberWords[] = {
    {"cero", "cer"},  /* 0 */
    {"uno", "primer"},  /* 1 */
    {"dos", "segund"},  /* 2 */
    {"tres", "tercer"},  /* 3 */
    {"cuatro", "cuart"},  /* 4 */
    {"cinco", "quint"},  /* 5 */
    {"seis", "sext"},  /* 6 */
    {"siete", "s\xE9ptim"},  /* 7 */
    {"ocho", "octav"},  /* 8 */
    {"nueve", "noven"},  /* 9 */
    {"diez", "d\xE9" "cim"},  /* 10 */
    {"once", "und\xE9" "cim"},  /* 11 */
    {"doce", "duod\xE9" "cim"},  /* 12 */
    {"trece", "decimotercer"},  /* 13 */
    {"catorce", "decimocuart"},  /* 14 */
    {"quince", "decimoquint"},  /* 15 */
    {"diecis\xE9is", "decimosext"},  /* 16 */
    {"diecisiete", "decimos\xE9ptim"},  /* 17 */
    {"dieciocho", "decimoctav"},  /* 18 */
    {"diecinueve", "decimonoven"},  /* 19 */
    {"veinte", "vig\xE9sim"},  /* 20 */
    {"veintiuno", nullptr},  /* 21 */
    {"veintid\xF3s", nullptr},  /* 22 */
    {"veintitr\xE9s", nullptr},  /* 23 */
    {"veinticuatro", nullptr},  /* 24 */
    {"veinticinco", nullptr},  /* 25 */
    {"veintis\xE9is", nullptr},  /* 26 */
    {"veintisiete", nullptr},  /* 27 */
    {"veintiocho", nullptr},  /* 28 */
    {"veintinueve", nullptr},  /* 29 */
};
inline constexpr std::size_t kNumberWordCount = 30;
static_assert(std::size(kNumberWords) == kNumberWordCount);

// Tens by tens digit; row 0 is empty and never read.
inline constexpr NumberWord kTensWords[] = {
    {"", ""},  /* 0 */
    {"diez", "d\xE9" "cim"},  /* 1 */
    {"veinte", "vig\xE9sim"},  /* 2 */
    {"treinta", "trig\xE9sim"},  /* 3 */
    {"cuarenta", "cuadrag\xE9sim"},  /* 4 */
    {"cincuenta", "quincuag\xE9sim"},  /* 5 */
    {"sesenta", "sexag\xE9sim"},  /* 6 */
    {"setenta", "septuag\xE9sim"},  /* 7 */
    {"ochenta", "octog\xE9sim"},  /* 8 */
    {"noventa", "nonag\xE9sim"},  /* 9 */
};
static_assert(std::size(kTensWords) == 10);

// Exactly one hundred.
inline constexpr NumberWord kHundredWord = {"cien", "cent\xE9sim"};

// Hundreds by hundreds digit; row 0 is empty and never read.
inline constexpr NumberWord kHundredsWords[] = {
    {"", ""},  /* 0 */
    {"ciento", "cent\xE9sim"},  /* 1 */
    {"doscientos", "ducent\xE9sim"},  /* 2 */
    {"trescientos", "tricent\xE9sim"},  /* 3 */
    {"cuatrocientos", "cuadringent\xE9sim"},  /* 4 */
    {"quinientos", "quingent\xE9sim"},  /* 5 */
    {"seiscientos", "sexcent\xE9sim"},  /* 6 */
    {"setecientos", "septingent\xE9sim"},  /* 7 */
    {"ochocientos", "octing\xE9sim"},  /* 8 */
    {"novecientos", "noningent\xE9sim"},  /* 9 */
};
static_assert(std::size(kHundredsWords) == 10);

// The scale words: thousand, one million, millions.
inline constexpr NumberWord kScaleWords[] = {
    {"mil", "mil\xE9sim"},  /* 0 */
    {"mill\xF3n", "millon\xE9sim"},  /* 1 */
    {"millones", "millon\xE9sim"},  /* 2 */
};
static_assert(std::size(kScaleWords) == 3);
inline constexpr std::size_t kScaleThousand = 0;
inline constexpr std::size_t kScaleMillion = 1;
inline constexpr std::size_t kScaleMillions = 2;

}  // namespace brisela::data
