// The plug-in boundary: the language descriptor, its initialisation and the
// construction and destruction of a voice.
#pragma once

#include "boundary/language.h"

namespace brisela::boundary {

extern "C" {
void spanish_language_init(language* lang);
void language_noop();
}

// The constant language record exported as language_data.
extern const language kLanguageData;

voice* build_voice(const char* path);  // register_voice
void destroy_voice(voice* v);          // unregister_voice

// The voice description list, copied into every new voice in this order.
struct DescriptionEntry {
    const char* name;
    const char* text;
};
extern const DescriptionEntry kVoiceDescription[10];

}  // namespace brisela::boundary
