// Items, relations and utterances: navigation, shared contents and deletion.
#include <gtest/gtest.h>

#include "core/core.h"
#include "tools/testhost/host_os.h"
#include "tools/testhost/testhost.h"

namespace brisela::core {
namespace {

using testhost::TestUtterance;

// Builds small utterances and checks the links between items, both in their fields and through the
// navigation calls. One thing, such as a word, has an item in each of several relations; item_in
// goes from one to another, and all of them share one contents record with the features and the
// table of relations. The deletion tests rest on that: removing an item relinks its neighbours and
// parent, while the contents stay until the last item goes. The track test at the end stands apart
// and covers segment ends and sample buffers.
TEST(Items, NavigationAndParents) {
    TestUtterance u;
    item* t = u.token("casa");
    item* w = u.word(t, "casa");
    item* s1 = u.syllable(w, 1);
    item* s2 = u.syllable(w);
    item* s3 = u.syllable(w);
    item* ws = item_in(w, "SylStructure");
    item* s3s = item_in(s3, "SylStructure");
    EXPECT_EQ(item_up(s3s), ws);  // the third daughter walks back to the first
    EXPECT_EQ(item_up(ws), nullptr);
    EXPECT_EQ(item_down(ws), item_in(s1, "SylStructure"));
    EXPECT_EQ(item_down_last(ws), s3s);
    EXPECT_EQ(item_following(s1), s2);
    EXPECT_EQ(item_preceding(s2), s1);
    EXPECT_EQ(item_same_thing(w, ws), 1);
    EXPECT_EQ(item_same_thing(w, s1), 0);
    EXPECT_EQ(item_owner_utterance(w), u.get());
    EXPECT_EQ(item_following(nullptr), nullptr);
    EXPECT_EQ(item_up(nullptr), nullptr);
    item* seg = u.segment(s1, "k");
    relation* r = testhost::relation_new(u.get(), "Other");
    item* loose = testhost::relation_append(r);
    // A relation the thing does not belong to gives null and does not end the program.
    EXPECT_EQ(item_in(loose, "SylStructure"), nullptr);
    EXPECT_NE(item_in(seg, "SylStructure"), nullptr);
}

TEST(Items, FeaturesAreSharedByAllItemsOfAThing) {
    TestUtterance u;
    item* w = u.word(u.token("a"), "a");
    // Written through the SylStructure item and read back through the Word item.
    item_feature_set_int(item_in(w, "SylStructure"), "n", 3);
    EXPECT_EQ(item_feature_int(w, "n"), 3);
    EXPECT_EQ(item_feature_has(w, "n"), 1);
    EXPECT_EQ(item_feature(nullptr, "n"), nullptr);
    item_feature_set_int(nullptr, "n", 1);  // ignored
}

TEST(Items, DeletingFirstAndOnlyDaughters) {
    TestUtterance u;
    item* w = u.word(u.token("ab"), "ab");
    item* a = u.syllable(w);
    item* b = u.syllable(w);
    item* ws = item_in(w, "SylStructure");
    // item_up finds the parent by walking back to the first daughter, so deleting a has to hand
    // the parent's down link and the up link to b. Without the second, item_up(bs) would end at a
    // daughter with no parent.
    item_delete(item_in(a, "SylStructure"));
    item* bs = item_in(b, "SylStructure");
    EXPECT_EQ(item_down(ws), bs);
    EXPECT_EQ(bs->up, ws);
    EXPECT_EQ(item_up(bs), ws);
    item_delete(bs);
    EXPECT_EQ(item_down(ws), nullptr);
}

TEST(Items, ContentsLiveWhileAnyItemDoes) {
    TestUtterance u;
    item* t = u.token("x");
    item* w = u.word(t, "x");
    // Both items are fetched while w still exists, since w cannot be asked for them once it is
    // deleted.
    item* ws = item_in(w, "SylStructure");
    item* wt = item_in(w, "Token");
    item_delete(wt);
    item_delete(w);  // the "Word" item
    EXPECT_NE(ws->contents, nullptr);
    EXPECT_STREQ(item_feature_string(ws, "name"), "x");
    // A deleted item also leaves the shared table of relations; otherwise this lookup would return
    // a dangling pointer.
    EXPECT_EQ(item_in(ws, "Word"), nullptr);
    heap* h = u.get()->heap;
    std::size_t before = heap_block_count(h);
    item_delete(ws);  // last item: contents, its two sets and their pairs go too
    // If before is 30, then 25 passes and 26 fails. The item, the contents and the two sets would
    // account for only four blocks, so pairs must have gone as well.
    EXPECT_LT(heap_block_count(h), before - 4);
}

TEST(Items, DeletingHeadAndTailMovesTheEnds) {
    TestUtterance u;
    relation* r = u.rel("Word");
    item* a = u.word(nullptr, "a");
    item* b = u.word(nullptr, "b");
    item* c = u.word(nullptr, "c");
    item_delete(a);
    EXPECT_EQ(r->head, b);
    EXPECT_EQ(b->prev, nullptr);
    // b is now the only item left, so it has to be head and tail at once with both neighbour links
    // null.
    item_delete(c);
    EXPECT_EQ(r->tail, b);
    EXPECT_EQ(b->next, nullptr);
}

TEST(Items, RelationDeleteRemovesItsItems) {
    TestUtterance u;
    item* w = u.word(u.token("x"), "x");
    u.syllable(w);
    // Looked up before the entry is removed, because asking for a relation by a missing name is
    // fatal.
    relation* syl = utterance_relation_named(u.get(), "Syllable");
    // relation_delete takes only the relation, so the utterance's table would otherwise keep a
    // pointer to freed memory.
    features_remove(u.get()->relations, "Syllable");
    relation_delete(syl);
    item* ss = item_down(item_in(w, "SylStructure"));
    ASSERT_NE(ss, nullptr);  // the syllable lives on in SylStructure
    EXPECT_EQ(item_in(ss, "Syllable"), nullptr);
    EXPECT_EQ(item_feature_int(ss, "stress"), 0);
}

TEST(ItemsDeathTest, MissingRelationAndWrongMembership) {
    TestUtterance u;
    EXPECT_EXIT(utterance_relation_named(u.get(), "Nope"), testing::ExitedWithCode(testhost::kFatalExitStatus), "^$");
    item* w = u.word(nullptr, "a");
    features_set_int(w->contents->relations, "Bad", 3);
    // Unlike a missing entry, an entry of the wrong kind is fatal. The 1 in the message is the
    // type number of an integer value, not the stored 3.
    EXPECT_EXIT(item_in(w, "Bad"), testing::ExitedWithCode(testhost::kFatalExitStatus), "^VAL: tried to access item in 1 type val\n$");
    features_remove(w->contents->relations, "Bad");  // so the contents go with the word
}

TEST(Tracks, ResizeGrowAndSegments) {
    track* t = track_new();
    track_resize(t, 3);
    for (int k = 0; k < 3; ++k) {
        // Ends are running totals: 10, 20, 30. A segment starts at the end of the one before it,
        // so segment 2 starts at 20, and segment 0 starts at 0.
        t->ends[k] = (k + 1) * 10;
        track_grow_buffer(t, k, 10);
        // Marks the last sample of each buffer with its index, so that a kept buffer can be
        // recognised after the resize.
        t->buffers[k][9] = static_cast<std::int16_t>(k);
    }
    EXPECT_EQ(track_segment_length(t, 0), 10);
    EXPECT_EQ(track_segment_start(t, 0), 0);
    EXPECT_EQ(track_segment_start(t, 2), 20);
    track_resize(t, 2);  // the dropped buffer is freed, the others kept
    EXPECT_EQ(t->count, 2);
    EXPECT_EQ(t->buffers[1][9], 1);
    track_grow_buffer(t, 1, 20);
    // Samples added by growing from 10 to 20 read as zero.
    EXPECT_EQ(t->buffers[1][19], 0);
    track_delete(t);
}

}  // namespace
}  // namespace brisela::core
