// brisela graph --voice V PHONES...: the diphone graph of a phone sequence,
// built by the voice's "diphone_graph_func" as a host would call it: one
// segment description per phone (phone-set features from the language), the
// five join cost functions installed first, then one line per candidate with
// its diphone, join class and mark.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/core.h"
#include "tools/brisela/commands.h"
#include "tools/testhost/testhost.h"

namespace brisela::tools {
namespace {

constexpr char kGraphUsage[] = "usage: brisela graph [--voice PATH] [--min-distance N] PHONES...\n";

// The host's join cost functions; here only markers that name the class.
const char* const kJoinClasses[] = {"conc_cost_trill", "conc_cost_vowel", "conc_cost_voiced", "conc_cost_glide",
                                    "conc_cost_unvoiced"};

}  // namespace

int run_graph(const Args& args) {
    std::string voice_path = default_voice_dir();
    std::vector<std::string> phones;
    int min_distance = -1;
    bool has_min_distance = false;
    for (std::size_t k = 0; k < args.size(); ++k) {
        if (args[k] == "--voice" && k + 1 < args.size()) {
            voice_path = args[++k];
        } else if (args[k] == "--min-distance" && k + 1 < args.size()) {
            min_distance = std::atoi(args[++k].c_str());
            has_min_distance = true;
        } else if (!args[k].empty() && args[k][0] == '-' && args[k] != "-") {
            std::fprintf(stderr, "%s", kGraphUsage);
            return 2;
        } else {
            phones.push_back(args[k]);
        }
    }
    testhost::Plugin plugin(plugin_path());
    if (!plugin_loaded(plugin)) return 1;
    testhost::Language lang(plugin.language_data());
    val* psv = core::features_get(lang.feats(), "phoneset");
    const phoneset* ps = core::value_type(psv) == kTypePhoneset ? core::value_as_phoneset(psv) : nullptr;
    std::fflush(stdout);
    voice* v = plugin.register_voice(voice_path.c_str());
    if (!v) return 1;
    for (const char* name : kJoinClasses)
        core::features_set(v->feats, name, core::value_from_object(kTypeJoinCostFunc, name));
    if (has_min_distance) core::features_set_int(v->feats, "tb_min_distance", min_distance);

    std::vector<segment_desc> segs(phones.size());
    for (std::size_t k = 0; k < phones.size(); ++k) {
        segment_desc& s = segs[k];
        s.name = phones[k].c_str();
        s.name_l = k > 0 ? phones[k - 1].c_str() : "pau";
        s.name_r = k + 1 < phones.size() ? phones[k + 1].c_str() : "pau";
        if (ps) {
            s.vc = core::phone_feature_string(ps, s.name, "vc");
            s.cvox = core::phone_feature_string(ps, s.name, "cvox");
            s.ctype = core::phone_feature_string(ps, s.name, "ctype");
        }
    }
    val* fv = core::features_get(v->feats, "diphone_graph_func");
    auto build = reinterpret_cast<DiphoneGraphFn>(core::value_as_userdata(fv));
    diphone_graph* g = build(v, segs.data(), std::int32_t(segs.size()));
    std::printf("%d candidates for %zu phones\n", g->candidate_count, phones.size());
    for (std::int32_t k = 0; k < g->candidate_count; ++k) {
        const diphone_candidate& c = g->candidates[k];
        std::size_t index = std::size_t(c.entry - g->db->index) / kDiphoneEntryBytes;
        std::printf("  %-10s entry %4zu  join %-18s  vc %s cvox %s ctype %s%s\n",
                    (std::string(c.left.name) + "-" + c.right.name).c_str(), index,
                    static_cast<const char*>(c.join), c.right.vc ? c.right.vc : "?", c.right.cvox ? c.right.cvox : "?",
                    c.right.ctype ? c.right.ctype : "?", c.tb_mark ? "  mark" : "");
    }
    // The graph belongs to the host: freed here as the wavesynth delete would.
    for (std::int32_t k = 0; k < g->candidate_count; ++k) core::mem_free(g->candidates[k].host_data);
    core::mem_free(g->candidates);
    core::mem_free(g);
    plugin.unregister_voice(v);
    return 0;
}

}  // namespace brisela::tools
