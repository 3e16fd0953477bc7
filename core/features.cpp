// Feature sets: a singly linked list of (name, val) pairs, newest first. The
// set never copies names and holds one shared reference on each value; pairs
// live on the set's heap.
#include "core/features.h"

#include <cstring>

#include "core/text.h"

namespace brisela::core {
namespace {

// Keeps named values in a linked list that is searched from the head by name text, so a lookup
// costs time proportional to the set's size. Getters, setters and removal by name go through this
// search, while features_take walks the links itself because it must unlink the pair. Setting
// shares a value and deleting releases it, so the two must stay balanced.
feature_pair* find_pair(const features* set, const char* name) {
    if (!set || !name) return nullptr;
    for (feature_pair* p = set->head; p; p = p->next) {
        if (is_same_text(p->name, name)) return p;
    }
    return nullptr;
}

}  // namespace

features* features_new() { return features_new_on(nullptr); }

features* features_new_on(heap* h) {
    // The head is not assigned here: the empty list relies on mem_alloc_on returning zero-filled
    // memory.
    auto* set = static_cast<features*>(mem_alloc_on(h, 1, sizeof(features)));
    set->heap = h;
    return set;
}

void features_delete(features* set) {
    if (!set) return;
    heap* h = set->heap;
    feature_pair* p = set->head;
    while (p) {
        // Read the link before the pair is freed. Names are left alone because the set doesn't own
        // them.
        feature_pair* next = p->next;
        value_release(p->value);
        mem_free_on(h, p);
        p = next;
    }
    mem_free_on(h, set);
}

int features_has(const features* set, const char* name) { return find_pair(set, name) != nullptr; }

// The result is borrowed: replacing or removing the entry drops the set's reference, so share the
// value to keep it longer.
val* features_get(const features* set, const char* name) {
    feature_pair* p = find_pair(set, name);
    return p ? p->value : nullptr;
}

std::int32_t features_get_int(const features* set, const char* name) {
    return value_as_int(features_get(set, name));
}
float features_get_float(const features* set, const char* name) {
    return value_as_float(features_get(set, name));
}
const char* features_get_string(const features* set, const char* name) {
    return value_as_string(features_get(set, name));
}

// The fallback covers only an absent name; a stored value of another type still goes through
// value_as_int.
std::int32_t features_get_int_or(const features* set, const char* name, std::int32_t fallback) {
    feature_pair* p = find_pair(set, name);
    return p ? value_as_int(p->value) : fallback;
}
float features_get_float_or(const features* set, const char* name, float fallback) {
    feature_pair* p = find_pair(set, name);
    return p ? value_as_float(p->value) : fallback;
}
const char* features_get_string_or(const features* set, const char* name, const char* fallback) {
    feature_pair* p = find_pair(set, name);
    return p ? value_as_string(p->value) : fallback;
}
val* features_get_value_or(const features* set, const char* name, val* fallback) {
    feature_pair* p = find_pair(set, name);
    return p ? p->value : fallback;
}

int features_count(const features* set) {
    int n = 0;
    if (set) {
        for (const feature_pair* p = set->head; p; p = p->next) ++n;
    }
    return n;
}

// Replaces in place or adds at the head; a null value changes nothing. Setting a, b, then a again
// leaves b, a with a count of 2. The name pointer from the first insertion stays in use, so that
// text must outlive the entry.
void features_set(features* set, const char* name, val* v) {
    if (!set || !name) return;
    feature_pair* p = find_pair(set, name);
    if (!v) return;
    if (p) {
        // Share first: the new value may be the very one already held.
        val* shared = value_share(v);
        value_release(p->value);
        p->value = shared;
        return;
    }
    auto* pair = static_cast<feature_pair*>(mem_alloc_on(set->heap, 1, sizeof(feature_pair)));
    pair->name = name;
    pair->value = value_share(v);
    pair->next = set->head;
    set->head = pair;
}

// The set is tested first so that no val is created when there is nowhere to store it.
void features_set_int(features* set, const char* name, std::int32_t i) {
    if (set) features_set(set, name, value_from_int(i));
}
void features_set_float(features* set, const char* name, float f) {
    if (set) features_set(set, name, value_from_float(f));
}
void features_set_string(features* set, const char* name, const char* text) {
    if (set) features_set(set, name, value_from_string(text));
}
void features_set_ffunc(features* set, const char* name, FeatureFn fn) {
    if (set) features_set(set, name, value_from_object(kTypeFFunc, reinterpret_cast<void*>(fn)));
}

// Passes the set's reference to the caller, who must release it.
val* features_take(features* set, const char* name) {
    if (!set || !name) return nullptr;
    // Holding the address of the incoming link lets the head and later pairs be unlinked by the
    // same assignment.
    for (feature_pair** link = &set->head; *link; link = &(*link)->next) {
        feature_pair* p = *link;
        if (std::strcmp(p->name, name) == 0) {
            *link = p->next;
            val* v = p->value;
            mem_free_on(set->heap, p);
            return v;
        }
    }
    return nullptr;
}

int features_remove(features* set, const char* name) {
    if (!find_pair(set, name)) return 0;
    value_release(features_take(set, name));
    return 1;
}

}  // namespace brisela::core
