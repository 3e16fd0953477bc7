// Phone statistics of the built-in duration model: the mean and standard
// deviation of each phone's duration, which turn the duration tree's z-scores
// into milliseconds.
#pragma once

#include <cstdint>
#include <iterator>

#include "boundary/utterance.h"

namespace brisela::data {

inline constexpr int kDurationPhoneCount = 32;

// One row per phone, in table order: {phone name, mean ms, standard deviation ms}.
// Lookups take the first row whose name matches; row 0 ("a") is the fallback
// for phones not in the table. The phone names are also the first
// kDurationPhoneCount entries of the tree's string table (data/duration_tree.h),
// in this order, so a row's index is its name index.
struct DurationPhoneRow {
    const char* name;
    std::int16_t mean_ms;
    std::int16_t stddev_ms;
};
inline constexpr DurationPhoneRow kDurationPhones[] = {
    {"a", 82, 31},     /* 0 */
    {"d", 73, 29},     /* 1 */
    {"rr", 102, 28},   /* 2 */
    {"j", 76, 28},     /* 3 */
    {"jj", 116, 28},   /* 4 */
    {"u", 90, 35},     /* 5 */
    {"k", 82, 20},     /* 6 */
    {"g", 62, 28},     /* 7 */
    {"th", 106, 27},   /* 8 */
    {"t", 74, 15},     /* 9 */
    {"e", 66, 33},     /* 10 */
    {"s", 113, 36},    /* 11 */
    {"b", 89, 28},     /* 12 */
    {"z", 86, 22},     /* 13 */
    {"w", 83, 24},     /* 14 */
    {"r", 53, 21},     /* 15 */
    {"dh", 62, 16},    /* 16 */
    {"bh", 59, 12},    /* 17 */
    {"h", 117, 20},    /* 18 */
    {"ch", 138, 24},   /* 19 */
    {"lj", 111, 23},   /* 20 */
    {"gh", 63, 14},    /* 21 */
    {"ni", 113, 18},   /* 22 */
    {"f", 103, 26},    /* 23 */
    {"i", 88, 33},     /* 24 */
    {"n", 67, 29},     /* 25 */
    {"m", 74, 22},     /* 26 */
    {"pau", 320, 79},  /* 27 */
    {"l", 70, 26},     /* 28 */
    {"p", 81, 25},     /* 29 */
    {"ng", 88, 27},    /* 30 */
    {"o", 81, 41},     /* 31 */
};
static_assert(std::size(kDurationPhones) == kDurationPhoneCount);

// The same rows in the model's 6-byte format {name index, 0, mean ms,
// deviation ms}, ended by the terminator entry: name index 255 and five zero bytes.
inline constexpr int kDurationStatCount = kDurationPhoneCount + 1;
inline constexpr zdur_stat kDurationStats[] = {
    {0, 0, 82, 31},    /* a */
    {1, 0, 73, 29},    /* d */
    {2, 0, 102, 28},   /* rr */
    {3, 0, 76, 28},    /* j */
    {4, 0, 116, 28},   /* jj */
    {5, 0, 90, 35},    /* u */
    {6, 0, 82, 20},    /* k */
    {7, 0, 62, 28},    /* g */
    {8, 0, 106, 27},   /* th */
    {9, 0, 74, 15},    /* t */
    {10, 0, 66, 33},   /* e */
    {11, 0, 113, 36},  /* s */
    {12, 0, 89, 28},   /* b */
    {13, 0, 86, 22},   /* z */
    {14, 0, 83, 24},   /* w */
    {15, 0, 53, 21},   /* r */
    {16, 0, 62, 16},   /* dh */
    {17, 0, 59, 12},   /* bh */
    {18, 0, 117, 20},  /* h */
    {19, 0, 138, 24},  /* ch */
    {20, 0, 111, 23},  /* lj */
    {21, 0, 63, 14},   /* gh */
    {22, 0, 113, 18},  /* ni */
    {23, 0, 103, 26},  /* f */
    {24, 0, 88, 33},   /* i */
    {25, 0, 67, 29},   /* n */
    {26, 0, 74, 22},   /* m */
    {27, 0, 320, 79},  /* pau */
    {28, 0, 70, 26},   /* l */
    {29, 0, 81, 25},   /* p */
    {30, 0, 88, 27},   /* ng */
    {31, 0, 81, 41},   /* o */
    {255, 0, 0, 0},    /* terminator */
};
static_assert(std::size(kDurationStats) == kDurationStatCount);

// The two forms agree row for row.
constexpr bool duration_stats_agree() {
    for (int i = 0; i < kDurationPhoneCount; ++i) {
        if (kDurationStats[i].name_index != i || kDurationStats[i].mean_ms != kDurationPhones[i].mean_ms ||
            kDurationStats[i].stddev_ms != kDurationPhones[i].stddev_ms)
            return false;
    }
    return kDurationStats[kDurationPhoneCount].name_index == 255;
}
static_assert(duration_stats_agree());

}  // namespace brisela::data
