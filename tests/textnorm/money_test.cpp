// Amounts of money read through the installed "tokentowords_func": codes,
// symbols, cents, gender, the separator by language code, and the currency
// read after a scale word on the following tokens.
#include <gtest/gtest.h>

#include "tests/textnorm/textnorm_fixture.h"
#include "textnorm/textnorm.h"

namespace brisela::textnorm_test {
namespace {

struct MoneyCase {
    const char* id;
    const char* token;
    const char* castilian;
    const char* american;
    const char* note;
};
std::ostream& operator<<(std::ostream& os, const MoneyCase& c) { return os << c.id << " \"" << c.token << "\""; }

// Fills two neighbouring fields, castilian and american, with the same literal. It relies on these
// two standing next to each other in the struct, and it is undefined again right after the table.
#define SAME(a) a, a
// The separator is settled first, then the digits after it. In $1.99 a dot cannot be grouping with
// two digits behind it, so it is the decimal separator under both codes. 1.000 fits both ways:
// under es-ES it is a thousand, under es-US one and three decimals, which are too many for cents
// and are read out after punto. One decimal counts as tenths, so 3,5 and 3,50 both give fifty
// cents. A whole part of zero is left out when there are cents, unless it has a sign.
const MoneyCase kMoneyCases[] = {
    {"money.1", "\xA4" "3,50", SAME("tres euros y cincuenta c\xE9ntimos"), ""},
    {"money.2", "$1.99", SAME("un d\xF3lar y noventa y nueve centavos"), "only comma grouping fits"},
    {"money.3", "\xA3" "1", SAME("una libra"), "feminine currency"},
    {"money.4", "\xA3" "21", SAME("veintiuna libras"), ""},
    {"money.5", "\xA4" "0,50", SAME("cincuenta c\xE9ntimos"), "no whole units"},
    {"money.6", "\xA4" "2,00", SAME("dos euros"), "zero cents give no words"},
    {"money.7", "100EUR", SAME("cien euros"), "code in capitals"},
    {"money.8", "3usd", SAME("tres d\xF3lares"), ""},
    {"money.9", "$-5", SAME("menos cinco d\xF3lares"), ""},
    {"money.10", "\xA4" "1.000", "mil euros", "uno punto cero cero cero euros",
     "three digits after the separator are no cents"},
    {"money.11", "\xA5" "5", SAME("cinco yenes"), ""},
    {"money.12", "5ESP", SAME("cinco pesetas"), ""},
    {"money.13", "$-5,50", SAME("menos cinco d\xF3lares y cincuenta centavos"),
     "the sign of an amount with cents reaches the number reader: read as a word"},
    {"money.14", "\xA4" "3,5", SAME("tres euros y cincuenta c\xE9ntimos"), "one decimal is tenths"},
    {"money.15", "\xA4" "1,01", SAME("un euro y un c\xE9ntimo"), "cent singular"},
    {"money.16", "\xA3" "1,01", SAME("una libra y un penique"), "cents are not feminine"},
    {"money.17", "\xA3" "200", SAME("doscientas libras"), ""},
    {"money.18", "\xA4" "21", SAME("veintiun euros"), "apocope before the noun"},
    {"money.19", "1jpy", SAME("un yen"), ""},
    {"money.20", "0,05EUR", SAME("cinco c\xE9ntimos"), ""},
    {"money.21", "$0,01", SAME("un centavo"), ""},
    {"money.22", "1GBP", SAME("una libra"), ""},
    {"money.23", "$-0,50", SAME("menos cero d\xF3lares y cincuenta centavos"), "a signed zero is no bare zero"},
    {"money.24", "+2gbp", SAME("m\xE1s dos libras"), ""},
    {"money.25", "$1,5", "un d\xF3lar y cincuenta centavos", "un d\xF3lar y cincuenta centavos",
     "only dot grouping fits, under every language code"},
    {"money.26", "$2.000,75", SAME("dos mil d\xF3lares y setenta y cinco centavos"), ""},
    {"money.27", "$-1,50", SAME("menos un d\xF3lar y cincuenta centavos"), "the sign keeps the unit singular"},
    {"money.28", "-1EUR", SAME("menos un euro"), ""},
};
#undef SAME

class MoneyTokens : public testing::TestWithParam<MoneyCase> {};
TEST_P(MoneyTokens, ReadUnderBothLanguageCodes) {
    const MoneyCase& c = GetParam();
    // The language code belongs to the host, so each code needs its own host and its own token,
    // and one row checks both readings.
    TokenHost castilian("es-ES");
    EXPECT_EQ(castilian.words(castilian.token(c.token)), c.castilian) << c.note;
    TokenHost american("es-US");
    EXPECT_EQ(american.words(american.token(c.token)), c.american) << c.note;
}
INSTANTIATE_TEST_SUITE_P(Table, MoneyTokens, testing::ValuesIn(kMoneyCases));

// Sentences of several tokens: {id, sentence, words of all tokens}.
const Case kScaleCases[] = {
    {"scale.1", "$3 millones", "tres millones de d\xF3lares", ""},
    {"scale.2", "$3 mil millones", "tres mil millones de d\xF3lares", "currency only after the last scale word"},
    {"scale.3", "$2 millones", "dos millones de d\xF3lares", ""},
    {"scale.4", "\xA4" "1 mill\xF3n", "un mill\xF3n de euros", ""},
    {"scale.5", "\xA3" "3 millones", "tres millones de libras", ""},
    {"scale.6", "$2,5 millones", "dos coma cinco millones de d\xF3lares", ""},
    {"scale.7", "\xA5" "4 millardos", "cuatro millardos de yenes", "scale words by prefix"},
    {"scale.8", "mil millones", "mil millones", "no amount before: plain words"},
    {"scale.9", "$3 mil", "tres mil de d\xF3lares", "mil is the last scale word here"},
};
class ScaleSentences : public testing::TestWithParam<Case> {};
TEST_P(ScaleSentences, Read) {
    const Case& c = GetParam();
    TokenHost host;
    // The sentence has to be read as a whole, since the words of the amount and of its currency
    // come from different tokens. In $3 mil millones the first gives tres, mil holds the currency
    // back because another scale word follows, and millones ends with de dólares.
    EXPECT_EQ(host.read_joined(c.input), c.expected) << c.note;
}
INSTANTIATE_TEST_SUITE_P(Table, ScaleSentences, testing::ValuesIn(kScaleCases));

TEST(MoneyToWords, DirectReadings) {
    TokenHost host;
    // The name of this token plays no part in the readings below: the amount is passed as an
    // argument of its own.
    item* t = host.token("x");
    // Without an amount only the currency is read, joined by de, which is the form needed after a
    // scale word. The code is accepted in capitals here and in small letters in the last check.
    EXPECT_EQ(join_words(textnorm::money_to_words(t, nullptr, "EUR")), "de euros");
    EXPECT_EQ(textnorm::money_to_words(t, "5", "xyz"), nullptr) << "unknown code";
    EXPECT_EQ(join_words(textnorm::currency_by_symbol(t, "5", '$')), "cinco d\xF3lares");
    EXPECT_EQ(textnorm::currency_by_symbol(t, "5", '#'), nullptr) << "unknown symbol";
    EXPECT_EQ(join_words(textnorm::money_to_words(t, "3,", "eur")), "tres euros") << "no cents digits: no cents";
}

}  // namespace
}  // namespace brisela::textnorm_test
