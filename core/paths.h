// Feature paths ("R:SylStructure.parent.name") and feature-function lookup.
// Evaluation allocates nothing; anything missing reads as the constant "0".
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/items.h"

namespace brisela::core {

inline constexpr int kPathBytes = 150;  // a path of this many bytes or more is fatal

class PathMemo;

// A feature function that can use a memo (none: it climbs on its own), and
// the plain entry point of the same function, which the feature-function
// sets hold: path evaluation with a memo calls with_memo for an entry whose
// function is `plain`.
using MemoFeatureFn = val* (*)(item* i, PathMemo* memo);
struct MemoFeature {
    FeatureFn plain;
    MemoFeatureFn with_memo;
};
struct MemoFeatures {
    const MemoFeature* table = nullptr;  // static
    std::size_t count = 0;
};

// What one call that evaluates many paths over an utterance remembers between
// them, so that each path costs the same wherever its item stands: the first
// sibling found by every climb (a later climb from a following sibling stops
// there instead of walking back to the start of the relation), the language
// record found for an item, and what a feature-function set holds under a
// name. Every answer is the one the plain evaluation gives, as long as the
// utterance's links and feature-function sets and the items'
// "lang_dat_core_data" do not change while the memo lives: a memo belongs to
// one call of a function that renames or times items but never relinks them
// (the duration function, the post-lexical rules, a tree walk). Fixed size,
// on the caller's stack; a new entry replaces the one in its slot. Making one
// costs nothing: a slot is read only once its bit says it was written.
class PathMemo {
public:
    PathMemo() = default;
    // With the functions that take the memo.
    explicit PathMemo(MemoFeatures memo_features) : features_(memo_features) {}
    PathMemo(const PathMemo&) = delete;
    PathMemo& operator=(const PathMemo&) = delete;

    // item_up (as item_up (i, this) below).
    item* parent_of(const item* i);
    // The first sibling remembered for an item, or none; remembering one.
    const item* first_sibling_known(const item* i) const;
    void remember_first_sibling(const item* i, const item* first);
    // lang_dat_core_data_of.
    language* language_of(const item* i);
    // features_get (set, name) for a name of name_bytes bytes that ends the
    // path text (NUL-terminated); with_memo is the memo form of the function
    // found, or none.
    val* function_in(const features* set, const char* name, std::size_t name_bytes, MemoFeatureFn* with_memo);

private:
    static constexpr std::size_t kSiblings = 64;
    static constexpr std::size_t kLanguages = 32;
    static constexpr std::size_t kFunctions = 32;
    static constexpr std::size_t kFunctionNameBytes = 31;  // longer names are not remembered
    struct Sibling {
        const item* from;
        const item* first;
    };
    struct Language {
        const item* from;
        language* lang;
    };
    struct Function {
        const features* set;
        val* found;
        MemoFeatureFn with_memo;
        std::size_t name_bytes;
        char name[kFunctionNameBytes + 1];
    };
    static std::size_t slot(const void* p, std::size_t slots);

    MemoFeatures features_;
    std::uint64_t siblings_written_ = 0;  // bit k: siblings_[k] holds an entry
    std::uint32_t languages_written_ = 0;
    std::uint32_t functions_written_ = 0;
    Sibling siblings_[kSiblings];
    Language languages_[kLanguages];
    Function functions_[kFunctions];
};

val* path_value(const item* i, const char* path);   // never none; not handed over
item* path_item(const item* i, const char* path);
std::int32_t path_int(const item* i, const char* path);
const char* path_string(const item* i, const char* path);
language* lang_dat_core_data_of(const item* i);

// The same with a memo (none: the plain evaluation above).
val* path_value(const item* i, const char* path, PathMemo* memo);
item* path_item(const item* i, const char* path, PathMemo* memo);
std::int32_t path_int(const item* i, const char* path, PathMemo* memo);
const char* path_string(const item* i, const char* path, PathMemo* memo);
language* lang_dat_core_data_of(const item* i, PathMemo* memo);
// item_up, the hand-tuned form: it walks from both ends of the item's sibling
// chain at once. Walking back it stops at the first sibling, as item_up
// does, or where the memo knows the first sibling; walking forward it stops
// at the relation's tail, which the item reaches only from the relation's
// top level, whose first item is the relation's head. An item near either
// end of a long relation thus finds its parent at once. Debug builds compare
// it with item_up.
item* item_up(const item* i, PathMemo* memo);

}  // namespace brisela::core
