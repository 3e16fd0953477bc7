// The constant tables of text normalisation: counts, ordering rules and a
// few known rows (the character names have their own test).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "data/abbreviations.h"
#include "data/accent_folding.h"
#include "data/currency_words.h"
#include "data/month_names.h"
#include "data/number_words.h"
#include "data/split_letters.h"

namespace brisela::data {
namespace {

// The index is the number itself, 0 to 29. Ordinals are stems without their ending, "s\xE9ptim"
// for 7, and accented letters are single bytes.
TEST(NumberWordTables, CountsAndKnownRows) {
    EXPECT_EQ(std::size(kNumberWords), 30u);
    EXPECT_STREQ(kNumberWords[0].cardinal, "cero");
    EXPECT_STREQ(kNumberWords[7].ordinal_stem, "s\xE9ptim");
    EXPECT_STREQ(kNumberWords[16].cardinal, "diecis\xE9is");
    EXPECT_STREQ(kNumberWords[20].ordinal_stem, "vig\xE9sim");
    for (int n = 0; n <= 20; ++n) EXPECT_NE(kNumberWords[n].ordinal_stem, nullptr) << n;
    // From 21 on there is no ordinal stem, so code must test for null before using one.
    for (int n = 21; n < 30; ++n) {
        EXPECT_EQ(kNumberWords[n].ordinal_stem, nullptr) << n;
        EXPECT_EQ(std::strncmp(kNumberWords[n].cardinal, "veinti", 6), 0) << n;
    }
    // Indexed by the tens digit, 4 for forty. The unused row 0 holds an empty string, not null.
    EXPECT_STREQ(kTensWords[0].cardinal, "");
    EXPECT_STREQ(kTensWords[4].ordinal_stem, "cuadrag\xE9sim");
    EXPECT_STREQ(kTensWords[9].cardinal, "noventa");
    // "cien" stands apart from the table indexed by the hundreds digit, where 5 gives
    // "quinientos".
    EXPECT_STREQ(kHundredWord.cardinal, "cien");
    EXPECT_STREQ(kHundredsWords[5].cardinal, "quinientos");
    EXPECT_STREQ(kHundredsWords[8].ordinal_stem, "octing\xE9sim");
    EXPECT_STREQ(kHundredsWords[9].ordinal_stem, "noningent\xE9sim");
    EXPECT_STREQ(kScaleWords[kScaleThousand].cardinal, "mil");
    EXPECT_STREQ(kScaleWords[kScaleMillion].cardinal, "mill\xF3n");
    EXPECT_STREQ(kScaleWords[kScaleMillions].cardinal, "millones");
    EXPECT_STREQ(kScaleWords[kScaleMillions].ordinal_stem, "millon\xE9sim");
}

// Indices start at 0, so month 9 is found at 8.
TEST(MonthNames, CalendarOrder) {
    ASSERT_EQ(std::size(kMonthNames), 12u);
    EXPECT_STREQ(kMonthNames[0], "enero");
    EXPECT_STREQ(kMonthNames[8], "septiembre");
    EXPECT_STREQ(kMonthNames[11], "diciembre");
}

TEST(CurrencyTables, RowsAndEnds) {
    ASSERT_EQ(std::size(kCurrencyTable), 6u);
    // Five currencies and a closing row with a null code, which ends a walk through the table.
    EXPECT_EQ(kCurrencyTable[5].code, nullptr);
    const char* codes[] = {"usd", "eur", "gbp", "jpy", "esp"};
    for (int k = 0; k < 5; ++k) EXPECT_STREQ(kCurrencyTable[k].code, codes[k]);
    EXPECT_STREQ(kCurrencyTable[0].plural, "d\xF3lares");
    EXPECT_STREQ(kCurrencyTable[1].cent_singular, "c\xE9ntimo");
    EXPECT_STREQ(kCurrencyTable[3].cent_plural, "senes");
    ASSERT_EQ(std::size(kCurrencySymbols), 5u);
    EXPECT_EQ(kCurrencySymbols[1].symbol, '\xA4');
    // Codes are upper case here but lower case in kCurrencyTable, so an exact comparison between
    // the two tables would find nothing.
    EXPECT_STREQ(kCurrencySymbols[3].code, "JPY");
    EXPECT_EQ(kCurrencySymbols[4].symbol, 0);
}

TEST(Abbreviations, PairsInOrder) {
    // The last of the eight rows is a real pair: unlike the currency tables this one has no end
    // row, so loops must go by its size.
    ASSERT_EQ(std::size(kAbbreviations), 8u);
    EXPECT_STREQ(kAbbreviations[0].text, "Etc");
    EXPECT_STREQ(kAbbreviations[1].word, "etc\xE9tera");
    EXPECT_STREQ(kAbbreviations[3].word, "se\xF1or");
    EXPECT_STREQ(kAbbreviations[7].text, "srta");
}

TEST(AccentFolding, AlignedSets) {
    // Upper, lower and target letters share one index. The targets are one shorter because the
    // last source letter, \xDF, becomes two letters and takes its text from kFoldReplacements.
    ASSERT_EQ(std::strlen(kFoldUpper), 35u);
    ASSERT_EQ(std::strlen(kFoldLower), 35u);
    ASSERT_EQ(std::strlen(kFoldTargets), 34u);
    // Positions named by the folding rule.
    auto target_of = [](char lower) {
        // Only for letters present in kFoldLower; strchr gives null for others.
        return kFoldTargets[std::strchr(kFoldLower, lower) - kFoldLower];
    };
    EXPECT_EQ(target_of('\xE2'), 'a');
    EXPECT_EQ(target_of('\xF0'), 'd');
    EXPECT_EQ(target_of('\xBD'), 'o');
    EXPECT_EQ(target_of('\xFE'), 'f');
    EXPECT_EQ(target_of('\xFF'), 'y');
    EXPECT_EQ(target_of('\xB8'), 'z');
    EXPECT_EQ(target_of('\xA8'), 's');
    // These letters fold to themselves, so their accents survive.
    for (char kept : std::string("\xE1\xE9\xED\xF3\xFA\xE0\xE8\xEC\xF2\xF9\xFC\xF1\xE7")) {
        EXPECT_EQ(target_of(kept), kept) << int(static_cast<unsigned char>(kept));
    }
    EXPECT_EQ(kFoldLower[34], '\xDF');
    EXPECT_STREQ(kFoldReplacements[0], "ss");
}

TEST(SplitLetters, Classes) {
    EXPECT_EQ(std::strlen(kSplitLetters), 76u);
    // Positions are pinned: a letter inserted before one of these shifts it and fails the test.
    EXPECT_EQ(kSplitLetters[26], '\xF1');
    EXPECT_EQ(kSplitLetters[74], '`');
    EXPECT_EQ(kSplitLetters[75], '\'');
    EXPECT_STREQ(kSplitDigits, "0123456789");
}

}  // namespace
}  // namespace brisela::data
