// Navigation of host-built utterances, item features, deletion of items,
// relations and utterances, and tracks. Only the first daughter of a parent
// holds the up link, so finding a parent walks back to the first sibling.
#include "core/items.h"

#include <algorithm>
#include <cstring>

#include "core/platform.h"

namespace brisela::core {
namespace {

// Walks, edits and tears down linked items whose features sit in a contents record that items of
// several relations can share. Feature reads and writes go through contents_features, so a value
// set through one item is seen through the others with the same contents. Deletion runs from the
// top down: utterance_delete calls relation_delete, which calls item_delete on the top-level
// items, which recurses into their daughters. Items, contents and relations go back to the
// utterance's heap, so that heap must outlive them. Tracks stand apart and own their arrays and
// buffers.
heap* heap_of(const relation* r) { return r && r->utt ? r->utt->heap : nullptr; }

features* contents_features(const item* i) { return i && i->contents ? i->contents->feats : nullptr; }

}  // namespace

item* item_following(const item* i) { return i ? i->next : nullptr; }
item* item_preceding(const item* i) { return i ? i->prev : nullptr; }
item* item_down(const item* i) { return i ? i->down : nullptr; }

item* item_down_last(const item* i) {
    // A none item or one without daughters gives none here, and the loop then leaves it as none.
    item* d = item_down(i);
    while (d && d->next) d = d->next;
    return d;
}

item* item_up(const item* i) {
    if (!i) return nullptr;
    while (i->prev) i = i->prev;
    return i->up;
}

item* item_in(const item* i, const char* relation_name) {
    if (!i || !i->contents) return nullptr;
    // The contents map each relation's name to the item that stands for the same thing there, so
    // this is a lookup and not a walk.
    val* v = features_get(i->contents->relations, relation_name);
    return v ? value_as_item(v) : nullptr;
}

utterance* item_owner_utterance(const item* i) { return i && i->rel ? i->rel->utt : nullptr; }

int item_same_thing(const item* a, const item* b) {
    // Two none items count as the same, but two different items without contents do not.
    if (a == b) return 1;
    return a && b && a->contents && a->contents == b->contents;
}

const char* item_relation_name(const item* i) { return i && i->rel ? i->rel->name : nullptr; }

val* item_feature(const item* i, const char* name) { return features_get(contents_features(i), name); }
int item_feature_has(const item* i, const char* name) { return features_has(contents_features(i), name); }
std::int32_t item_feature_int(const item* i, const char* name) {
    return features_get_int(contents_features(i), name);
}
float item_feature_float(const item* i, const char* name) {
    return features_get_float(contents_features(i), name);
}
const char* item_feature_string(const item* i, const char* name) {
    return features_get_string(contents_features(i), name);
}

void item_feature_set(item* i, const char* name, val* v) {
    features* f = contents_features(i);
    if (f) {
        features_set(f, name, v);
    } else if (v) {
        value_release(v);  // a write to a none item is ignored; a fresh value must not leak
    }
}
// No val is handed in, so without a feature set there is nothing to release and the call just
// ends.
void item_feature_set_int(item* i, const char* name, std::int32_t value) {
    if (contents_features(i)) features_set_int(contents_features(i), name, value);
}
void item_feature_set_float(item* i, const char* name, float value) {
    if (contents_features(i)) features_set_float(contents_features(i), name, value);
}
void item_feature_set_string(item* i, const char* name, const char* value) {
    if (contents_features(i)) features_set_string(contents_features(i), name, value);
}

relation* utterance_relation_named(const utterance* u, const char* name) {
    val* v = features_get(u ? u->relations : nullptr, name);
    // A name without an entry is fatal, so callers do not get none for it.
    if (!v) fatal_exit();
    return value_as_relation(v);
}

void item_delete(item* i) {
    if (!i) return;
    relation* r = i->rel;
    heap* h = heap_of(r);

    // 1. Unlink from the siblings; a new first daughter inherits the parent link.
    if (i->next) {
        i->next->prev = i->prev;
        i->next->up = i->up;
    }
    if (i->prev) i->prev->next = i->next;
    // If i was the only daughter, next is none and the parent is left childless.
    if (i->up) i->up->down = i->next;

    // 2. The relation's ends.
    if (r) {
        // For a relation's sole top-level item both tests hold, and head and tail both become
        // none.
        if (r->head == i) r->head = i->next;
        if (r->tail == i) r->tail = i->prev;
    }

    // 3. Daughters, depth first.
    item* d = i->down;
    while (d) {
        item* next = d->next;
        // With up cleared, the recursive call leaves i->down alone; next was read earlier because
        // that call frees d.
        d->up = nullptr;
        d->prev = nullptr;
        item_delete(d);
        d = next;
    }
    i->down = nullptr;

    // 4. The contents go with the thing's last item.
    if (item_contents* c = i->contents) {
        // A thing in two relations has two entries here: deleting its first item leaves a count of
        // 1 and the contents stay, deleting the second leaves 0 and they are freed.
        if (r && r->name) features_remove(c->relations, r->name);
        if (!c->relations || features_count(c->relations) == 0) {
            features_delete(c->relations);
            features_delete(c->feats);
            mem_free_on(h, c);
        }
        i->contents = nullptr;
    }

    // 5.
    mem_free_on(h, i);
}

void relation_delete(relation* r) {
    if (!r) return;
    item* i = r->head;
    while (i) {
        item* next = i->next;
        item_delete(i);
        i = next;
    }
    features_delete(r->feats);
    // Freed only after the items, since item_delete needs the name to drop their entries from the
    // contents.
    mem_free(r->name);
    mem_free_on(heap_of(r), r);
}

void utterance_delete(utterance* u) {
    if (!u) return;
    features_delete(u->feats);
    u->feats = nullptr;
    features_delete(u->ffuncs);
    u->ffuncs = nullptr;
    if (u->relations) {
        for (feature_pair* p = u->relations->head; p; p = p->next) {
            if (value_type(p->value) == kTypeRelation) relation_delete(value_as_relation(p->value));
        }
    }
    features_delete(u->relations);
    u->relations = nullptr;
    // Must follow the relations, because their deletion returns blocks to this heap through
    // r->utt.
    heap_destroy(u->heap);
    mem_free(u);
}

// ---- tracks ----

track* track_new() { return mem_new<track>(); }

void track_resize(track* t, int n) {
    if (!t || n < 0) return;
    auto* ends = static_cast<std::int32_t*>(mem_alloc(n, sizeof(std::int32_t)));
    auto* buffers = static_cast<std::int16_t**>(mem_alloc(n, sizeof(std::int16_t*)));
    int old = t->count;
    if (old > 0) {
        int keep = std::min(n, old);
        std::memcpy(ends, t->ends, sizeof(std::int32_t) * static_cast<std::size_t>(keep));
        // Copies pointers, not samples, so kept buffers stay where they are. Going from 5 segments
        // to 3 keeps buffers 0 to 2 and frees 3 and 4 below.
        std::memcpy(buffers, t->buffers, sizeof(std::int16_t*) * static_cast<std::size_t>(keep));
        // Buffers past the new count would otherwise be lost.
        for (int k = keep; k < old; ++k) mem_free(t->buffers[k]);
    }
    mem_free(t->ends);
    mem_free(t->buffers);
    t->ends = ends;
    t->buffers = buffers;
    t->count = n;
}

void track_grow_buffer(track* t, int i, int n) {
    if (!t || i < 0 || i >= t->count) return;
    // n counts 16-bit samples, not bytes. The pointer is stored back because the block may move;
    // ends and count do not change.
    t->buffers[i] = static_cast<std::int16_t*>(mem_realloc(t->buffers[i], n, sizeof(std::int16_t)));
}

// The ends are running totals: with ends 40, 100, 130, segment 1 starts at 40 and is 100 - 40 = 60
// long.
int track_segment_length(const track* t, int i) {
    return i == 0 ? t->ends[0] : t->ends[i] - t->ends[i - 1];
}

int track_segment_start(const track* t, int i) { return i == 0 ? 0 : t->ends[i - 1]; }

void track_delete(track* t) {
    if (!t) return;
    // The buffers go first, as their pointers live in the array freed next.
    for (int k = 0; k < t->count; ++k) mem_free(t->buffers[k]);
    mem_free(t->buffers);
    mem_free(t->ends);
    mem_free(t);
}

void wave_delete(wave* w) {
    if (!w) return;
    mem_free(w->samples);
    mem_free(w);
}

}  // namespace brisela::core
