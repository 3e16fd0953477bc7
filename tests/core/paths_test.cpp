// Feature paths: navigation tokens, the 150-byte limit, defaults, feature
// function lookup order and the language record of an item.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/core.h"
#include "tools/testhost/host_os.h"
#include "tools/testhost/testhost.h"

namespace brisela::core {
namespace {

using testhost::TestUtterance;

extern "C" val* answer_fn(item*) { return const_string_value(7); }
extern "C" val* other_fn(item*) { return const_string_value(8); }

// Two words in one "BB" phrase: "la" (l a) and "casa" (k a - s a).
struct Sentence {
    TestUtterance u;
    language lang = {};
    features* lang_ffuncs = features_new();
    item *t1, *t2, *w1, *w2, *s1, *s2, *s3, *l, *a1, *k, *a2, *s, *a3, *ph;
    Sentence() {
        lang.ffuncs = lang_ffuncs;
        t1 = u.token("la", &lang);
        t2 = u.token("casa", &lang);
        w1 = u.word(t1, "la");
        w2 = u.word(t2, "casa");
        s1 = u.syllable(w1);
        l = u.segment(s1, "l");
        a1 = u.segment(s1, "a");
        s2 = u.syllable(w2, 1);
        k = u.segment(s2, "k");
        a2 = u.segment(s2, "a");
        s3 = u.syllable(w2);
        s = u.segment(s3, "s");
        a3 = u.segment(s3, "a");
        ph = u.phrase("BB");
        u.phrase_add(ph, w1);
        u.phrase_add(ph, w2);
    }
    ~Sentence() { features_delete(lang_ffuncs); }
};

TEST(Paths, NavigationTokens) {
    Sentence st;
    struct Case {
        const char* id;
        const item* from;
        const char* path;
        const char* expected;
    } cases[] = {
        {"path.1", st.k, "name", "k"},
        {"path.2", st.k, "n.name", "a"},
        {"path.3", st.a3, "n.name", "0"},
        {"path.4", st.l, "nn.name", "k"},
        {"path.5", st.l, "n.n.name", "k"},
        {"path.6", st.s, "pp.name", "k"},
        {"path.7", st.k, "R:SylStructure.parent.parent.name", "casa"},
        {"path.8", st.k, "R:SylStructure.parent.parent.R:Phrase.parent.name", "BB"},
        {"path.9", st.k, "R.SylStructure.parent.parent.R.Phrase.parent.name", "BB"},
        {"path.10", st.k, "whatever.name", "k"},
        {"path.11", st.w2, "R:SylStructure.daughtern.daughter.name", "s"},
        {"path.12", st.w2, "R:Word", "0"},
        {"path.13", st.w2, "R:Nope.name", "0"},
        {"path.14", st.w2, "R", "0"},
        {"path.15", nullptr, "name", "0"},
    };
    for (const Case& c : cases) EXPECT_STREQ(path_string(c.from, c.path), c.expected) << c.id << " " << c.path;
}

TEST(Paths, ItemPaths) {
    Sentence st;
    EXPECT_EQ(path_item(st.k, ""), st.k);
    EXPECT_EQ(path_item(st.w2, "R:Word"), st.w2);
    EXPECT_EQ(path_item(item_in(st.w2, "SylStructure"), "R:Word"), st.w2);
    EXPECT_EQ(path_item(st.s, "p.R:SylStructure.parent.parent.R:Word"), st.w2);
    EXPECT_EQ(path_item(st.k, "p.R:SylStructure.parent.parent.R:Word"), st.w1);
    EXPECT_EQ(path_item(st.a3, "n"), nullptr);
}

TEST(Paths, LengthLimit) {
    Sentence st;
    std::string ok(142, 'x');
    ok = "n." + ok + ".name";  // 149 bytes
    ASSERT_EQ(ok.size(), 149u);
    EXPECT_STREQ(path_string(st.l, ok.c_str()), "a");
    std::string too_long = ok + "x";
    EXPECT_EXIT(path_value(st.l, too_long.c_str()), testing::ExitedWithCode(testhost::kFatalExitStatus), "^$");
}

TEST(Paths, FunctionLookupOrder) {
    Sentence st;
    item_feature_set_string(st.k, "ph_vc", "stored");
    EXPECT_STREQ(path_string(st.k, "ph_vc"), "stored");
    features_set_ffunc(st.u.get()->ffuncs, "ph_vc", other_fn);
    EXPECT_STREQ(path_string(st.k, "ph_vc"), "8");  // the utterance's function shadows the feature
    features_set_ffunc(st.lang_ffuncs, "ph_vc", answer_fn);
    EXPECT_STREQ(path_string(st.k, "ph_vc"), "7");  // the language's shadows the utterance's
    // A phrase item reaches no language record: only the utterance's function answers.
    EXPECT_STREQ(path_string(st.ph, "ph_vc"), "8");
    EXPECT_EQ(path_int(st.k, "ph_vc"), 7);
}

TEST(Paths, LanguageRecordOfItems) {
    Sentence st;
    EXPECT_EQ(lang_dat_core_data_of(st.k), &st.lang);
    EXPECT_EQ(lang_dat_core_data_of(st.s2), &st.lang);
    EXPECT_EQ(lang_dat_core_data_of(st.w2), &st.lang);
    EXPECT_EQ(lang_dat_core_data_of(st.t1), &st.lang);
    EXPECT_EQ(lang_dat_core_data_of(st.ph), nullptr);
    EXPECT_EQ(lang_dat_core_data_of(item_in(st.w1, "Phrase")), &st.lang);
    item* pp = st.u.phrase("B", "PhrPun");
    item* in_punc = st.u.phrase_add(pp, st.w1);
    EXPECT_EQ(lang_dat_core_data_of(in_punc), nullptr);  // climbs to the punctuation phrase
}

// Functions that count their calls: a memo keeps the answers of the first
// (timing-free) and asks the other two every time.
int g_kept_calls = 0;
int g_timed_calls = 0;
int g_host_calls = 0;
extern "C" val* kept_fn(item*) { return ++g_kept_calls, const_string_value(3); }
extern "C" val* timed_fn(item*) { return ++g_timed_calls, const_string_value(4); }
extern "C" val* host_fn(item*) { return ++g_host_calls, const_string_value(5); }
constexpr MemoFeature kTestMemoFeatures[] = {{kept_fn, nullptr, true}, {timed_fn, nullptr, false}};
constexpr const char* kTestWrittenNames[] = {"written", nullptr};
constexpr MemoFeatures kTestMemo = {kTestMemoFeatures, 2, kTestWrittenNames};

// An answer as a text: its type and its value.
std::string answer_text(const val* v) {
    if (value_type(v) == kTypeString) return "s:" + std::string(value_as_string(v));
    if (value_type(v) == kTypeInt) return "i:" + std::to_string(value_as_int(v));
    return "t" + std::to_string(value_type(v));
}

// Every path gives with a memo, asked several times over (the memo reads a
// path once it meets it again, and may keep answers), what it gives without.
TEST(Paths, MemoGivesThePlainAnswers) {
    Sentence st;
    features_set_ffunc(st.lang_ffuncs, "kept", kept_fn);
    features_set_ffunc(st.lang_ffuncs, "timed", timed_fn);
    features_set_ffunc(st.u.get()->ffuncs, "host", host_fn);
    item_feature_set_string(st.k, "written", "w");
    const char* const paths[] = {
        "name", "n.name", "p.name", "nn.name", "pp.name", "n.n.name", "p.p.p.name", "kept", "timed", "host",
        "n.kept", "written", "R:SylStructure.parent.parent.name", "R:SylStructure.parent.parent.R:Phrase.parent.name",
        "R.SylStructure.parent.parent.R.Phrase.parent.name", "R:SylStructure.parent.R:Syllable.n.stress",
        "R:SylStructure.daughtern.daughter.name", "R:SylStructure.parent.daughter.name", "whatever.name", "..name",
        "R:Word", "R:Nope.name", "R", "R:", "n.", "", "parent.daughtern.name",
        "n.p.n.p.n.p.n.p.n.p.n.p.n.name",  // more steps than the memo reads
        "R:SylStructure.parent.R:Syllable.p.R:SylStructure.daughter.R:Segment.n.n.R:SylStructure.parent.name",
    };
    std::vector<item*> items = {nullptr, st.t1, st.t2, st.w1, st.w2, st.s1, st.s2, st.s3, st.l, st.a1,
                                st.k,    st.a2, st.s,  st.a3, st.ph};
    for (std::size_t n = 0, count = items.size(); n < count; ++n)
        for (const char* r : {"SylStructure", "Syllable", "Word", "Phrase", "Token"})
            if (item* other = items[n] ? item_in(items[n], r) : nullptr) items.push_back(other);
    std::vector<std::string> plain;
    const int kept_before = g_kept_calls, timed_before = g_timed_calls, host_before = g_host_calls;
    for (const item* i : items)
        for (const char* p : paths) plain.push_back(answer_text(path_value(i, p)));
    const int kept_plain = g_kept_calls - kept_before;
    const int timed_plain = g_timed_calls - timed_before;
    const int host_plain = g_host_calls - host_before;
    for (PathMemo::Writes writes : {PathMemo::Writes::names_and_times, PathMemo::Writes::times_only}) {
        PathMemo memo(kTestMemo, writes);
        g_kept_calls = g_timed_calls = g_host_calls = 0;
        for (int round = 0; round < 3; ++round) {
            std::size_t k = 0;
            for (const item* i : items)
                for (const char* p : paths)
                    EXPECT_EQ(answer_text(path_value(i, p, &memo)), plain[k++]) << p << " round " << round;
        }
        EXPECT_EQ(g_timed_calls, 3 * timed_plain) << "a function that reads times is asked every time";
        EXPECT_EQ(g_host_calls, 3 * host_plain) << "a function the memo does not know is asked every time";
        // How many answers survive in the memo's slots depends on where the
        // items lie; it never asks more often than the plain evaluation.
        if (writes == PathMemo::Writes::times_only) {
            EXPECT_LE(g_kept_calls, 3 * kept_plain);
        } else {
            EXPECT_EQ(g_kept_calls, 3 * kept_plain) << "nothing is kept while names may change";
        }
    }
    // The same question of the same item, asked again and again: a
    // timing-free answer is kept once the memo has read the path.
    {
        PathMemo memo(kTestMemo, PathMemo::Writes::times_only);
        g_kept_calls = 0;
        for (int round = 0; round < 5; ++round) EXPECT_EQ(answer_text(path_value(st.k, "kept", &memo)), "s:3");
        EXPECT_LE(g_kept_calls, 2) << "timing-free answers are kept";
        PathMemo plain_memo(kTestMemo, PathMemo::Writes::names_and_times);
        g_kept_calls = 0;
        for (int round = 0; round < 5; ++round) path_value(st.k, "kept", &plain_memo);
        EXPECT_EQ(g_kept_calls, 5) << "nothing is kept while names may change";
    }
    // A written feature is read again: the memo keeps no stored answer of it.
    PathMemo memo(kTestMemo, PathMemo::Writes::times_only);
    for (int round = 0; round < 2; ++round) EXPECT_STREQ(path_string(st.k, "written", &memo), "w");
    item_feature_set_string(st.k, "written", "v");
    EXPECT_STREQ(path_string(st.k, "written", &memo), "v");
}

TEST(PathsDeathTest, TypeErrors) {
    Sentence st;
    features_set_int(st.lang_ffuncs, "bad", 1);
    EXPECT_EXIT(path_value(st.k, "bad"), testing::ExitedWithCode(testhost::kFatalExitStatus),
                "^VAL: tried to access ffunc in 1 type val\n$");
    item_feature_set_int(st.t2, "lang_dat_core_data", 3);
    EXPECT_EXIT(path_value(st.k, "name"), testing::ExitedWithCode(testhost::kFatalExitStatus),
                "^VAL: tried to access lang_dat_core_data in 1 type val\n$");
}

}  // namespace
}  // namespace brisela::core
