// The utterance structure the host builds and the plug-in navigates: utterances,
// relations, items and their shared contents, tracks, and the two decision-tree
// formats. Items, contents and relation records live on the utterance's heap.
#pragma once

#include "boundary/values.h"

namespace brisela {

struct relation;
struct item_contents;

extern "C" {

// Utterance (owned by the host; deleted through the delete function of type 7).
//   0 / 0    8 / 4   features: the utterance's feature set
//   8 / 4    8 / 4   feature functions: set of ffunc vals
//  16 / 8    8 / 4   relations: name -> relation val (type 19)
//  24 / 12   8 / 4   heap: private heap of relations, items and contents
struct utterance {
    features* feats;
    features* ffuncs;
    features* relations;
    heap* heap;
};
static_assert(std::is_standard_layout_v<utterance> && std::is_trivially_copyable_v<utterance>);
static_assert(sizeof(utterance) == (k64 ? 32 : 16) && offsetof(utterance, feats) == 0 &&
              offsetof(utterance, ffuncs) == (k64 ? 8 : 4) &&
              offsetof(utterance, relations) == (k64 ? 16 : 8) &&
              offsetof(utterance, heap) == (k64 ? 24 : 12));

// Relation.
//   0 / 0    name: owned text on the process heap
//   8 / 4    features: the relation's feature set
//  16 / 8    utterance: the owner
//  24 / 12   head: first top-level item, none when empty
//  32 / 16   tail: last top-level item
struct relation {
    char* name;
    features* feats;
    utterance* utt;
    item* head;
    item* tail;
};
static_assert(std::is_standard_layout_v<relation> && std::is_trivially_copyable_v<relation>);
static_assert(sizeof(relation) == (k64 ? 40 : 20) && offsetof(relation, name) == 0 &&
              offsetof(relation, feats) == (k64 ? 8 : 4) &&
              offsetof(relation, utt) == (k64 ? 16 : 8) &&
              offsetof(relation, head) == (k64 ? 24 : 12) &&
              offsetof(relation, tail) == (k64 ? 32 : 16));

// Item: one membership of a thing in one relation.
//   0 / 0    contents: shared item_contents
//   8 / 4    relation
//  16 / 8    next sibling
//  24 / 12   prev sibling
//  32 / 16   up: the parent; only the first daughter holds it
//  40 / 20   down: first daughter
struct item {
    item_contents* contents;
    relation* rel;
    item* next;
    item* prev;
    item* up;
    item* down;
};
static_assert(std::is_standard_layout_v<item> && std::is_trivially_copyable_v<item>);
static_assert(sizeof(item) == (k64 ? 48 : 24) && offsetof(item, contents) == 0 &&
              offsetof(item, rel) == (k64 ? 8 : 4) && offsetof(item, next) == (k64 ? 16 : 8) &&
              offsetof(item, prev) == (k64 ? 24 : 12) && offsetof(item, up) == (k64 ? 32 : 16) &&
              offsetof(item, down) == (k64 ? 40 : 20));

// Item contents, shared by all items of one thing; freed with its last item.
//   0 / 0    features: the thing's features
//   8 / 4    relations: relation name -> item val (type 21)
struct item_contents {
    features* feats;
    features* relations;
};
static_assert(std::is_standard_layout_v<item_contents> &&
              std::is_trivially_copyable_v<item_contents>);
static_assert(sizeof(item_contents) == (k64 ? 16 : 8) && offsetof(item_contents, feats) == 0 &&
              offsetof(item_contents, relations) == (k64 ? 8 : 4));

// Track, as the audio decoders fill it. Segment i spans end(i-1) (0 for i = 0) to end(i).
//   0 / 0    4   not used by the plug-in (zero)
//   4 / 4    4   not used by the plug-in (zero)
//   8 / 8    4   count of segments
//  16 / 12   8/4 ends: count cumulative end positions
//  24 / 16   8/4 buffers: count sample buffers of 16-bit samples
struct track {
    std::int32_t reserved0;
    std::int32_t reserved1;
    std::int32_t count;
    std::int32_t* ends;
    std::int16_t** buffers;
};
static_assert(std::is_standard_layout_v<track> && std::is_trivially_copyable_v<track>);
static_assert(sizeof(track) == (k64 ? 32 : 20) && offsetof(track, reserved0) == 0 &&
              offsetof(track, reserved1) == 4 && offsetof(track, count) == 8 &&
              offsetof(track, ends) == (k64 ? 16 : 12) && offsetof(track, buffers) == (k64 ? 24 : 16));

// Wave: the host's sample record. The plug-in only deletes it; its sample
// buffer is the first pointer-sized field.
struct wave {
    void* samples;
};

// General decision tree node (type "cart", 23).
//   0 / 0   1   feature: index into the feature names
//   1 / 1   1   operator: 0..4 for a question, 255 for a leaf
//   2 / 2   2   no-branch: node index for a false answer
//   8 / 4  8/4  value: operand of a question, result of a leaf
struct cart_node {
    std::uint8_t feature;
    std::uint8_t op;
    std::uint16_t no_branch;
    val* value;
};
static_assert(std::is_standard_layout_v<cart_node> && std::is_trivially_copyable_v<cart_node>);
static_assert(sizeof(cart_node) == (k64 ? 16 : 8) && offsetof(cart_node, feature) == 0 &&
              offsetof(cart_node, op) == 1 && offsetof(cart_node, no_branch) == 2 &&
              offsetof(cart_node, value) == (k64 ? 8 : 4));

// General decision tree.
//   0 / 0   nodes
//   8 / 4   feature names: paths indexed by a node's feature index
struct cart {
    cart_node* nodes;
    const char* const* feature_names;
};
static_assert(std::is_standard_layout_v<cart> && std::is_trivially_copyable_v<cart>);
static_assert(sizeof(cart) == (k64 ? 16 : 8) && offsetof(cart, nodes) == 0 &&
              offsetof(cart, feature_names) == (k64 ? 8 : 4));

// Compact duration tree node, 4 bytes.
//   0  1  question string index; 255 marks a leaf
//   1  1  value string index
//   2  2  question: node index for a false answer; leaf: signed 16-bit value
struct zdur_node {
    std::uint8_t question;
    std::uint8_t value;
    std::uint16_t branch;
};
static_assert(std::is_standard_layout_v<zdur_node> && std::is_trivially_copyable_v<zdur_node>);
static_assert(sizeof(zdur_node) == 4 && offsetof(zdur_node, question) == 0 &&
              offsetof(zdur_node, value) == 1 && offsetof(zdur_node, branch) == 2);

// Phone statistics entry of a compact duration model, 6 bytes.
//   0  1  name index into the string table; 255 ends the table
//   1  1  zero
//   2  2  mean, ms (signed)
//   4  2  standard deviation, ms (signed)
struct zdur_stat {
    std::uint8_t name_index;
    std::uint8_t zero;
    std::int16_t mean_ms;
    std::int16_t stddev_ms;
};
static_assert(std::is_standard_layout_v<zdur_stat> && std::is_trivially_copyable_v<zdur_stat>);
static_assert(sizeof(zdur_stat) == 6 && offsetof(zdur_stat, name_index) == 0 &&
              offsetof(zdur_stat, zero) == 1 && offsetof(zdur_stat, mean_ms) == 2 &&
              offsetof(zdur_stat, stddev_ms) == 4);

inline constexpr int kZdurStringBytes = 64;

// Compact duration model (type "zdur_cart", 53): the triple a zdur_cart val points to.
//   0 / 0   stats: phone statistics, 6-byte entries ended by name index 255
//   8 / 4   strings: 64-byte NUL-padded texts
//  16 / 8   nodes: 4-byte nodes
struct zdur_cart {
    const zdur_stat* stats;
    const char (*strings)[kZdurStringBytes];
    const zdur_node* nodes;
};
static_assert(std::is_standard_layout_v<zdur_cart> && std::is_trivially_copyable_v<zdur_cart>);
static_assert(sizeof(zdur_cart) == (k64 ? 24 : 12) && offsetof(zdur_cart, stats) == 0 &&
              offsetof(zdur_cart, strings) == (k64 ? 8 : 4) &&
              offsetof(zdur_cart, nodes) == (k64 ? 16 : 8));

// One record of a "dur_stats" val (type 29): a none-terminated array of pointers to these.
//   0 / 0   name
//   8 / 4   mean, seconds
//  12 / 8   standard deviation, seconds
struct dur_stat {
    const char* name;
    float mean;
    float stddev;
};
static_assert(std::is_standard_layout_v<dur_stat> && std::is_trivially_copyable_v<dur_stat>);
static_assert(sizeof(dur_stat) == (k64 ? 16 : 12) && offsetof(dur_stat, name) == 0 &&
              offsetof(dur_stat, mean) == (k64 ? 8 : 4) &&
              offsetof(dur_stat, stddev) == (k64 ? 12 : 8));

}  // extern "C"
}  // namespace brisela
