// The plug-in boundary: the language descriptor, its initialisation and the
// construction and destruction of a voice.
#pragma once

#include "boundary/language.h"

namespace brisela::boundary {

extern "C" {
void spanish_language_init(language* lang);
void language_noop();
}

inline constexpr const char* kLocales[] = {"es-ES", "es-US", nullptr};

// The language record exported as language_data: a compile-time constant, so
// that it is part of the library's image and nothing runs at load time to fill it.
inline constexpr language kLanguageData = {
    .name = "spanish",
    .locales = kLocales,
    .unused3 = nullptr,
    .init = spanish_language_init,
    .noop = language_noop,
    .feats = nullptr,
    .ffuncs = nullptr,
    .unused8 = nullptr,
    .unused9 = nullptr,
    .unused10 = nullptr,
};

voice* build_voice(const char* path);  // register_voice
void destroy_voice(voice* v);          // unregister_voice

// The voice description list, copied into every new voice in this order.
struct DescriptionEntry {
    const char* name;
    const char* text;
};
extern const DescriptionEntry kVoiceDescription[10];

}  // namespace brisela::boundary
