// The rewrite-rule engine on its own: contexts read backwards and forwards,
// backtracking over alternatives, the empty alternative, the "*" and "+"
// repeat sets (which no table of ours uses), text ends and output bounds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/phonology/support.h"

namespace brisela::phonology_test {
namespace {

// A set is a null-terminated list of alternative texts, and a context below is a null-terminated
// list of sets. "*" and "+" are sets of their own that act on the set listed just before them.
constexpr const char* kHash[] = {"#", nullptr};
constexpr const char* kA[] = {"a", nullptr};
constexpr const char* kStar[] = {"*", nullptr};
constexpr const char* kPlus[] = {"+", nullptr};
constexpr const char* kAbOrA[] = {"ab", "a", nullptr};
constexpr const char* kBc[] = {"bc", nullptr};
constexpr const char* kXaOrA[] = {"xa", "a", nullptr};
constexpr const char* kQ[] = {"q", nullptr};
// The empty text comes first, so this set can match without using any character.
constexpr const char* kEmptyOrQ[] = {"", "q", nullptr};
constexpr const char* kEmptySet[] = {nullptr};

constexpr RuleSet kNone[] = {nullptr};
// Contexts are written in reading order even on the left side, where matching runs backwards from
// the letters: for "#aaab#" at 4 the three a are taken first, then "#".
constexpr RuleSet kHashAStar[] = {kHash, kA, kStar, nullptr};  // # a*
constexpr RuleSet kHashAPlus[] = {kHash, kA, kPlus, nullptr};  // # a+
constexpr RuleSet kAPlusHash[] = {kA, kPlus, kHash, nullptr};  // a+ #
constexpr RuleSet kAbOrAThenBc[] = {kAbOrA, kBc, nullptr};
constexpr RuleSet kQThenXaOrA[] = {kQ, kXaOrA, nullptr};
constexpr RuleSet kEmptyOrQCtx[] = {kEmptyOrQ, nullptr};
// The null first entry of kEmptySet closes the context, so kQ after it is not required: "#b" fits
// at 1 with no q in the text.
constexpr RuleSet kEndedByEmptySet[] = {kHash, kEmptySet, kQ, nullptr};  // only "#" counts
constexpr RuleSet kHashHash[] = {kHash, kHash, nullptr};

// p is the index where the rule's letters must start, so b in "#ab#" is tested with p = 2.
bool fits(const rewrite_rule& r, const char* text, std::size_t p) {
    return phonology::rule_fits(r, text, std::strlen(text), p);
}

TEST(RewriteRules, StarRepeatsTheSetBeforeIt) {
    const rewrite_rule r = {kHashAStar, "b", kNone, "X|"};
    EXPECT_TRUE(fits(r, "#aaab#", 4));
    EXPECT_TRUE(fits(r, "#b#", 1)) << "zero repetitions";
    // One a is taken and c stands where "#" is needed; with no repetition, a stands there instead.
    EXPECT_FALSE(fits(r, "#cab#", 3));
}

TEST(RewriteRules, PlusNeedsOneRepetition) {
    const rewrite_rule r = {kHashAPlus, "b", kNone, "X|"};
    EXPECT_TRUE(fits(r, "#ab#", 2));
    EXPECT_TRUE(fits(r, "#aab#", 3));
    EXPECT_FALSE(fits(r, "#b#", 1));
    const rewrite_rule right = {kNone, "b", kAPlusHash, "X|"};
    // Both a are taken, then "#" follows. In "#bac#" the set takes one a and meets c.
    EXPECT_TRUE(fits(right, "#baa#", 1));
    EXPECT_FALSE(fits(right, "#b#", 1));
    EXPECT_FALSE(fits(right, "#bac#", 1));
}

TEST(RewriteRules, AlternativesBacktrack) {
    const rewrite_rule right = {kNone, "x", kAbOrAThenBc, "X|"};
    EXPECT_TRUE(fits(right, "xabc", 0)) << "ab fails on the next set, a succeeds";
    // Taking ab leaves nothing for bc, and taking a leaves just b, so both alternatives fail.
    EXPECT_FALSE(fits(right, "xab", 0));
    const rewrite_rule left = {kQThenXaOrA, "b", kNone, "X|"};
    EXPECT_TRUE(fits(left, "qxab", 3)) << "xa ending at the letters, then q before it";
    EXPECT_TRUE(fits(left, "qab", 2)) << "a ending at the letters, q before it";
    // Before b, xa leaves z and a leaves x; neither is the q that must come next.
    EXPECT_FALSE(fits(left, "zxab", 3));
}

TEST(RewriteRules, EmptyAlternativeAndContextEnds) {
    const rewrite_rule r = {kEmptyOrQCtx, "b", kEmptyOrQCtx, "X|"};
    EXPECT_TRUE(fits(r, "b", 0)) << "the empty text matches even at both ends";
    const rewrite_rule ended = {kEndedByEmptySet, "b", kNone, "X|"};
    EXPECT_TRUE(fits(ended, "#b", 1)) << "an empty set ends the context";
    const rewrite_rule beyond = {kNone, "b", kHashHash, "X|"};
    EXPECT_FALSE(fits(beyond, "b#", 0)) << "a set that needs more text fails";
    EXPECT_FALSE(fits(beyond, "#", 0));
    const rewrite_rule longer = {kNone, "bb", kNone, "X|"};
    EXPECT_FALSE(fits(longer, "ab", 1)) << "letters must fit before the end";
}

TEST(RewriteRules, ApplyEmitsAndSkips) {
    // Rows are tried in order. In "abaz" the first row needs "##" after a and fails, ab gives "X|"
    // and uses two characters, the next a gives "Y|", and z is skipped. The returned 4 leaves out
    // the terminator.
    const rewrite_rule table[] = {
        {kHashHash, "a", kNone, "never|"},
        {kNone, "ab", kNone, "X|"},
        {kNone, "a", kNone, "Y|"},
        {nullptr, nullptr, nullptr, nullptr},
    };
    char out[32];
    EXPECT_EQ(phonology::rewrite_rules_apply("abaz", table, out, sizeof out), 4u);
    EXPECT_STREQ(out, "X|Y|") << "z has no rule and emits nothing";
    // A buffer too small stops at the last whole output that fits.
    char small[5];
    // Five bytes hold two outputs of two characters and the terminator. A third "Y|" would need
    // seven, so it is left out whole and not cut in half.
    phonology::rewrite_rules_apply("aaa", table, small, sizeof small);
    EXPECT_STREQ(small, "Y|Y|");
    phonology::rewrite_rules_apply("", table, out, sizeof out);
    EXPECT_STREQ(out, "");
}

TEST(WordToSegmentsLanguage, EsUsUsesItsEmptyLexiconAndTheRules) {
    InstalledLanguage lang;
    // The code is set before the function is called, so that the call sees es-US. The returned
    // list belongs to the test, which releases it.
    core::features_set_string(lang.feats(), "language_code", "es-US");
    auto fn = lang.function<ItemFn>("wordtosegments_func");
    ASSERT_NE(fn, nullptr);
    testhost::TestUtterance u;
    item* w = u.word(u.token("casa", lang.record()), "casa");
    val* list = fn(w);
    EXPECT_EQ(phone_list_text(list), "k a1 - s a");
    core::value_release(list);
}

}  // namespace
}  // namespace brisela::phonology_test
