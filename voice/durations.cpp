// Segment durations: the voice's "duration_func". It walks the "Segment"
// relation once, times every ordinary segment from the compact duration tree
// (a z-score scaled by the phone's statistics) or, for voices without one,
// from the host's general tree and statistics, gives pauses fixed lengths by
// the strength of the break before them, and writes the running total into
// each segment's "end". All arithmetic on seconds is single precision.
#include <cstring>

#include "core/core.h"
#include "phonology/phonology.h"
#include "voice/voice.h"

namespace brisela::vox {
using namespace core;

namespace {

// Pause lengths in seconds.
constexpr float kPauseEdgeDefault = 0.050004f;  // default and upper clamp of the start and end lengths
constexpr float kPauseEdgeMin = 0.01f;
constexpr float kPauseBaseDefault = 0.35f;
constexpr float kPauseFollowedExtra = 0.1f;     // a "BB" pause with more speech after it
constexpr float kPauseSentenceBreak = 0.25f;    // after "SB"
constexpr float kPauseOtherBreak = 0.2f;        // after any other break
constexpr float kMillisecondsPerSecond = 1000.0f;

float clamp_edge(float seconds) {
    if (seconds < kPauseEdgeMin) return kPauseEdgeMin;
    if (seconds > kPauseEdgeDefault) return kPauseEdgeDefault;
    return seconds;
}

const char* segment_name(const item* segment, PathMemo* memo) { return path_string(segment, "name", memo); }

// The first statistics entry for `name`, or the first entry of the table.
// Scanning stops at the terminator; a table that holds only the terminator
// answers it (zero mean and deviation).
const zdur_stat* find_zdur_stat(const zdur_cart* model, const char* name) {
    for (const zdur_stat* s = model->stats; s->name_index != 255; ++s) {
        const char* entry = model->strings[s->name_index];
        if (is_same_text(entry, name)) return s;
    }
    return model->stats;
}

// The first record for `name`, or the first record; none for an empty array.
const dur_stat* find_dur_stat(dur_stat* const* stats, const char* name) {
    for (dur_stat* const* s = stats; *s; ++s) {
        if ((*s)->name && std::strcmp((*s)->name, name) == 0) return *s;
    }
    return stats[0];
}

// Length of a pause that is not the first segment, from the break that ends
// the previous segment's phrase.
float pause_after_break(utterance* u, const item* pause, const item* previous, PathMemo* memo) {
    const char* brk = path_string(previous, "R:SylStructure.parent.parent.R:Phrase.parent.name", memo);
    if (std::strcmp(brk, "BB") == 0) {
        float d = bb_pause_len(u);
        if (item_following(pause)) d = to_single(d + kPauseFollowedExtra);
        return d;
    }
    if (std::strcmp(brk, "SB") == 0) return kPauseSentenceBreak;
    val* model = features_get(u->feats, "break_dur_model");
    val* tree = features_get(u->feats, "break_dur_cart");
    if (model && value_type(model) == kTypeInt && value_as_int(model) == 1 && tree) {
        const item* word = path_item(pause, "p.R:SylStructure.parent.parent.R:Word", memo);
        return value_as_float(cart_evaluate(word, value_as_cart(tree), memo));
    }
    return kPauseOtherBreak;
}

}  // namespace

float bb_pause_len(utterance* u) {
    float end = clamp_edge(features_get_float_or(u->feats, "pause_end_len", kPauseEdgeDefault));
    float base = features_get_float_or(u->feats, "pause_base_len", kPauseBaseDefault);
    return to_single(base + end);
}

std::int32_t zdur_segment_ms(const zdur_cart* model, const item* segment) {
    PathMemo memo;
    return zdur_segment_ms(model, segment, &memo);
}

namespace {

// zdur_segment_ms for a segment whose "name" has been read.
std::int32_t zdur_named_segment_ms(const zdur_cart* model, const item* segment, const char* name, PathMemo* memo) {
    const zdur_stat* s = find_zdur_stat(model, name);
    std::int32_t z = zdur_tree_walk(model, segment, memo);
    std::int32_t r = z > 0 ? 500 : -500;
    // Integer division truncates toward zero: the scaled deviation is rounded half away from zero.
    return s->mean_ms + (s->stddev_ms * z + r) / 1000;
}

// Sets the segment's "end". A float val that only the segment holds takes the
// new time in place: the feature reads exactly as with a fresh val, and a
// call that times the utterance again allocates nothing.
void set_end(item* segment, float total) {
    val* end = item_feature(segment, "end");
    if (value_type(end) == kTypeFloat && end->first.atom.ref_count == 1) {
        end->second.float_value = total;
        return;
    }
    item_feature_set_float(segment, "end", total);
}

}  // namespace

std::int32_t zdur_segment_ms(const zdur_cart* model, const item* segment, PathMemo* memo) {
    return zdur_named_segment_ms(model, segment, segment_name(segment, memo), memo);
}

extern "C" utterance* duration_func(utterance* u) {
    const zdur_cart* model = nullptr;
    const cart* tree = nullptr;
    dur_stat* const* stats = nullptr;
    if (val* z = features_get(u->feats, "zdur_cart")) {
        model = value_as_zdur_cart(z);
    } else {
        tree = value_as_cart(features_get(u->feats, "dur_cart"));
        stats = value_as_dur_stats(features_get(u->feats, "dur_stats"));
    }

    relation* segments = utterance_relation_named(u, "Segment");
    // Every path of the call goes through one memo: the call writes "end"
    // features and relinks nothing. The language's feature functions take it.
    PathMemo memo(phonology::memo_feature_functions(), PathMemo::Writes::times_only);
    float total = 0.0f;
    for (item* s = segments->head; s; s = item_following(s)) {
        float d;
        const char* name = segment_name(s, &memo);
        if (std::strcmp(name, "pau") == 0) {
            if (item* previous = item_preceding(s)) {
                d = pause_after_break(u, s, previous, &memo);
            } else {
                d = clamp_edge(features_get_float_or(u->feats, "pause_start_len", kPauseEdgeDefault));
            }
        } else if (model) {
            auto ms = static_cast<std::int16_t>(zdur_named_segment_ms(model, s, name, &memo));
            d = to_single(static_cast<float>(ms) / kMillisecondsPerSecond);
        } else {
            const dur_stat* st = find_dur_stat(stats, name);
            float z = value_as_float(cart_evaluate(s, tree, &memo));
            // An empty statistics array times every segment as 0 s.
            d = st ? to_single(to_single(z * st->stddev) + st->mean) : 0.0f;
        }
        total = to_single(total + d);
        set_end(s, total);
    }
    return u;
}

}  // namespace brisela::vox
