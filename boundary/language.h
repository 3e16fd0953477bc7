// The language record that the plug-in exports and the host copies, the voice
// record that register_voice returns, and the phone set record the host may
// read through the "phoneset" language feature.
#pragma once

#include "boundary/values.h"

namespace brisela {

struct language;

extern "C" {

using LanguageInitFn = void (*)(language*);
using NoopFn = void (*)(void);

// Language record: ten pointer-sized fields.
//   0 / 0    name ("spanish")
//   8 / 4    locales: none-terminated array of texts
//  16 / 8    not used by the plug-in
//  24 / 12   init function
//  32 / 16   a function that does nothing
//  40 / 20   language feature set (the host's record holds one)
//  48 / 24   language feature-function set
//  56 / 28   not used
//  64 / 32   not used
//  72 / 36   not used
struct language {
    const char* name;
    const char* const* locales;
    void* unused3;
    LanguageInitFn init;
    NoopFn noop;
    features* feats;
    features* ffuncs;
    void* unused8;
    void* unused9;
    void* unused10;
};
static_assert(std::is_standard_layout_v<language> && std::is_trivially_copyable_v<language>);
static_assert(sizeof(language) == (k64 ? 80 : 40) && offsetof(language, name) == 0 &&
              offsetof(language, locales) == (k64 ? 8 : 4) &&
              offsetof(language, unused3) == (k64 ? 16 : 8) &&
              offsetof(language, init) == (k64 ? 24 : 12) &&
              offsetof(language, noop) == (k64 ? 32 : 16) &&
              offsetof(language, feats) == (k64 ? 40 : 20) &&
              offsetof(language, ffuncs) == (k64 ? 48 : 24) &&
              offsetof(language, unused8) == (k64 ? 56 : 28) &&
              offsetof(language, unused9) == (k64 ? 64 : 32) &&
              offsetof(language, unused10) == (k64 ? 72 : 36));

// Voice record, owned by the plug-in until unregister_voice.
//   0 / 0    voice feature set
//   8 / 4    zero, never read
//  16 / 8    zero, never read
struct voice {
    features* feats;
    void* unused2;
    void* unused3;
};
static_assert(std::is_standard_layout_v<voice> && std::is_trivially_copyable_v<voice>);
static_assert(sizeof(voice) == (k64 ? 24 : 12) && offsetof(voice, feats) == 0 &&
              offsetof(voice, unused2) == (k64 ? 8 : 4) && offsetof(voice, unused3) == (k64 ? 16 : 8));

// Phone set record (type "phoneset", 25). Static and read-only.
//   0 / 0    name
//   8 / 4    feature names: none-terminated array
//  16 / 8    feature values: none-terminated array of constant string vals
//  24 / 12   phone names (a none entry follows the last)
//  32 / 16   silence phone name
//  40 / 20   phone count (32-bit, padded in the 64-bit build)
//  48 / 24   feature matrix: per phone, a row of 32-bit indices into the feature values
//  56 / 28   sorted flag (32-bit, padded): 1 = phone names in ascending byte order
struct phoneset {
    const char* name;
    const char* const* feature_names;
    val* const* feature_values;
    const char* const* phone_names;
    const char* silence;
    std::int32_t phone_count;
    const std::int32_t* const* matrix;
    std::int32_t sorted;
};
static_assert(std::is_standard_layout_v<phoneset> && std::is_trivially_copyable_v<phoneset>);
static_assert(sizeof(phoneset) == (k64 ? 64 : 32) && offsetof(phoneset, name) == 0 &&
              offsetof(phoneset, feature_names) == (k64 ? 8 : 4) &&
              offsetof(phoneset, feature_values) == (k64 ? 16 : 8) &&
              offsetof(phoneset, phone_names) == (k64 ? 24 : 12) &&
              offsetof(phoneset, silence) == (k64 ? 32 : 16) &&
              offsetof(phoneset, phone_count) == (k64 ? 40 : 20) &&
              offsetof(phoneset, matrix) == (k64 ? 48 : 24) &&
              offsetof(phoneset, sorted) == (k64 ? 56 : 28));

}  // extern "C"
}  // namespace brisela
