// The Spanish pronunciation and prosody subsystem's interface: the phone set,
// the feature functions and word classes, and (as they arrive) letter-to-sound,
// syllables and stress, post-lexical rules, end tones and X-SAMPA.
#pragma once

#include "boundary/language.h"
#include "boundary/utterance.h"

namespace brisela::phonology {

// The Spanish phone set "x-quenz-es", constant data.
const phoneset* spanish_phoneset();

// Registers the language's feature functions in a feature-function set, in table order.
void register_language_feature_functions(features* ffuncs);

extern "C" {
val* gpos(item* word);     // word class
val* ph_vcar(item* seg);   // phone feature "vcar": always "0" with this phone set
}

}  // namespace brisela::phonology
