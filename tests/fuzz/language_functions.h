// The language record of the fuzz targets of the language functions, filled
// once per process by the plug-in's own init, and its installed functions
// looked up by name and type (none when an entry is not installed).
#pragma once

#include "boundary/boundary.h"
#include "core/core.h"
#include "tools/testhost/testhost.h"

namespace brisela::fuzz {

inline testhost::Language& installed_language() {
    static testhost::Language lang(&boundary::kLanguageData);
    return lang;
}

template <class Fn>
Fn installed_function(const char* name, int type_id) {
    val* v = core::features_get(installed_language().feats(), name);
    if (!v || core::value_type(v) != type_id) return nullptr;
    return reinterpret_cast<Fn>(core::value_as_object(v, type_id));
}

// Whether a list is a proper list of string vals (what the language functions answer).
inline bool is_string_list(const val* list) {
    for (const val* c = list; c; c = core::value_tail(c)) {
        if (!core::is_list_cell(c)) return false;
        const val* h = core::value_head(c);
        if (core::value_type(h) != kTypeString || !core::value_as_string(h)) return false;
    }
    return true;
}

}  // namespace brisela::fuzz
