// Syllabification of a phone list: "-" cells are inserted by a Spanish onset
// rule. The walk keeps the marks already present and only closes a syllable
// that holds a vowel when another vowel follows before the next mark; the
// break decision between two vowels with consonants between them is asked of
// a rule function (spanish_syllable_break for this language).
#include <cassert>
#include <cstring>

#include "core/core.h"
#include "phonology/phonology.h"

namespace brisela::phonology {
using namespace core;

namespace {

bool name_is(const val* cell, const char* name) {
    const char* n = cell_phone_name(cell);
    return n && std::strcmp(n, name) == 0;
}

// Fricatives and the two names the onset rule groups with them.
bool is_fricative_like(const phoneset* ps, const val* cell) {
    return is_fricative(ps, cell) || name_is(cell, "ch") || name_is(cell, "jj");
}

// The first cell from `cell` on that is a syllable mark or a vowel; none at
// the end of the list. A vowel follows before the next mark exactly when this
// cell is not a mark.
const val* next_vowel_or_mark(const phoneset* ps, const val* cell) {
    for (const val* c = cell; c; c = c->second.tail)
        if (name_is(c, "-") || is_vowel(ps, c)) return c;
    return nullptr;
}

}  // namespace

int spanish_syllable_break(const phoneset* ps, const val* p) {
    const val* n1 = p ? p->second.tail : nullptr;
    const val* n2 = n1 ? n1->second.tail : nullptr;
    const val* n3 = n2 ? n2->second.tail : nullptr;
    if (is_vowel(ps, p)) {
        if (is_vowel(ps, n2)) return 1;
        if (is_fricative_like(ps, n2) || is_nasal(ps, n2) || is_stop(ps, n2)) return 0;
        if (is_fricative_like(ps, n1)) return (n3 && is_vowel(ps, n3) && !name_is(n1, "z")) ? 1 : 0;
        if (is_stop(ps, n1)) return 1;
        if (is_glide(ps, n1)) return 0;
        if (is_glide(ps, n2)) return 1;
        if (is_rhotic(ps, n2)) return 0;
        return 0;
    }
    if (is_fricative_like(ps, n1)) return (is_fricative_like(ps, n2) || is_stop(ps, n2)) ? 0 : 1;
    if (is_glide(ps, p) && is_nasal(ps, n1) && is_stop(ps, n2)) return 0;
    return 1;
}

// The plain walk scans from every N1 for a vowel before the next mark, which
// is quadratic on a long run of consonants. The cells N1 visits are the
// list's own cells in order (a mark is only ever inserted before N1), so the
// scan's stopping cell is kept until N1 reaches it: each cell is scanned once.
val* syllabify(const phoneset* ps, val* list, SyllableBreakFn decide) {
    if (!is_list_cell(list) || !list->second.tail) return list;
    bool vowel_seen = false;
    bool is_stop_known = false;
    const val* stop = nullptr;  // next_vowel_or_mark(n1), while is_stop_known
    val* p = list;
    while (p && p->second.tail) {
        val* n1 = p->second.tail;
        if (name_is(p, "-")) {
            vowel_seen = false;
        } else if (is_vowel(ps, p)) {
            vowel_seen = true;
        }
        if (!is_stop_known) {
            stop = next_vowel_or_mark(ps, n1);
            is_stop_known = true;
        }
        // N1 itself can only be a vowel or a mark if it is where the scan stopped.
        assert(stop == n1 || !(name_is(n1, "-") || is_vowel(ps, n1)));
        const bool vowel_before_mark = stop && !name_is(stop, "-");
        if (stop == n1) is_stop_known = false;  // the next N1 lies past it
        bool is_break;
        if (is_silence(ps, n1)) {
            is_break = true;
        } else if (!vowel_before_mark || !vowel_seen) {
            is_break = false;
        } else if (is_vowel(ps, n1)) {
            is_break = true;
        } else if (!n1->second.tail) {
            is_break = false;
        } else {
            is_break = decide(ps, p) != 0;
        }
        if (is_break) {
            p = insert_syllable_mark(p);
            vowel_seen = false;
        }
        p = p->second.tail;
    }
    return list;
}

extern "C" val* syl_boundaries_func(val* list) {
    return syllabify(spanish_phoneset(), list, spanish_syllable_break);
}

}  // namespace brisela::phonology
