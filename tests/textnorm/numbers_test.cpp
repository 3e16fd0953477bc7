// Number reading: number_to_words over every digit count and flag, the
// amount, digit, fraction readers, and decimals read through the installed
// "tokentowords_func" under both language codes.
#include <gtest/gtest.h>

#include "tests/textnorm/textnorm_fixture.h"
#include "textnorm/textnorm.h"

namespace brisela::textnorm_test {
namespace {

using textnorm::NumberFlags;
// Short names keep the table rows narrow. The flags are combined with |, as in O | F | P for a
// feminine plural ordinal such as segundas.
constexpr unsigned O = NumberFlags::ordinal;
constexpr unsigned F = NumberFlags::feminine;
constexpr unsigned P = NumberFlags::plural;
constexpr unsigned A = NumberFlags::apocope;

struct NumberCase {
    const char* id;
    // The number is text, not a value, so leading zeros and the digit count reach the reader: 00
    // gives cero, 000 gives no word, and a number of 13 digits needs no integer type that can hold
    // it.
    const char* digits;
    unsigned flags;
    const char* expected;
    const char* note;
};
std::ostream& operator<<(std::ostream& os, const NumberCase& c) {
    return os << c.id << " \"" << c.digits << "\" flags " << c.flags;
}

// Longer numbers are read as a head, a scale word and a tail. 12345 is 12, mil and 345; from seven
// digits on the last six are the tail, so 123456789012 is 123456, millones and 789012. The head is
// read with apocope and, for cardinals, without the feminine, which gives veintiun mil una for
// 21001 with both flags. A head of 1 adds no word before mil but gives un before millón, and a
// tail of zeros adds nothing. Ordinals keep the feminine in the head too, as in segunda milésima.
const NumberCase kNumberCases[] = {
    // one and two digits: the table up to 29, then tens "y" units
    {"numbers.1", "0", 0, "cero", ""},
    {"numbers.2", "5", 0, "cinco", ""},
    {"numbers.3", "05", 0, "cinco", "leading zero reaches the table through two digits"},
    {"numbers.4", "00", 0, "cero", ""},
    {"numbers.5", "16", 0, "diecis\xE9is", ""},
    {"numbers.6", "20", 0, "veinte", ""},
    {"numbers.7", "21", 0, "veintiuno", ""},
    {"numbers.8", "22", 0, "veintid\xF3s", ""},
    {"numbers.9", "29", 0, "veintinueve", "last row of the table"},
    {"numbers.10", "30", 0, "treinta", "tens without units"},
    {"numbers.11", "31", 0, "treinta y uno", ""},
    {"numbers.12", "99", 0, "noventa y nueve", ""},
    // apocope and feminine
    {"numbers.13", "1", A, "un", ""},
    {"numbers.14", "21", A, "veintiun", ""},
    {"numbers.15", "31", A, "treinta y un", ""},
    {"numbers.16", "1", A | F, "una", ""},
    {"numbers.17", "21", A | F, "veintiuna", ""},
    {"numbers.18", "31", A | F, "treinta y una", ""},
    {"numbers.19", "1", F, "uno", "feminine without apocope leaves uno"},
    {"numbers.20", "21", F, "veintiuno", ""},
    // ordinals
    {"numbers.21", "1", O, "primero", ""},
    {"numbers.22", "1", O | A, "primer", ""},
    {"numbers.23", "3", O, "tercero", ""},
    {"numbers.24", "3", O | A, "tercer", ""},
    {"numbers.25", "10", O, "d\xE9" "cimo", ""},
    {"numbers.26", "13", O, "decimotercero", ""},
    {"numbers.27", "13", O | A, "decimotercero", "apocope only for exactly primero and tercero"},
    {"numbers.28", "20", O, "vig\xE9simo", "ordinal table stops at 20"},
    {"numbers.29", "21", O, "vig\xE9simo primero", "no y in ordinals"},
    {"numbers.30", "21", O | A, "vig\xE9simo primer", ""},
    {"numbers.31", "25", O | F, "vig\xE9sima quinta", ""},
    {"numbers.32", "2", O | F, "segunda", ""},
    {"numbers.33", "2", O | P, "segundos", ""},
    {"numbers.34", "2", O | F | P, "segundas", ""},
    {"numbers.35", "1", O | P | A, "primeros", "plural is not shortened"},
    {"numbers.36", "99", O, "nonag\xE9simo noveno", ""},
    {"numbers.37", "0", O, "cero", ""},
    // three digits
    {"numbers.38", "100", 0, "cien", ""},
    {"numbers.39", "100", O, "cent\xE9simo", ""},
    {"numbers.40", "101", 0, "ciento uno", ""},
    {"numbers.41", "115", 0, "ciento quince", ""},
    {"numbers.42", "101", O, "cent\xE9simo primero", ""},
    {"numbers.43", "200", F, "doscientas", ""},
    {"numbers.44", "200", 0, "doscientos", ""},
    {"numbers.45", "200", O | F, "ducent\xE9sima", ""},
    {"numbers.46", "110", F, "ciento diez", "ciento has no feminine"},
    {"numbers.47", "301", A | F, "trescientas una", ""},
    {"numbers.48", "999", 0, "novecientos noventa y nueve", ""},
    {"numbers.49", "021", A, "veintiun", "hundreds digit 0 gives no word"},
    {"numbers.50", "000", 0, "", ""},
    {"numbers.51", "700", O, "septingent\xE9simo", ""},
    // four to six digits
    {"numbers.52", "1000", 0, "mil", "no word before mil"},
    {"numbers.53", "1000", O, "mil\xE9simo", ""},
    {"numbers.54", "1001", 0, "mil uno", ""},
    {"numbers.55", "2001", 0, "dos mil uno", ""},
    {"numbers.56", "21000", 0, "veintiun mil", "head takes apocope"},
    {"numbers.57", "21000", F, "veintiun mil", "inner flags drop feminine"},
    {"numbers.58", "21001", A | F, "veintiun mil una", ""},
    {"numbers.59", "100000", 0, "cien mil", ""},
    {"numbers.60", "200000", F, "doscientos mil", "inner flags drop feminine for cardinals"},
    {"numbers.61", "200200", F, "doscientos mil doscientas", ""},
    {"numbers.62", "3000", O, "tercer mil\xE9simo", "ordinal head keeps ordinal with apocope"},
    {"numbers.63", "2000", O | F, "segunda mil\xE9sima", "ordinal head keeps feminine"},
    {"numbers.64", "0001", 0, "uno", "head 0 gives no mil"},
    {"numbers.65", "12345", 0, "doce mil trescientos cuarenta y cinco", ""},
    {"numbers.66", "999999", 0, "novecientos noventa y nueve mil novecientos noventa y nueve", ""},
    // seven to twelve digits
    {"numbers.67", "1000000", 0, "un mill\xF3n", ""},
    {"numbers.68", "1000001", 0, "un mill\xF3n uno", ""},
    {"numbers.69", "1001000", 0, "un mill\xF3n mil", ""},
    {"numbers.70", "2500000", 0, "dos millones quinientos mil", ""},
    {"numbers.71", "21000000", 0, "veintiun millones", ""},
    {"numbers.72", "200000000", F, "doscientos millones", ""},
    {"numbers.73", "1000000", A | F, "un mill\xF3n", "inner flags drop feminine"},
    {"numbers.74", "1000000", O, "primer millon\xE9simo", ""},
    {"numbers.75", "1000000000", 0, "mil millones", ""},
    {"numbers.76", "123456789012", 0,
     "ciento veintitr\xE9s mil cuatrocientos cincuenta y seis millones setecientos ochenta y nueve mil doce", ""},
    {"numbers.77", "999999999999", 0,
     "novecientos noventa y nueve mil novecientos noventa y nueve millones novecientos noventa y nueve mil "
     "novecientos noventa y nueve", "largest cardinal"},
    // thirteen digits and more, empty, non-digits
    {"numbers.78", "1234567890123", 0, "uno dos tres cuatro cinco seis siete ocho nueve cero uno dos tres",
     "13 digits are read one by one"},
    {"numbers.79", "", 0, "", ""},
    {"numbers.80", "-5", A, "menos cinco", "a sign never indexes a table"},
    {"numbers.81", "+1", A, "m\xE1s un", ""},
    {"numbers.82", "-", 0, "menos", ""},
    {"numbers.83", "5x", 0, "cinco equis", "other non-digits: the text is spelt"},
};

class NumberToWords : public testing::TestWithParam<NumberCase> {};
TEST_P(NumberToWords, Reads) {
    const NumberCase& c = GetParam();
    // join_words turns a list without words into an empty string, so a row that expects "" asks
    // for no words at all.
    EXPECT_EQ(join_words(textnorm::number_to_words(c.digits, c.flags)), c.expected) << c.note;
}
INSTANTIATE_TEST_SUITE_P(Table, NumberToWords, testing::ValuesIn(kNumberCases));

TEST(AmountToWords, RemovesSeparators) {
    // Dots and commas are dropped here whatever the language, so 1.000.000 becomes 1000000 and is
    // then read by its seven digits. The choice between grouping and decimal separator has to be
    // made before an amount gets this far.
    EXPECT_EQ(join_words(textnorm::amount_to_words("1.000.000", 0)), "un mill\xF3n");
    EXPECT_EQ(join_words(textnorm::amount_to_words("1,234", 0)), "mil doscientos treinta y cuatro");
    EXPECT_EQ(join_words(textnorm::cardinal_to_words("2024")), "dos mil veinticuatro");
}

TEST(DigitsToWords, OneWordPerDigit) {
    EXPECT_EQ(join_words(textnorm::digits_to_words("2024")), "dos cero dos cuatro");
    // Characters that are not digits are skipped without a word, so neither the letter nor the
    // hyphen is heard. Text with no characters gives null.
    EXPECT_EQ(join_words(textnorm::digits_to_words("a1-2")), "uno dos");
    EXPECT_EQ(textnorm::digits_to_words(""), nullptr);
}

// Each side of the slash is read as a number of its own, with entre between them. In -03/004 the
// sign is read as menos, then 03 becomes 3 and 004 becomes 4. The skipping stops before the last
// digit, so 00 is still cero and a side made of zeros is not lost.
const Case kFractionCases[] = {
    {"fraction.1", "3/4", "tres entre cuatro", ""},
    {"fraction.2", "-03/004", "menos tres entre cuatro", "leading zeros skipped"},
    {"fraction.3", "0/00", "cero entre cero", "one digit is kept"},
    {"fraction.4", "+1/2", "m\xE1s uno entre dos", ""},
    {"fraction.5", "34", "", "no slash: none"},
};
class FractionToWords : public testing::TestWithParam<Case> {};
TEST_P(FractionToWords, Reads) {
    const Case& c = GetParam();
    EXPECT_EQ(join_words(textnorm::fraction_to_words(c.input)), c.expected) << c.note;
}
INSTANTIATE_TEST_SUITE_P(Table, FractionToWords, testing::ValuesIn(kFractionCases));

// Decimal numbers as tokens: {id, token, words under es-ES, words under es-US}.
struct DecimalCase {
    const char* id;
    const char* token;
    const char* castilian;
    const char* american;
    const char* note;
};
std::ostream& operator<<(std::ostream& os, const DecimalCase& c) { return os << c.id << " \"" << c.token << "\""; }

// Where the separator is settled by the text, both codes agree: 1.234,56 can only have dots as
// grouping. 1.234 and 5,250 are open, and the two codes read them in opposite ways, one as
// thousands and the other as decimals. Up to three decimals are read as a number, with the zeros
// in front said one by one: 0,05 gives cero and then cinco, 0,001 gives cero cero uno. Five
// decimals, as in 3,14159, are all read singly. The letter e and its signed exponent follow as
// words of their own.
const DecimalCase kDecimalCases[] = {
    {"decimal.1", "1.234", "mil doscientos treinta y cuatro", "uno punto doscientos treinta y cuatro",
     "both groupings match: the language decides"},
    {"decimal.2", "3,14159", "tres coma uno cuatro uno cinco nueve", "tres coma uno cuatro uno cinco nueve",
     "more than three decimals are read digit by digit"},
    {"decimal.3", "0,05", "cero coma cero cinco", "cero coma cero cinco", "zeros after the separator"},
    {"decimal.4", "-2,5", "menos dos coma cinco", "menos dos coma cinco", ""},
    {"decimal.5", "+7", "m\xE1s siete", "m\xE1s siete", ""},
    {"decimal.6", "1e5", "uno e cinco", "uno e cinco", ""},
    {"decimal.7", "1,5e-3", "uno coma cinco e menos tres", "uno coma cinco e menos tres", "exponent sign"},
    {"decimal.8", "1.234,56", "mil doscientos treinta y cuatro coma cincuenta y seis",
     "mil doscientos treinta y cuatro coma cincuenta y seis", "dot grouping only"},
    {"decimal.9", "1,234.56", "mil doscientos treinta y cuatro punto cincuenta y seis",
     "mil doscientos treinta y cuatro punto cincuenta y seis", "comma grouping only"},
    {"decimal.10", "21,5", "veintiuno coma cinco", "veintiuno coma cinco", "no apocope"},
    {"decimal.11", "0,001", "cero coma cero cero uno", "cero coma cero cero uno", ""},
    {"decimal.12", "5,250", "cinco coma doscientos cincuenta", "cinco mil doscientos cincuenta", ""},
    {"decimal.13", "1E3", "uno e tres", "uno e tres", "capital exponent"},
};

class DecimalTokens : public testing::TestWithParam<DecimalCase> {};
TEST_P(DecimalTokens, ReadUnderBothLanguageCodes) {
    const DecimalCase& c = GetParam();
    TokenHost castilian("es-ES");
    EXPECT_EQ(castilian.words(castilian.token(c.token)), c.castilian) << c.note;
    TokenHost american("es-US");
    EXPECT_EQ(american.words(american.token(c.token)), c.american) << c.note;
    // A host built without a language code has to give the es-ES reading, which is seen in the
    // rows where the two codes differ, such as 1.234.
    TokenHost unset;
    EXPECT_EQ(unset.words(unset.token(c.token)), c.castilian) << "no language code reads as Castilian";
}
INSTANTIATE_TEST_SUITE_P(Table, DecimalTokens, testing::ValuesIn(kDecimalCases));

TEST(DecimalSeparator, ChoosesByGroupingThenLanguage) {
    TokenHost american("es-US");
    // The token only leads to the language code; the text to judge is the second argument, so one
    // token serves all four checks. The answers are compared as strings, not as pointers.
    item* t = american.token("x");
    // The grouping outranks the language: dots that group thousands leave the comma as the
    // separator, even under es-US. The next line is the mirror case.
    EXPECT_STREQ(textnorm::decimal_separator(t, "1.234,5"), ",");
    EXPECT_STREQ(textnorm::decimal_separator(t, "1,234.5"), ".");
    // The single dot before three digits could be grouping or a decimal separator, so the language
    // code decides. The last check puts the same text to a Castilian token and gets the comma.
    EXPECT_STREQ(textnorm::decimal_separator(t, "1.234"), ".");
    // Text that is no number still gets an answer, so a caller here receives a separator and not
    // null.
    EXPECT_STREQ(textnorm::decimal_separator(t, "abc"), ".");
    TokenHost castilian("es-ES");
    EXPECT_STREQ(textnorm::decimal_separator(castilian.token("x"), "1.234"), ",");
}

}  // namespace
}  // namespace brisela::textnorm_test
