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
// function is `plain`. A function whose answer does not read the segments'
// "end" times is_timing_free: a memo made for a call that writes nothing but
// those times keeps its answers (PathMemo::Writes::times_only).
using MemoFeatureFn = val* (*)(item* i, PathMemo* memo);
struct MemoFeature {
    FeatureFn plain;
    MemoFeatureFn with_memo;  // none: the plain function serves
    bool is_timing_free;
};
struct MemoFeatures {
    const MemoFeature* table = nullptr;  // static
    std::size_t count = 0;
    // The features that the functions write on the items they are asked
    // about (none-terminated, static), besides answering.
    const char* const* written_names = nullptr;
};

// What one call that evaluates many paths over an utterance remembers between
// them, so that each path costs the same wherever its item stands: the first
// sibling found by every climb (a later climb from a following sibling stops
// there instead of walking back to the start of the relation), the language
// record found for an item, each path text read into its steps and feature
// name, what a feature-function set holds under a name and, for a call that
// writes only "end" times, the answers of the functions that do not read
// them. Every answer is the one the plain evaluation gives, as long as the
// utterance's links and feature-function sets, the items'
// "lang_dat_core_data" and the path texts given to the memo (it knows a path
// by its address) do not change while the memo lives: a memo belongs to one
// call of a function that renames or times items but never relinks them (the
// duration function, the post-lexical rules, a tree walk). Fixed size, on the
// caller's stack; a new entry replaces the one in its slot. Making one costs
// nothing: a slot is read only once its bit says it was written.
class PathMemo {
public:
    // What the memo's caller writes while the memo lives.
    enum class Writes : std::uint8_t {
        names_and_times,  // any item feature but links and "lang_dat_core_data"
        times_only,       // nothing but the segments' "end" (and the functions' written_names)
    };
    PathMemo() = default;
    // With the functions that take the memo.
    explicit PathMemo(MemoFeatures memo_features, Writes writes = Writes::names_and_times)
        : features_(memo_features), keeps_answers_(writes == Writes::times_only) {}
    PathMemo(const PathMemo&) = delete;
    PathMemo& operator=(const PathMemo&) = delete;

    // item_up (as item_up (i, this) below).
    item* parent_of(const item* i);
    // The first sibling remembered for an item, or none; remembering one.
    const item* first_sibling_known(const item* i) const;
    void remember_first_sibling(const item* i, const item* first);
    // lang_dat_core_data_of.
    language* language_of(const item* i);
    // features_get (set, name), remembered by the addresses of the set and
    // the name (the end of a path text, or a constant text); row is the
    // memo's row of the function found, or none.
    val* function_in(const features* set, const char* name, const MemoFeature** row);
    // features_get (set, name) for a set that does not change while the memo
    // lives either (a language's or an utterance's settings) and a constant name.
    val* setting_in(const features* set, const char* name);

    // A path text read into steps (kind, and for a relation step the bytes
    // of its name in the text) and the feature name it ends with.
    static constexpr std::size_t kPathSteps = 12;  // longer paths are read each time
    struct PathStep {
        std::uint8_t kind;
        std::uint8_t name_offset;
        std::uint8_t name_bytes;
    };
    struct FunctionFound {
        const features* set;  // none: not looked up yet
        val* found;
        const MemoFeature* row;
    };
    struct ReadPath {
        const char* path;
        bool is_read;  // false: met once, not read yet
        std::uint8_t step_count;
        std::uint8_t name_offset;  // the feature name: the text's last bytes
        std::uint8_t name_bytes;
        bool is_written_name;      // "end" or one of the functions' written_names
        // The name's key among the kept answers: the name of the first path
        // read with the same name, so that "n.name" and "name" share answers.
        const char* name_key;
        PathStep steps[kPathSteps];
        FunctionFound in_language;
        FunctionFound in_utterance;
        // The last answer for an item when the memo keeps answers and that
        // answer cannot change while it lives (a timing-free function's, or
        // a stored feature that nothing writes): a tree that asks the same
        // question of the same item again gets it at once.
        const item* kept_from;
        val* kept_answer;
    };
    // The path read, or none: the first time the memo meets a path (a memo
    // that evaluates it once reads it as the plain evaluation does), or when
    // it has more steps than a ReadPath holds.
    ReadPath* read_path(const char* path) {
        const std::size_t k = slot(path, kPaths);
        ReadPath& p = paths_[k];
        if (paths_written_.has(k) && p.path == path && p.is_read) return &p;
        return read_new_path(path, k);
    }
    // std::strtod (text) for a text that stays as it is while the memo lives
    // (a tree's stored values), remembered by its address.
    double decimal_of(const char* text);
    // The answer kept for a name asked of an item (by the name's key), or
    // none; keeping one. Only answers that cannot change while the memo
    // lives are kept: a timing-free function's, or a stored feature's that
    // nothing writes.
    val* kept_answer(const item* i, const char* name_key) const;
    void keep_answer(const item* i, const char* name_key, val* answer);
    bool keeps_answers() const { return keeps_answers_; }

private:
    // The memo's row of a feature-function set's entry, or none.
    const MemoFeature* row_of(const val* entry) const;
    static constexpr std::size_t kSiblings = 64;
    static constexpr std::size_t kLanguages = 128;
    static constexpr std::size_t kFunctions = 64;
    static constexpr std::size_t kPaths = 64;
    static constexpr std::size_t kAnswers = 128;
    static constexpr std::size_t kDecimals = 16;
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
        const char* name;
        val* found;
        const MemoFeature* row;
    };
    struct Answer {
        const item* from;
        const char* name_key;
        val* answer;
    };
    struct Decimal {
        const char* text;
        double value;
    };
    static constexpr std::size_t kNameKeys = 32;
    struct NameKey {
        const char* name;
        std::size_t name_bytes;
    };
    // The key of a feature name read at the end of a path: the first text
    // read with the same bytes.
    const char* name_key_of(const char* name, std::size_t name_bytes);
    // The slot of a table of `slots` entries (a power of two) for an address.
    static std::size_t slot(const void* p, std::size_t slots) {
        auto x = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p));
        x ^= x >> 6;
        x ^= x >> 13;
        return static_cast<std::size_t>(x) & (slots - 1);
    }
    // read_path for a path not read yet, whose slot is k.
    ReadPath* read_new_path(const char* path, std::size_t k);
    // Which slots of a table hold an entry.
    template <std::size_t N>
    struct Written {
        std::uint64_t bits[(N + 63) / 64] = {};
        bool has(std::size_t k) const { return (bits[k / 64] >> (k % 64) & 1u) != 0; }
        void set(std::size_t k) { bits[k / 64] |= std::uint64_t{1} << (k % 64); }
    };

    MemoFeatures features_;
    bool keeps_answers_ = false;
    Written<kSiblings> siblings_written_;
    Written<kLanguages> languages_written_;
    Written<kFunctions> functions_written_;
    Written<kPaths> paths_written_;
    Written<kAnswers> answers_written_;
    Written<kDecimals> decimals_written_;
    Sibling siblings_[kSiblings];
    Language languages_[kLanguages];
    Function functions_[kFunctions];
    ReadPath paths_[kPaths];
    Answer answers_[kAnswers];
    Decimal decimals_[kDecimals];
    std::size_t name_key_count_ = 0;
    NameKey name_keys_[kNameKeys];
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
