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
#include "tools/brisela/json_view.h"
#include "tools/cli/output.h"
#include "tools/testhost/testhost.h"

namespace brisela::tools {
namespace {

// The host's join cost functions; here only markers that name the class.
const char* const kJoinClasses[] = {"conc_cost_trill", "conc_cost_vowel", "conc_cost_voiced", "conc_cost_glide",
                                    "conc_cost_unvoiced"};

}  // namespace

// Both the voice and the minimum distance are optional: run_graph falls back to
// default_voice_dir() for the first and leaves the voice's own setting alone for the second.
cli::CommandSyntax graph_syntax() {
    cli::CommandSyntax s;
    s.program = "brisela graph";
    s.synopsis = {"[--voice PATH] [--min-distance N] [--json] [-o FILE] PHONES..."};
    s.description =
        "Builds the diphone graph for a phone sequence through the voice's \"diphone_graph_func\", called\n"
        "with the voice record as a host calls it (with \"tb_min_distance\" = N when given), and prints\n"
        "one line per candidate: its diphone, index entry, join class and search mark.\n";
    s.options = {kVoiceOption,
                 {"min-distance", 0, "N", "set \"tb_min_distance\" to N (0 to 1000000) first"},
                 cli::kJsonOption,
                 cli::kOutputOption};
    // At least one phone is required, so the segment array handed to the voice has something in
    // it.
    s.operand_names = "PHONES";
    s.min_operands = 1;
    return s;
}

// Order matters here: the plug-in must be loaded before its language record is used, and the voice
// registered before its features are set or read. The graph is released before the voice is
// unregistered, because its candidates are read through pointers into the voice's database.
int run_graph(const cli::ParsedArgs& args) {
    const std::string voice_path = args.value("voice", default_voice_dir());
    const std::vector<std::string>& phones = args.operands();
    const bool has_min_distance = args.has("min-distance");
    const int min_distance = int(args.integer("min-distance", 0, 1000000, 0));
    const bool is_json = args.has("json");
    cli::Output out(args.value("output"));
    testhost::Plugin plugin(plugin_path());
    require_loaded(plugin);
    testhost::Language lang(plugin.language_data());
    val* psv = core::features_get(lang.feats(), "phoneset");
    // A "phoneset" feature of another type counts as no phone set; the loop below then skips the
    // feature lookups and the segments keep only their names.
    const phoneset* ps = core::value_type(psv) == kTypePhoneset ? core::value_as_phoneset(psv) : nullptr;
    voice* v = register_voice_or_fail(plugin, voice_path);
    // Each feature's object is the name string itself, not a function. The builder hands that
    // pointer back in a candidate's join field, which is why the field can be printed as text
    // further down.
    for (const char* name : kJoinClasses)
        core::features_set(v->feats, name, core::value_from_object(kTypeJoinCostFunc, name));
    // Written only when the option was given, so the default of 0 used in parsing never overrides
    // what the voice carries. It has to be in place before the builder runs.
    if (has_min_distance) core::features_set_int(v->feats, "tb_min_distance", min_distance);

    std::vector<segment_desc> segs(phones.size());
    for (std::size_t k = 0; k < phones.size(); ++k) {
        // The names are borrowed pointers into the operand strings, so phones must stay unchanged
        // as long as segs is in use.
        segment_desc& s = segs[k];
        s.name = phones[k].c_str();
        // The ends of the sequence are padded with the pause phone. For the operands "k a" the
        // first segment has pau on its left and a on its right, the second has k on its left and
        // pau on its right.
        s.name_l = k > 0 ? phones[k - 1].c_str() : "pau";
        s.name_r = k + 1 < phones.size() ? phones[k + 1].c_str() : "pau";
        if (ps) {
            s.vc = core::phone_feature_string(ps, s.name, "vc");
            s.cvox = core::phone_feature_string(ps, s.name, "cvox");
            s.ctype = core::phone_feature_string(ps, s.name, "ctype");
        }
    }
    val* fv = core::features_get(v->feats, "diphone_graph_func");
    // The feature stores the function as an untyped pointer, so DiphoneGraphFn must match the
    // signature the voice compiled in: voice, segment array, segment count.
    auto build = reinterpret_cast<DiphoneGraphFn>(core::value_as_userdata(fv));
    diphone_graph* g = build(v, segs.data(), std::int32_t(segs.size()));
    Json candidates = Json::array();
    if (!is_json) out.print("%d candidates for %zu phones\n", g->candidate_count, phones.size());
    for (std::int32_t k = 0; k < g->candidate_count; ++k) {
        const diphone_candidate& c = g->candidates[k];
        // The entry pointer lies inside the database index, so its distance from the start divided
        // by the entry size is the entry number: three entry sizes past the start gives 3.
        std::size_t index = std::size_t(c.entry - g->db->index) / kDiphoneEntryBytes;
        const std::string diphone = std::string(c.left.name) + "-" + c.right.name;
        const char* join = static_cast<const char*>(c.join);
        // A feature can be null, for instance when no phone set was found; "?" keeps a null
        // pointer away from the %s conversions.
        auto shown = [](const char* f) { return f ? f : "?"; };
        if (is_json) {
            candidates.push_back({{"diphone", diphone},
                                  {"entry", index},
                                  {"join", join},
                                  {"vc", shown(c.right.vc)},
                                  {"cvox", shown(c.right.cvox)},
                                  {"ctype", shown(c.right.ctype)},
                                  {"mark", c.tb_mark != 0}});
            continue;
        }
        out.print("  %-10s entry %4zu  join %-18s  vc %s cvox %s ctype %s%s\n", diphone.c_str(), index, join,
                  shown(c.right.vc), shown(c.right.cvox), shown(c.right.ctype), c.tb_mark ? "  mark" : "");
    }
    // JSON is one document, so it can be written only after the loop has gathered the candidates;
    // the text lines have gone out one by one.
    if (is_json) {
        Json phone_list = Json::array();
        for (const std::string& p : phones) phone_list.push_back(p);
        out.write(json_text({{"phones", phone_list}, {"candidates", candidates}}));
    }
    testhost::free_diphone_graph(g);  // the graph is the host's
    plugin.unregister_voice(v);
    out.finish();
    return 0;
}

}  // namespace brisela::tools
