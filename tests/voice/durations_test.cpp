// Segment durations with small hand-built trees: exact "end" values through
// the compact model and the general tree, the rounding of the scaled
// deviation, every pause rule and clamp, and the fatal paths of a missing
// model or relation.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "boundary/boundary.h"
#include "core/core.h"
#include "tools/testhost/alloc_counter.h"
#include "tools/testhost/host_os.h"
#include "tools/testhost/testhost.h"
#include "tools/voxdb/voxdb_writer.h"
#include "voice/voice.h"

namespace brisela::vox {
namespace {

using namespace core;
using testhost::TestUtterance;

// Adds seconds the way the duration function does: each sum rounded to single precision.
float add_single(float a, float b) {
    // Writing to a volatile float drops any extra precision the sum was computed with, so the
    // tests can compare ends with exact equality.
    volatile float s = a + b;
    return s;
}

// A compact model with room for a few strings, statistics and nodes.
struct SmallModel {
    // Zero-filled, so each string is NUL-padded to its full width. The 8 statistics rows include
    // the terminator, which leaves room for 7 phones.
    char strings[16][kZdurStringBytes] = {};
    zdur_stat stats[8] = {};
    zdur_node nodes[16] = {};
    int string_count = 0;

    // Returns the index of a text already stored, or appends it. The order of first use therefore
    // fixes the indexes, and tests add phone names first so that their statistics rows can use 0,
    // 1, 2. The text and its NUL must fit in kZdurStringBytes.
    std::uint8_t str(const char* text) {
        for (int i = 0; i < string_count; ++i)
            if (std::strcmp(strings[i], text) == 0) return static_cast<std::uint8_t>(i);
        std::strcpy(strings[string_count], text);
        return static_cast<std::uint8_t>(string_count++);
    }
    // Statistics rows in order, then the terminator.
    void set_stats(std::initializer_list<zdur_stat> rows) {
        int n = 0;
        for (const zdur_stat& r : rows) stats[n++] = r;
        stats[n] = {255, 0, 0, 0};
    }
    void question(int at, const char* q, const char* v, int false_index) {
        // Only the false branch is stored; a true answer goes on to node at + 1, so the caller
        // must place that node there.
        nodes[at] = {str(q), str(v), static_cast<std::uint16_t>(false_index)};
    }
    // The cast keeps the bits of a negative value: -3519 is stored as 62017 and read back as
    // signed.
    void leaf(int at, std::int16_t value) { nodes[at] = {255, 0, static_cast<std::uint16_t>(value)}; }
    // The record only points into this object, so the SmallModel must outlive it and stay where it
    // is.
    zdur_cart record() const { return {stats, strings, nodes}; }
};

// pau | l a | k a1 | s a | pau: "la casa" in one "BB" phrase, with the
// utterance-initial and utterance-final pauses.
struct LaCasa {
    TestUtterance u;
    item *pau1, *l, *a1, *k, *a2, *s, *a3, *pau2, *w1, *w2;
    explicit LaCasa(const char* phrase_name = "BB") {
        // Segments are appended in call order, so the opening pause has to be made before any word
        // and the closing one after the last.
        pau1 = pause();
        item* t1 = u.token("la");
        item* t2 = u.token("casa");
        w1 = u.word(t1, "la");
        w2 = u.word(t2, "casa");
        item* s1 = u.syllable(w1);
        l = u.segment(s1, "l");
        a1 = u.segment(s1, "a");
        // The 1 is the stress, which the compact tree test asks for through the syllable.
        item* s2 = u.syllable(w2, 1);
        k = u.segment(s2, "k");
        a2 = u.segment(s2, "a");
        item* s3 = u.syllable(w2);
        s = u.segment(s3, "s");
        a3 = u.segment(s3, "a");
        item* ph = u.phrase(phrase_name);
        u.phrase_add(ph, w1);
        u.phrase_add(ph, w2);
        pau2 = pause();
    }
    item* pause() {
        // A pause joins only the Segment relation and has no syllable, so its phrase must be found
        // through the segment before it.
        item* p = testhost::relation_append(u.rel("Segment"));
        item_feature_set_string(p, "name", "pau");
        return p;
    }
    features* feats() { return u.get()->feats; }
    // In Segment order, which the expected lists and the index of a saved end rely on; a3, for
    // example, is number 6.
    std::vector<item*> segments() const { return {pau1, l, a1, k, a2, s, a3, pau2}; }
};

// Checks that the ends are the running single-precision sums of the durations.
void expect_ends(const std::vector<item*>& segments, const std::vector<float>& durations, const char* id) {
    // A fatal check in a helper only leaves the helper; here it keeps the loop from reading past
    // the shorter list.
    ASSERT_EQ(segments.size(), durations.size());
    float total = 0.0f;
    for (std::size_t n = 0; n < segments.size(); ++n) {
        // The total is rounded after each step, as the ends are; adding the durations in another
        // order could differ in the last bit.
        total = add_single(total, durations[n]);
        ASSERT_TRUE(item_feature_has(segments[n], "end")) << id << " segment " << n;
        EXPECT_EQ(item_feature_float(segments[n], "end"), total) << id << " segment " << n;
    }
}

// In the cases below this is both the default and the upper limit, in seconds, for pause_start_len
// and pause_end_len; the lower limit is 0.01.
constexpr float kEdge = 0.050004f;

TEST(Durations, CompactTreeExactEnds) {
    // Strings 0..2 are phone names; "l" has no statistics and falls back to "a".
    SmallModel m;
    // These three calls must come first and in this order, because the statistics rows below name
    // their phones by the indexes 0, 1 and 2.
    m.str("a");
    m.str("k");
    m.str("s");
    m.set_stats({{0, 0, 82, 31}, {1, 0, 82, 20}, {2, 0, 113, 36}});
    // The vowel of "la" is unstressed and followed by "k", so it goes 0, 1, 3, 5; its hint 2.5 is
    // below 3.2 and it ends at leaf 6 with 35 ms. The stressed vowel stops at leaf 2 with 129 ms,
    // and the last one, before the pause, at leaf 4 with 288 ms. Other phones go from node 0 to 8.
    m.question(0, "=name", "a", 8);
    m.question(1, "=R:SylStructure.parent.stress", "1", 3);  // int answer against "1"
    m.leaf(2, 1500);                                          // 82 + 47
    m.question(3, "=n.name", "pau", 5);
    m.leaf(4, 6649);                                          // 82 + (206119 + 500) / 1000 = 288
    m.question(5, "<dur_hint", "3.2", 7);                     // a text answer read as a number
    m.leaf(6, -1500);                                         // 82 - 47
    m.leaf(7, 0);
    m.question(8, "=name", "k", 10);
    m.leaf(9, -3519);                                         // 82 + (-70380 - 500) / 1000 = 12
    m.leaf(10, 0);
    zdur_cart model = m.record();

    LaCasa st;
    item_feature_set_string(st.a1, "dur_hint", "2.5");
    // The utterance is given the address of a local model, which therefore has to live until the
    // durations have been computed.
    features_set(st.feats(), "zdur_cart", value_from_object(kTypeZdurCart, &model));
    EXPECT_EQ(duration_func(st.u.get()), st.u.get());
    float bb = add_single(0.35f, kEdge);
    // The "l" reaches leaf 10 with value 0 and so gets the mean of the first row, 82 ms; "s"
    // reaches the same leaf but has its own mean of 113 ms.
    expect_ends(st.segments(), {kEdge, 0.082f, 0.035f, 0.012f, 0.129f, 0.113f, 0.288f, bb}, "compact");
}

TEST(Durations, CompactRoundingAndSignedLeaves) {
    struct Case {
        const char* id;
        std::int16_t leaf;
        std::int32_t expected_ms;
        const char* note;
    } cases[] = {
        {"zdur.1", 0, 82, "leaf 0 gives the mean"},
        {"zdur.2", 1500, 129, "46.5 rounds away from zero"},
        {"zdur.3", -1500, 35, "-46.5 rounds away from zero"},
        {"zdur.4", 16, 82, "0.496 rounds to 0"},
        {"zdur.5", 17, 83, "0.527 rounds to 1"},
        {"zdur.6", -16, 82, "-0.496 rounds to 0"},
        {"zdur.7", -17, 81, "-0.527 rounds to -1"},
        {"zdur.8", -3519, -27, "a signed leaf, not 62017; the duration itself may go negative"},
        {"zdur.9", 32767, 82 + 1016, "largest leaf"},
        {"zdur.10", -32768, 82 - 1016, "smallest leaf"},
    };
    // A leaf counts thousandths of a standard deviation. The product gets 500 added, or subtracted
    // when negative, and is then divided by 1000 with truncation: 16 * 31 = 496 becomes 996 and
    // gives 0, while 17 * 31 = 527 becomes 1027 and gives 1. For -3519 the product is -109089,
    // which gives -109 and so 82 - 109 = -27.
    for (const Case& c : cases) {
        SmallModel m;
        m.str("a");
        m.set_stats({{0, 0, 82, 31}});
        m.leaf(0, c.leaf);  // node 0 is a leaf: no path is asked
        zdur_cart model = m.record();
        TestUtterance u;
        item* syl = u.syllable(u.word(u.token("a"), "a"));
        item* seg = u.segment(syl, "a");
        // Asks for a single segment's length in whole milliseconds, so neither pause rules nor
        // running sums are involved.
        EXPECT_EQ(zdur_segment_ms(&model, seg), c.expected_ms) << c.id << " leaf " << c.leaf << ": " << c.note;
    }
}

TEST(Durations, CompactQuestionsOnAnswerTypes) {
    // One question; a true answer gives leaf 1000 (mean + 31), a false one -1000 (mean - 31).
    struct Case {
        const char* id;
        const char* question;
        const char* value;
        // The kind of answer decides how "=" compares: an int is matched against the number in the
        // text, so 7 equals "07", while a string is matched byte for byte, so "7" does not.
        int answer_kind;  // 0 missing, 1 int, 2 string, 3 float
        std::int32_t int_answer;
        const char* string_answer;
        float float_answer;
        bool expected;
        const char* note;
    } cases[] = {
        {"q.1", "=hint", "0", 1, 0, nullptr, 0, true, "int 0 equals \"0\""},
        {"q.2", "=hint", "0", 2, 0, "0", 0, true, "string \"0\" equals \"0\""},
        {"q.3", "=hint", "0", 0, 0, nullptr, 0, true, "missing reads \"0\""},
        {"q.4", "=hint", "7", 1, 7, nullptr, 0, true, "int against a base-10 text"},
        {"q.5", "=hint", "07", 1, 7, nullptr, 0, true, "int against a base-10 text with a leading zero"},
        {"q.6", "=hint", "07", 2, 0, "7", 0, false, "strings compare byte for byte"},
        {"q.7", "=hint", "pau", 2, 0, "pa", 0, false, "a prefix is not equal"},
        {"q.8", "?hint", "x", 2, 0, "x", 0, true, "any other operator character means '='"},
        {"q.9", "<hint", "3.2", 1, 3, nullptr, 0, true, "3 < 3.2"},
        {"q.10", "<hint", "3.2", 2, 0, "2.5", 0, true, "text answer read as a number"},
        {"q.11", "<hint", "3.2", 2, 0, "3.2", 0, false, "not less than itself"},
        {"q.12", "<hint", "3.2", 3, 0, nullptr, 4.0f, false, "float answer"},
        {"q.13", "<hint", "3.2", 0, 0, nullptr, 0, true, "missing reads 0"},
        {"q.14", ">hint", "3.2", 3, 0, nullptr, 3.5f, true, "greater than"},
        {"q.15", ">hint", "3.2", 1, 3, nullptr, 0, false, "3 is not greater than 3.2"},
    };
    for (const Case& c : cases) {
        SmallModel m;
        m.str("a");
        m.set_stats({{0, 0, 82, 31}});
        // A true answer falls through to node 1 and a false one jumps to node 2, so the resulting
        // length shows which way the question went.
        m.question(0, c.question, c.value, 2);
        m.leaf(1, 1000);
        m.leaf(2, -1000);
        zdur_cart model = m.record();
        TestUtterance u;
        item* seg = u.segment(u.syllable(u.word(u.token("a"), "a")), "a");
        // Kind 0 matches none of these three lines and leaves "hint" unset, which is how the
        // missing answer is tested.
        if (c.answer_kind == 1) item_feature_set_int(seg, "hint", c.int_answer);
        if (c.answer_kind == 2) item_feature_set_string(seg, "hint", c.string_answer);
        if (c.answer_kind == 3) item_feature_set_float(seg, "hint", c.float_answer);
        // 1000 * 31 is 31000, exactly 31 ms from the mean of 82, so rounding plays no part in
        // telling 113 from 51.
        EXPECT_EQ(zdur_segment_ms(&model, seg), c.expected ? 113 : 51) << c.id << " " << c.question << ": " << c.note;
    }
}

TEST(Durations, CompactStatisticsLookup) {
    // The first matching row wins; a phone without a row uses the first row.
    SmallModel m;
    m.str("a");
    m.str("s");
    // String 1 has two rows on purpose: using the later one would give 50 + 10 = 60 instead of
    // 149.
    m.set_stats({{0, 0, 82, 31}, {1, 0, 113, 36}, {1, 0, 50, 10}});
    // The root is a leaf, so the neighbours of the segments added below cannot affect the result.
    m.leaf(0, 1000);
    zdur_cart model = m.record();
    TestUtterance u;
    item* syl = u.syllable(u.word(u.token("x"), "x"));
    EXPECT_EQ(zdur_segment_ms(&model, u.segment(syl, "s")), 113 + 36);
    EXPECT_EQ(zdur_segment_ms(&model, u.segment(syl, "x")), 82 + 31);
    EXPECT_EQ(zdur_segment_ms(&model, u.segment(syl, "a1")), 82 + 31) << "names are compared whole";

    SmallModel empty;
    empty.str("a");
    // No rows leaves the terminator as the first row; its mean and deviation are 0, so even leaf
    // 1000 adds nothing.
    empty.set_stats({});
    empty.leaf(0, 1000);
    zdur_cart none = empty.record();
    EXPECT_EQ(zdur_segment_ms(&none, u.segment(syl, "a")), 0) << "only the terminator: zero statistics";
}

// A general tree: "name" = "a" -> 1.5; else "dur_hint" < 3 -> -0.5; else 0.
struct GeneralTree {
    // Each val is held by one share, taken here and given back in the destructor. The vals must be
    // declared before the nodes, which copy their pointers, because members are initialised in
    // declaration order.
    val* a = value_share(value_from_string("a"));
    val* three = value_share(value_from_int(3));
    val* plus = value_share(value_from_float(1.5f));
    val* minus = value_share(value_from_float(-0.5f));
    val* zero = value_share(value_from_float(0.0f));
    const char* names[2] = {"name", "dur_hint"};
    // A node gives the index of its feature in names, the operator (0 equal, 2 less than, 255
    // leaf), the node for a false answer, and the val to compare with or to return. As in the
    // compact tree, a true answer moves to the next node.
    cart_node nodes[5] = {
        {0, 0, 2, a}, {0, 255, 0, plus}, {1, 2, 4, three}, {0, 255, 0, minus}, {0, 255, 0, zero},
    };
    cart tree = {nodes, names};
    // General statistics are in seconds and carry the phone's name, where the compact rows use
    // milliseconds and a string index.
    dur_stat sa = {"a", 0.082f, 0.031f};
    dur_stat sk = {"k", 0.082f, 0.020f};
    // The list ends at the null pointer. The first record also serves phones that have none, such
    // as "l" and "s".
    dur_stat* stats[3] = {&sa, &sk, nullptr};
    ~GeneralTree() {
        for (val* v : {a, three, plus, minus, zero}) value_release(v);
    }
};

TEST(Durations, GeneralTreeExactEnds) {
    GeneralTree g;
    LaCasa st;
    // The "l" is not "a", and 2.5 is less than 3, so it gets -0.5: 0.082 - 0.5 * 0.031 = 0.0665 s.
    // The "k" has no hint, which reads as 0, and takes the same branch with its own deviation:
    // 0.072 s.
    item_feature_set_string(st.l, "dur_hint", "2.5");  // text answer compared numerically: true
    item_feature_set_int(st.s, "dur_hint", 7);         // false
    features_set(st.feats(), "dur_cart", value_from_object(kTypeCart, &g.tree));
    features_set(st.feats(), "dur_stats", value_from_object(kTypeDurStats, g.stats));
    duration_func(st.u.get());
    auto dur = [](float z, const dur_stat& s) {
        // The product is rounded to single precision before the mean is added; one combined step
        // could differ in the last bit. Nothing is rounded to milliseconds here, so 1.5 deviations
        // of "a" give 0.1285 s, not 0.129.
        volatile float scaled = z * s.stddev;
        return add_single(scaled, s.mean);
    };
    float bb = add_single(0.35f, kEdge);
    expect_ends(st.segments(),
                {kEdge, dur(-0.5f, g.sa), dur(1.5f, g.sa), dur(-0.5f, g.sk), dur(1.5f, g.sa), dur(0.0f, g.sa),
                 dur(1.5f, g.sa), bb},
                "general");
}

TEST(Durations, GeneralTreeWithEmptyStatistics) {
    // A statistics array with no record at all times ordinary segments as 0 s
    // instead of reading past it; pauses keep their lengths.
    GeneralTree g;
    // Only the end marker, so there is no first record to fall back on either.
    dur_stat* none[1] = {nullptr};
    LaCasa st;
    features_set(st.feats(), "dur_cart", value_from_object(kTypeCart, &g.tree));
    features_set(st.feats(), "dur_stats", value_from_object(kTypeDurStats, none));
    duration_func(st.u.get());
    float bb = add_single(0.35f, kEdge);
    expect_ends(st.segments(), {kEdge, 0, 0, 0, 0, 0, 0, bb}, "empty stats");
}

TEST(Durations, ZdurCartTakesPrecedenceOverGeneralTree) {
    GeneralTree g;
    SmallModel m;
    m.str("a");
    m.set_stats({{0, 0, 100, 10}});
    m.leaf(0, 0);
    zdur_cart model = m.record();
    LaCasa st;
    features_set(st.feats(), "dur_cart", value_from_object(kTypeCart, &g.tree));
    features_set(st.feats(), "dur_stats", value_from_object(kTypeDurStats, g.stats));
    features_set(st.feats(), "zdur_cart", value_from_object(kTypeZdurCart, &model));
    duration_func(st.u.get());
    // The compact model gives "l" 0.1 s; the general tree would have given it 0.0665 s, so one
    // segment is enough to tell them apart.
    EXPECT_EQ(item_feature_float(st.l, "end"), add_single(kEdge, 0.1f));
}

// One-leaf model: every ordinary segment lasts 0.1 s, so pause lengths show directly.
struct FlatModel {
    // The record in model points into m of the same object, so a FlatModel must be used in place:
    // a copy would still point at the strings and nodes of the first.
    SmallModel m;
    zdur_cart model;
    FlatModel() {
        m.str("a");
        m.set_stats({{0, 0, 100, 10}});
        m.leaf(0, 0);
        model = m.record();
    }
};

// The length given to `pause`: its end minus the previous end, checked as the sum.
void expect_pause(const item* pause, float expected, const char* id) {
    const item* previous = item_preceding(pause);
    float before = previous ? item_feature_float(previous, "end") : 0.0f;
    // Compares sums, since subtracting two rounded ends need not give back the exact length that
    // was added.
    EXPECT_EQ(item_feature_float(pause, "end"), add_single(before, expected)) << id;
}

TEST(Durations, UtteranceInitialPause) {
    struct Case {
        const char* id;
        bool has_setting;
        float setting;
        float expected;
    } cases[] = {
        {"start.1", false, 0, kEdge},
        {"start.2", true, 0.2f, kEdge},
        {"start.3", true, 0.001f, 0.01f},
        {"start.4", true, 0.03f, 0.03f},
        {"start.5", true, 0.01f, 0.01f},
        {"start.6", true, -1.0f, 0.01f},
    };
    // The setting is held between 0.01 and 0.050004: 0.2 comes down to the upper limit, 0.001 and
    // -1 go up to the lower one, and 0.03 passes unchanged.
    for (const Case& c : cases) {
        FlatModel f;
        LaCasa st;
        features_set(st.feats(), "zdur_cart", value_from_object(kTypeZdurCart, &f.model));
        if (c.has_setting) features_set_float(st.feats(), "pause_start_len", c.setting);
        duration_func(st.u.get());
        expect_pause(st.pau1, c.expected, c.id);
    }
}

// Settings for one pause case.
struct PauseSettings {
    const char* end_len = nullptr;  // float settings given as text, none when absent
    const char* base_len = nullptr;
    // Needs its own mark for "not set", because 0 is a real setting that turns the break tree off.
    int break_model = -1;  // -1 absent
    bool break_tree = false;
};

// The phrase name before the pause picks the rule: BB adds the base and end lengths, plus 0.1 s
// when segments follow; SB gives 0.25 s; other names give 0.2 s. Only that last group can use the
// break tree, and only if break_dur_model is 1 and a tree is set.
TEST(Durations, PauseAfterBreak) {
    const float bb = add_single(0.35f, kEdge);
    struct Case {
        const char* id;
        const char* phrase;
        bool followed;  // another word after the pause
        PauseSettings settings;
        float expected;
        const char* note;
    } cases[] = {
        {"pause.1", "BB", false, {}, bb, "0.35 + 0.050004 at the end"},
        {"pause.2", "BB", true, {}, add_single(bb, 0.1f), "0.1 s more when segments follow"},
        {"pause.3", "BB", false, {"0.2", nullptr}, bb, "pause_end_len clamped down"},
        {"pause.4", "BB", false, {"0.001", nullptr}, add_single(0.35f, 0.01f), "pause_end_len raised"},
        {"pause.5", "BB", false, {"0.02", "0.5"}, add_single(0.5f, 0.02f), "both settings"},
        {"pause.6", "BB", false, {nullptr, nullptr, 1, true}, bb, "break tree not asked after BB"},
        {"pause.7", "SB", false, {}, 0.25f, ""},
        {"pause.8", "SB", true, {nullptr, nullptr, 1, true}, 0.25f, "break tree not asked after SB"},
        {"pause.9", "B", false, {}, 0.2f, ""},
        {"pause.10", "B", true, {}, 0.2f, "no extra when followed"},
        {"pause.11", "xyz", false, {}, 0.2f, "any other name"},
        {"pause.12", "B", false, {nullptr, nullptr, 1, true}, 0.3f, "break tree on the previous word"},
        {"pause.13", "B", false, {nullptr, nullptr, 0, true}, 0.2f, "break_dur_model 0"},
        {"pause.14", "B", false, {nullptr, nullptr, 1, false}, 0.2f, "no break_dur_cart"},
        {"pause.15", "B", false, {nullptr, nullptr, 2, true}, 0.2f, "break_dur_model 2"},
    };
    // Break tree: the word's "name" = "casa" -> 0.3, else 0.4.
    val* casa = value_share(value_from_string("casa"));
    val* short_pause = value_share(value_from_float(0.3f));
    val* long_pause = value_share(value_from_float(0.4f));
    const char* names[1] = {"name"};
    // The leaves are pause lengths in seconds, used as they are and not scaled by statistics.
    // "pause.12" expects 0.3 because the word before the pause is "casa".
    cart_node nodes[3] = {{0, 0, 2, casa}, {0, 255, 0, short_pause}, {0, 255, 0, long_pause}};
    cart break_tree = {nodes, names};

    for (const Case& c : cases) {
        FlatModel f;
        LaCasa st(c.phrase);
        if (c.followed) {
            // Appended after the closing pause, this word's segment makes that pause an inner one.
            // The word gets its own phrase, so the phrase before the pause is unchanged.
            item* w = st.u.word(st.u.token("ya"), "ya");
            st.u.segment(st.u.syllable(w, 1), "a");
            st.u.phrase_add(st.u.phrase("BB"), w);
        }
        features* fs = st.feats();
        features_set(fs, "zdur_cart", value_from_object(kTypeZdurCart, &f.model));
        // Converting the text at run time keeps an absent setting (null) apart from a number.
        if (c.settings.end_len) features_set_float(fs, "pause_end_len", std::strtof(c.settings.end_len, nullptr));
        if (c.settings.base_len) features_set_float(fs, "pause_base_len", std::strtof(c.settings.base_len, nullptr));
        if (c.settings.break_model >= 0) features_set_int(fs, "break_dur_model", c.settings.break_model);
        if (c.settings.break_tree) features_set(fs, "break_dur_cart", value_from_object(kTypeCart, &break_tree));
        duration_func(st.u.get());
        expect_pause(st.pau2, c.expected, c.id);
    }
    // The break tree is shared by all the cases, so its vals are released only after the loop.
    for (val* v : {casa, short_pause, long_pause}) value_release(v);
}

TEST(Durations, PauseAfterPauseAndAtUtteranceStartOnly) {
    // A pause after a pause finds no phrase ("0"): 0.2 s. A lone pause is utterance-initial.
    FlatModel f;
    // The utterance has a Segment relation but no words, syllables or phrases, so the second pause
    // has nothing from which a phrase name could come.
    TestUtterance u;
    item* p1 = testhost::relation_append(u.rel("Segment"));
    item* p2 = testhost::relation_append(u.rel("Segment"));
    item_feature_set_string(p1, "name", "pau");
    item_feature_set_string(p2, "name", "pau");
    features_set(u.get()->feats, "zdur_cart", value_from_object(kTypeZdurCart, &f.model));
    duration_func(u.get());
    EXPECT_EQ(item_feature_float(p1, "end"), kEdge);
    // Without a phrase name the pause falls under the rule for other names, not the BB or SB one.
    EXPECT_EQ(item_feature_float(p2, "end"), add_single(kEdge, 0.2f));
}

TEST(Durations, BbPauseLength) {
    struct Case {
        const char* id;
        bool has_end;
        float end;
        bool has_base;
        float base;
        float expected;
    } cases[] = {
        {"bb.1", false, 0, false, 0, add_single(0.35f, kEdge)},
        {"bb.2", true, 0.2f, false, 0, add_single(0.35f, kEdge)},
        {"bb.3", true, 0.001f, false, 0, add_single(0.35f, 0.01f)},
        {"bb.4", true, 0.03f, true, 1.0f, add_single(1.0f, 0.03f)},
        {"bb.5", false, 0, true, 0.0f, kEdge},
    };
    // bb_pause_len is the base plus the limited end length and needs no segments. In "bb.5" a base
    // of 0 is taken as set and not replaced by 0.35, which leaves only the default end length.
    for (const Case& c : cases) {
        TestUtterance u;
        if (c.has_end) features_set_float(u.get()->feats, "pause_end_len", c.end);
        if (c.has_base) features_set_float(u.get()->feats, "pause_base_len", c.base);
        EXPECT_EQ(bb_pause_len(u.get()), c.expected) << c.id;
    }
}

TEST(Durations, EndsAreCumulativeOverEverySegment) {
    FlatModel f;
    LaCasa st;
    features_set(st.feats(), "zdur_cart", value_from_object(kTypeZdurCart, &f.model));
    duration_func(st.u.get());
    float previous = 0.0f;
    for (item* s = testhost::relation_of(st.u.get(), "Segment")->head; s; s = item_following(s)) {
        // The compact model works in whole milliseconds, but the stored end is a float in seconds.
        ASSERT_EQ(value_type(item_feature(s, "end")), kTypeFloat);
        // Each end must be strictly later: ordinary segments of this model last 0.1 s, and neither
        // pause is shorter than 0.01 s.
        EXPECT_GT(item_feature_float(s, "end"), previous);
        previous = item_feature_float(s, "end");
    }
    // The last segment visited must be the closing pause, so its end is the length of the whole
    // utterance.
    EXPECT_EQ(previous, item_feature_float(st.pau2, "end"));
}

// Timing an utterance again gives the same ends and allocates nothing: each
// "end" val, held by its segment alone, takes the time in place. An "end"
// that a caller shares keeps its time; its segment gets a new val.
TEST(Durations, TimingAgainAllocatesNothingAndSharedEndsKeepTheirTime) {
    FlatModel f;
    LaCasa st;
    features_set(st.feats(), "zdur_cart", value_from_object(kTypeZdurCart, &f.model));
    duration_func(st.u.get());
    std::vector<float> first;
    for (item* s : st.segments()) first.push_back(item_feature_float(s, "end"));
    // Read after the vector has been filled and checked before segments() is called again, since
    // both allocate and would spoil the count.
    const std::uint64_t before = testhost::allocation_count();
    duration_func(st.u.get());
    EXPECT_EQ(testhost::allocation_count(), before);
    for (std::size_t n = 0; n < first.size(); ++n) EXPECT_EQ(item_feature_float(st.segments()[n], "end"), first[n]);

    // The extra share gives the val a second holder, so the next run may not write the new time
    // into it.
    val* held = value_share(item_feature(st.a3, "end"));
    // Shortening the first pause from 0.050004 to 0.02 s moves each later end back by the same
    // amount, so the end of a3 must change too.
    features_set_float(st.feats(), "pause_start_len", 0.02f);
    duration_func(st.u.get());
    // Index 6 of the saved ends is a3, the segment whose val is held.
    EXPECT_EQ(held->second.float_value, first[6]) << "the shared val keeps the old time";
    EXPECT_NE(item_feature(st.a3, "end"), held);
    EXPECT_EQ(item_feature_float(st.pau1, "end"), 0.02f);
    EXPECT_NE(item_feature_float(st.a3, "end"), first[6]);
    // Gives back the share taken above; the segment has its own new val by now.
    value_release(held);
}

using DurationsDeathTest = ::testing::Test;

TEST_F(DurationsDeathTest, MissingModelOrRelationIsFatal) {
    // With neither model set, the function looks for the general tree. A missing val is reported
    // as type -1, and the anchored pattern requires this message to be the only output.
    EXPECT_EXIT(
        {
            LaCasa st;
            duration_func(st.u.get());
        },
        ::testing::ExitedWithCode(testhost::kFatalExitStatus), "^VAL: tried to access cart in -1 type val\n$");
    // The tree alone is not enough: the general model also needs its statistics, and their absence
    // ends the process with its own message.
    EXPECT_EXIT(
        {
            GeneralTree g;
            LaCasa st;
            features_set(st.feats(), "dur_cart", value_from_object(kTypeCart, &g.tree));
            duration_func(st.u.get());
        },
        ::testing::ExitedWithCode(testhost::kFatalExitStatus), "^VAL: tried to access dur_stats in -1 type val\n$");
    // A zdur_cart of the wrong type is fatal as well; the function does not fall back to the
    // general tree. The 1 in the message is the type of the val, not the value stored.
    EXPECT_EXIT(
        {
            LaCasa st;
            features_set_int(st.feats(), "zdur_cart", 1);
            duration_func(st.u.get());
        },
        ::testing::ExitedWithCode(testhost::kFatalExitStatus), "^VAL: tried to access zdur_cart in 1 type val\n$");
    // The model is valid but no Segment relation was ever created. This path exits with the same
    // status and prints nothing, which the empty pattern checks.
    EXPECT_EXIT(
        {
            FlatModel f;
            TestUtterance u;
            features_set(u.get()->feats, "zdur_cart", value_from_object(kTypeZdurCart, &f.model));
            duration_func(u.get());
        },
        ::testing::ExitedWithCode(testhost::kFatalExitStatus), "^$");
}

}  // namespace
}  // namespace brisela::vox
