// The language's feature functions and "gpos", reached as the host reaches
// them: the language record is filled by its own init, tokens carry it, and
// questions go through path evaluation (or, for phrase items, which reach no
// language record, through the installed function in the language's set).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "boundary/boundary.h"
#include "core/core.h"
#include "data/word_classes.h"
#include "tools/testhost/alloc_counter.h"
#include "tools/testhost/testhost.h"

namespace brisela::phonology {
namespace {

using namespace core;
using testhost::TestUtterance;

// The registration order of the language's feature functions.
const char* const kRegisteredNames[] = {
    "ph_vc",          "ph_vlng",          "ph_vheight",       "ph_vfront",      "ph_vrnd",
    "ph_ctype",       "ph_cplace",        "ph_cvox",          "word_num_syls",  "word_break",
    "word_punc",      "ssyl_in",          "ssyl_out",         "syl_in",         "syl_out",
    "ssyl_in_punc",   "ssyl_out_punc",    "syl_in_punc",      "syl_out_punc",   "syl_break",
    "syl_onsetsize",  "syl_codasize",     "accented",         "asyl_in",        "asyl_out",
    "seg_coda_fric",  "seg_onset_fric",   "seg_coda_stop",    "seg_onset_stop", "seg_coda_nasal",
    "seg_onset_nasal", "seg_coda_glide",  "seg_onset_glide",  "seg_onsetcoda",  "pos_in_syl",
    "position_type",  "sub_phrases",      "last_accent",      "next_accent",    "syl_final",
    "syl_vowel",      "segment_duration", "syl_num_phones",   "phrase_num_words", "punc_phrase_num_words",
    "phrase_num_syls", "punc_phrase_num_syls", "num_phrases", "pos_in_word",    "pos_in_phrase",
    "punc_pos_in_phrase", "pos_in_utt",   "ssyl_from",        "ssyl_to",        "language_code",
    "gpos",           "ph_vcar",
};

// The language record as the host holds it, filled by the plug-in's init.
struct LanguageFixture {
    // Every fixture has its own record, so a feature set on it in one test is not seen in the
    // next. Tokens are given this record, so the fixture has to outlive the utterance. The tests
    // declare it first, and Sentence has it as a base, which is built before the members and
    // destroyed after them.
    testhost::Language lang{&boundary::kLanguageData};

    // The installed function, called through its val like the host does.
    val* call(const char* name, item* i) {
        val* fn = features_get(lang.ffuncs(), name);
        // EXPECT_NE records the failure and goes on, so the null check on the next line is still
        // needed.
        EXPECT_NE(fn, nullptr) << name;
        // A null result can mean a missing function or a function that answered none. Only the
        // first also records a failure.
        return fn ? value_as_ffunc(fn)(i) : nullptr;
    }
    // Shows "no answer" as "(none)", which path evaluation would hide because it reads a missing
    // answer as "0". Used for items from which a path cannot reach the language's functions, such
    // as phrases.
    std::string call_string(const char* name, item* i) {
        val* v = call(name, i);
        return v ? value_as_string(v) : "(none)";
    }
};

// "man casa, el tres." in two phrases, with one punctuation phrase over all:
//   Phrase "B":  man (A: m a n, stress 0)   casa (B: k a, stress 1, accent "H*"; C: s a, accent "NONE")
//   Phrase "BB": el  (D: e l, stress 1, accent "NONE", endtone "H")   tres (E: t r e s, stress 1, endtone "NONE")
//   PhrPun "BB": man casa el tres
// Segment ends (seconds, exact binary fractions) 0.125 apart from m, with "a" of A at 0.3125.
struct Sentence : LanguageFixture {
    TestUtterance u;
    item *t1, *t2, *t3, *t4, *w1, *w2, *w3, *w4, *A, *B, *C, *D, *E, *p1, *p2, *q1;
    // Segments in spoken order: 0 to 2 are m a n, 3 and 4 are k a, 5 and 6 are s a, 7 and 8 are e
    // l, 9 to 12 are t r e s. Tests pick segments by these indexes, and each row of the segment
    // table has 13 answers in the same order.
    std::vector<item*> segs;
    Sentence() {
        t1 = u.token("man", lang.record());
        t2 = u.token("casa", lang.record());
        item_feature_set_string(t2, "punc", ",");
        t3 = u.token("el", lang.record());
        t4 = u.token("tres", lang.record());
        item_feature_set_string(t4, "punc", ".");
        w1 = u.word(t1, "man");
        w2 = u.word(t2, "casa");
        w3 = u.word(t3, "el");
        w4 = u.word(t4, "tres");
        // Syllables are made in spoken order, each followed at once by its segments. The expected
        // counts of syllables before and after depend on this order, so a new syllable in the
        // middle shifts most rows.
        A = u.syllable(w1, 0);
        add(A, {"m", "a", "n"});
        B = u.syllable(w2, 1);
        item_feature_set_string(B, "accent", "H*");
        add(B, {"k", "a"});
        C = u.syllable(w2, 0);
        item_feature_set_string(C, "accent", "NONE");
        add(C, {"s", "a"});
        D = u.syllable(w3, 1);
        // D has no accent of its own but does have an end tone, while E below has the end tone
        // "NONE" and no accent feature. Together they check that either feature can make a
        // syllable accented and that "NONE" counts as absent.
        item_feature_set_string(D, "accent", "NONE");
        item_feature_set_string(D, "endtone", "H");
        add(D, {"e", "l"});
        E = u.syllable(w4, 1);
        item_feature_set_string(E, "endtone", "NONE");
        add(E, {"t", "r", "e", "s"});
        p1 = u.phrase("B");
        u.phrase_add(p1, w1);
        u.phrase_add(p1, w2);
        p2 = u.phrase("BB");
        u.phrase_add(p2, w3);
        u.phrase_add(p2, w4);
        // A second grouping of the same words in another relation. It is not in "Phrase", so
        // num_phrases still answers 2, while the functions with "punc" in their names count across
        // both phrases.
        q1 = u.phrase("BB", "PhrPun");
        for (item* w : {w1, w2, w3, w4}) u.phrase_add(q1, w);
        float end = 0.0f;
        // The assignment inside the call both advances the running time and stores it: segment 0
        // ends at 0.125, segment 1 at 0.25 and segment 12 at 1.625. These values are exact in a
        // float, which lets the duration test compare with plain equality.
        for (item* s : segs) item_feature_set_float(s, "end", end += 0.125f);
        item_feature_set_float(segs[1], "end", 0.3125f);  // "a" of A lasts 0.1875, "n" 0.0625
    }
    // Also appends each new segment to segs, so the order of the calls fixes the indexes that
    // seg() takes.
    void add(item* syl, std::initializer_list<const char*> names) {
        for (const char* n : names) segs.push_back(u.segment(syl, n));
    }
    // The index is not checked. After construction the valid range is 0 to 12.
    item* seg(int i) { return segs[static_cast<std::size_t>(i)]; }
};

struct PathCase {
    const char* id;
    const char* path;
    // The order is that of the items handed to expect_answers, not an order stored in the row.
    std::vector<const char*> expected;  // one answer per item of the row's group
    const char* note;
};

// Asks each path of each item and compares the answers as text, so a number is expected as "2" and
// a missing answer as "0". A val that is an int needs a separate check of its type.
void expect_answers(const char* group, const std::vector<item*>& items, const std::vector<PathCase>& cases) {
    for (const PathCase& c : cases) {
        // The size is checked before indexing. A failed ASSERT returns from this helper only: the
        // remaining rows of the group are skipped, but the calling test goes on.
        ASSERT_EQ(c.expected.size(), items.size()) << c.id;
        for (std::size_t k = 0; k < items.size(); ++k)
            EXPECT_STREQ(path_string(items[k], c.path), c.expected[k])
                << c.id << " " << c.path << " on " << group << " #" << k << " " << c.note;
    }
}

// Pins the names and their order, so adding, removing or moving a registration means changing
// kRegisteredNames too.
TEST(FeatureFunctions, RegisteredInOrder) {
    LanguageFixture f;
    // A feature set lists its newest entry first.
    std::vector<std::string> names;
    for (const feature_pair* p = f.lang.ffuncs()->head; p; p = p->next) {
        // Inserting at the front turns the newest-first list back into registration order.
        names.insert(names.begin(), p->name);
        EXPECT_EQ(value_type(p->value), kTypeFFunc) << p->name;
    }
    // Stops the test on a wrong count, because the loop below indexes both lists with the same k.
    ASSERT_EQ(names.size(), std::size(kRegisteredNames));
    for (std::size_t k = 0; k < names.size(); ++k) EXPECT_EQ(names[k], kRegisteredNames[k]) << k;
}

TEST(FeatureFunctions, Words) {
    Sentence st;
    // The two position rows show which relation is used: word.4 starts again at "el" because it
    // counts inside "Phrase", while word.5 runs on to 3 because the punctuation phrase holds all
    // four words.
    expect_answers("words", {st.w1, st.w2, st.w3, st.w4},
                   {
                       {"word.1", "word_num_syls", {"1", "2", "1", "1"}, ""},
                       {"word.2", "word_break", {"1", "3", "1", "4"}, "last of B: 3, last of BB: 4"},
                       {"word.3", "word_punc", {"0", ",", "0", "."}, "no punc reads 0"},
                       {"word.4", "pos_in_phrase", {"0", "1", "0", "1"}, ""},
                       {"word.5", "punc_pos_in_phrase", {"0", "1", "2", "3"}, ""},
                       {"word.6", "gpos", {"content", "content", "det", "content"}, ""},
                       {"word.7", "R:SylStructure.word_num_syls", {"1", "2", "1", "1"}, "the same thing"},
                       {"word.8", "R:Phrase.word_break", {"1", "3", "1", "4"}, "from the Phrase item"},
                       // Phrase questions asked of a word answer for its own "Phrase" item.
                       {"word.9", "phrase_num_words", {"0", "0", "0", "0"}, "the word's Phrase item has no daughters"},
                       {"word.10", "phrase_num_syls", {"0", "0", "0", "0"}, ""},
                       {"word.11", "num_phrases", {"2", "2", "2", "2"}, "counts the words of its phrase"},
                       {"word.12", "pos_in_utt", {"0", "1", "0", "1"}, "position among the phrase's words"},
                       {"word.13", "punc_phrase_num_words", {"0", "0", "0", "0"}, ""},
                       {"word.14", "language_code", {"0", "0", "0", "0"}, "set nowhere"},
                   });
}

TEST(FeatureFunctions, Syllables) {
    Sentence st;
    // A syllable does not count itself: B is stressed, yet ssyl_in is 0 for B and 1 for C. The
    // plain counts stop at the phrase and the "punc" ones go on, so E has one stressed syllable
    // before it in its phrase (D) but two in the punctuation phrase (B and D). Distances use two
    // conventions: from D back to B, ssyl_from counts steps and gives 2, while last_accent counts
    // the syllables between and gives 1. Both of these cross the phrase boundary.
    expect_answers("syllables", {st.A, st.B, st.C, st.D, st.E},
                   {
                       {"syl.1", "ssyl_in", {"0", "0", "1", "0", "1"}, ""},
                       {"syl.2", "ssyl_out", {"1", "0", "0", "1", "0"}, ""},
                       {"syl.3", "syl_in", {"0", "1", "2", "0", "1"}, ""},
                       {"syl.4", "syl_out", {"2", "1", "0", "1", "0"}, ""},
                       {"syl.5", "ssyl_in_punc", {"0", "0", "1", "1", "2"}, ""},
                       {"syl.6", "ssyl_out_punc", {"3", "2", "2", "1", "0"}, ""},
                       {"syl.7", "syl_in_punc", {"0", "1", "2", "3", "4"}, ""},
                       {"syl.8", "syl_out_punc", {"4", "3", "2", "1", "0"}, ""},
                       {"syl.9", "syl_break", {"1", "0", "3", "1", "4"}, "not word-final: 0"},
                       {"syl.10", "syl_onsetsize", {"1", "1", "1", "0", "2"}, ""},
                       {"syl.11", "syl_codasize", {"1", "0", "0", "1", "1"}, ""},
                       {"syl.12", "accented", {"0", "1", "0", "1", "0"}, "accent NONE with endtone H counts"},
                       {"syl.13", "asyl_in", {"0", "0", "1", "0", "1"}, ""},
                       {"syl.14", "asyl_out", {"1", "0", "0", "0", "0"}, ""},
                       {"syl.15", "position_type", {"single", "initial", "final", "single", "single"}, ""},
                       {"syl.16", "sub_phrases", {"0", "0", "0", "1", "1"}, ""},
                       {"syl.17", "last_accent", {"0", "1", "0", "1", "0"}, "no accent before B: all (1) before"},
                       {"syl.18", "next_accent", {"0", "1", "0", "1", "0"}, "none after D: all (1) after"},
                       {"syl.19", "syl_final", {"1", "0", "1", "1", "1"}, ""},
                       {"syl.20", "syl_vowel", {"a", "a", "a", "e", "e"}, ""},
                       {"syl.21", "pos_in_word", {"0", "0", "1", "0", "0"}, ""},
                       {"syl.22", "ssyl_from", {"0", "0", "1", "2", "1"}, ""},
                       {"syl.23", "ssyl_to", {"1", "2", "1", "1", "0"}, ""},
                       {"syl.24", "R:SylStructure.ssyl_in", {"0", "0", "1", "0", "1"}, "S is the Syllable item"},
                       {"syl.25", "R:SylStructure.parent.word_num_syls", {"1", "2", "2", "1", "1"}, ""},
                   });
    // "syl_num_phones" is an int val.
    const int phones[] = {3, 2, 2, 2, 4};
    const item* syls[] = {st.A, st.B, st.C, st.D, st.E};
    for (int k = 0; k < 5; ++k) {
        // The type is checked first, then the number, so a text "3" in place of the int 3 would
        // fail here although it would read the same through path_string.
        val* v = path_value(syls[k], "syl_num_phones");
        EXPECT_EQ(value_type(v), kTypeInt) << k;
        EXPECT_EQ(value_as_int(v), phones[k]) << k;
        // Compares pointers: the answer has to be the shared cell for that number, not a new val
        // with an equal number.
        EXPECT_EQ(v, const_int_value(phones[k])) << "the constant cell";
    }
}

TEST(FeatureFunctions, Segments) {
    Sentence st;
    // m a n | k a | s a | e l | t r e s
    std::vector<item*> all(st.segs.begin(), st.segs.end());
    // Questions about the coda or onset are answered for the whole syllable, so all its segments
    // give the same answer: the final s of "tres" makes seg_coda_fric 1 for t, r, e and s alike.
    // By contrast, seg_onsetcoda and pos_in_syl are about the segment itself. For "tres" they give
    // onset, onset, coda, coda and 0, 1, 2, 3.
    expect_answers("segments", all,
                   {
                       {"seg.1", "ph_vc", {"-", "+", "-", "-", "+", "-", "+", "+", "-", "-", "-", "+", "-"}, ""},
                       {"seg.2", "seg_coda_fric", {"0", "0", "0", "0", "0", "0", "0", "0", "0", "1", "1", "1", "1"}, ""},
                       {"seg.3", "seg_onset_fric", {"0", "0", "0", "0", "0", "1", "1", "0", "0", "0", "0", "0", "0"}, ""},
                       {"seg.4", "seg_coda_stop", {"0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"},
                        "tests ctype s, which no phone has"},
                       {"seg.5", "seg_onset_stop", {"0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"},
                        "k and t are stops yet answer 0"},
                       {"seg.6", "seg_coda_nasal", {"1", "1", "1", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}, ""},
                       {"seg.7", "seg_onset_nasal", {"1", "1", "1", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}, ""},
                       {"seg.8", "seg_coda_glide", {"0", "0", "0", "0", "0", "0", "0", "1", "1", "0", "0", "0", "0"},
                        "the lateral l answers"},
                       {"seg.9", "seg_onset_glide", {"0", "0", "0", "0", "0", "0", "0", "0", "0", "1", "1", "1", "1"},
                        "the rhotic r answers"},
                       {"seg.10", "seg_onsetcoda",
                        {"onset", "coda", "coda", "onset", "coda", "onset", "coda", "coda", "coda", "onset", "onset",
                         "coda", "coda"},
                        "a vowel with no vowel after it is coda"},
                       {"seg.11", "pos_in_syl", {"0", "1", "2", "0", "1", "0", "1", "0", "1", "0", "1", "2", "3"}, ""},
                       {"seg.12", "R:SylStructure.parent.syl_onsetsize",
                        {"1", "1", "1", "1", "1", "1", "1", "0", "0", "2", "2", "2", "2"}, ""},
                       {"seg.13", "R:SylStructure.parent.parent.R:Phrase.parent.name",
                        {"B", "B", "B", "B", "B", "B", "B", "BB", "BB", "BB", "BB", "BB", "BB"}, ""},
                   });
}

TEST(FeatureFunctions, PhoneFeatures) {
    Sentence st;
    // One segment is enough, because phone questions depend on its name alone, and the name is
    // replaced for every case.
    item* s = st.seg(0);
    struct Case {
        const char* id;
        const char* phone;
        const char* expected;  // vc cvox vheight vfront vrnd ctype cplace vlng vcar
        const char* note;
    } cases[] = {
        {"ph.1", "a", "+ 0 3 2 - 0 0 0 0", ""},
        {"ph.2", "o", "+ 0 2 3 + 0 0 0 0", ""},
        {"ph.3", "jj", "- + 0 0 0 p f 0 0", "irregular row"},
        {"ph.4", "lj", "- + 0 0 0 p l 0 0", "irregular row"},
        {"ph.5", "ch", "- - 0 0 0 a p 0 0", ""},
        {"ph.6", "pau", "0 0 0 0 0 0 0 0 0", "silence: 0 everywhere"},
        {"ph.7", "e1", "0 0 0 0 0 0 0 0 0", "raw names: a stress digit makes it unknown"},
        {"ph.8", "zz", "0 0 0 0 0 0 0 0 0", "unknown phone"},
    };
    // The order must match the columns of the expected texts. For "ch" the answers "- - 0 0 0 a p
    // 0 0" mean vc "-", cvox "-", three vowel features 0, ctype a, cplace p, and 0 for the last
    // two.
    const char* const funcs[] = {"ph_vc", "ph_cvox", "ph_vheight", "ph_vfront", "ph_vrnd",
                                 "ph_ctype", "ph_cplace", "ph_vlng", "ph_vcar"};
    for (const Case& c : cases) {
        // The name is changed in place between questions, so an answer remembered per segment
        // would fail from the second case on.
        item_feature_set_string(s, "name", c.phone);
        std::string got;
        for (const char* fn : funcs) got += std::string(got.empty() ? "" : " ") + path_string(s, fn);
        EXPECT_EQ(got, c.expected) << c.id << " " << c.phone << " " << c.note;
    }
    // The answers are the phone set's constant cells.
    item_feature_set_string(s, "name", "a");
    // A reference count of -1 marks a constant cell. The name had to go back to "a" first, since
    // the last case left an unknown phone there.
    EXPECT_EQ(path_value(s, "ph_vc")->first.atom.ref_count, -1);
    // A function shadows a stored feature of the same name.
    item_feature_set_string(s, "ph_vc", "stored");
    EXPECT_STREQ(path_string(s, "ph_vc"), "+");
}

TEST(FeatureFunctions, PhraseItems) {
    Sentence st;
    // Phrase items reach no language record: the host's function set decides.
    EXPECT_STREQ(path_string(st.p1, "phrase_num_words"), "0");
    // phr.3 and phr.11 ask about the same item: q1 has four words in the punctuation relation but
    // answers 0 to phrase_num_words, which looks at "Phrase". The syllable counts are sums over
    // the words: 1 + 2 for p1, 1 + 1 for p2 and 5 for q1.
    struct Case {
        const char* id;
        const char* name;
        item* phrase;
        const char* expected;
    } cases[] = {
        {"phr.1", "phrase_num_words", st.p1, "2"},
        {"phr.2", "phrase_num_words", st.p2, "2"},
        {"phr.3", "punc_phrase_num_words", st.q1, "4"},
        {"phr.4", "phrase_num_syls", st.p1, "3"},
        {"phr.5", "phrase_num_syls", st.p2, "2"},
        {"phr.6", "punc_phrase_num_syls", st.q1, "5"},
        {"phr.7", "num_phrases", st.p1, "2"},
        {"phr.8", "num_phrases", st.p2, "2"},
        {"phr.9", "pos_in_utt", st.p1, "0"},
        {"phr.10", "pos_in_utt", st.p2, "1"},
        {"phr.11", "phrase_num_words", st.q1, "0"},
    };
    // Goes straight to the installed function, since a path on these items has no function set to
    // look in, as the "0" above shows.
    for (const Case& c : cases) EXPECT_EQ(st.call_string(c.name, c.phrase), c.expected) << c.id << " " << c.name;

    // A host that copies the language's functions into the utterance's set
    // lets paths that end on phrases find them.
    for (const feature_pair* p = st.lang.ffuncs()->head; p; p = p->next)
        features_set(st.u.get()->ffuncs, p->name, p->value);
    // The path climbs from syllable to word, switches to the word's "Phrase" item and climbs to
    // p1. The function is looked up only there, at the last step, so it is the utterance's set
    // that has to hold it.
    EXPECT_STREQ(path_string(st.A, "R:SylStructure.parent.R:Phrase.parent.phrase_num_words"), "2");
    EXPECT_STREQ(path_string(st.E, "R:SylStructure.parent.R:Phrase.parent.phrase_num_syls"), "2");
    EXPECT_STREQ(path_string(st.p2, "pos_in_utt"), "1");
}

// Follows one val through its life: first answer, repeated answer, changed times, sharing, and
// missing times. The steps build on each other, since each leaves its changed "end" values behind
// for the next.
TEST(FeatureFunctions, SegmentDuration) {
    Sentence st;
    // The first segment answers with its own "end" val.
    EXPECT_EQ(path_value(st.seg(0), "segment_duration"), item_feature(st.seg(0), "end"));
    // Kept so that the repeated question below can be compared by address.
    val* d = path_value(st.seg(1), "segment_duration");
    EXPECT_EQ(value_type(d), kTypeFloat);
    EXPECT_EQ(value_as_float(d), 0.1875f) << "0.3125 - 0.125";
    EXPECT_EQ(value_as_float(path_value(st.seg(2), "segment_duration")), 0.0625f) << "0.375 - 0.3125";
    // Segment 3 opens syllable B, but the time subtracted is that of n in the syllable before: 0.5
    // - 0.375. The previous segment comes from the segment order, even when the question is asked
    // from "SylStructure".
    EXPECT_EQ(value_as_float(path_value(st.seg(3), "R:SylStructure.segment_duration")), 0.125f);
    // Asked again with unchanged times: the same val, nothing allocated.
    const std::uint64_t before = testhost::allocation_count();
    EXPECT_EQ(path_value(st.seg(1), "segment_duration"), d);
    EXPECT_EQ(testhost::allocation_count(), before);
    // New times give the new difference.
    item_feature_set_float(st.seg(1), "end", 0.5f);
    // 0.5 - 0.125. The stored val is not trusted blindly: a changed end time changes the answer.
    EXPECT_EQ(value_as_float(path_value(st.seg(1), "segment_duration")), 0.375f);
    // Segment 2 still ends at 0.375 while its predecessor now ends at 0.5. The difference is
    // returned as it is, not cut off at zero.
    EXPECT_EQ(value_as_float(path_value(st.seg(2), "segment_duration")), -0.125f);
    // Released once by a caller that caches answers (share, then release), the val stays with the segment.
    val* held = path_value(st.seg(2), "segment_duration");
    // The share takes one reference and the release gives it back, so the count is where it was. A
    // release without the share would take away the reference the segment relies on.
    value_release(value_share(held));
    EXPECT_EQ(value_as_float(path_value(st.seg(2), "segment_duration")), -0.125f);
    // A missing "end": "0"; a first segment without one answers none, read as "0".
    features_remove(st.seg(4)->contents->feats, "end");
    // Segment 4 lacks its own end time. Segment 5, next, has one but cannot subtract its
    // predecessor's.
    EXPECT_STREQ(path_string(st.seg(4), "segment_duration"), "0");
    EXPECT_STREQ(path_string(st.seg(5), "segment_duration"), "0") << "previous end missing";
    features_remove(st.seg(0)->contents->feats, "end");
    EXPECT_STREQ(path_string(st.seg(0), "segment_duration"), "0");
    // The path above reads "0" for this same case. Only the direct call shows that the function
    // answered no val at all.
    EXPECT_EQ(st.call("segment_duration", st.seg(0)), nullptr);
    // Not a segment.
    EXPECT_STREQ(path_string(st.A, "segment_duration"), "0");
}

TEST(FeatureFunctions, LanguageCode) {
    Sentence st;
    // Set on the utterance only, to see the fallback before the language has a code of its own.
    features_set_string(st.u.get()->feats, "language_code", "es-US");
    EXPECT_STREQ(path_string(st.seg(0), "language_code"), "es-US") << "the utterance's when the language has none";
    EXPECT_EQ(st.call_string("language_code", st.p1), "es-US") << "a phrase reaches only the utterance";
    // From here both places hold a code and differ, so the next answers show that the language's
    // comes first.
    features_set_string(st.lang.feats(), "language_code", "es-ES");
    EXPECT_STREQ(path_string(st.seg(0), "language_code"), "es-ES");
    EXPECT_STREQ(path_string(st.w2, "language_code"), "es-ES");
}

TEST(FeatureFunctions, WordPunctuationOfTokens) {
    LanguageFixture f;
    TestUtterance u;
    // A token "21" read as two words: only the last carries the token's punctuation.
    item* t = u.token("21", f.lang.record());
    item_feature_set_string(t, "punc", "?");
    item* a = u.word(t, "veinti");
    item* b = u.word(t, "uno");
    // A word without a token has no way to the language record, which is why it is asked through
    // the fixture below.
    item* loose = u.word(nullptr, "suelta");
    // Uses path_value, because the point is that a val exists and holds an empty text. A missing
    // answer would read "0" instead.
    val* empty = path_value(a, "word_punc");
    EXPECT_EQ(value_type(empty), kTypeString);
    EXPECT_STREQ(value_as_string(empty), "") << "not the last word of its token";
    EXPECT_STREQ(path_string(b, "word_punc"), "?");
    // Same address: the punctuation is handed on from the token, not copied.
    EXPECT_EQ(path_value(b, "word_punc"), item_feature(t, "punc")) << "the token's own val";
    EXPECT_EQ(f.call_string("word_punc", loose), "0") << "no Token item";
    // Without a phrase: word_break 1; syllables read 1 as their break.
    item* s = u.syllable(b, 1);
    u.segment(s, "u");
    EXPECT_STREQ(path_string(b, "word_break"), "1");
    EXPECT_STREQ(path_string(s, "syl_break"), "1");
}

// Counts above 19 are answered as 19. The word has 25 syllables, so counts fall on both sides of
// the limit.
TEST(FeatureFunctions, LongWordCapsCounts) {
    LanguageFixture f;
    TestUtterance u;
    item* t = u.token("largo", f.lang.record());
    item* w = u.word(t, "largo");
    item* p = u.phrase("BB");
    u.phrase_add(p, w);
    std::vector<item*> syls;
    for (int k = 0; k < 25; ++k) {
        // Only the first syllable is stressed, which gives known distances: from syllable 10 it is
        // 10 steps back, from syllable 22 it is 22.
        syls.push_back(u.syllable(w, k == 0 ? 1 : 0));
        for (const char* n : {"t", "a", "s"}) u.segment(syls.back(), n);
    }
    EXPECT_STREQ(path_string(w, "word_num_syls"), "19") << "25 syllables";
    EXPECT_STREQ(f.call_string("phrase_num_syls", p).c_str(), "19");
    EXPECT_EQ(path_value(syls[3], "syl_num_phones"), const_int_value(3));
    // 24 syllables stand before this one and 24 stand after the first one, so both directions meet
    // the limit.
    EXPECT_STREQ(path_string(syls[24], "syl_in"), "19");
    EXPECT_STREQ(path_string(syls[0], "syl_out"), "19");
    EXPECT_STREQ(path_string(syls[24], "pos_in_word"), "19");
    EXPECT_STREQ(path_string(syls[22], "ssyl_from"), "19") << "22 back to the stressed first";
    // Below the limit the true distance is answered.
    EXPECT_STREQ(path_string(syls[10], "ssyl_from"), "10");
    EXPECT_STREQ(path_string(syls[10], "ssyl_to"), "0") << "none after";
    EXPECT_STREQ(path_string(syls[24], "last_accent"), "19") << "no accent: all 24 previous";
    EXPECT_STREQ(path_string(syls[5], "position_type"), "mid");
    EXPECT_STREQ(path_string(syls[0], "position_type"), "initial");
    EXPECT_STREQ(path_string(syls[24], "position_type"), "final");
    // The last syllable takes the break of its word, which is 4 at the end of a "BB" phrase. A
    // syllable inside the word has 0, as the next line shows.
    EXPECT_STREQ(path_string(syls[24], "syl_break"), "4");
    EXPECT_STREQ(path_string(syls[23], "syl_break"), "0");
}

TEST(FeatureFunctions, GlideAndStopQuestions) {
    LanguageFixture f;
    TestUtterance u;
    // All the cases add their syllables to this one word. They do not disturb each other, because
    // the questions look only at the syllable of the segment asked.
    item* w = u.word(u.token("x", f.lang.record()), "x");
    struct Case {
        const char* id;
        std::vector<const char*> phones;  // one syllable; the question is asked of its first segment
        const char* coda;
        const char* onset;
        const char* note;
    } cases[] = {
        {"glide.1", {"m", "a", "r"}, "1", "0", "rhotic coda"},
        {"glide.2", {"rr", "a"}, "0", "1", "rhotic onset"},
        {"glide.3", {"l", "a", "l"}, "1", "1", "laterals"},
        {"glide.4", {"j", "a", "w"}, "0", "0", "the glides j and w (ctype g) do not count"},
        {"glide.5", {"a", "r", "e"}, "0", "0", "an r between vowels is neither onset nor coda"},
    };
    // The coda is what follows the last vowel and the onset what precedes the first. In m a r the
    // r is after the vowel, so the coda answer is 1, and the m before it is no lateral or rhotic,
    // so the onset answer is 0. In a r e nothing stands outside the vowels, so both are 0.
    for (const Case& c : cases) {
        item* syl = u.syllable(w, 0);
        item* first = nullptr;
        for (const char* n : c.phones) {
            item* s = u.segment(syl, n);
            // Keeps the first segment even when it is the vowel itself, as in glide.5.
            if (!first) first = s;
        }
        EXPECT_STREQ(path_string(first, "seg_coda_glide"), c.coda) << c.id << " " << c.note;
        EXPECT_STREQ(path_string(first, "seg_onset_glide"), c.onset) << c.id << " " << c.note;
    }
    // The stop questions ask for ctype "s", which no phone has: stops on both sides answer "0".
    item* syl = u.syllable(w, 0);
    // The syllable is k a t, with a stop on each side of the vowel.
    item* k = u.segment(syl, "k");
    u.segment(syl, "a");
    u.segment(syl, "t");
    EXPECT_STREQ(path_string(k, "seg_coda_stop"), "0");
    EXPECT_STREQ(path_string(k, "seg_onset_stop"), "0");
    // Shows that k is a known phone with its own ctype, so the zeros above do not come from a
    // failed lookup.
    EXPECT_STREQ(path_string(k, "ph_ctype"), "p");
}

// Pins the answers for incomplete structures: no vowel, no phrase, no segments, no word. Each has
// a fixed default, and none of the calls may fail.
TEST(FeatureFunctions, MissingStructure) {
    LanguageFixture f;
    TestUtterance u;
    item* t = u.token("x", f.lang.record());
    item* w = u.word(t, "x");
    item* syl = u.syllable(w, 1);
    // A syllable without a vowel, in no phrase.
    item* seg = u.segment(syl, "s");
    u.segment(syl, "t");
    EXPECT_STREQ(path_string(syl, "syl_vowel"), "0");
    EXPECT_STREQ(path_string(syl, "syl_onsetsize"), "2") << "no vowel: all segments";
    EXPECT_STREQ(path_string(syl, "syl_codasize"), "2");
    EXPECT_STREQ(path_string(seg, "seg_onset_fric"), "1");
    EXPECT_STREQ(path_string(seg, "seg_coda_fric"), "1");
    // Onset needs a vowel later in the syllable. There is none, so the answer is coda.
    EXPECT_STREQ(path_string(seg, "seg_onsetcoda"), "coda");
    // No phrase: the bound of the walk is never met, so it runs to the end.
    EXPECT_STREQ(path_string(syl, "syl_in"), "0");
    EXPECT_STREQ(path_string(syl, "sub_phrases"), "0");
    // A syllable with no segments and no word.
    item* bare = testhost::relation_append(u.rel("Syllable"));
    EXPECT_EQ(f.call_string("syl_onsetsize", bare), "0");
    // Without a word there are no neighbours inside one, so the syllable counts as alone in it,
    // final, and at position 0.
    EXPECT_EQ(f.call_string("position_type", bare), "single");
    EXPECT_EQ(f.call_string("syl_final", bare), "1");
    EXPECT_EQ(f.call_string("syl_break", bare), "1");
    EXPECT_EQ(f.call_string("pos_in_word", bare), "0");
    // An int val of 0, not a missing answer.
    EXPECT_EQ(value_as_int(f.call("syl_num_phones", bare)), 0);
}

TEST(FeatureFunctions, WalksWithoutBoundRunToTheEnd) {
    LanguageFixture f;
    TestUtterance u;
    // Three words; only the middle one is in a phrase. A syllable of the last
    // word finds no phrase start, so "syl_in" counts back to the utterance start.
    item* w[3];
    item* s[3];
    for (int k = 0; k < 3; ++k) {
        w[k] = u.word(u.token("pa", f.lang.record()), "pa");
        s[k] = u.syllable(w[k], 1);
        u.segment(s[k], "p");
        u.segment(s[k], "a");
    }
    // Leaves the first and the last word outside any phrase while the middle one is a whole phrase
    // by itself.
    item* p = u.phrase("BB");
    u.phrase_add(p, w[1]);
    // Both earlier syllables are counted, including the one that lies in a phrase. All three are
    // stressed, so ssyl_in gives the same 2.
    EXPECT_STREQ(path_string(s[2], "syl_in"), "2");
    EXPECT_STREQ(path_string(s[2], "ssyl_in"), "2");
    // The same in the other direction: the two later syllables are counted.
    EXPECT_STREQ(path_string(s[0], "syl_out"), "2");
    // This syllable is both first and last in its phrase, so nothing is counted on either side
    // although it has neighbours.
    EXPECT_STREQ(path_string(s[1], "syl_in"), "0") << "in a phrase the bound holds";
    EXPECT_STREQ(path_string(s[1], "syl_out"), "0");
}

TEST(Gpos, WordClasses) {
    struct Case {
        const char* id;
        const char* word;
        const char* expected;
        const char* note;
    } cases[] = {
        {"gpos.1", "qu\xE9", "wp", ""},
        {"gpos.2", "Qu\xE9", "content", "byte-exact: capitals are content"},
        {"gpos.3", "que", "content", "not listed"},
        {"gpos.4", "a", "in", "first member of the first list"},
        {"gpos.5", "tras", "in", "last member"},
        {"gpos.6", "seg\xFAn", "in", ""},
        {"gpos.7", "c\xF3mo", "wp", ""},
        {"gpos.8", "como", "in", ""},
        {"gpos.9", "los", "det", ""},
        {"gpos.10", "\xE9l", "pps", ""},
        {"gpos.11", "el", "det", ""},
        {"gpos.12", "vuestros", "pps$", ""},
        {"gpos.13", "y", "cc", "last list, last member"},
        {"gpos.14", "as\xED", "cc", ""},
        {"gpos.15", "in", "content", "a class name is no member"},
        {"gpos.16", "", "content", ""},
        {"gpos.17", "qu\xC3\xA9", "content", "UTF-8 bytes are no Latin-9 word"},
    };
    LanguageFixture f;
    TestUtterance u;
    item* t = u.token("w", f.lang.record());
    item* w = u.word(t, "w");
    for (const Case& c : cases) {
        // The same word is renamed for each case, so the class has to be looked up from the
        // current name every time.
        item_feature_set_string(w, "name", c.word);
        EXPECT_STREQ(path_string(w, "gpos"), c.expected) << c.id << " " << c.note;
        // The word's item in another relation sees the new name too, so the answer does not depend
        // on which item is asked.
        EXPECT_STREQ(path_string(item_in(w, "SylStructure"), "gpos"), c.expected) << c.id << " any relation";
    }
    // The class val is the list's own constant cell.
    item_feature_set_string(w, "name", "y");
    // Each list starts with the class name at index 0 and its members follow from index 1. "y" is
    // in list 5, so the answer is that list's first cell itself. This layout is also why "in" in
    // gpos.15 must not match.
    EXPECT_EQ(path_value(w, "gpos"), data::gpos_classes[5][0]);
    // A word with no name, and one whose name is no text.
    item* nameless = u.word(t, "x");
    // Takes the name away, so the lookup has no text to compare and falls back to "content". An
    // int name ends the same way.
    features_remove(nameless->contents->feats, "name");
    EXPECT_STREQ(path_string(nameless, "gpos"), "content");
    item_feature_set_int(nameless, "name", 5);
    EXPECT_STREQ(path_string(nameless, "gpos"), "content");
}

// Checks the layout that the lookup depends on: class name first, then the members, then a null
// pointer as the end.
TEST(Gpos, TableCounts) {
    // Members only: neither the class name at index 0 nor the closing null is counted. Update the
    // number when a word is added to a list.
    const std::size_t members[] = {35, 16, 19, 20, 14, 18};
    const char* const names[] = {"in", "wp", "det", "pps", "pps$", "cc"};
    // An ASSERT, since the loop below reads six lists.
    ASSERT_EQ(std::size(data::gpos_classes), 6u);
    for (int k = 0; k < 6; ++k) {
        val* const* list = data::gpos_classes[k];
        EXPECT_STREQ(value_as_string(list[0]), names[k]);
        std::size_t n = 0;
        // The null pointer is the only end mark. A list without one would be read past its end.
        while (list[1 + n]) {
            EXPECT_EQ(list[1 + n]->first.atom.ref_count, -1);
            ++n;
        }
        EXPECT_EQ(n, members[k]) << names[k];
    }
    // The list has 16 members at indexes 1 to 16, so this is the last one.
    EXPECT_STREQ(value_as_string(data::gpos_classes[1][16]), "qu\xE9");
    EXPECT_STREQ(value_as_string(data::gpos_classes[4][1]), "mi");
}

// Evaluation allocates nothing: thousands of path evaluations and feature
// function calls over a built utterance leave the allocation count unchanged.
TEST(FeatureFunctions, EvaluationAllocatesNothing) {
    Sentence st;
    // Items of each kind: tokens, words, syllables and phrases, with the 13 segments added below,
    // 27 in all.
    std::vector<item*> items = {st.t1, st.t2, st.w1, st.w2, st.w3, st.w4, st.A, st.B,
                                st.C,  st.D,  st.E,  st.p1, st.p2, st.q1};
    items.insert(items.end(), st.segs.begin(), st.segs.end());
    // The count is fixed before the loop, which would otherwise chase its own additions. Indexes
    // are used because push_back can move the storage and make iterators invalid.
    const std::size_t own = items.size();
    // Adds the "SylStructure" counterpart of each item, which gives 54 entries and covers
    // questions asked from another relation.
    for (std::size_t k = 0; k < own; ++k) items.push_back(item_in(items[k], "SylStructure"));
    // Some of these paths lead nowhere, such as the relation "Nope" or two steps back from the
    // first item. A failed evaluation must not allocate either.
    const char* const paths[] = {"name", "n.name", "p.p.name", "R:SylStructure.parent.parent.R:Phrase.parent.name",
                                 "R:Token.parent.punc", "daughtern.name", "R:Nope.name",
                                 "R:SylStructure.parent.R:Phrase.parent.daughter.R:SylStructure.daughter.stress"};
    // Warm-up: "segment_duration" keeps its first answer on each segment.
    for (item* i : items)
        for (const char* name : kRegisteredNames) path_value(i, name);
    // Read only after the vectors are filled and the first durations exist, so any growth from
    // here on comes from the questions themselves.
    const std::uint64_t before = testhost::allocation_count();
    int evaluations = 0;
    // Later rounds repeat the same questions, so an allocation on repeated use would show as well.
    for (int round = 0; round < 4; ++round) {
        for (item* i : items) {
            for (const char* name : kRegisteredNames) {
                path_value(i, name);
                ++evaluations;
                // Phrase items reach no phone set: the host never asks them phone questions.
                if (lang_dat_core_data_of(i)) {
                    // Uses call and not call_string, whose std::string could allocate and spoil
                    // the count.
                    st.call(name, i);
                    ++evaluations;
                }
            }
            for (const char* path : paths) {
                path_value(i, path);
                // The same path is also resolved to an item, so both kinds of evaluation are
                // measured and both are counted.
                path_item(i, path);
                evaluations += 2;
            }
        }
    }
    EXPECT_EQ(testhost::allocation_count(), before) << evaluations << " evaluations";
    // Guards against an empty run that would pass for free. With 54 entries, 57 names and 8 paths
    // evaluated two ways, one round makes at least 54 x 73 = 3942 evaluations.
    EXPECT_GT(evaluations, 3000);
}

}  // namespace
}  // namespace brisela::phonology
