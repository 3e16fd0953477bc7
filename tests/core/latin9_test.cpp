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

}  // namespace
}  // namespace brisela::tools
