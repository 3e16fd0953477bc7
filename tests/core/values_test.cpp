// Vals: the cell layout and parity test, reference counting, conversions,
// comparisons, lists, constants, memory and the fatal paths.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "core/core.h"
#include "tools/testhost/host_os.h"

namespace brisela::core {
namespace {

// Exercises the shared cell layout of atoms and lists, then the rules built on it: counting,
// conversion, comparison, list surgery, zero-filled memory, type lookup, fatal exits and file
// access. A new val starts at count 0, value_share raises the count, and value_release frees an
// atom once no counted reference is left. Putting a val in a list counts a reference, so releasing
// the list releases its elements too. Tests therefore release only what they still hold, and a
// leak checker turns a missed release into a failure. Fatal paths end the process, so they are run
// as death tests.
TEST(ValCell, AtomAndListShareOneLayout) {
    val* atom = value_from_int(7);
    val* cell = value_pair(atom, nullptr);
    EXPECT_TRUE(is_atom(atom));
    EXPECT_FALSE(is_list_cell(atom));
    EXPECT_TRUE(is_list_cell(cell));
    // The head pointer overlays type and count: read as 16 bits it is even.
    std::int16_t first16;
    // Copying the bytes avoids reading a pointer through an unrelated type. The even result relies
    // on pointer alignment and on the low-order bytes being stored first.
    std::memcpy(&first16, cell, sizeof first16);
    EXPECT_EQ(first16 & 1, 0);
    val empty_head = {};
    EXPECT_TRUE(is_list_cell(&empty_head));  // a none head reads as 0
    // The cell holds the only counted reference to atom, so this frees both; a separate release of
    // atom would touch freed memory.
    value_release(cell);
}

TEST(ValCell, ReferenceCounting) {
    val* v = value_from_string("x");
    EXPECT_EQ(v->first.atom.ref_count, 0);
    value_share(v);
    value_share(v);
    EXPECT_EQ(v->first.atom.ref_count, 2);
    value_release(v);  // survives one release
    EXPECT_EQ(v->first.atom.ref_count, 1);
    EXPECT_STREQ(value_as_string(v), "x");
    value_release(v);  // freed (ASan reports a leak otherwise)
}

TEST(ValCell, ConstantsSurviveAnyNumberOfReleases) {
    val* c = const_string_value(3);
    // Each round lowers the count once more than it raises it. An ordinary val would go 0, 1, 0
    // and be freed at the first release; here the count must stay at -1.
    for (int k = 0; k < 100; ++k) {
        value_share(c);
        value_release(c);
        value_release(c);
    }
    EXPECT_EQ(c->first.atom.ref_count, -1);
    EXPECT_STREQ(value_as_string(c), "3");
    // Indexes beyond the end give the last constant: 25 here and 20 in the string table both
    // answer 19.
    EXPECT_EQ(value_as_int(const_int_value(25)), 19);
    EXPECT_EQ(value_type(const_int_value(25)), kTypeInt);
    EXPECT_STREQ(value_as_string(const_string_value(20)), "19");
    EXPECT_STREQ(value_as_string(const_string_value(0)), "0");
    EXPECT_STREQ(value_as_string(value_default_zero()), "0");
    EXPECT_EQ(value_default_zero()->first.atom.ref_count, -1);
}

// One row of the conversion table. It holds a maker function instead of a val, so each val is
// created inside the loop and released there, and id names the failing row.
struct ConversionCase {
    const char* id;
    val* (*make)();
    std::int32_t as_int;
    float as_float;
};

// Floats lose their fraction towards zero, so -2.7 gives -2. Strings are read as far as they form
// a number, and each target type has its own stopping point: "3.5e1x" stops at the dot for an int,
// giving 3, but takes the exponent for a float, giving 35.
TEST(ValCell, Conversions) {
    const ConversionCase cases[] = {
        {"conv.1", [] { return value_from_float(-2.7f); }, -2, -2.7f},
        {"conv.2", [] { return value_from_string("12abc"); }, 12, 12.0f},
        {"conv.3", [] { return value_from_string("abc"); }, 0, 0.0f},
        {"conv.4", [] { return value_from_string("  -42"); }, -42, -42.0f},
        {"conv.5", [] { return value_from_string("3.5e1x"); }, 3, 35.0f},
        {"conv.6", [] { return value_from_int(-5); }, -5, -5.0f},
    };
    for (const ConversionCase& c : cases) {
        val* v = c.make();
        EXPECT_EQ(value_as_int(v), c.as_int) << c.id;
        EXPECT_FLOAT_EQ(value_as_float(v), c.as_float) << c.id;
        value_release(v);
    }
}

TEST(ValCell, Equality) {
    // Only the addresses of these two matter: object vals are compared by the pointer they hold.
    int dummy_a = 0, dummy_b = 0;
    val* s3 = value_from_string("3.0");
    val* i3 = value_from_int(3);
    val* abc = value_from_string("abc");
    val* f0 = value_from_float(0.0f);
    val* list = value_pair(value_from_int(3), nullptr);
    val* list2 = value_pair(value_from_int(3), nullptr);
    val* u1 = value_from_object(kTypeUtterance, &dummy_a);
    val* u1b = value_from_object(kTypeUtterance, &dummy_a);
    val* u2 = value_from_object(kTypeUtterance, &dummy_b);
    // A string against an int is compared by number, so "3.0" matches 3 although the texts differ.
    EXPECT_EQ(value_equals(s3, i3), 1);
    EXPECT_EQ(value_equals(abc, f0), 1);  // the text reads as 0.0
    EXPECT_EQ(value_equals(i3, list), 0);
    // Separate cells with equal elements are equal; lists are compared by content, not by address.
    EXPECT_EQ(value_equals(list, list2), 1);
    EXPECT_EQ(value_equals(u1, u2), 0);
    EXPECT_EQ(value_equals(u1, u1b), 1);
    EXPECT_EQ(value_equals(nullptr, nullptr), 1);
    EXPECT_EQ(value_equals(nullptr, i3), 0);
    // The default zero is the text "0", so this also checks that ordering works across a string
    // and an int.
    EXPECT_EQ(value_less_than(value_default_zero(), i3), 1);
    EXPECT_EQ(value_greater_than(s3, i3), 0);
    // The utterance vals own no utterance here: turn them into plain cells before release.
    for (val* u : {u1, u1b, u2}) u->first.atom.type = kTypeUserdata;
    for (val* v : {s3, i3, abc, f0, list, list2, u1, u1b, u2}) value_release(v);
}

TEST(ValLists, LengthReverseConcatContains) {
    EXPECT_EQ(value_list_length(nullptr), 0);
    EXPECT_EQ(value_list_reverse(nullptr), nullptr);
    val* one = value_pair(value_from_int(1), nullptr);
    // A single cell comes back as itself, so one stays valid for the concatenation below.
    EXPECT_EQ(value_list_reverse(one), one);
    val* l = value_pair(value_from_int(1), value_pair(value_from_int(2), value_pair(value_from_int(3), nullptr)));
    // The old head becomes the last cell, so the result must replace l; keeping the old pointer
    // would lose the rest of the list.
    l = value_list_reverse(l);
    EXPECT_EQ(value_as_int(value_head(l)), 3);
    EXPECT_EQ(value_list_length(l), 3);
    // The cell of one is now the tail of l and is freed with it, which is why one has no release
    // of its own.
    l = value_list_concat(l, one);
    EXPECT_EQ(value_list_length(l), 4);
    val* two = value_from_string("2");
    EXPECT_EQ(value_list_contains(two, l), 1);  // "2" equals the int 2
    val* nine = value_from_int(9);
    EXPECT_EQ(value_list_contains(nine, l), 0);
    EXPECT_EQ(value_list_concat(nullptr, l), l);
    value_release(two);
    value_release(nine);
    value_release(l);
}

TEST(ValLists, SharedAtomsSurviveTheirList) {
    val* s = value_from_string("kept");
    value_share(s);  // our own reference
    val* l = value_pair(s, nullptr);
    // One count comes from value_share above and one from value_pair; releasing the list gives
    // back only the second.
    EXPECT_EQ(s->first.atom.ref_count, 2);
    value_release(l);
    EXPECT_EQ(s->first.atom.ref_count, 1);
    EXPECT_STREQ(value_as_string(s), "kept");
    value_release(s);
}

TEST(ValLists, SetHeadAndTailDropWithoutFreeing) {
    val* a = value_from_int(1);
    val* cell = value_pair(a, nullptr);  // a counted 1
    val* b = value_from_int(2);
    set_head(cell, b);
    EXPECT_EQ(a->first.atom.ref_count, 0);  // lowered, not freed
    EXPECT_EQ(value_head(cell), b);
    EXPECT_EQ(b->first.atom.ref_count, 0);  // no reference taken
    // With b at count 0, the cell's release is also b's last, so b must not be used or released
    // afterwards.
    value_release(cell);  // releases b
    // The replaced head was left alive at count 0 and no list holds it, so it needs this release.
    value_release(a);
}

TEST(Memory, ZeroFilledAndGrowthZeroFilled) {
    auto* p = static_cast<unsigned char*>(mem_alloc(0, 8));  // a count of 0 is 1
    for (int k = 0; k < 8; ++k) EXPECT_EQ(p[k], 0);
    // Only the 8 requested bytes are dirtied. Any slack behind them stays zero, so the check after
    // growth can start at byte 8.
    std::memset(p, 0xAB, 8);
    p = static_cast<unsigned char*>(mem_realloc(p, 1000, 1));
    for (int k = 8; k < 1000; ++k) ASSERT_EQ(p[k], 0) << k;
    mem_free(p);
    mem_free(nullptr);
    EXPECT_EQ(string_copy(nullptr), nullptr);
}

#if defined(__GLIBC__)
// A reallocation zero-fills its growth from the old block's usable size on,
// so every usable byte of a new block must be zero, the allocator's slack
// after the requested bytes included.
TEST(Memory, EveryUsableByteOfANewBlockIsZero) {
    // The first round may receive memory that was never used and is zero by chance; the second
    // makes reuse of the dirtied blocks likely.
    for (int round = 0; round < 2; ++round) {
        std::vector<unsigned char*> blocks;
        for (int bytes = 1; bytes < 200; ++bytes) {
            auto* p = static_cast<unsigned char*>(mem_alloc(bytes, 1));
            const std::size_t usable = malloc_usable_size(p);
            ASSERT_GE(usable, static_cast<std::size_t>(bytes));
            for (std::size_t k = 0; k < usable; ++k) ASSERT_EQ(p[k], 0) << bytes << " bytes, byte " << k;
            std::memset(p, 0xAB, usable);  // dirty, so that the next round reuses dirty blocks
            blocks.push_back(p);
        }
        for (unsigned char* p : blocks) mem_free(p);
    }
}
#endif

TEST(Memory, PrivateHeapDestroyFreesEverything) {
    heap* h = heap_create();
    for (int k = 0; k < 50; ++k) mem_alloc_on(h, k + 1, 16);
    void* freed = mem_alloc_on(h, 1, 4);
    mem_free_on(h, freed);
    // Fifty-one blocks were allocated and one was freed, so the heap must have dropped the freed
    // one from its count.
    EXPECT_EQ(heap_block_count(h), 50u);
    heap_destroy(h);  // ASan checks nothing leaks
}

TEST(TypeTable, IdsAndNames) {
    struct Row {
        int id;
        const char* name;
    };
    const Row rows[] = {{1, "int"}, {5, "string"}, {7, "utterance"}, {13, ""}, {25, "phoneset"},
                        {31, "diphonedb"}, {33, nullptr}, {39, nullptr}, {45, "features"},
                        {53, "zdur_cart"}, {65, "lang_dat_core_data"}, {67, "metric"}};
    for (const Row& r : rows) {
        // A null name in a row means the lookup itself must answer null, which a string comparison
        // would not express as plainly.
        if (r.name) {
            EXPECT_STREQ(type_name(r.id), r.name) << r.id;
        } else {
            EXPECT_EQ(type_name(r.id), nullptr) << r.id;
        }
    }
    EXPECT_EQ(type_name(69), nullptr);
    EXPECT_EQ(type_name(2), nullptr);
}

TEST(TypeTable, ReleasingOwnedObjectsDeletesThem) {
    // A "features" val owns its set; a "metric" val owns its block.
    features* set = features_new();
    features_set_string(set, "a", "b");
    // The val takes over the set, so set is dangling after this line.
    value_release(value_from_object(kTypeFeatures, set));
    value_release(value_from_object(kTypeMetric, mem_alloc(4, 4)));
    // Types without a delete function free only the cell.
    int local = 0;
    // The object lives on the stack, so a delete through this type would free memory that never
    // came from the heap.
    value_release(value_from_object(kTypeNoRow33, &local));
    value_release(value_from_object(kTypeUnnamed13, &local));
}

using ValDeathTest = testing::Test;

// EXPECT_EXIT runs its statement in a child process, so i is still intact in the parent and is
// released at the end. The patterns are anchored at both ends to pin the whole message, including
// the type number, which is -1 for a null val.
TEST(ValDeathTest, TypeErrorMessages) {
    val* i = value_from_int(1);
    EXPECT_EXIT(value_as_item(i), testing::ExitedWithCode(testhost::kFatalExitStatus), "^VAL: tried to access item in 1 type val\n$");
    EXPECT_EXIT(value_as_phoneset(nullptr), testing::ExitedWithCode(testhost::kFatalExitStatus),
                "^VAL: tried to access phoneset in -1 type val\n$");
    EXPECT_EXIT(value_as_cart(i), testing::ExitedWithCode(testhost::kFatalExitStatus), "^VAL: tried to access cart in 1 type val\n$");
    value_release(i);
}

// The pattern "^$" demands that nothing is written to the error stream before the exit.
TEST(ValDeathTest, SilentFatalPaths) {
    val* list = value_pair(value_from_int(1), nullptr);
    val* atom = value_from_int(1);
    int dummy = 0;
    val* obj = value_from_object(kTypeUserdata, &dummy);
    EXPECT_EXIT(value_as_int(nullptr), testing::ExitedWithCode(testhost::kFatalExitStatus), "^$");
    EXPECT_EXIT(value_as_float(obj), testing::ExitedWithCode(testhost::kFatalExitStatus), "^$");
    EXPECT_EXIT(value_as_string(atom), testing::ExitedWithCode(testhost::kFatalExitStatus), "^$");
    EXPECT_EXIT(value_head(atom), testing::ExitedWithCode(testhost::kFatalExitStatus), "^$");
    EXPECT_EXIT(value_tail(nullptr), testing::ExitedWithCode(testhost::kFatalExitStatus), "^$");
    EXPECT_EXIT(value_list_length(atom), testing::ExitedWithCode(testhost::kFatalExitStatus), "^$");
    EXPECT_EXIT(set_head(atom, nullptr), testing::ExitedWithCode(testhost::kFatalExitStatus), "^$");
    // Ordering a list is fatal, whereas value_equals on an atom and a list simply answers 0.
    EXPECT_EXIT(value_less_than(list, atom), testing::ExitedWithCode(testhost::kFatalExitStatus), "^$");
    EXPECT_EXIT(mem_alloc(-1, 4), testing::ExitedWithCode(testhost::kFatalExitStatus), "^$");
    // The product is 2 to the 32nd, which would wrap to 0 in 32-bit arithmetic and pass for a tiny
    // request.
    EXPECT_EXIT(mem_alloc(0x10000, 0x10000), testing::ExitedWithCode(testhost::kFatalExitStatus), "^$");  // beyond 32 bits
    EXPECT_EXIT(fatal_exit(), testing::ExitedWithCode(testhost::kFatalExitStatus), "^$");
    value_release(list);
    value_release(atom);
    value_release(obj);
}

TEST(Files, OpenModesAndReads) {
    std::string path = testing::TempDir() + "brisela_files_test.bin";
    std::FILE* w = file_open(path.c_str(), kFileWrite | kFileBinary);
    ASSERT_NE(w, nullptr);
    std::fputs("abc", w);
    // Written text can wait in the stream's buffer, so each handle is closed before the file is
    // opened again.
    file_close(w);
    std::FILE* a = file_open(path.c_str(), kFileAppend);
    std::fputs("de", a);
    file_close(a);
    std::FILE* r = file_open(path.c_str(), kFileRead);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(file_read_byte(r), 'a');
    // The zeros behind the four bytes read terminate the text for the string comparison.
    char buf[8] = {};
    EXPECT_EQ(file_read(r, buf, 2, 3), 2);  // "bcde": two whole 2-byte items
    EXPECT_STREQ(buf, "bcde");
    EXPECT_EQ(file_read_byte(r), -1);
    file_close(r);
    // A file that does not exist gives null to the caller instead of taking the fatal exit.
    EXPECT_EQ(file_open((path + ".missing").c_str(), kFileRead), nullptr);
    std::remove(path.c_str());
}

}  // namespace
}  // namespace brisela::core
