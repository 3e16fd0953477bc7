// The diphone graph as the host reaches it: the voice that register_voice
// builds from a database file installs "diphone_graph_func" (after
// "diphonedb", before "viterbi_beam"), and the function, looked up and called
// through the val with the voice record itself, builds candidates from the
// database's own index. The plug-in is loaded as a host loads it.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/voice/codec_fixtures.h"
#include "tests/voice/voice_fixtures.h"
#include "tools/testhost/testhost.h"

namespace brisela {
namespace {
using namespace core;

TEST(VoiceGraph, InstalledInBuildOrderAndCallableThroughItsVal) {
    std::string dir = voxtest::scratch_path("voice_graph");
    std::string path = dir + "/vox_es_brisela/1461204773/vox_es_brisela22v";
    tools::VoxdbPlan plan =
        tools::minimal_voice_plan(vox::kVoiceName, 1461204773u, {"pau-o", "o-l", "l-a", "a-s", "s-pau"});
    ASSERT_TRUE(tools::write_voxdb_file(path, plan));
    const char* build_dir = std::getenv("BRISELA_BUILD_DIR");
    testhost::Plugin plugin(std::string(build_dir ? build_dir : BRISELA_BUILD_DIR) + "/" +
                            testhost::kPluginFileName);
    ASSERT_TRUE(plugin.ok()) << plugin.error();
    voice* v = plugin.register_voice(dir.c_str());
    ASSERT_NE(v, nullptr);

    // Features are kept newest first: viterbi_beam, diphone_graph_func, ..., diphonedb.
    std::vector<std::string> order;
    for (const feature_pair* p = v->feats->head; p; p = p->next) order.push_back(p->name);
    auto at = [&](const char* name) { return std::find(order.begin(), order.end(), name) - order.begin(); };
    ASSERT_LT(at("diphone_graph_func"), long(order.size()));
    EXPECT_LT(at("viterbi_beam"), at("diphone_graph_func"));
    EXPECT_LT(at("diphone_graph_func"), at("diphonedb"));

    val* fv = features_get(v->feats, "diphone_graph_func");
    ASSERT_EQ(value_type(fv), kTypeUserdata);
    auto build = reinterpret_cast<DiphoneGraphFn>(value_as_userdata(fv));
    voxtest::JoinMarkers m{};
    features_set(v->feats, "conc_cost_trill", value_from_object(kTypeJoinCostFunc, &m.trill));
    features_set(v->feats, "conc_cost_vowel", value_from_object(kTypeJoinCostFunc, &m.vowel));
    features_set(v->feats, "conc_cost_voiced", value_from_object(kTypeJoinCostFunc, &m.voiced));
    features_set(v->feats, "conc_cost_glide", value_from_object(kTypeJoinCostFunc, &m.glide));
    features_set(v->feats, "conc_cost_unvoiced", value_from_object(kTypeJoinCostFunc, &m.unvoiced));

    // pau o l a s pau: every pair is in the index except none; "o-l" joins at l.
    std::vector<segment_desc> segs = {
        voxtest::make_segment("pau", "-", "0", "0"), voxtest::make_segment("o", "+", "0", "0"),
        voxtest::make_segment("l", "-", "+", "l"),   voxtest::make_segment("a", "+", "0", "0"),
        voxtest::make_segment("s", "-", "-", "f"),   voxtest::make_segment("pau", "-", "0", "0")};
    diphone_graph* g = build(v, segs.data(), std::int32_t(segs.size()));
    const diphonedb* db = value_as_diphonedb(features_get(v->feats, "diphonedb"));
    EXPECT_EQ(g->db, db);
    ASSERT_EQ(g->candidate_count, 5);
    // The index is sorted: a-s 0, l-a 1, o-l 2, pau-o 3, s-pau 4.
    const int entries[] = {3, 2, 1, 0, 4};
    const void* joins[] = {&m.vowel, &m.glide, &m.vowel, &m.unvoiced, &m.voiced};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(g->candidates[k].entry, db->index + entries[k] * kDiphoneEntryBytes) << k;
        EXPECT_EQ(g->candidates[k].join, joins[k]) << k;
        EXPECT_EQ(g->candidates[k].tb_mark, 0) << k << ": no tb_min_distance, no mark";
    }
    EXPECT_EQ(g->cost(&segs[0], &segs[1], &segs[0], &segs[1]), 0);
    vox::diphone_graph_delete(g);
    plugin.unregister_voice(v);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace brisela
