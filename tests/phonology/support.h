// Shared helpers of the phonology tests: the language record made by the
// plug-in's init, the installed language functions looked up by name, and
// phone lists written as text ("k a1 - s a").
#pragma once

#include <string>

#include "boundary/boundary.h"
#include "core/core.h"
#include "phonology/phonology.h"
#include "tools/testhost/testhost.h"

namespace brisela::phonology_test {

// A language record filled by spanish_language_init, and its installed entries.
class InstalledLanguage {
public:
    InstalledLanguage() : lang_(&boundary::kLanguageData) {}
    language* record() { return lang_.record(); }
    features* feats() { return lang_.feats(); }
    // The payload of a function-valued language feature (none when missing).
    template <class Fn>
    Fn function(const char* name) {
        val* v = core::features_get(lang_.feats(), name);
        return v ? reinterpret_cast<Fn>(v->second.object) : nullptr;
    }

private:
    testhost::Language lang_;
};

// Cells of a phone list joined by single spaces; "(none)" for none.
inline std::string phone_list_text(const val* list) {
    if (!list) return "(none)";
    std::string s;
    for (const val* c = list; c; c = c->second.tail) {
        if (!s.empty()) s += ' ';
        s += core::value_as_string(c->first.head);
    }
    return s;
}

// A new phone list from space-separated names.
inline val* phone_list_of(const std::string& text) {
    val* head = nullptr;
    val* last = nullptr;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t j = text.find(' ', i);
        if (j == std::string::npos) j = text.size();
        if (j > i) {
            val* cell = core::value_pair(core::value_from_string(text.substr(i, j - i).c_str()), nullptr);
            if (last) {
                last->second.tail = cell;
            } else {
                head = cell;
            }
            last = cell;
        }
        i = j + 1;
    }
    return head;
}

}  // namespace brisela::phonology_test
