// The diphone graph, built through the installed "diphone_graph_func"
// function's C entry: candidates, copies, join classes and search marks.
#include <gtest/gtest.h>

#include "tests/voice/voice_fixtures.h"
#include "tools/testhost/host_os.h"

namespace brisela {
namespace {
using namespace core;
using voxtest::Index;
using voxtest::make_segment;

// Cases print as their id.
template <class T>
auto operator<<(std::ostream& os, const T& c) -> decltype(c.id, os) {
    return os << c.id;
}

class GraphTest : public testing::Test {
protected:
    // Frees in dependency order: the graph points to the catalogue, the features own the
    // catalogue, and the old index is replaced last.
    void build_voice(const std::vector<std::string>& names) {
        if (graph_) vox::diphone_graph_delete(graph_);
        if (feats_) features_delete(feats_);  // frees the catalogue of the index
        // feats_ gets a new value below but graph_ does not; left set, it would be deleted a
        // second time by the next build or by TearDown.
        graph_ = nullptr;
        index_ = std::make_unique<Index>(names);
        db_ = voxtest::make_catalogue(*index_);
        feats_ = voxtest::make_voice_features(db_, markers_);
    }
    void TearDown() override {
        if (graph_) vox::diphone_graph_delete(graph_);
        if (feats_) features_delete(feats_);
    }
    // The fixture keeps ownership: the returned graph is valid until the next build, build_voice
    // or TearDown.
    diphone_graph* build(const std::vector<segment_desc>& segments) {
        if (graph_) vox::diphone_graph_delete(graph_);
        graph_ = brisela_diphone_graph_build(record(), segments.data(), std::int32_t(segments.size()));
        return graph_;
    }
    // The position is found through level, so the caller must give each segment a different one.
    // Small whole numbers are exact in float, so == can compare them.
    std::vector<int> marked_positions(const std::vector<segment_desc>& segments) {
        diphone_graph* g = build(segments);
        std::vector<int> marks;
        for (int k = 0; k < g->candidate_count; ++k) {
            if (g->candidates[k].tb_mark) {
                // The candidate's left copy tells its position in the list.
                for (std::size_t i = 0; i < segments.size(); ++i)
                    if (g->candidates[k].left.level == segments[i].level) marks.push_back(int(i));
            }
            EXPECT_TRUE(g->candidates[k].tb_mark == 0 || g->candidates[k].tb_mark == 1);
        }
        return marks;
    }

    // The voice record the graph function takes: its first field is the voice's features.
    voice* record() {
        // Set on each call, because build_voice replaces feats_.
        voice_.feats = feats_;
        return &voice_;
    }

    // The tests use the addresses of its members: a candidate's join is compared with them. As a
    // member of the fixture it outlives the features that were made from it.
    voxtest::JoinMarkers markers_{};
    voice voice_{};
    std::unique_ptr<Index> index_;
    diphonedb* db_ = nullptr;
    features* feats_ = nullptr;
    diphone_graph* graph_ = nullptr;
};

TEST_F(GraphTest, ShortListsGiveAnEmptyGraph) {
    build_voice({"a-b"});
    // A diphone takes two neighbouring segments, so neither 0 nor 1 gives a candidate; db and cost
    // are set all the same.
    for (int count : {0, 1}) {
        std::vector<segment_desc> segs = {make_segment("a")};
        diphone_graph* g = brisela_diphone_graph_build(record(), segs.data(), count);
        EXPECT_EQ(g->db, db_) << count;
        EXPECT_EQ(g->cost, &brisela_diphone_cost) << count;
        EXPECT_EQ(g->candidate_count, 0) << count;
        EXPECT_EQ(g->candidates, nullptr) << count;
        EXPECT_EQ(g->host1, nullptr);
        EXPECT_EQ(g->host2, nullptr);
        EXPECT_EQ(g->host3, nullptr);
        // Built without build(), so the fixture does not know this graph and it is deleted here.
        vox::diphone_graph_delete(g);
    }
}

TEST_F(GraphTest, CandidatesInSegmentOrderWithCopiesOfBothSegments) {
    build_voice({"a-b", "b-c", "d-e", "pau-a"});
    std::vector<segment_desc> segs = {make_segment("pau"), make_segment("a"), make_segment("b"),
                                      make_segment("c"), make_segment("d"), make_segment("e")};
    for (std::size_t i = 0; i < segs.size(); ++i) {
        // Different values in each segment, so that a copy taken from the wrong neighbour is
        // caught.
        segs[i].level = float(i + 1);
        segs[i].group1[1] = std::uint8_t(10 + i);
        segs[i].group4[3] = std::uint8_t(20 + i);
    }
    diphone_graph* g = build(segs);
    // pau-a (0), a-b (1), b-c (2), c-d absent, d-e (4)
    ASSERT_EQ(g->candidate_count, 4);
    const int positions[] = {0, 1, 2, 4};
    // Index entries of the found names in segment order: pau-a was listed last and so is entry 3.
    // The missing c-d leaves no gap: candidate 3 is position 4.
    const int entries[] = {3, 0, 1, 2};
    for (int k = 0; k < 4; ++k) {
        const diphone_candidate& c = g->candidates[k];
        EXPECT_EQ(c.entry, index_->entry(std::size_t(entries[k]))) << k;
        // The whole structure is compared byte by byte, so the copy must carry each field and not
        // just the name.
        EXPECT_EQ(std::memcmp(&c.left, &segs[std::size_t(positions[k])], sizeof(segment_desc)), 0) << k;
        EXPECT_EQ(std::memcmp(&c.right, &segs[std::size_t(positions[k] + 1)], sizeof(segment_desc)), 0) << k;
        EXPECT_EQ(c.tb_mark, 0) << k;
        EXPECT_EQ(c.host_data, nullptr) << k;
        EXPECT_EQ(c.host_extra, nullptr) << k;
    }
}

TEST_F(GraphTest, NamesAreCutToNineCharacters) {
    // "abcde-fghij" is cut to "abcde-fgh": only the cut name is found.
    build_voice({"ab-cdefgh", "abcde-fgh", "abcde-fghij"});
    EXPECT_EQ(build({make_segment("abcde"), make_segment("fghij")})->candidate_count, 1);
    EXPECT_EQ(graph_->candidates[0].entry, index_->entry(1));
    // Exactly nine characters fit.
    EXPECT_EQ(build({make_segment("ab"), make_segment("cdefgh")})->candidate_count, 1);
    EXPECT_EQ(graph_->candidates[0].entry, index_->entry(0));
    // Only the name looked up is cut, not the names in the index: abcde-fgh does not match the
    // 11-character entry.
    build_voice({"abcde-fghij"});
    EXPECT_EQ(build({make_segment("abcde"), make_segment("fghij")})->candidate_count, 0);
}

struct JoinCase {
    const char* id;
    const char* name;
    const char* vc;
    const char* cvox;
    const char* ctype;
    const char* expected;  // trill, vowel, glide, unvoiced, voiced
    const char* note;
};

// The rows fix the order of the tests: trill, vowel, glide, unvoiced, then voiced. join.2 has vc +
// and still is a trill, join.3 is a vowel though cvox is -, join.7 is a vowel though its name is
// l, and join.9 is a glide though cvox is -.
const JoinCase kJoinCases[] = {
    {"join.1", "rr", "-", "+", "r", "trill", "ctype r"},
    {"join.2", "a", "+", "+", "r", "trill", "ctype r before vc +"},
    {"join.3", "a", "+", "-", "0", "vowel", "vowel"},
    {"join.4", "j", "-", "+", "g", "glide", "glide ctype"},
    {"join.5", "l", "-", "+", "l", "glide", "the phone l"},
    {"join.6", "ll", "-", "+", "l", "voiced", "another lateral is voiced"},
    {"join.7", "l", "+", "+", "l", "vowel", "vowel before the phone l"},
    {"join.8", "s", "-", "-", "f", "unvoiced", "unvoiced"},
    {"join.9", "w", "-", "-", "g", "glide", "glide before unvoiced"},
    {"join.10", "m", "-", "+", "n", "voiced", "otherwise voiced"},
    {"join.11", "x", "++", "--", "rr", "voiced", "tests are exact one-letter strings"},
    {"join.12", "x", nullptr, nullptr, nullptr, "voiced", "absent strings"},
};

class JoinClassTest : public GraphTest, public testing::WithParamInterface<JoinCase> {};

TEST_P(JoinClassTest, ChosenFromTheRightSegment) {
    const JoinCase& c = GetParam();
    build_voice({std::string("a-") + c.name});
    // The left segment would give trill if it were the one tested, so each other expected class
    // shows that the right one decides.
    diphone_graph* g = build({make_segment("a", "+", "+", "r"), make_segment(c.name, c.vc, c.cvox, c.ctype)});
    ASSERT_EQ(g->candidate_count, 1) << c.id;
    const void* join = g->candidates[0].join;
    // Turned into a word so that a failure names the class; ? means that join points to none of
    // the five.
    std::string got = join == &markers_.trill      ? "trill"
                      : join == &markers_.vowel    ? "vowel"
                      : join == &markers_.glide    ? "glide"
                      : join == &markers_.unvoiced ? "unvoiced"
                      : join == &markers_.voiced   ? "voiced"
                                                   : "?";
    EXPECT_EQ(got, c.expected) << c.id << " " << c.note;
}

INSTANTIATE_TEST_SUITE_P(Graph, JoinClassTest, testing::ValuesIn(kJoinCases), [](const auto& p) {
    std::string id = p.param.id;
    for (char& ch : id) if (ch == '.') ch = '_';
    return id;
});

struct MarkCase {
    const char* id;
    int min_distance;  // "tb_min_distance"; -2 leaves it absent
    int count;
    const char* cvox;
    const char* ctype;
    const char* vc;
    std::vector<int> expected;  // marked positions
    const char* note;
};

// Distances count from position 0 and then from the last mark. With distance 3, mark.3 marks at 3
// and 6; in mark.4 a mark needs more than 6, so 7 and 14 follow and 21 is past the end. The end
// rule counts segments left: position 3 leaves 6 - 3 = 3 in mark.13, which is enough, but 5 - 3 =
// 2 in mark.12.
const MarkCase kMarkCases[] = {
    {"mark.1", -2, 20, "-", "f", "-", {}, "absent: never"},
    {"mark.2", 0, 20, "-", "f", "-", {}, "0: never"},
    {"mark.3", 3, 10, "-", "f", "-", {3, 6}, "unvoiced fricative: as soon as the distances allow"},
    {"mark.4", 3, 20, "-", "l", "-", {7, 14}, "lateral: only after more than twice the distance"},
    {"mark.5", 3, 20, "+", "f", "-", {5, 10, 15}, "voiced: after more than 1.5 times the distance"},
    {"mark.6", 3, 20, "-", "", "-", {7, 14}, "empty ctype counts as excluded"},
    {"mark.7", 3, 20, "-", nullptr, "-", {7, 14}, "absent ctype counts as empty"},
    {"mark.8", 3, 20, "-", "p", "-", {7, 14}, "stop excluded"},
    {"mark.9", 3, 20, "-", "r", "-", {7, 14}, "trill excluded"},
    {"mark.10", 3, 20, "-", "g", "-", {7, 14}, "glide excluded"},
    {"mark.11", 3, 20, "-", "f", "+", {}, "vowel joints never"},
    {"mark.12", 3, 5, "-", "f", "-", {}, "never within 3 of the end"},
    {"mark.13", 3, 6, "-", "f", "-", {3}, "position 3 of 6 is just far enough from the end"},
    {"mark.14", 1, 5, "-", "f", "-", {1, 2, 3}, "distance 1: every position but the first"},
    {"mark.15", 2, 20, "+", "n", "-", {4, 8, 12, 16}, "voiced nasal: 1.5 x 2 = 3 is not more, 4 is"},
    {"mark.16", 4, 20, "+", "f", "-", {7, 14}, "1.5 x 4 = 6 is not more: 7"},
};

class MarkTest : public GraphTest, public testing::WithParamInterface<MarkCase> {};

TEST_P(MarkTest, MarksWhereTheSearchMayBeCut) {
    const MarkCase& c = GetParam();
    // Each neighbouring pair is a-a, so count segments give count - 1 candidates and no position
    // drops out.
    build_voice({"a-a"});
    if (c.min_distance != -2) features_set_int(feats_, "tb_min_distance", c.min_distance);
    std::vector<segment_desc> segs;
    for (int i = 0; i < c.count; ++i) {
        segs.push_back(make_segment("a", c.vc, c.cvox, c.ctype));
        segs.back().level = float(i);
    }
    EXPECT_EQ(marked_positions(segs), c.expected) << c.id << " " << c.note;
}

INSTANTIATE_TEST_SUITE_P(Graph, MarkTest, testing::ValuesIn(kMarkCases), [](const auto& p) {
    std::string id = p.param.id;
    for (char& ch : id) if (ch == '.') ch = '_';
    return id;
});

TEST_F(GraphTest, PositionsWithoutDiphoneNeverMark) {
    // a-a exists, a-b and b-a do not: positions 3 and 4 (joints b, a) are skipped.
    build_voice({"a-a"});
    features_set_int(feats_, "tb_min_distance", 3);
    std::vector<segment_desc> segs;
    const char* names[] = {"a", "a", "a", "a", "b", "a", "a", "a", "a", "a"};
    for (int i = 0; i < 10; ++i) {
        segs.push_back(make_segment(names[i]));
        segs.back().level = float(i);
    }
    // These are segment positions: position 5 is candidate 3, because 3 and 4 yield none.
    EXPECT_EQ(marked_positions(segs), (std::vector<int>{5}));
}

TEST_F(GraphTest, DeleteFreesTheHostPointers) {
    build_voice({"a-b"});
    diphone_graph* g = build({make_segment("a"), make_segment("b")});
    g->candidates[0].host_data = mem_alloc(16, 1);
    // Freed by the delete in TearDown; the address checker reports a leak otherwise.
}

using GraphDeathTest = GraphTest;

// gtest runs suites whose names end in DeathTest before the others; the alias gives this fixture
// such a name.
TEST_F(GraphDeathTest, MissingJoinCostIsATypeError) {
    build_voice({"a-b"});
    features_remove(feats_, "conc_cost_glide");
    std::vector<segment_desc> segs = {make_segment("a"), make_segment("b")};
    // The call runs in a child process, so no graph comes back and feats_ can be changed and
    // tested again below. The anchors in the pattern require that the message is all the output on
    // stderr.
    EXPECT_EXIT(brisela_diphone_graph_build(record(), segs.data(), 2), testing::ExitedWithCode(testhost::kFatalExitStatus),
                "^VAL: tried to access join_cost_func in -1 type val\n$");
    // Present but of the wrong type: the message now names type 1, an integer, where an absent
    // value gave -1.
    features_set_int(feats_, "conc_cost_glide", 3);
    EXPECT_EXIT(brisela_diphone_graph_build(record(), segs.data(), 2), testing::ExitedWithCode(testhost::kFatalExitStatus),
                "^VAL: tried to access join_cost_func in 1 type val\n$");
}

TEST_F(GraphDeathTest, MissingCatalogueIsATypeError) {
    build_voice({"a-b"});
    features_remove(feats_, "diphonedb");
    std::vector<segment_desc> segs = {make_segment("a"), make_segment("b")};
    // Count 0 is enough: the catalogue is asked for even when there are no pairs to look up.
    EXPECT_EXIT(brisela_diphone_graph_build(record(), segs.data(), 0), testing::ExitedWithCode(testhost::kFatalExitStatus),
                "^VAL: tried to access diphonedb in -1 type val\n$");
}

}  // namespace
}  // namespace brisela
