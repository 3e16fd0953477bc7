// Feature sets: ordering, sharing, replacement and removal rules.
#include <gtest/gtest.h>

#include <string>

#include "core/core.h"
#include "tools/testhost/host_os.h"

namespace brisela::core {
namespace {

// Exercises small feature sets through their calls and, where a rule concerns order or ownership,
// through the pair list, the reference counts and the heap's block count. The tests share no
// state: sets are made, filled and deleted within one test, and one test passes null instead of a
// set. names() joins the names from the head on, so with one-letter names a single comparison
// shows both the order and that no name occurs twice.
std::string names(const features* set) {
    std::string out;
    for (const feature_pair* p = set->head; p; p = p->next) out += p->name;
    return out;
}

TEST(Features, NewNamesGoFirstAndReplacementKeepsThePlace) {
    features* set = features_new();
    EXPECT_EQ(features_count(set), 0);
    features_set_int(set, "a", 1);
    features_set_int(set, "b", 2);
    features_set_int(set, "c", 3);
    EXPECT_EQ(names(set), "cba");
    // The pair for a is last in the list. Removing and adding it again would give "acb" instead.
    features_set_int(set, "a", 10);
    EXPECT_EQ(names(set), "cba");
    EXPECT_EQ(features_get_int(set, "a"), 10);
    EXPECT_EQ(features_count(set), 3);
    features_delete(set);
}

TEST(Features, SettingTheHeldValueKeepsItAlive) {
    features* set = features_new();
    val* v = value_from_string("same");
    features_set(set, "x", v);
    // The set holds the only reference here. Releasing the old value before sharing the new one
    // would take the count from 1 to 0 and free v while it is being stored; a count of 2
    // afterwards would be a leak.
    features_set(set, "x", v);
    EXPECT_EQ(v->first.atom.ref_count, 1);
    EXPECT_STREQ(features_get_string(set, "x"), "same");
    features_delete(set);
}

TEST(Features, SettingNoneChangesNothing) {
    features* set = features_new();
    features_set(set, "missing", nullptr);
    EXPECT_EQ(features_count(set), 0);
    features_set_int(set, "p", 4);
    features_set(set, "p", nullptr);
    EXPECT_EQ(features_get_int(set, "p"), 4);
    features_delete(set);
}

TEST(Features, RemoveAndTake) {
    features* set = features_new();
    val* v = value_from_int(5);
    // The count is 1 here, 2 once the set holds v, 1 after the remove, 2 after the second set and
    // still 2 after the take, so two releases are due at the end.
    value_share(v);  // our reference
    features_set(set, "k", v);
    EXPECT_EQ(features_remove(set, "nope"), 0);
    EXPECT_EQ(features_remove(set, "k"), 1);
    EXPECT_EQ(v->first.atom.ref_count, 1);  // released exactly once
    features_set(set, "k", v);
    val* taken = features_take(set, "k");
    EXPECT_EQ(taken, v);
    EXPECT_EQ(v->first.atom.ref_count, 2);  // the set's reference moved to the caller
    EXPECT_EQ(features_take(set, "k"), nullptr);
    value_release(v);
    value_release(v);
    features_delete(set);
}

TEST(Features, ValueSharedByTwoSetsSurvivesOne) {
    features* a = features_new();
    features* b = features_new();
    val* v = value_from_string("shared");
    features_set(a, "v", v);
    features_set(b, "v", v);
    features_delete(a);
    EXPECT_STREQ(features_get_string(b, "v"), "shared");
    features_delete(b);
}

TEST(Features, NoneSetReadsAsEmpty) {
    EXPECT_EQ(features_get_int_or(nullptr, "a", 7), 7);
    EXPECT_STREQ(features_get_string_or(nullptr, "a", "d"), "d");
    EXPECT_EQ(features_count(nullptr), 0);
    EXPECT_EQ(features_has(nullptr, "a"), 0);
    EXPECT_EQ(features_get(nullptr, "a"), nullptr);
    features_delete(nullptr);
}

TEST(Features, PrivateHeapSetLivesOnItsHeap) {
    heap* h = heap_create();
    features* set = features_new_on(h);
    EXPECT_EQ(set->heap, h);
    features_set_int(set, "a", 1);
    // The integer value adds no third block to this heap.
    EXPECT_EQ(heap_block_count(h), 2u);  // header and pair
    features_delete(set);
    EXPECT_EQ(heap_block_count(h), 0u);
    heap_destroy(h);
}

TEST(FeaturesDeathTest, MissingNameThroughFatalGetter) {
    features* set = features_new();
    // EXPECT_EXIT runs the call in a child process, so the set stays usable here; "^$" demands
    // that nothing is written to stderr.
    EXPECT_EXIT(features_get_int(set, "absent"), testing::ExitedWithCode(testhost::kFatalExitStatus), "^$");
    features_set(set, "o", value_from_object(kTypeUserdata, set));
    // The default replaces a missing name only, not a value of another kind.
    EXPECT_EXIT(features_get_int_or(set, "o", 0), testing::ExitedWithCode(testhost::kFatalExitStatus), "^$");  // wrong kind
    EXPECT_EXIT(features_get_float(set, "missing"), testing::ExitedWithCode(testhost::kFatalExitStatus), "^$");
    features_delete(set);
}

}  // namespace
}  // namespace brisela::core
