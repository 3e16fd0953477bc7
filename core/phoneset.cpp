// Lookups and class tests on a phone set record. The record is immutable
// constant data; every answer is one of its constant vals or texts, so nothing
// here allocates.
#include "core/phoneset.h"

#include <cstring>

#include "core/features.h"
#include "core/items.h"
#include "core/paths.h"
#include "core/text.h"

namespace brisela::core {
namespace {

// Byte-by-byte comparison as unsigned bytes, the order of a sorted record.
int compare_bytes(const char* a, const char* b) {
    // Plain char may be signed, which would put a byte such as 0xE9 before 'z'; as unsigned bytes
    // it is 233 against 122 and comes after.
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    while (*x && *x == *y) ++x, ++y;
    // The terminator counts as 0, so a prefix comes first: "a" against "aa" gives 0 - 97 = -97.
    return static_cast<int>(*x) - static_cast<int>(*y);
}

bool is_stress_mark(char c) { return c == '1' || c == '2' || c == '3' || c == '0' || c == '?'; }

bool cell_ctype_is(const phoneset* ps, const val* cell, const char* ctype) {
    return std::strcmp(cell_feature(ps, cell, "ctype"), ctype) == 0;
}

}  // namespace

int phone_index(const phoneset* ps, const char* name) {
    if (!ps || !name || !ps->phone_names) return -1;
    if (ps->sorted) {
        // With no phones hi starts at -1 and the loop is skipped. With five, the first probe is 2;
        // a smaller name then leaves 0 to 1.
        int lo = 0, hi = ps->phone_count - 1;
        while (lo <= hi) {
            int mid = lo + (hi - lo) / 2;
            int c = compare_bytes(name, ps->phone_names[mid]);
            if (c == 0) return mid;
            if (c < 0) hi = mid - 1;
            else lo = mid + 1;
        }
        // There is no fall back to the linear scan, so a record flagged sorted must really be in
        // compare_bytes order or present names are missed.
        return -1;
    }
    for (int i = 0; i < ps->phone_count; ++i)
        if (std::strcmp(name, ps->phone_names[i]) == 0) return i;
    return -1;
}

int phone_feature_index(const phoneset* ps, const char* feature) {
    if (!ps || !feature || !ps->feature_names) return -1;
    // The feature names end with a null entry, whereas the phone names are bounded by phone_count.
    for (int i = 0; ps->feature_names[i]; ++i) {
        const char* f = ps->feature_names[i];
        if (is_same_text(feature, f)) return i;
    }
    return -1;
}

val* phone_feature(const phoneset* ps, const char* phone, const char* feature) {
    int p = phone_index(ps, phone);
    int f = phone_feature_index(ps, feature);
    // Both lookups give -1 for a null record, so this test also guards the dereference below.
    if (p < 0 || f < 0) return value_default_zero();
    // The matrix holds positions in feature_values, not values: an entry of 4 selects
    // feature_values[4].
    return ps->feature_values[ps->matrix[p][f]];
}

const char* phone_feature_string(const phoneset* ps, const char* phone, const char* feature) {
    return value_as_string(phone_feature(ps, phone, feature));
}

phoneset* phoneset_of_item(const item* i) { return phoneset_of_item(i, nullptr); }

phoneset* phoneset_of_item(const item* i, PathMemo* memo) {
    val* v = item_feature(i, "phoneset");
    if (!v) {
        if (const language* lang = memo ? memo->language_of(i) : lang_dat_core_data_of(i))
            v = memo ? memo->setting_in(lang->feats, "phoneset") : features_get(lang->feats, "phoneset");
    }
    // Reached also when a language record was found but has no "phoneset" setting.
    if (!v) {
        if (const utterance* u = item_owner_utterance(i)) v = features_get(u->feats, "phoneset");
    }
    return value_as_phoneset(v);
}

const char* cell_phone_name(const val* cell) {
    if (!cell) return nullptr;
    return value_as_string(value_head(cell));
}

const char* cell_feature(const phoneset* ps, const val* cell, const char* feature) {
    if (!cell) return "";
    const char* name = cell_phone_name(cell);
    if (std::strcmp(name, "-") == 0) return "";
    // A name longer than a phone name can be is no phone of any set.
    std::size_t n = std::strlen(name);
    // The stem buffer holds kCellNameMax characters and the terminator, so this test must come
    // before the copy.
    if (n > static_cast<std::size_t>(kCellNameMax)) return value_as_string(value_default_zero());
    char stem[kCellNameMax + 1];
    // n + 1 takes the terminator along. The loop then strips the whole trailing run, so "e10"
    // becomes "e".
    std::memcpy(stem, name, n + 1);
    while (n > 0 && is_stress_mark(stem[n - 1])) stem[--n] = '\0';
    return phone_feature_string(ps, stem, feature);
}

bool is_vowel(const phoneset* ps, const val* cell) {
    if (!cell) return false;
    if (std::strcmp(cell_feature(ps, cell, "vc"), "+") == 0) return true;
    const char* name = cell_phone_name(cell);
    // strchr also finds the terminator, so an empty name must be ruled out first. Only two
    // characters of the raw name are tested, so "lx1" passes too.
    return name[0] != '\0' && std::strchr("lmn", name[0]) != nullptr && name[1] == 'x';
}

// A phone has one ctype text, so at most one of these five tests holds for a cell.
bool is_fricative(const phoneset* ps, const val* cell) { return cell && cell_ctype_is(ps, cell, "f"); }
bool is_glide(const phoneset* ps, const val* cell) { return cell && cell_ctype_is(ps, cell, "g"); }
bool is_nasal(const phoneset* ps, const val* cell) { return cell && cell_ctype_is(ps, cell, "n"); }
bool is_stop(const phoneset* ps, const val* cell) { return cell && cell_ctype_is(ps, cell, "p"); }
bool is_rhotic(const phoneset* ps, const val* cell) { return cell && cell_ctype_is(ps, cell, "r"); }

bool is_silence(const phoneset* ps, const val* cell) {
    if (!cell || !ps || !ps->silence) return false;
    return std::strcmp(cell_phone_name(cell), ps->silence) == 0;
}

}  // namespace brisela::core
