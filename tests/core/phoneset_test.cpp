// The phone set: the table of data/phones.h (counts, order, every row), the
// lookups on a record (sorted and unsorted), finding an item's phone set, and
// the class tests on phone-list cells.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <sstream>
#include <string>

#include "core/core.h"
#include "data/phones.h"
#include "tools/testhost/host_os.h"
#include "tools/testhost/testhost.h"

namespace brisela::core {
namespace {

using testhost::TestUtterance;

// The record as the language module builds it from the table.
const phoneset kTableSet = {
    .name = data::kPhoneSetName,
    .feature_names = data::kPhoneFeatureNames,
    .feature_values = data::kPhoneFeatureValues,
    .phone_names = data::kPhoneNames,
    .silence = data::kSilencePhone,
    .phone_count = data::kPhoneCount,
    .matrix = data::kPhoneMatrixRows,
    .sorted = 1,
};

// The phone table written out by hand: name, then vc cvox vheight vfront vrnd ctype cplace.
const char* const kExpectedRows[] = {
    "a + 0 3 2 - 0 0",  "b - + 0 0 0 p l",  "bh - + 0 0 0 f l", "ch - - 0 0 0 a p",
    "d - + 0 0 0 p d",  "dh - + 0 0 0 f d", "e + 0 2 1 - 0 0",  "f - - 0 0 0 f b",
    "g - + 0 0 0 p v",  "gh - + 0 0 0 f v", "h - - 0 0 0 f v",  "i + 0 1 1 - 0 0",
    "j - + 0 0 0 g p",  "jj - + 0 0 0 p f", "k - - 0 0 0 p v",  "l - + 0 0 0 l a",
    "lj - + 0 0 0 p l", "m - + 0 0 0 n l",  "n - + 0 0 0 n a",  "ng - + 0 0 0 n v",
    "ni - + 0 0 0 n p", "o + 0 2 3 + 0 0",  "p - - 0 0 0 p l",  "pau 0 0 0 0 0 0 0",
    "r - + 0 0 0 r a",  "rr - + 0 0 0 r a", "s - - 0 0 0 f a",  "t - - 0 0 0 p d",
    "th - - 0 0 0 f d", "u + 0 1 3 + 0 0",  "w - + 0 0 0 g v",  "z - + 0 0 0 f a",
};
// Position here is the column in the matrix and the place of the value after the name in
// kExpectedRows, so the three must stay in step. For "k - - 0 0 0 p v", f = 5 reads ctype "p" and
// f = 6 reads cplace "v".
const char* const kFeatureOrder[] = {"vc", "cvox", "vheight", "vfront", "vrnd", "ctype", "cplace"};

// A one-cell phone list holding `name`; the list goes with the cell.
struct Cell {
    // Owned by the cell and released once by the destructor; tests lend it to the lookups and must
    // not release it themselves.
    val* v;
    explicit Cell(const char* name) : v(value_pair(value_from_string(name), nullptr)) {}
    ~Cell() { value_release(v); }
    // A copy would hold the same v and release it a second time, so copying is ruled out.
    Cell(const Cell&) = delete;
    Cell& operator=(const Cell&) = delete;
};

// The slot one past each count must be null, so a reader can walk the arrays either by count or up
// to the terminator.
TEST(PhoneTable, CountsAndTerminators) {
    EXPECT_EQ(data::kPhoneCount, 32);
    EXPECT_EQ(data::kPhoneFeatureCount, 7);
    EXPECT_EQ(data::kPhoneFeatureValueCount, 16);
    EXPECT_EQ(data::kPhoneNames[32], nullptr);
    EXPECT_EQ(data::kPhoneFeatureNames[7], nullptr);
    EXPECT_EQ(data::kPhoneFeatureValues[16], nullptr);
    EXPECT_STREQ(data::kPhoneSetName, "x-quenz-es");
    EXPECT_STREQ(data::kSilencePhone, "pau");
}

TEST(PhoneTable, NamesAscendInByteOrder) {
    // Strictly less also rules out duplicate names. kTableSet sets sorted = 1, which is valid only
    // while this order holds, for example "n", "ng", "ni", "o".
    for (int i = 1; i < data::kPhoneCount; ++i)
        EXPECT_LT(std::strcmp(data::kPhoneNames[i - 1], data::kPhoneNames[i]), 0) << data::kPhoneNames[i];
}

TEST(PhoneTable, FeatureNamesAndValuesInOrder) {
    for (int f = 0; f < 7; ++f) EXPECT_STREQ(data::kPhoneFeatureNames[f], kFeatureOrder[f]);
    // The values stand in the order in which reading the rows from "a" onward first meets them:
    // "a" brings + 0 3 2 -, "b" adds p and l, "bh" adds f. Matrix cells are indexes into this
    // list, so moving one value changes the meaning of every row that uses it.
    const char* const values[] = {"+", "0", "3", "2", "-", "p", "l", "f", "a", "d", "1", "b", "v", "g", "n", "r"};
    for (int v = 0; v < 16; ++v) {
        const val* cell = data::kPhoneFeatureValues[v];
        EXPECT_EQ(value_type(cell), kTypeString) << v;
        // A count of -1 marks a constant cell that releasing must not free;
        // FeatureValuesAreTheTableCells releases one and reads it again.
        EXPECT_EQ(cell->first.atom.ref_count, -1) << v;
        EXPECT_STREQ(cell->second.string_value, values[v]) << v;
    }
}

TEST(PhoneTable, EveryRowMatches) {
    // The loop below reads 32 rows, so a table of another length has to stop the test here, before
    // an index runs past its end.
    ASSERT_EQ(std::size(kExpectedRows), 32u);
    for (int p = 0; p < 32; ++p) {
        // Extraction splits at blanks: the first piece is the phone name, the next seven are its
        // values in kFeatureOrder.
        std::istringstream row(kExpectedRows[p]);
        std::string name;
        row >> name;
        EXPECT_STREQ(data::kPhoneNames[p], name.c_str()) << "row " << p;
        for (int f = 0; f < 7; ++f) {
            std::string expected;
            row >> expected;
            // Goes through the whole lookup, from name to row, feature to column and matrix cell
            // to value text, so a fault in either index shows up as a wrong string.
            EXPECT_STREQ(phone_feature_string(&kTableSet, name.c_str(), kFeatureOrder[f]), expected.c_str())
                << name << " " << kFeatureOrder[f];
        }
    }
}

TEST(PhoneSet, IndexLookups) {
    for (int p = 0; p < 32; ++p) EXPECT_EQ(phone_index(&kTableSet, data::kPhoneNames[p]), p);
    // Near misses for a binary search: before the first name ("", "A", "-"), after the last ("zz",
    // and a byte above 0x7F), a prefix of a name ("pa") and a name with a tail ("pau "). "e1" is
    // unknown too, because phone_index strips no stress digit; cell_feature does that.
    const char* const unknown[] = {"", "e1", "A", "aa", "zz", "pa", "pau ", "\xE1", "-"};
    for (const char* name : unknown) EXPECT_EQ(phone_index(&kTableSet, name), -1) << name;
    for (int f = 0; f < 7; ++f) EXPECT_EQ(phone_feature_index(&kTableSet, kFeatureOrder[f]), f);
    EXPECT_EQ(phone_feature_index(&kTableSet, "vlng"), -1);
    EXPECT_EQ(phone_feature_index(&kTableSet, "vcar"), -1);
    EXPECT_EQ(phone_feature_index(&kTableSet, "VC"), -1);
}

TEST(PhoneSet, UnsortedRecordScansLinearly) {
    // Names out of byte order: a binary search would miss some of them.
    const char* const names[] = {"z", "a", "pau", "b", nullptr};
    // Each number is an index into kPhoneFeatureValues. rb = 4 0 1 1 1 5 6 reads as - + 0 0 0 p l,
    // the same as the table's row for "b"; rp is all 1, which is "0" throughout.
    const std::int32_t rz[] = {4, 1, 1, 1, 1, 7, 8}, ra[] = {0, 1, 2, 3, 4, 1, 1}, rp[] = {1, 1, 1, 1, 1, 1, 1},
                       rb[] = {4, 0, 1, 1, 1, 5, 6};
    // Rows follow the order of names, not the alphabet: row 0 belongs to "z" and row 3 to "b".
    const std::int32_t* rows[] = {rz, ra, rp, rb};
    // The last field, sorted = 0, selects the linear scan; the 4 before rows is the phone count
    // and leaves out the closing null.
    const phoneset unsorted = {"test", data::kPhoneFeatureNames, data::kPhoneFeatureValues, names, "pau", 4, rows, 0};
    EXPECT_EQ(phone_index(&unsorted, "z"), 0);
    EXPECT_EQ(phone_index(&unsorted, "a"), 1);
    EXPECT_EQ(phone_index(&unsorted, "pau"), 2);
    EXPECT_EQ(phone_index(&unsorted, "b"), 3);
    EXPECT_EQ(phone_index(&unsorted, "e"), -1);
    // Row 0, column 5 holds 7, and value 7 is "f"; the line after reads row 3, column 6, which
    // holds 6, or "l".
    EXPECT_STREQ(phone_feature_string(&unsorted, "z", "ctype"), "f");
    EXPECT_STREQ(phone_feature_string(&unsorted, "b", "cplace"), "l");
}

TEST(PhoneSet, FeatureValuesAreTheTableCells) {
    // The answer is the record's own constant cell, never a copy.
    EXPECT_EQ(phone_feature(&kTableSet, "a", "vc"), data::kPhoneFeatureValues[0]);
    // The row for "k" ends in "v", which is entry 12 of the value list. Comparing pointers rather
    // than text proves that no copy was made.
    EXPECT_EQ(phone_feature(&kTableSet, "k", "cplace"), data::kPhoneFeatureValues[12]);
    // Unknown phone or feature: the default "0", never an error.
    EXPECT_EQ(phone_feature(&kTableSet, "e1", "vc"), value_default_zero());
    // As text, the default cannot be told from a real "0" such as the vc of "pau"; a caller that
    // must know whether a phone exists has to ask phone_index.
    EXPECT_EQ(phone_feature(&kTableSet, "a", "vlng"), value_default_zero());
    EXPECT_EQ(phone_feature(&kTableSet, "a", "vcar"), value_default_zero());
    EXPECT_EQ(phone_feature(&kTableSet, "xx", "nope"), value_default_zero());
    EXPECT_STREQ(phone_feature_string(&kTableSet, "e1", "vc"), "0");
    // Released by a caller, a constant stays.
    value_release(phone_feature(&kTableSet, "a", "vc"));
    EXPECT_STREQ(phone_feature_string(&kTableSet, "a", "vc"), "+");
}

// Trailing stress marks are stripped before the lookup, so "a10?" is looked up as "a". There are
// two different empty-handed answers: "" for a syllable mark or a null cell, and "0" for a name
// the table lacks.
TEST(PhoneSet, CellFeature) {
    struct Case {
        const char* id;
        const char* name;
        const char* feature;
        const char* expected;
        const char* note;
    } cases[] = {
        {"cell.1", "e1", "vc", "+", "stress digit stripped"},
        {"cell.2", "e", "vheight", "2", ""},
        {"cell.3", "o3", "vrnd", "+", ""},
        {"cell.4", "a10?", "vc", "+", "every trailing mark from 1230? goes"},
        {"cell.5", "-", "vc", "", "a syllable mark answers the empty text"},
        {"cell.6", "-", "ctype", "", ""},
        {"cell.7", "e4", "vc", "0", "4 is no stress mark: e4 is unknown"},
        {"cell.8", "1", "vc", "0", "all marks: the empty stem is unknown"},
        {"cell.9", "lj", "ctype", "p", ""},
        {"cell.10", "pau", "vc", "0", ""},
        {"cell.11", "nx", "vc", "0", "not in the table"},
        {"cell.12", "abcdefg", "vc", "0", "7 characters: the longest name"},
        {"cell.13", "aaaaaaaa", "vc", "0", "8 characters: no phone of any set"},
        {"cell.14", "E1", "vc", "0", "no case folding"},
    };
    for (const Case& c : cases) {
        // A fresh one-cell list for each case, released at the end of the iteration, after the
        // returned text has been compared.
        Cell cell(c.name);
        EXPECT_STREQ(cell_feature(&kTableSet, cell.v, c.feature), c.expected) << c.id << " " << c.name << " " << c.note;
    }
    EXPECT_STREQ(cell_feature(&kTableSet, nullptr, "vc"), "");
    Cell e1("e1");
    // Gives the raw name with its stress digit, unlike cell_feature, which looks up the stem.
    EXPECT_STREQ(cell_phone_name(e1.v), "e1");
    EXPECT_EQ(cell_phone_name(nullptr), nullptr);
}

// Most answers follow from the vc or ctype of the stem, but two rules do not: l, m or n followed
// by x counts as a vowel although the table has no such phone, and is_silence compares the raw
// name, so "pau1" is not silence.
TEST(PhoneSet, ClassTests) {
    using ClassTest = bool (*)(const phoneset*, const val*);
    struct Case {
        const char* id;
        const char* name;
        // The seven predicates share one signature, which lets a single loop run them all.
        ClassTest test;
        bool expected;
        const char* note;
    } cases[] = {
        {"class.1", "a", is_vowel, true, ""},
        {"class.2", "u1", is_vowel, true, "stress digit"},
        {"class.3", "nx", is_vowel, true, "syllabic consonant, not in the table"},
        {"class.4", "lx", is_vowel, true, ""},
        {"class.5", "mx1", is_vowel, true, ""},
        {"class.6", "x", is_vowel, false, ""},
        {"class.7", "rx", is_vowel, false, "only l, m, n"},
        {"class.8", "pau", is_vowel, false, ""},
        {"class.9", "-", is_vowel, false, ""},
        {"class.10", "j", is_vowel, false, "a glide"},
        {"class.11", "s", is_fricative, true, ""},
        {"class.12", "th", is_fricative, true, ""},
        {"class.13", "ch", is_fricative, false, "affricate"},
        {"class.14", "j", is_glide, true, ""},
        {"class.15", "w", is_glide, true, ""},
        {"class.16", "l", is_glide, false, "lateral"},
        {"class.17", "ni", is_nasal, true, ""},
        {"class.18", "ng", is_nasal, true, ""},
        {"class.19", "lj", is_stop, true, "stop class in this table"},
        {"class.20", "jj", is_stop, true, ""},
        {"class.21", "bh", is_stop, false, ""},
        {"class.22", "rr", is_rhotic, true, ""},
        {"class.23", "r", is_rhotic, true, ""},
        {"class.24", "pau", is_silence, true, ""},
        {"class.25", "pau1", is_silence, false, "raw name compared exactly"},
        {"class.26", "Pau", is_silence, false, ""},
        {"class.27", "pau", is_stop, false, "silence has 0 everywhere"},
        {"class.28", "pau", is_fricative, false, ""},
    };
    for (const Case& c : cases) {
        Cell cell(c.name);
        EXPECT_EQ(c.test(&kTableSet, cell.v), c.expected) << c.id << " " << c.name << " " << c.note;
    }
    // Only "pau" is silence.
    for (int p = 0; p < 32; ++p) {
        Cell cell(data::kPhoneNames[p]);
        EXPECT_EQ(is_silence(&kTableSet, cell.v), std::strcmp(data::kPhoneNames[p], "pau") == 0) << p;
    }
    // A null cell, as at the end of a list, must answer false in each class, so callers can test a
    // neighbour without checking it first.
    const ClassTest all[] = {is_vowel, is_fricative, is_glide, is_nasal, is_stop, is_rhotic, is_silence};
    for (ClassTest t : all) EXPECT_FALSE(t(&kTableSet, nullptr));
}

// ---- finding an item's phone set ----

struct PhonesetSentence {
    TestUtterance u;
    // Zeroed first, so fields that the constructor does not set hold zero or null; the two feature
    // sets are created there and deleted in the destructor.
    language lang = {};
    item *t, *w, *s, *seg, *ph;
    // Three copies with equal contents but different addresses, so a pointer comparison shows
    // which place the lookup took its answer from.
    phoneset own = kTableSet, of_language = kTableSet, of_utterance = kTableSet;
    // Built from the top down, because each item is attached to the one before it: token, word,
    // syllable, segment. The phrase is added last and holds the same word.
    PhonesetSentence() {
        lang.feats = features_new();
        lang.ffuncs = features_new();
        t = u.token("sol", &lang);
        w = u.word(t, "sol");
        s = u.syllable(w, 1);
        seg = u.segment(s, "s");
        ph = u.phrase("BB");
        u.phrase_add(ph, w);
    }
    ~PhonesetSentence() {
        features_delete(lang.feats);
        features_delete(lang.ffuncs);
    }
};

// Records are added from the farthest place to the nearest, and each step checks that the nearer
// one now wins while items that cannot reach it keep their old answer.
TEST(PhonesetOfItem, OwnThenLanguageThenUtterance) {
    PhonesetSentence st;
    features_set(st.u.get()->feats, "phoneset", value_from_object(kTypePhoneset, &st.of_utterance));
    EXPECT_EQ(phoneset_of_item(st.seg), &st.of_utterance);
    EXPECT_EQ(phoneset_of_item(st.ph), &st.of_utterance) << "a phrase reaches no language record";
    features_set(st.lang.feats, "phoneset", value_from_object(kTypePhoneset, &st.of_language));
    EXPECT_EQ(phoneset_of_item(st.seg), &st.of_language);
    EXPECT_EQ(phoneset_of_item(st.w), &st.of_language);
    EXPECT_EQ(phoneset_of_item(st.ph), &st.of_utterance);
    item_feature_set(st.seg, "phoneset", value_from_object(kTypePhoneset, &st.own));
    EXPECT_EQ(phoneset_of_item(st.seg), &st.own);
    EXPECT_EQ(phoneset_of_item(item_in(st.seg, "SylStructure")), &st.own) << "features are shared by the thing";
    // The segment's own record does not spread upwards: its syllable still gets the language's.
    EXPECT_EQ(phoneset_of_item(st.s), &st.of_language);
}

// With no record on the item, its language or the utterance, the lookup ends the process instead
// of returning null, so callers need no null check. The message then shows type -1.
TEST(PhonesetOfItemDeathTest, NoneReachable) {
    EXPECT_EXIT(
        {
            PhonesetSentence st;
            phoneset_of_item(st.seg);
        },
        testing::ExitedWithCode(testhost::kFatalExitStatus), "^VAL: tried to access phoneset in -1 type val\n$");
}

// A phoneset feature holding a string is fatal as well: the value found is checked for its type,
// and the message names the type it had, 5 here.
TEST(PhonesetOfItemDeathTest, WrongType) {
    EXPECT_EXIT(
        {
            PhonesetSentence st;
            features_set_string(st.lang.feats, "phoneset", "x-quenz-es");
            phoneset_of_item(st.seg);
        },
        testing::ExitedWithCode(testhost::kFatalExitStatus), "^VAL: tried to access phoneset in 5 type val\n$");
}

}  // namespace
}  // namespace brisela::core
