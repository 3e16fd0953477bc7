// The unit catalogue: diphone index search and the built-in blacklists.
#include <gtest/gtest.h>

#include "tests/voice/voice_fixtures.h"

namespace brisela {
namespace {
using namespace core;
using voxtest::Index;

// Cases print as their id.
template <class T>
auto operator<<(std::ostream& os, const T& c) -> decltype(c.id, os) {
    // The return type is a comma expression over c.id, so the overload drops out for types without
    // an id member and gtest prints those its own way.
    return os << c.id;
}

struct FindCase {
    const char* id;
    std::vector<std::string> index;  // sorted as the file stores them
    std::string wanted;
    // Position of the name in index, counted from 0, or -1 when no entry equals it.
    int expected;
    const char* note;
};

// It has to stand above kFindCases: both are built at start-up in the order of their definitions,
// and the table copies this string.
const std::string kNoNul(20, 'x');  // an entry whose name fills all 20 bytes

// The entries above ASCII are in order only when bytes compare as unsigned: \xE1 is 225 and
// follows 'z', while as a signed char it would be -31 and come before 'b'. A search comparing
// signed chars would then turn the wrong way in find.7 and find.8. In find.15 the wanted name is
// 21 bytes long and agrees with the entry for all 20 bytes it has, so the comparison must also
// notice that the wanted name goes on.
const FindCase kFindCases[] = {
    {"find.1", {"a-b"}, "a-b", 0, "one entry finds it"},
    {"find.2", {"a-b"}, "a-a", -1, "a name before the only entry"},
    {"find.3", {"a-b"}, "a-c", -1, "a name after the only entry"},
    {"find.4", {"a-b"}, "a-b-", -1, "the entry is a prefix of the wanted name"},
    {"find.5", {"a-b"}, "a-", -1, "the wanted name is a prefix of the entry"},
    {"find.6", {}, "a-b", -1, "an empty index answers at once"},
    {"find.7", {"a-b", "a-z", "a-\xE1", "a-\xF1"}, "a-\xF1", 3, "bytes above 127 sort after ASCII"},
    {"find.8", {"a-b", "a-z", "a-\xE1", "a-\xF1"}, "a-z", 1, "ASCII before a byte above 127"},
    {"find.9", {"a-b", "a-z", "a-\xE1", "a-\xF1"}, "a-\xE9", -1, "absent byte above 127"},
    {"find.10", {"a-a", "a-b", "b-a", "e-e", "m-n", "p-a", "rr-o", "s-t", "u-u"}, "rr-o", 6, "nine entries"},
    {"find.11", {"a-a", "a-b", "b-a", "e-e", "m-n", "p-a", "rr-o", "s-t", "u-u"}, "a-a", 0, "first"},
    {"find.12", {"a-a", "a-b", "b-a", "e-e", "m-n", "p-a", "rr-o", "s-t", "u-u"}, "u-u", 8, "last"},
    {"find.13", {"a-a", "a-b", "b-a", "e-e", "m-n", "p-a", "rr-o", "s-t", "u-u"}, "z-z", -1, "after last"},
    {"find.14", {"a-a", "a-b", kNoNul}, "x-x", -1,
     "an entry without NUL (last in the block) is never read past"},
    {"find.15", {"a-a", "a-b", kNoNul}, kNoNul + "y", -1, "a longer name does not match the full entry"},
    {"find.16", {"a-a", "a-b", kNoNul}, kNoNul, 2, "all 20 bytes of the entry form its name"},
    {"find.17", {kNoNul}, "y", -1, "only entry without NUL, wanted name after it"},
};

class FindTest : public testing::TestWithParam<FindCase> {};

TEST_P(FindTest, AnswersTheIndexOfTheName) {
    const FindCase& c = GetParam();
    Index index(c.index);
    diphonedb* db = voxtest::make_catalogue(index);
    EXPECT_EQ(vox::diphone_find(db, c.wanted.c_str()), c.expected) << c.id << " " << c.note;
    // No val wraps the catalogue here, so it is freed directly instead of through value_release.
    mem_free(db);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, FindTest, testing::ValuesIn(kFindCases),
                         [](const auto& p) {
                             // gtest accepts only letters, digits and underscores in the names of
                             // parameterised tests, so "find.1" becomes "find_1".
                             std::string id = p.param.id;
                             for (char& ch : id) if (ch == '.') ch = '_';
                             return id;
                         });

// 26 first letters with 4 second ones give 104 names, generated in the order the search needs,
// with \xE1 last in each group. The answer for name k must be k, for example 4 for "b-a", so each
// position is reached once.
TEST(Catalogue, FindsEveryEntryOfAnIndex) {
    std::vector<std::string> names;
    for (char a = 'a'; a <= 'z'; ++a)
        for (char b : {'a', 'e', 'o', '\xE1'}) names.push_back(std::string(1, a) + "-" + b);
    Index index(names);
    diphonedb* db = voxtest::make_catalogue(index);
    for (std::size_t k = 0; k < names.size(); ++k) EXPECT_EQ(vox::diphone_find(db, names[k].c_str()), int(k));
    mem_free(db);
}

// ---- blacklists ----

struct BlacklistCase {
    const char* id;
    const char* database_name;
    // Identity given to the catalogue; a record applies only when both this and the name agree
    // with its own.
    std::uint32_t identity;
    // When set, the feature already holds a list of one block before the records are tried.
    bool has_existing_list;
    int expected_length;   // length of "blacklist" afterwards, 0 for absent
    const char* note;
};

// The two built-in records share a name and differ in identity, so at most one of them can match a
// catalogue. The list therefore grows by one block or not at all, as in blacklist.6, where it goes
// from 1 to 2.
const BlacklistCase kBlacklistCases[] = {
    {"blacklist.1", "vox_es_brisela", 1461204773u, false, 1, "first identity: a list of one block"},
    {"blacklist.2", "vox_es_brisela", 1506418391u, false, 1, "second identity: a list of one block"},
    {"blacklist.3", "vox_es_brisela", 1461204774u, false, 0, "another identity: nothing"},
    {"blacklist.4", "vox_es_brisela_x", 1461204773u, false, 0, "another name (exact comparison)"},
    {"blacklist.5", "vox_es_brisel", 1461204773u, false, 0, "a prefix of the name"},
    {"blacklist.6", "vox_es_brisela", 1461204773u, true, 2, "appended to an existing list"},
    {"blacklist.7", "vox_es_brisela", 1461204774u, true, 1, "existing list left alone"},
};

class BlacklistTest : public testing::TestWithParam<BlacklistCase> {};

TEST_P(BlacklistTest, InstallsTheMatchingRecord) {
    const BlacklistCase& c = GetParam();
    Index index({"a-b"});
    diphonedb* db = voxtest::make_catalogue(index, c.database_name, c.identity);
    features* f = features_new();
    // From here the catalogue belongs to f through its val, so the test doesn't free it and leaves
    // that to features_delete.
    features_set(f, "diphonedb", value_from_object(kTypeDiphonedb, db));
    // The list holds the address of this block, as the check on the list's head shows. It isn't
    // heap memory, so nothing may free it through the list.
    static const blacklist_block kOther = {1, {7, 0}};
    val* existing = nullptr;
    if (c.has_existing_list) {
        existing = value_pair(value_from_object(kTypeBlacklist, &kOther), nullptr);
        features_set(f, "blacklist", existing);
    }
    // Both records are offered in every case, so a record that doesn't match must leave the
    // features as they are.
    for (const blacklist_record& r : vox::kBuiltinBlacklists) vox::install_blacklist(&r, f);

    val* list = features_get(f, "blacklist");
    if (c.expected_length == 0) {
        EXPECT_EQ(list, nullptr) << c.id << " " << c.note;
    } else {
        ASSERT_TRUE(is_list_cell(list)) << c.id;
        EXPECT_EQ(value_list_length(list), c.expected_length) << c.id << " " << c.note;
        if (existing) {
            // A new block has to be linked behind the existing cells. Putting it in front, or
            // building a new list, would change the pointer the feature holds.
            EXPECT_EQ(list, existing) << c.id << ": the feature keeps its list";
            EXPECT_EQ(value_as_object(value_head(list), kTypeBlacklist), &kOther) << c.id;
        }
        // An installed block is the last cell of the list, whether the list was just created or
        // already had an entry.
        val* last = list;
        while (value_tail(last)) last = value_tail(last);
        // True only when a block was added: 1 > 0 in blacklist.1 and 2 > 1 in blacklist.6. In
        // blacklist.7 it is 1 > 1, and the last cell is still kOther, which has other contents.
        if (c.expected_length > (existing ? 1 : 0)) {
            auto* block = static_cast<const blacklist_block*>(value_as_object(value_head(last), kTypeBlacklist));
            EXPECT_EQ(block->count, 2) << c.id;
            EXPECT_EQ(block->units[0], 375062) << c.id;
            EXPECT_EQ(block->units[1], 375063) << c.id;
        }
    }
    features_delete(f);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, BlacklistTest, testing::ValuesIn(kBlacklistCases),
                         [](const auto& p) {
                             std::string id = p.param.id;
                             for (char& ch : id) if (ch == '.') ch = '_';
                             return id;
                         });

// With no "diphonedb" feature there is no name or identity to compare, so the install must return
// without creating an empty list.
TEST(Catalogue, BlacklistWithoutCatalogueDoesNothing) {
    features* f = features_new();
    for (const blacklist_record& r : vox::kBuiltinBlacklists) vox::install_blacklist(&r, f);
    EXPECT_FALSE(features_has(f, "blacklist"));
    features_delete(f);
}

TEST(Catalogue, BuiltinRecordsNameTheVoiceAndItsTwoIdentities) {
    ASSERT_EQ(std::size(vox::kBuiltinBlacklists), 2u);
    EXPECT_STREQ(vox::kBuiltinBlacklists[0].database_name, "vox_es_brisela");
    EXPECT_STREQ(vox::kBuiltinBlacklists[1].database_name, "vox_es_brisela");
    EXPECT_EQ(vox::kBuiltinBlacklists[0].identity, 1461204773u);
    EXPECT_EQ(vox::kBuiltinBlacklists[1].identity, 1506418391u);
}

TEST(Catalogue, DeleteFunctionOfTheValFreesTheCatalogue) {
    Index index({"a-b"});
    val* v = value_from_object(kTypeDiphonedb, voxtest::make_catalogue(index));
    // Type ids are halved to get their row in the table. This row is what lets the release below
    // reach the catalogue's own delete function.
    EXPECT_EQ(val_type_table[kTypeDiphonedb / 2].delete_fn, &brisela_diphonedb_delete);
    value_release(v);  // the address checker reports a leak or a double free
}

}  // namespace
}  // namespace brisela
