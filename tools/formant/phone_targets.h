// Articulatory targets of the formant synthesizer: one row per phone of the
// voice's phone set, for a female Castilian Spanish speaker. Sources of the
// figures: tools/formant/README.md.
//
// Columns:
//   name         phone name, rows sorted by name as plain bytes (lookups are binary searches)
//   kind         how the phone is articulated in time (articulation.cpp)
//   formant_hz   F1..F4 targets of the cascade branch; for stops, fricatives and
//                affricates the loci that transitions to neighbouring vowels start from
//   bandwidth_hz B1..B4
//   nasal_zero   frequency of the nasal antiresonance, Hz; 0: the nasal branch is closed
//   voicing_db   amplitude of voicing (AV, dB; 60 is a vowel; 0 voiceless)
//   noise        two frication resonances of the parallel branch {Hz, bandwidth Hz, dB}; dB 0: unused
//   flat_db      frication through the parallel bypass (a flat spectrum), dB
//   duration_ms  duration in a carrier
//   vot_ms       stops: voice onset time after the release (negative: voiced closure, prevoicing)
#pragma once

#include <cstdint>
#include <iterator>

namespace brisela::formant {

enum class PhoneKind : std::uint8_t {
    silence,
    vowel,
    glide,
    lateral,
    nasal,
    tap,          // one short closure
    trill,        // three short closures
    approximant,  // the spirant allophones of b, d, g
    fricative,
    stop,         // closure, release burst, voice onset
    affricate,    // closure, then frication
};

struct NoisePeak {
    std::uint16_t hz;
    std::uint16_t bandwidth_hz;
    std::uint8_t db;
};

struct PhoneTarget {
    const char* name;
    PhoneKind kind;
    std::uint16_t formant_hz[4];
    std::uint16_t bandwidth_hz[4];
    std::uint16_t nasal_zero_hz;
    std::uint8_t voicing_db;
    NoisePeak noise[2];
    std::uint8_t flat_db;
    std::uint16_t duration_ms;
    std::int16_t vot_ms;
};

using K = PhoneKind;
inline constexpr PhoneTarget kPhoneTargets[] = {
    // name  kind           F1   F2    F3    F4      B1   B2   B3   B4   zero AV  noise 1            noise 2            flat dur  vot
    {"a",   K::vowel,       {790, 1500, 2750, 3900}, {90, 110, 160, 250}, 0,    60, {{0, 0, 0},       {0, 0, 0}},        0,  90,   0},
    {"b",   K::stop,        {350, 850, 2200, 3600},  {80, 120, 200, 300}, 0,    44, {{850, 1500, 42}, {0, 0, 0}},        38, 70,   -70},
    {"bh",  K::approximant, {320, 950, 2300, 3600},  {90, 130, 200, 300}, 0,    53, {{0, 0, 0},       {0, 0, 0}},        0,  55,   0},
    {"ch",  K::affricate,   {320, 2000, 2800, 3800}, {80, 120, 200, 300}, 0,    0,  {{3000, 800, 56}, {4500, 1000, 48}}, 30, 110,  0},
    {"d",   K::stop,        {350, 1700, 2700, 3800}, {80, 120, 200, 300}, 0,    44, {{3800, 1800, 44}, {0, 0, 0}},       36, 65,   -78},
    {"dh",  K::approximant, {330, 1500, 2600, 3700}, {90, 130, 200, 300}, 0,    53, {{0, 0, 0},       {0, 0, 0}},        0,  50,   0},
    {"e",   K::vowel,       {470, 2150, 2800, 3900}, {70, 100, 150, 250}, 0,    60, {{0, 0, 0},       {0, 0, 0}},        0,  90,   0},
    {"f",   K::fricative,   {350, 1000, 2300, 3600}, {80, 120, 200, 300}, 0,    0,  {{1500, 2500, 32}, {0, 0, 0}},       40, 100,  0},
    {"g",   K::stop,        {350, 1800, 2400, 3600}, {80, 120, 200, 300}, 0,    44, {{2200, 900, 46}, {0, 0, 0}},        34, 65,   -58},
    {"gh",  K::approximant, {320, 1300, 2400, 3600}, {90, 130, 200, 300}, 0,    53, {{0, 0, 0},       {0, 0, 0}},        0,  55,   0},
    {"h",   K::fricative,   {350, 1300, 2400, 3600}, {80, 120, 200, 300}, 0,    0,  {{1300, 400, 57}, {2500, 800, 53}},  30, 100,  0},
    {"i",   K::vowel,       {310, 2500, 3150, 4000}, {60, 100, 180, 250}, 0,    60, {{0, 0, 0},       {0, 0, 0}},        0,  90,   0},
    {"j",   K::glide,       {280, 2300, 3000, 3900}, {60, 120, 200, 250}, 0,    56, {{0, 0, 0},       {0, 0, 0}},        0,  60,   0},
    {"jj",  K::fricative,   {280, 2200, 2900, 3800}, {70, 120, 200, 300}, 0,    50, {{2900, 600, 48}, {4000, 1000, 40}}, 0,  90,   0},
    {"k",   K::stop,        {350, 1800, 2400, 3600}, {80, 120, 200, 300}, 0,    0,  {{2200, 900, 54}, {3500, 1000, 46}}, 36, 85,   26},
    {"l",   K::lateral,     {360, 1450, 2850, 3900}, {80, 150, 200, 300}, 0,    52, {{0, 0, 0},       {0, 0, 0}},        0,  60,   0},
    {"lj",  K::lateral,     {290, 2150, 2900, 3900}, {80, 150, 200, 300}, 0,    52, {{0, 0, 0},       {0, 0, 0}},        0,  80,   0},
    {"m",   K::nasal,       {260, 1050, 2200, 3600}, {60, 150, 200, 300}, 800,  52, {{0, 0, 0},       {0, 0, 0}},        0,  70,   0},
    {"n",   K::nasal,       {260, 1550, 2600, 3800}, {60, 150, 200, 300}, 1600, 52, {{0, 0, 0},       {0, 0, 0}},        0,  65,   0},
    {"ng",  K::nasal,       {260, 1650, 2500, 3700}, {60, 150, 200, 300}, 3000, 52, {{0, 0, 0},       {0, 0, 0}},        0,  70,   0},
    {"ni",  K::nasal,       {260, 2100, 2900, 3900}, {60, 150, 200, 300}, 2300, 52, {{0, 0, 0},       {0, 0, 0}},        0,  90,   0},
    {"o",   K::vowel,       {510, 1000, 2800, 3800}, {80, 100, 150, 250}, 0,    60, {{0, 0, 0},       {0, 0, 0}},        0,  90,   0},
    {"p",   K::stop,        {350, 850, 2200, 3600},  {80, 120, 200, 300}, 0,    0,  {{900, 1500, 50}, {0, 0, 0}},        44, 80,   7},
    {"pau", K::silence,     {500, 1500, 2500, 3500}, {80, 120, 200, 300}, 0,    0,  {{0, 0, 0},       {0, 0, 0}},        0,  60,   0},
    {"r",   K::tap,         {400, 1650, 2600, 3700}, {100, 150, 200, 300}, 0,   56, {{0, 0, 0},       {0, 0, 0}},        0,  30,   0},
    {"rr",  K::trill,       {400, 1500, 2500, 3700}, {100, 150, 200, 300}, 0,   56, {{0, 0, 0},       {0, 0, 0}},        0,  90,   0},
    {"s",   K::fricative,   {350, 1700, 2700, 3800}, {80, 120, 200, 300}, 0,    0,  {{4200, 700, 58}, {6500, 1200, 50}}, 30, 105,  0},
    {"t",   K::stop,        {350, 1750, 2700, 3800}, {80, 120, 200, 300}, 0,    0,  {{4000, 1800, 52}, {6000, 1500, 46}}, 40, 75,  10},
    {"th",  K::fricative,   {350, 1600, 2600, 3700}, {80, 120, 200, 300}, 0,    0,  {{7000, 2000, 36}, {0, 0, 0}},       40, 100,  0},
    {"u",   K::vowel,       {350, 850, 2700, 3700},  {70, 100, 150, 250}, 0,    60, {{0, 0, 0},       {0, 0, 0}},        0,  90,   0},
    {"w",   K::glide,       {310, 750, 2600, 3700},  {60, 100, 180, 250}, 0,    56, {{0, 0, 0},       {0, 0, 0}},        0,  60,   0},
    {"z",   K::fricative,   {350, 1700, 2700, 3800}, {80, 120, 200, 300}, 0,    48, {{4200, 700, 50}, {6500, 1200, 42}}, 0,  70,   0},
};
inline constexpr std::size_t kPhoneTargetCount = 32;
static_assert(std::size(kPhoneTargets) == kPhoneTargetCount);

}  // namespace brisela::formant
