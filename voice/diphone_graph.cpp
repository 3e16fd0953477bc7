// The diphone graph: candidates for every adjacent segment pair found in the
// diphone index, with their join class and search marks, and the diphone cost.
#include <cstdio>

#include "core/core.h"
#include "voice/voice.h"

namespace brisela::vox {
using namespace core;

namespace {

// The five join cost functions the host installs, by the class of the joining phone.
struct JoinCosts {
    void* trill;
    void* vowel;
    void* voiced;
    void* glide;
    void* unvoiced;
};

bool is_text(const char* s, const char* one) { return s && s[0] == one[0] && s[1] == '\0'; }

// The join class of the phone at the joining point (the right segment); the first match wins.
void* choose_join(const JoinCosts& costs, const segment_desc& joint) {
    if (is_text(joint.ctype, "r")) return costs.trill;
    if (is_text(joint.vc, "+")) return costs.vowel;
    if (is_text(joint.ctype, "g") || is_text(joint.name, "l")) return costs.glide;
    if (is_text(joint.cvox, "-")) return costs.unvoiced;
    return costs.voiced;
}

// Where the host's search may be cut: far enough from the last mark and from
// the end of the list, at an unvoiced joint, preferably one that is not a
// trill, stop, lateral or glide.
bool is_mark(std::int32_t i, std::int32_t last_mark, std::int32_t count, std::int32_t min_distance,
             const segment_desc& joint) {
    if (min_distance <= 0) return false;
    std::int64_t since = std::int64_t{i} - last_mark;
    if (since < min_distance || std::int64_t{count} - i < min_distance) return false;
    if (!is_text(joint.vc, "-")) return false;
    if (since > 2 * std::int64_t{min_distance}) return true;
    bool eligible = is_text(joint.cvox, "-") || static_cast<double>(since) > 1.5 * min_distance;
    char kind = joint.ctype ? joint.ctype[0] : '\0';
    bool is_excluded = kind == 'r' || kind == 'p' || kind == 'l' || kind == 'g' || kind == '\0';
    return eligible && !is_excluded;
}

}  // namespace

diphone_graph* diphone_graph_build(voice* v, const segment_desc* segments, std::int32_t count) {
    // No voice reads as a voice without features: the first lookup below is then
    // the fatal type error of a missing join cost.
    features* voice_features = v ? v->feats : nullptr;
    JoinCosts costs;
    costs.trill = value_as_join_cost_func(features_get(voice_features, "conc_cost_trill"));
    costs.vowel = value_as_join_cost_func(features_get(voice_features, "conc_cost_vowel"));
    costs.voiced = value_as_join_cost_func(features_get(voice_features, "conc_cost_voiced"));
    costs.glide = value_as_join_cost_func(features_get(voice_features, "conc_cost_glide"));
    costs.unvoiced = value_as_join_cost_func(features_get(voice_features, "conc_cost_unvoiced"));
    diphonedb* db = value_as_diphonedb(features_get(voice_features, "diphonedb"));
    std::int32_t min_distance = features_get_int_or(voice_features, "tb_min_distance", -1);

    auto* graph = mem_new<diphone_graph>();
    graph->db = db;
    graph->cost = brisela_diphone_cost;
    if (count < 2 || !segments) return graph;

    std::int32_t last_mark = 0;
    for (std::int32_t i = 0; i + 1 < count; ++i) {
        const segment_desc& left = segments[i];
        const segment_desc& right = segments[i + 1];
        // Names longer than 9 characters are cut; such a diphone is normally absent.
        char name[10];
        std::snprintf(name, sizeof name, "%s-%s", left.name ? left.name : "", right.name ? right.name : "");
        int h = diphone_find(db, name);
        if (h < 0) continue;

        std::int32_t n = graph->candidate_count;
        graph->candidates = static_cast<diphone_candidate*>(
            mem_realloc(graph->candidates, std::int64_t{n} + 1, sizeof(diphone_candidate)));
        graph->candidate_count = n + 1;
        diphone_candidate& c = graph->candidates[n];
        c = diphone_candidate{};
        c.entry = db->index + std::size_t(h) * kDiphoneEntryBytes;
        c.left = left;
        c.right = right;
        c.join = choose_join(costs, right);
        if (is_mark(i, last_mark, count, min_distance, right)) {
            c.tb_mark = 1;
            last_mark = i;
        }
    }
    return graph;
}

void diphone_graph_delete(diphone_graph* graph) {
    if (!graph) return;
    for (std::int32_t i = 0; i < graph->candidate_count; ++i) mem_free(graph->candidates[i].host_data);
    mem_free(graph->candidates);
    mem_free(graph);
}

}  // namespace brisela::vox

extern "C" brisela::diphone_graph* brisela_diphone_graph_build(brisela::voice* v,
                                                               const brisela::segment_desc* segments,
                                                               std::int32_t count) {
    return brisela::vox::diphone_graph_build(v, segments, count);
}

static_assert(std::is_same_v<decltype(&brisela_diphone_graph_build), brisela::DiphoneGraphFn>);
static_assert(std::is_same_v<decltype(&brisela_diphone_cost), brisela::DiphoneCostFn>);
