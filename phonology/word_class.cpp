// Word classes ("gpos"): the class of a word is the first list of
// data/word_classes.h that holds its name byte for byte, else "content". The
// answer is the list's own constant class cell, never a copy.
#include <cstring>

#include "core/core.h"
#include "data/word_classes.h"
#include "phonology/phonology.h"

namespace brisela::phonology {

extern "C" val* gpos(item* word) {
    const val* name = core::item_feature(word, "name");
    if (core::value_type(name) != kTypeString || !name->second.string_value) return &data::kGposContent;
    const char* text = name->second.string_value;
    for (val* const* list : data::gpos_classes) {
        for (val* const* member = list + 1; *member; ++member) {
            if (core::is_same_text(text, (*member)->second.string_value)) return list[0];
        }
    }
    return &data::kGposContent;
}

}  // namespace brisela::phonology
