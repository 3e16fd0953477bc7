// The voice's built-in duration model: the phone statistics, the trained
// tree's tables (well formed, NUL-padded, asking only the 29 questions), its
// installation in a registered voice, and plausible durations on real
// sentences built by the test host.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "boundary/boundary.h"
#include "core/core.h"
#include "data/duration_stats.h"
#include "data/duration_tree.h"
#include "tools/testhost/host_os.h"
#include "tools/testhost/host_utterance.h"
#include "tools/testhost/testhost.h"
#include "tools/voxdb/voxdb_writer.h"
#include "voice/voice.h"


namespace brisela::vox {
namespace {

using namespace core;

// The first character of each entry is the operator and the rest is the feature path asked of a
// segment. Order does not matter, because the entries are only looked up through sets, but an
// entry listed twice would fail the size check in AsksOnlyTheQuestions.
const char* const kExpectedQuestions[29] = {
    "=n.name",
    "=name",
    "=p.name",
    "=nn.ph_cplace",
    "=R:SylStructure.parent.pos_in_word",
    "=R:SylStructure.parent.R:Syllable.n.syl_break",
    "=R:SylStructure.parent.R:Syllable.nn.stress",
    "=n.ph_cplace",
    "=pp.ph_vc",
    "=nn.ph_cvox",
    "=pp.ph_vfront",
    "=p.ph_cplace",
    "=p.ph_ctype",
    "=R:SylStructure.parent.parent.pos_in_phrase",
    "=R:SylStructure.parent.syl_codasize",
    "=R:SylStructure.parent.parent.gpos",
    "=R:SylStructure.parent.syl_break",
    "<R:SylStructure.parent.syl_num_phones",
    "=ph_ctype",
    "=p.ph_vheight",
    "=R:SylStructure.parent.R:Syllable.p.syl_break",
    "=R:SylStructure.parent.endtone",
    "=ph_cplace",
    "=pos_in_syl",
    "=R:SylStructure.parent.R:Syllable.n.endtone",
    "=ph_cvox",
    "=p.ph_vrnd",
    "=n.seg_onsetcoda",
    "=R:SylStructure.parent.R:Syllable.nn.accented",
};

TEST(DurationModel, PhoneStatistics) {
    const zdur_stat* s = data::kDurationStats;
    // Stops here on a wrong count, since the rows below are read by fixed index: 32 phones at 0 to
    // 31, then the terminator at 32.
    ASSERT_EQ(data::kDurationStatCount, 33);
    // 255 cannot be a real name, because the string table holds at most 255 entries and so ends at
    // index 254.
    EXPECT_EQ(s[32].name_index, 255);
    EXPECT_EQ(s[32].zero, 0);
    EXPECT_EQ(s[32].mean_ms, 0);
    EXPECT_EQ(s[32].stddev_ms, 0);
    struct Row {
        int index;
        const char* name;
        int mean, dev;
    } known[] = {{0, "a", 82, 31}, {2, "rr", 102, 28}, {19, "ch", 138, 24}, {27, "pau", 320, 79}, {31, "o", 81, 41}};
    // A row stores no name of its own, only an index into the tree's string table, so this also
    // catches rows and strings that have drifted apart.
    for (const Row& r : known) {
        EXPECT_STREQ(data::kDurationTreeStrings[s[r.index].name_index], r.name) << r.index;
        EXPECT_EQ(s[r.index].mean_ms, r.mean) << r.name;
        EXPECT_EQ(s[r.index].stddev_ms, r.dev) << r.name;
    }
    std::set<std::string> names;
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(s[i].zero, 0);
        EXPECT_LT(s[i].name_index, data::kDurationTreeStringCount);
        // Duplicates collapse in the set, so a size of 32 after 32 inserts proves that no phone
        // has two rows.
        names.insert(data::kDurationTreeStrings[s[i].name_index]);
    }
    EXPECT_EQ(names.size(), 32u) << "every phone once";
}

TEST(DurationModel, StringsAreNulPadded) {
    // Keeps 255 free as a marker: it ends the statistics and flags a leaf in the tree, so no
    // string may have that index.
    ASSERT_LE(data::kDurationTreeStringCount, 255);
    for (int i = 0; i < data::kDurationTreeStringCount; ++i) {
        const char* e = data::kDurationTreeStrings[i];
        // The bounded scan stays inside the entry even without a NUL; it then returns
        // kZdurStringBytes, which the next check rejects.
        std::size_t n = strnlen(e, kZdurStringBytes);
        ASSERT_LT(n, static_cast<std::size_t>(kZdurStringBytes)) << "string " << i << " has no NUL";
        EXPECT_GT(n, 0u) << "string " << i << " is empty";
        for (std::size_t k = n; k < kZdurStringBytes; ++k) EXPECT_EQ(e[k], '\0') << "string " << i << " byte " << k;
    }
}

TEST(DurationModel, TreeIsWellFormed) {
    const zdur_node* nodes = data::kDurationTreeNodes;
    const int n = data::kDurationTreeNodeCount;
    int leaves = 0;
    for (int i = 0; i < n; ++i) {
        // A question of 255 marks a leaf, whose branch field holds the result instead of a node
        // index.
        if (nodes[i].question == 255) {
            ++leaves;
            // The unsigned field carries a signed value: 62017 stored reads back as 62017 - 65536
            // = -3519.
            auto v = static_cast<std::int16_t>(nodes[i].branch);
            EXPECT_GE(v, data::kDurationTreeLeafMin);
            EXPECT_LE(v, data::kDurationTreeLeafMax);
            continue;
        }
        ASSERT_LT(nodes[i].question, data::kDurationTreeStringCount) << i;
        ASSERT_LT(nodes[i].value, data::kDurationTreeStringCount) << i;
        // The true branch has no stored index; it is the next node, so a question can never be the
        // last node.
        ASSERT_LT(i + 1, n) << "successor of " << i;
        ASSERT_LT(nodes[i].branch, n) << "false index of " << i;
    }
    EXPECT_EQ(leaves, data::kDurationTreeLeafCount);
    // A tree in which each question has two branches has one question fewer than leaves: 3 leaves
    // need 2 questions, 5 nodes in all.
    EXPECT_EQ(n, 2 * leaves - 1) << "a binary tree";

    // Every path from the root ends at a leaf: a walk of every branch, with
    // each node met at most once (a second visit would be a shared subtree or a loop).
    std::vector<char> seen(n, 0);
    // The counts above can be right even if one node is shared and another is orphaned, so the
    // walk follows the links themselves from node 0.
    std::vector<int> stack = {0};
    int reached_leaves = 0;
    while (!stack.empty()) {
        int i = stack.back();
        stack.pop_back();
        // This must stop the test and not just record a failure: with a loop in the links the
        // stack would never empty.
        ASSERT_FALSE(seen[i]) << "node " << i << " reached twice";
        seen[i] = 1;
        if (nodes[i].question == 255) {
            ++reached_leaves;
            continue;
        }
        stack.push_back(i + 1);
        stack.push_back(nodes[i].branch);
    }
    EXPECT_EQ(reached_leaves, leaves);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), n) << "every node lies on a path";
}

TEST(DurationModel, AsksOnlyTheQuestions) {
    std::set<std::string> expected(std::begin(kExpectedQuestions), std::end(kExpectedQuestions));
    // Guards the list above: a repeated entry would leave fewer than 29 distinct questions to
    // check against.
    ASSERT_EQ(expected.size(), 29u);
    std::set<std::string> asked;
    for (int i = 0; i < data::kDurationTreeNodeCount; ++i) {
        const zdur_node& node = data::kDurationTreeNodes[i];
        // A leaf must be skipped before the lookup, since 255 is no string index.
        if (node.question == 255) continue;
        std::string q = data::kDurationTreeStrings[node.question];
        EXPECT_TRUE(expected.count(q)) << "node " << i << " asks " << q;
        asked.insert(q);
        // This operator compares numbers, so the threshold text must be consumed whole by strtod.
        // An empty text would also leave end on a NUL, but StringsAreNulPadded rules that out.
        if (q[0] == '<') {
            char* end = nullptr;
            std::strtod(data::kDurationTreeStrings[node.value], &end);
            EXPECT_EQ(*end, '\0') << "node " << i << ": threshold " << data::kDurationTreeStrings[node.value];
        }
    }
    // The tree may leave up to four of the questions unasked, while the string table below must
    // hold all 29.
    EXPECT_GE(asked.size(), 25u);
    // The string table holds each of the 29 questions.
    std::set<std::string> table;
    for (int i = 0; i < data::kDurationTreeStringCount; ++i) table.insert(data::kDurationTreeStrings[i]);
    for (const char* q : kExpectedQuestions) EXPECT_TRUE(table.count(q)) << q;
}

TEST(DurationModel, InstalledInTheVoice) {
    // With and without a duration model in the database (sections 8 to 10):
    // the voice's own model is installed either way and the file's is not needed.
    struct Case {
        const char* id;
        tools::VoxdbPlan plan;
    } cases[] = {
        {"voice.1", tools::default_voice_plan()},
        {"voice.2", tools::minimal_voice_plan(kVoiceName, kEditionIdentities[0], {"a-a", "pau-a"})},
    };
    for (Case& c : cases) {
        testhost::ScratchDir scratch("brisela_durations");
        ASSERT_TRUE(scratch.ok());
        const char* dir = scratch.path().c_str();
        // The file has to be in place before build_voice, which is given the same directory.
        ASSERT_TRUE(tools::write_voxdb_file(tools::default_voice_path(dir), c.plan)) << c.id;
        voice* v = boundary::build_voice(dir);
        ASSERT_NE(v, nullptr) << c.id;
        val* fn = features_get(v->feats, "duration_func");
        ASSERT_NE(fn, nullptr) << c.id;
        EXPECT_EQ(value_type(fn), kTypeUttFunc) << c.id;
        EXPECT_EQ(fn->second.object, reinterpret_cast<void*>(&duration_func)) << c.id;
        val* z = features_get(v->feats, "zdur_cart");
        ASSERT_NE(z, nullptr) << c.id;
        EXPECT_EQ(value_type(z), kTypeZdurCart) << c.id;
        // Compares addresses, not contents: the voice must point at the built-in model itself,
        // whichever plan the database was written from.
        EXPECT_EQ(value_as_zdur_cart(z), &kBuiltinDurationModel) << c.id;
        boundary::destroy_voice(v);
    }
    // Ties the installed model to the very tables that the other tests examine.
    EXPECT_EQ(kBuiltinDurationModel.stats, data::kDurationStats);
    EXPECT_EQ(kBuiltinDurationModel.nodes, data::kDurationTreeNodes);
}

// Durations of the segments of a syllable, in ms.
double syllable_ms(const item* syl) {
    double sum = 0;
    for (item* s = item_down(item_in(syl, "SylStructure")); s; s = item_following(s)) {
        // Switches from the syllable's daughters to the Segment relation, so that the item before
        // the first daughter is the last segment of the previous syllable or a pause.
        item* seg = item_in(s, "Segment");
        item* prev = item_preceding(seg);
        // "end" is a running time, so a length is the difference between neighbours; the first
        // segment of the utterance starts at 0.
        sum += (item_feature_float(seg, "end") - (prev ? item_feature_float(prev, "end") : 0.0f)) * 1000.0;
    }
    return sum;
}

TEST(DurationModel, PlausibleOnRealSentences) {
    // Each sentence says the same word twice: once inside the phrase, once at its end.
    struct Case {
        const char* id;
        const char* text;
        const char* word;
    } cases[] = {
        {"real.1", "La casa de la casa.", "casa"},
        {"real.2", "Mira el mar, y vuelve a mirar el mar.", "mar"},
        {"real.3", "Pasar es bueno, y hay que pasar.", "pasar"},
        {"real.4", "Un gato negro no es un gato blanco, dijo el gato.", "gato"},
    };
    testhost::Language lang(&boundary::kLanguageData);
    for (const Case& c : cases) {
        testhost::TestUtterance u;
        ASSERT_TRUE(testhost::build_host_utterance(u.get(), c.text, lang.record())) << c.id;
        // The model is set directly on the utterance, so no voice has to be built for this test.
        features_set(u.get()->feats, "zdur_cart", value_from_object(kTypeZdurCart, &kBuiltinDurationModel));
        duration_func(u.get());
        float previous = 0.0f;
        for (item* s = testhost::relation_of(u.get(), "Segment")->head; s; s = item_following(s)) {
            float end = item_feature_float(s, "end");
            double ms = (end - previous) * 1000.0;
            EXPECT_GT(ms, 0.0) << c.id << " " << path_string(s, "name");
            EXPECT_LT(ms, 1000.0) << c.id << " " << path_string(s, "name");
            // Pauses are left out of the tighter range because a BB pause is 0.35 + 0.050004 s by
            // default, just over 400 ms.
            if (std::strcmp(path_string(s, "name"), "pau") != 0) {
                EXPECT_GT(ms, 15.0) << c.id << " " << path_string(s, "name");
                EXPECT_LT(ms, 400.0) << c.id << " " << path_string(s, "name");
            }
            previous = end;
        }
        // The word's last syllable, inside the phrase and phrase-finally.
        std::vector<item*> finals;
        for (item* w = testhost::relation_of(u.get(), "Word")->head; w; w = item_following(w)) {
            // The whole name must match, so "mirar" does not count as "mar". The path leads to the
            // word's last daughter, its final syllable.
            if (std::strcmp(path_string(w, "name"), c.word) == 0) finals.push_back(path_item(w, "R:SylStructure.daughtern"));
        }
        // With at least two matches, front and back are different syllables; in "real.4" the
        // middle "gato" is ignored.
        ASSERT_GE(finals.size(), 2u) << c.id;
        item* inner = finals.front();
        item* last = finals.back();
        ASSERT_STREQ(path_string(last, "syl_break"), "4") << c.id << ": the last one ends the sentence";
        // Asks for at least a tenth more length at the end: an inner syllable of 200 ms needs a
        // final one above 220 ms.
        EXPECT_GT(syllable_ms(last), syllable_ms(inner) * 1.1) << c.id;
    }
}

}  // namespace
}  // namespace brisela::vox
