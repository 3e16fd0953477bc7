// Navigation of host-built utterances, item features, deletion of items,
// relations and utterances, and tracks.
#pragma once

#include "core/features.h"

namespace brisela::core {

// Lets callers move between linked items, read and write their features, and free utterances,
// tracks and waves. Navigation gives none at the edge of the structure and accepts none, so calls
// can be nested without tests in between. The delete functions likewise ignore a none argument.
item* item_following(const item* i);
item* item_preceding(const item* i);
item* item_down(const item* i);
item* item_down_last(const item* i);
item* item_up(const item* i);
item* item_in(const item* i, const char* relation_name);
utterance* item_owner_utterance(const item* i);
int item_same_thing(const item* a, const item* b);
const char* item_relation_name(const item* i);  // none for a none item or relation

val* item_feature(const item* i, const char* name);
int item_feature_has(const item* i, const char* name);
std::int32_t item_feature_int(const item* i, const char* name);
float item_feature_float(const item* i, const char* name);
const char* item_feature_string(const item* i, const char* name);
// Do not use a fresh v after the call: it is released when the item has no feature set.
void item_feature_set(item* i, const char* name, val* v);
void item_feature_set_int(item* i, const char* name, std::int32_t value);
void item_feature_set_float(item* i, const char* name, float value);
void item_feature_set_string(item* i, const char* name, const char* value);

relation* utterance_relation_named(const utterance* u, const char* name);
void utterance_delete(utterance* u);
void relation_delete(relation* r);
// Takes the daughters with it, so pointers to them are dead afterwards too.
void item_delete(item* i);

track* track_new();
void track_resize(track* t, int n);
void track_grow_buffer(track* t, int i, int n);
// Needs a track and an i from 0 to count - 1, as does the start.
int track_segment_length(const track* t, int i);
int track_segment_start(const track* t, int i);
void track_delete(track* t);
void wave_delete(wave* w);

}  // namespace brisela::core
