// Feature paths: navigation tokens, the 150-byte limit, defaults, feature
// function lookup order and the language record of an item.
#include <gtest/gtest.h>

#include <string>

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
