// The command line's UTF-8 <-> ISO-8859-15 conversion. The helper belongs to
// the brisela tool, which has no library of its own, so its one source file is
// compiled into this test.
#include <gtest/gtest.h>

#include <string>

#include "tools/brisela/latin9.cpp"

namespace brisela::tools {
namespace {

struct Latin9Case {
    const char* id;
    const char* utf8;
    const char* latin9;
    const char* note;
};

const Latin9Case kRoundTrips[] = {
    {"latin9.1", "ni\xC3\xB1o", "ni\xF1o", "n tilde"},
    {"latin9.2", "\xE2\x82\xAC" "5", "\xA4" "5", "euro sign is A4"},
    {"latin9.3", "\xC5\xA0\xC5\xA1\xC5\xBD\xC5\xBE\xC5\x92\xC5\x93\xC5\xB8", "\xA6\xA8\xB4\xB8\xBC\xBD\xBE",
     "the seven letters of Latin-9"},
    {"latin9.4", "\xC2\xBA\xC2\xAA\xC2\xA3\xC2\xA5", "\xBA\xAA\xA3\xA5", "unchanged Latin-1 signs"},
    {"latin9.5", "abc", "abc", "ASCII"},
    {"latin9.6", "", "", "empty"},
    {"latin9.7", "\xC3\xBF\xC3\x80", "\xFF\xC0", ""},
};

TEST(Latin9, ConvertsBothWays) {
    for (const Latin9Case& c : kRoundTrips) {
        EXPECT_EQ(utf8_to_latin9(c.utf8), c.latin9) << c.id << " " << c.note;
        EXPECT_EQ(latin9_to_utf8(c.latin9), c.utf8) << c.id << " " << c.note;
    }
}

TEST(Latin9, CharactersWithoutALatin9ByteBecomeQuestionMarks) {
    EXPECT_EQ(utf8_to_latin9("\xC2\xA4"), "?");        // the currency sign Latin-9 replaced by the euro
    EXPECT_EQ(utf8_to_latin9("\xC2\xBD"), "?");        // one half
    EXPECT_EQ(utf8_to_latin9("\xE2\x80\x9C" "a"), "?a");  // left double quotation mark
    EXPECT_EQ(utf8_to_latin9("\xF0\x9F\x98\x80"), "?");   // outside the BMP
    EXPECT_EQ(utf8_to_latin9("\xF1" "a"), "?a");       // a Latin-9 byte is not valid UTF-8
    EXPECT_EQ(utf8_to_latin9("\xC3"), "?");            // cut sequence at the end
    EXPECT_EQ(utf8_to_latin9("\xC0\xAF"), "??");       // overlong form
}

// The checked conversion of the text commands: the first fault with its byte
// offset, or with replacing a space per fault, counted; never a question mark.
struct CheckedCase {
    const char* id;
    std::string input;
    bool is_latin9;
    bool is_replacing;
    bool is_ok;
    std::string latin9;  // when ok
    std::string error;   // when not
    std::size_t replaced;
    const char* note;
};

const CheckedCase kChecked[] = {
    {"checked.1", "ni\xC3\xB1o", false, false, true, "ni\xF1o", "", 0, "valid UTF-8"},
    {"checked.2", "hola \xFF", false, false, false, "", "invalid UTF-8 at byte 5", 0, "a stray byte"},
    {"checked.3", "ab\xE2\x80\x9C", false, false, false, "", "the character U+201C at byte 2 has no ISO-8859-15 byte", 0,
     "a quotation mark Latin-9 lacks: was read aloud as a question mark"},
    {"checked.4", "a\xC2\xA4", false, false, false, "", "the character U+00A4 at byte 1 has no ISO-8859-15 byte", 0,
     "the Latin-1 sign Latin-9 replaced"},
    {"checked.5", "a\xFF" "b\xE2\x80\x9C" "c", false, true, true, "a b c", "", 2, "replaced: a space per fault"},
    {"checked.6", "\xC0\xAF", false, true, true, "  ", "", 2, "an overlong form: a space per byte"},
    {"checked.7", "ni\xF1o", true, false, true, "ni\xF1o", "", 0, "Latin-9 bytes as they are"},
    {"checked.8", std::string("a\0b", 3), true, false, false, "", "a NUL byte at byte 1", 0, "NUL would cut the text"},
    {"checked.9", std::string("a\0b", 3), false, true, true, "a b", "", 1, "NUL replaced"},
    {"checked.10", "\xC3", false, false, false, "", "invalid UTF-8 at byte 0", 0, "cut at the end"},
};

TEST(Latin9, CheckedConversionReportsTheFirstFault) {
    for (const CheckedCase& c : kChecked) {
        const Latin9Conversion r = to_latin9_checked(c.input, c.is_latin9, c.is_replacing);
        EXPECT_EQ(r.is_ok, c.is_ok) << c.id << " " << c.note;
        if (c.is_ok) EXPECT_EQ(r.latin9, c.latin9) << c.id << " " << c.note;
        else EXPECT_EQ(r.error, c.error) << c.id << " " << c.note;
        EXPECT_EQ(r.replaced_count, c.replaced) << c.id;
        EXPECT_EQ(r.latin9.find('?'), std::string::npos) << c.id << ": no question mark stands for a fault";
    }
}

}  // namespace
}  // namespace brisela::tools
