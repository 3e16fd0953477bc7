// Decision trees on small hand-built trees: a leaf at node 0, the five
// operators of the general tree, the per-call answer cache (each distinct path
// evaluated once, fresh answers released), and the compact duration tree's
// text questions, numeric comparisons and signed leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "core/core.h"
#include "tools/testhost/alloc_counter.h"
#include "tools/testhost/host_os.h"
#include "tools/testhost/testhost.h"

namespace brisela::core {
namespace {

using testhost::TestUtterance;

// A counting feature function registered in the utterance's ffuncs: answers
// a fresh string val each call, so a leak or a double release shows under ASan.
int g_calls = 0;
const char* g_answer = "pau";
extern "C" val* counting_feature(item*) {
    ++g_calls;
    return value_from_string(g_answer);
}

val g_leaf_yes = make_const_string_cell("yes");
val g_leaf_no = make_const_string_cell("no");

constexpr std::uint8_t kLeaf = 255;

// One question at node 0, "yes" at 1, "no" at 2.
struct OneQuestion {
    cart_node nodes[3];
    const char* names[1];
    cart tree;
    OneQuestion(const char* path, std::uint8_t op, val* operand)
        : nodes{{0, op, 2, operand}, {0, kLeaf, 0, &g_leaf_yes}, {0, kLeaf, 0, &g_leaf_no}},
          names{path},
          tree{nodes, names} {}
    const char* ask(const item* i) { return value_as_string(cart_evaluate(i, &tree)); }
};

TEST(Cart, LeafAtNodeZeroAsksNothingAndAllocatesNothing) {
    TestUtterance u;
    features_set_ffunc(u.get()->ffuncs, "f", counting_feature);
    item* t = u.token("x");
    cart_node nodes[] = {{0, kLeaf, 0, &g_leaf_yes}};
    const char* names[] = {"f"};
    const cart tree = {nodes, names};
    g_calls = 0;
    const std::uint64_t before = testhost::allocation_count();
    EXPECT_EQ(cart_evaluate(t, &tree), &g_leaf_yes);
    EXPECT_EQ(testhost::allocation_count() - before, 0u);
    EXPECT_EQ(g_calls, 0);
}

TEST(Cart, EqualityQuestion) {
    TestUtterance u;
    val* s = value_from_string("s");
    OneQuestion q("name", 0, s);
    EXPECT_STREQ(q.ask(u.token("s")), "yes");
    EXPECT_STREQ(q.ask(u.token("sa")), "no");
    value_release(s);
}

TEST(Cart, ListMembershipIsTrueForAnEntryAndFalseForItsPrefix) {
    TestUtterance u;
    val* list = value_pair(value_from_string("pau"), nullptr);
    OneQuestion q("name", 1, list);
    EXPECT_STREQ(q.ask(u.token("pau")), "yes");
    EXPECT_STREQ(q.ask(u.token("pa")), "no");
    value_release(list);

    val* atom = value_from_string("pau");  // an operand that is not a list is never true
    OneQuestion not_list("name", 1, atom);
    EXPECT_STREQ(not_list.ask(u.token("pau")), "no");
    value_release(atom);
}

TEST(Cart, LessThanComparesATextAnswerNumerically) {
    TestUtterance u;
    val* three = value_from_int(3);
    OneQuestion q("name", 2, three);
    EXPECT_STREQ(q.ask(u.token("2.5")), "yes");
    EXPECT_STREQ(q.ask(u.token("4")), "no");
    OneQuestion missing("missing_feature", 2, three);
    EXPECT_STREQ(missing.ask(u.token("9")), "yes");  // a missing feature answers "0"
    OneQuestion greater("name", 3, three);
    EXPECT_STREQ(greater.ask(u.token("10")), "yes");
    EXPECT_STREQ(greater.ask(u.token("3")), "no");
    value_release(three);
}

TEST(Cart, PatternQuestionUsesTheTreePatternTable) {
    ASSERT_EQ(kTreePatterns[0], &dotted_initials_pattern);
    TestUtterance u;
    OneQuestion q("name", 4, const_int_value(0));
    EXPECT_STREQ(q.ask(u.token("J.R")), "yes");
    EXPECT_STREQ(q.ask(u.token("x")), "yes");
    EXPECT_STREQ(q.ask(u.token("J.R.")), "no");
    EXPECT_STREQ(q.ask(u.token("JR")), "no");
    OneQuestion outside("name", 4, const_int_value(1));  // no pattern at index 1
    EXPECT_STREQ(outside.ask(u.token("x")), "no");
}

TEST(Cart, EachDistinctPathIsEvaluatedOncePerCall) {
    TestUtterance u;
    features_set_ffunc(u.get()->ffuncs, "f", counting_feature);
    item* t = u.token("s");
    val* pau = value_from_string("pau");
    val* sil = value_from_string("sil");
    val* s = value_from_string("s");
    // 0: f == "sil"? (false -> 2)   2: f == "pau"? (true -> 3)
    // 3: name == "s"? (true -> 4)   4: f == "pau"? (true -> 5 leaf)
    cart_node nodes[] = {
        {0, 0, 2, sil},  {0, kLeaf, 0, &g_leaf_no}, {0, 0, 6, pau},           {1, 0, 6, s},
        {0, 0, 6, pau},  {0, kLeaf, 0, &g_leaf_yes}, {0, kLeaf, 0, &g_leaf_no},
    };
    const char* names[] = {"f", "name"};
    const cart tree = {nodes, names};
    g_calls = 0;
    g_answer = "pau";
    EXPECT_EQ(cart_evaluate(t, &tree), &g_leaf_yes);
    EXPECT_EQ(g_calls, 1);
    EXPECT_EQ(cart_evaluate(t, &tree), &g_leaf_yes);
    EXPECT_EQ(g_calls, 2);  // the cache lives for one call only
    value_release(pau);
    value_release(sil);
    value_release(s);
}

TEST(CartDeathTest, UnknownOperatorIsFatal) {
    // A fresh process per check: leak checking at exit then sees only this test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TestUtterance u;
    OneQuestion q("name", 5, const_int_value(0));
    item* t = u.token("x");
    EXPECT_EXIT(q.ask(t), testing::ExitedWithCode(testhost::kFatalExitStatus), "");
}

TEST(CartDeathTest, PatternQuestionOnANonStringAnswerIsFatal) {
    // A fresh process per check: leak checking at exit then sees only this test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TestUtterance u;
    item* t = u.token("x");
    item_feature_set_int(t, "n", 7);
    OneQuestion q("n", 4, const_int_value(0));
    EXPECT_EXIT(q.ask(t), testing::ExitedWithCode(testhost::kFatalExitStatus), "");
}

// ---- compact duration trees ----

struct CompactTree {
    std::vector<std::array<char, kZdurStringBytes>> strings;
    std::vector<zdur_node> nodes;
    zdur_cart model{};
    std::uint8_t text(const char* s) {
        std::array<char, kZdurStringBytes> row{};
        std::memcpy(row.data(), s, std::min<std::size_t>(std::strlen(s), kZdurStringBytes));
        strings.push_back(row);
        return static_cast<std::uint8_t>(strings.size() - 1);
    }
    const zdur_cart* get() {
        model.strings = reinterpret_cast<const char(*)[kZdurStringBytes]>(strings.data());
        model.nodes = nodes.data();
        return &model;
    }
};

zdur_node leaf(std::int16_t value) { return {255, 0, static_cast<std::uint16_t>(value)}; }

// question at 0, leaf yes_value at 1, leaf no_value at 2
CompactTree one_compact_question(const char* question, const char* value, std::int16_t yes_value,
                                 std::int16_t no_value) {
    CompactTree t;
    const std::uint8_t q = t.text(question);
    const std::uint8_t v = t.text(value);
    t.nodes = {{q, v, 2}, leaf(yes_value), leaf(no_value)};
    return t;
}

TEST(ZdurTree, EqualityAcceptsAnIntOrAStringAnswer) {
    TestUtterance u;
    item* t = u.token("x");
    CompactTree tree = one_compact_question("=pos_in_word", "0", 1, 2);
    item_feature_set_int(t, "pos_in_word", 0);
    EXPECT_EQ(zdur_tree_walk(tree.get(), t), 1);
    item_feature_set_string(t, "pos_in_word", "0");
    EXPECT_EQ(zdur_tree_walk(tree.get(), t), 1);
    item_feature_set_int(t, "pos_in_word", 1);
    EXPECT_EQ(zdur_tree_walk(tree.get(), t), 2);
    item_feature_set_string(t, "pos_in_word", "00");
    EXPECT_EQ(zdur_tree_walk(tree.get(), t), 2);  // texts compare byte for byte
    item* other = u.token("y");
    EXPECT_EQ(zdur_tree_walk(tree.get(), other), 1);  // missing reads "0"
}

TEST(ZdurTree, AnyOtherFirstCharacterIsEquality) {
    TestUtterance u;
    CompactTree tree = one_compact_question("?name", "pau", 5, 6);
    EXPECT_EQ(zdur_tree_walk(tree.get(), u.token("pau")), 5);
    EXPECT_EQ(zdur_tree_walk(tree.get(), u.token("pa")), 6);
}

TEST(ZdurTree, LessAndGreaterCompareNumerically) {
    TestUtterance u;
    item* t = u.token("x");
    CompactTree less = one_compact_question("<n", "3.2", 1, 2);
    CompactTree greater = one_compact_question(">n", "3.2", 1, 2);
    item_feature_set_int(t, "n", 3);
    EXPECT_EQ(zdur_tree_walk(less.get(), t), 1);
    EXPECT_EQ(zdur_tree_walk(greater.get(), t), 2);
    item_feature_set_string(t, "n", "3.5");
    EXPECT_EQ(zdur_tree_walk(less.get(), t), 2);
    EXPECT_EQ(zdur_tree_walk(greater.get(), t), 1);
    item_feature_set_float(t, "n", 3.25f);
    EXPECT_EQ(zdur_tree_walk(less.get(), t), 2);
}

TEST(ZdurTree, LeavesAreSigned) {
    TestUtterance u;
    CompactTree tree = one_compact_question("=name", "a", -3519, 6649);
    EXPECT_EQ(zdur_tree_walk(tree.get(), u.token("a")), -3519);  // not 62017
    EXPECT_EQ(zdur_tree_walk(tree.get(), u.token("b")), 6649);
    CompactTree root;
    root.nodes = {leaf(-1)};
    EXPECT_EQ(zdur_tree_walk(root.get(), u.token("a")), -1);
}

TEST(ZdurTree, DeeperWalkFollowsFalseBranchesByIndex) {
    TestUtterance u;
    CompactTree t;
    const std::uint8_t next_name = t.text("=n.name");
    const std::uint8_t pau = t.text("pau");
    const std::uint8_t name = t.text("=name");
    const std::uint8_t s = t.text("s");
    // 0: n.name == pau ? 1 : 3;  1: name == s ? 2 : 4 ... as in the built-in tree's first rows
    t.nodes = {{next_name, pau, 3}, {name, s, 4}, leaf(10), {name, s, 5}, leaf(20), leaf(30), leaf(40)};
    item* a = u.token("s");
    item* b = u.token("pau");
    item* c = u.token("x");
    EXPECT_EQ(zdur_tree_walk(t.get(), a), 10);  // next is pau, name s
    EXPECT_EQ(zdur_tree_walk(t.get(), b), 30);  // next is x: node 3, name pau: node 5
    EXPECT_EQ(zdur_tree_walk(t.get(), c), 30);  // no next: "0"
}

TEST(ZdurTreeDeathTest, EqualityOnAFloatAnswerIsFatal) {
    // A fresh process per check: leak checking at exit then sees only this test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TestUtterance u;
    item* t = u.token("x");
    item_feature_set_float(t, "f", 1.5f);
    CompactTree tree = one_compact_question("=f", "1.5", 1, 2);
    EXPECT_EXIT(zdur_tree_walk(tree.get(), t), testing::ExitedWithCode(testhost::kFatalExitStatus), "");
}

}  // namespace
}  // namespace brisela::core
