// The shared text utilities: membership, prefixes, the last occurrence of a
// byte, slices, Roman numerals, splitting, the growable text buffer and the
// sorted search.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/core.h"

namespace brisela::core {
namespace {

TEST(Text, StringInListComparesWholeTexts) {
    // The list carries no count; the closing nullptr marks its end. \xF3 is a single byte above
    // 0x7F, so the match must work on raw bytes.
    const char* const names[] = {"uno", "dos", "d\xF3s", nullptr};
    EXPECT_EQ(string_in_list("dos", names), 1);
    EXPECT_EQ(string_in_list("d\xF3s", names), 1);
    EXPECT_EQ(string_in_list("do", names), 0);  // a prefix is not an entry
    EXPECT_EQ(string_in_list("", names), 0);
    // A list holding only the terminator has no entries, so the search must stop at once.
    const char* const empty[] = {nullptr};
    EXPECT_EQ(string_in_list("uno", empty), 0);
}

TEST(Text, StringHasPrefix) {
    EXPECT_EQ(string_has_prefix("millones", "mill"), 1);
    EXPECT_EQ(string_has_prefix("mil", "mill"), 0);  // text shorter than the prefix
    EXPECT_EQ(string_has_prefix("abc", ""), 1);
    EXPECT_EQ(string_has_prefix("\xE1rbol", "\xE1"), 1);
}

TEST(Text, StringFindLast) {
    const char* text = "a.b.c";
    EXPECT_EQ(string_find_last(text, '.'), text + 3);
    EXPECT_EQ(string_find_last(text, 'z'), nullptr);
    // The literal is split because a hex escape takes in every hex digit that follows: "\xF1a"
    // would be read as one oversized escape.
    const char* latin = "\xF1" "a\xF1";
    // Where char is signed, the stored byte reads as -15, so it matches 241 only if both sides are
    // compared as unsigned bytes.
    EXPECT_EQ(string_find_last(latin, 0xF1), latin + 2);  // bytes above 0x7F as ints
}

TEST(Text, StringSlice) {
    // The arguments are start offset and length. The result is a fresh block that the caller
    // releases with mem_free.
    char* s = string_slice("septiembre", 0, 3);
    EXPECT_STREQ(s, "sep");
    mem_free(s);
    s = string_slice("septiembre", 4, 6);
    EXPECT_STREQ(s, "iembre");
    mem_free(s);
    // Length 0 still yields an allocated empty string; only a null text gives null.
    s = string_slice("abc", 1, 0);
    EXPECT_STREQ(s, "");
    mem_free(s);
    EXPECT_EQ(string_slice(nullptr, 0, 2), nullptr);
    // Clamped to the text: nothing past its NUL is read.
    s = string_slice("abc", 1, 10);
    EXPECT_STREQ(s, "bc");
    mem_free(s);
    // A start beyond the text's 3 bytes gives an empty string, not null.
    s = string_slice("abc", 7, 2);
    EXPECT_STREQ(s, "");
    mem_free(s);
}

struct RomanCase {
    const char* id;
    const char* text;
    int expected;
    const char* note;
};

// A letter is subtracted only before certain larger ones: XIV is 10 - 1 + 5 = 14, while VX simply
// adds 5 + 10 = 15.
const RomanCase kRomanCases[] = {
    {"roman.1", "XIV", 14, ""},
    {"roman.2", "mcmxc", 1990, "lower case"},
    {"roman.3", "IIII", 4, "no validation of order"},
    {"roman.4", "ABC", 100, "other letters add nothing"},
    {"roman.5", "MMXXIV", 2024, ""},
    {"roman.6", "CD", 400, ""},
    {"roman.7", "XL", 40, ""},
    {"roman.8", "IX", 9, ""},
    {"roman.9", "xC", 90, "the following letter is upper-cased too"},
    {"roman.10", "", 0, ""},
    {"roman.11", "VX", 15, "V before X is not subtractive"},
};

class RomanCases : public testing::TestWithParam<RomanCase> {};

TEST_P(RomanCases, Value) {
    const RomanCase& c = GetParam();
    EXPECT_EQ(roman_to_int(c.text), c.expected) << c.id << " " << c.text << " " << c.note;
    char* s = roman_to_decimal_string(c.text);
    // Building a std::string from a null pointer is undefined, so a null result has to end the
    // test here.
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(std::string(s), std::to_string(c.expected)) << c.id;
    mem_free(s);
}

INSTANTIATE_TEST_SUITE_P(Text, RomanCases, testing::ValuesIn(kRomanCases),
                         [](const testing::TestParamInfo<RomanCase>& row) {
                             std::string id = row.param.id;
                             // Test names may hold only letters, digits and underscores, so
                             // "roman.1" becomes "roman_1".
                             for (char& ch : id) if (ch == '.') ch = '_';
                             return id;
                         });

// Copies each list entry into a std::string, so the result stays valid after the list is released.
// A null list gives an empty vector.
std::vector<std::string> strings_of(val* list) {
    std::vector<std::string> out;
    for (val* c = list; c != nullptr; c = value_tail(c)) out.push_back(value_as_string(value_head(c)));
    return out;
}

TEST(Text, StringSplitSkipsRunsOfSeparators) {
    struct Case {
        const char* text;
        const char* separators;
        std::vector<std::string> expected;
    };
    // Separators form a set of bytes, not one delimiter text: ":." cuts at either. Empty pieces
    // are dropped, and an empty set leaves the text whole.
    const Case cases[] = {
        {"a,,b", ",", {"a", "b"}},
        {"", ",", {}},
        {",,", ",", {}},
        {",a", ",", {"a"}},
        {"12:30.5", ":.", {"12", "30", "5"}},
        {"abc", "", {"abc"}},
        {"a\xF1" "b", "\xF1", {"a", "b"}},
    };
    for (const Case& c : cases) {
        val* parts = string_split(c.text, c.separators);
        EXPECT_EQ(strings_of(parts), c.expected) << "\"" << c.text << "\"";
        value_release(parts);
    }
    EXPECT_EQ(string_split(nullptr, ","), nullptr);
}

TEST(Text, TextBufferGrowsByHalfTheNeededSizePlusOne) {
    text_buffer buf;
    text_buffer_init(&buf);
    EXPECT_EQ(buf.length, 0u);
    EXPECT_EQ(buf.capacity, 0u);
    EXPECT_EQ(buf.data, nullptr);
    // Only 3 of the 6 bytes are taken. The needed size counts the NUL as well: 0 + 3 + 1 = 4.
    char* data = text_buffer_append(&buf, "abcdef", 3);
    EXPECT_EQ(buf.capacity, 7u);  // needed 4: 4/2 + 4 + 1
    EXPECT_EQ(buf.length, 3u);
    EXPECT_EQ(data, buf.data);
    EXPECT_STREQ(buf.data, "abc");
    // 3 + 3 + 1 = 7 equals the capacity exactly, so growth starts only when the needed size
    // exceeds it.
    text_buffer_append_string(&buf, "def");  // needed 7: fits
    EXPECT_EQ(buf.capacity, 7u);
    text_buffer_append_string(&buf, "g");  // needed 8: 8/2 + 8 + 1
    EXPECT_EQ(buf.capacity, 13u);
    EXPECT_STREQ(buf.data, "abcdefg");
    EXPECT_EQ(buf.length, 7u);
    text_buffer_free(&buf);
}

TEST(Text, TextBufferKeepsBytesAboveTheAsciiRangeAndEmbeddedAppends) {
    text_buffer buf;
    text_buffer_init(&buf);
    for (int i = 0; i < 1000; ++i) text_buffer_append_string(&buf, "\xF1");
    EXPECT_EQ(buf.length, 1000u);
    // The copy from buf.data stops at the first NUL, so equality also shows that the terminator
    // sits right after byte 1000.
    EXPECT_EQ(std::string(buf.data), std::string(1000, '\xF1'));
    EXPECT_GE(buf.capacity, 1001u);
    text_buffer_free(&buf);
}

struct Row {
    const char* name;
    int value;
};

// The key comes first and the record second, and the sign of strcmp steers the search. The context
// points to an int that counts the calls.
int compare_row(const void* key, const void* record, void* context) {
    ++*static_cast<int*>(context);
    return std::strcmp(static_cast<const char*>(key), static_cast<const Row*>(record)->name);
}

TEST(Text, SortedSearchFindsEveryRecordAndMissesTheRest) {
    // The rows must stay in strcmp order, or the binary search misses entries; the month numbers
    // play no part.
    const Row rows[] = {{"abril", 4}, {"agosto", 8}, {"diciembre", 12}, {"enero", 1}, {"febrero", 2},
                        {"julio", 7}, {"junio", 6},  {"marzo", 3},      {"mayo", 5},  {"noviembre", 11}};
    const int count = static_cast<int>(std::size(rows));
    for (int i = 0; i < count; ++i) {
        int compares = 0;
        EXPECT_EQ(sorted_search(rows[i].name, rows, count, sizeof(Row), compare_row, &compares), i);
        EXPECT_LE(compares, 4);  // log2(10) rounded up
    }
    int compares = 0;
    // The misses fall before the first row, after the last, and between "mayo" and "noviembre".
    for (const char* missing : {"", "a", "octubre", "zzz", "mayoo"})
        EXPECT_EQ(sorted_search(missing, rows, count, sizeof(Row), compare_row, &compares), -1) << missing;
    // "enero" is in the array, but a count of 0 must hide it.
    EXPECT_EQ(sorted_search("enero", rows, 0, sizeof(Row), compare_row, &compares), -1);
}

}  // namespace
}  // namespace brisela::core
