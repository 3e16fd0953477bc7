// Clock times, durations and dates read through the installed
// "tokentowords_func", with the features they write on the token.
#include <gtest/gtest.h>

#include "tests/textnorm/textnorm_fixture.h"
#include "textnorm/textnorm.h"

namespace brisela::textnorm_test {
namespace {

// A token with its "punc": {id, name, punc, words, punc after, note}.
struct PuncCase {
    const char* id;
    const char* name;
    const char* punc;
    const char* expected;
    // Differs from punc where the reading has used up a period as the end of a dotted suffix: ".,"
    // becomes "," after "7:45P.M".
    const char* punc_after;
    const char* note;
};
// Lets the test framework print a failing row readably; without it the parameter would be shown as
// raw bytes.
std::ostream& operator<<(std::ostream& os, const PuncCase& c) {
    return os << c.id << " \"" << c.name << "\" punc \"" << c.punc << "\"";
}

// Hour and minutes are read by different rules: in "01:01" the hour is "una" and the minute "uno".
// Zero minutes are silent after an hour such as 21 but spoken after hour 0, which would otherwise
// leave a lone "cero". A dotted suffix arrives without its last period, which is in punc, so
// "10:30a.m" needs "." there to be taken as a suffix.
const PuncCase kTimeCases[] = {
    {"time.1", "10:30", "", "diez treinta", "", ""},
    {"time.2", "1:15", "", "una quince", "", "hours are feminine"},
    {"time.3", "21:00", "", "veintiuna", "", "00 minutes give no word"},
    {"time.4", "0:00", "", "cero cero", "", "cero after hour 0"},
    {"time.5", "00:00", ".", "cero cero", ".", ""},
    {"time.6", "12:05pm", "", "doce cinco pe eme", "", ""},
    {"time.7", "10:30a.m", ".", "diez treinta a eme", "", "the period ends the suffix"},
    {"time.8", "10:30a.m", "", "diez treinta a punto eme", "", "without the period the dot is spelt"},
    {"time.9", "10:30AM", ".", "diez treinta a eme", ".", "am without dots keeps the period"},
    {"time.10", "7:45P.M", ".,", "siete cuarenta y cinco pe eme", ",", "only the first period is taken"},
    {"time.11", "01:01", "", "una uno", "", "minutes are a plain cardinal"},
    {"time.12", "24:00", "", "veinticuatro", "", ""},
    {"time.13", "12:00pm", "", "doce pe eme", "", ""},
    {"time.14", "9:59", "", "nueve cincuenta y nueve", "", ""},
};

class TimeTokens : public testing::TestWithParam<PuncCase> {};
TEST_P(TimeTokens, Read) {
    const PuncCase& c = GetParam();
    TokenHost host;
    item* t = host.token(c.name, c.punc);
    // Reading comes first because it changes the token: the two checks after it look at the state
    // it leaves behind.
    EXPECT_EQ(host.words(t), c.expected) << c.note;
    EXPECT_EQ(feature(t, "punc"), c.punc_after) << c.note;
    EXPECT_EQ(feature(t, "nsw"), "<none>");
}
INSTANTIATE_TEST_SUITE_P(Table, TimeTokens, testing::ValuesIn(kTimeCases));

// Durations through the say-as request "time".
const Case kDurationCases[] = {
    {"duration.1", "5'30\"", "cinco minutos y treinta segundos", ""},
    {"duration.2", "0'45\"", "cuarenta y cinco segundos", "no minutes"},
    {"duration.3", "0'0\"", "cero minutos", "nothing at all still reads minutes"},
    {"duration.4", "1'1\"", "un minuto y un segundo", "singular and apocope"},
    {"duration.5", "21'00\"", "veintiun minutos", ""},
    {"duration.6", "2'01\"", "dos minutos y un segundo", ""},
    {"duration.7", "10:30", "diez treinta", "not a duration: the driver reads the clock time"},
};
// A part that is zero is left out, as in "21'00\"", unless both are, when the minutes are spoken
// so that the token is not silent. Numbers are shortened before the noun: 21 gives "veintiun" and
// 1 gives "un".
class DurationTokens : public testing::TestWithParam<Case> {};
TEST_P(DurationTokens, Read) {
    const Case& c = GetParam();
    TokenHost host;
    item* t = host.token(c.input);
    // The request has to be on the token before its words are asked for, since it selects how they
    // are made.
    core::item_feature_set_string(t, "interpret-as", "time");
    EXPECT_EQ(host.words(t), c.expected) << c.note;
}
INSTANTIATE_TEST_SUITE_P(Table, DurationTokens, testing::ValuesIn(kDurationCases));

// Dates: {id, token, words under es-ES, words under es-US}.
struct DateCase {
    const char* id;
    const char* token;
    const char* castilian;
    const char* american;
    const char* note;
};
std::ostream& operator<<(std::ostream& os, const DateCase& c) { return os << c.id << " \"" << c.token << "\""; }

// Fills two fields of a row at once, castilian and american, for dates that read the same under
// both codes. Despite its name it says nothing about the order of the fields in the token.
#define DMY(a) a, a
// The range of the numbers settles the order where it can: in "12/31/1999" 31 can't be a month, so
// even es-ES reads the month first. In "05/06/2010" both could be, and the two columns differ.
// Ranges are tested one by one and not against the calendar, so 31 February is read out.
const DateCase kDateCases[] = {
    {"date.1", "25/12/2010", DMY("veinticinco de diciembre de dos mil diez"), "only day first fits"},
    {"date.2", "2010-12-25", DMY("veinticinco de diciembre de dos mil diez"), "year first"},
    {"date.3", "25-dic-2010", DMY("veinticinco de diciembre de dos mil diez"), "month by prefix"},
    {"date.4", "5.IV.1999", DMY("cinco de abril de mil novecientos noventa y nueve"), "Roman month"},
    {"date.5", "31/02/2010", DMY("treinta y uno de febrero de dos mil diez"), "day and month not validated"},
    {"date.6", "05/06/2010", "cinco de junio de dos mil diez", "seis de mayo de dos mil diez",
     "both orders fit: the language decides"},
    {"date.7", "31/12/1999", DMY("treinta y uno de diciembre de mil novecientos noventa y nueve"),
     "only day first fits, under every language code"},
    {"date.8", "12/31/1999", DMY("treinta y uno de diciembre de mil novecientos noventa y nueve"),
     "only month first fits"},
    {"date.9", "5-abc-2010", DMY("cinco abc dos mil diez"), "a month word naming no month, without de"},
    {"date.10", "1-Sept-2010", DMY("uno de septiembre de dos mil diez"), "prefix without regard to case"},
    {"date.11", "1-ENERO-2000", DMY("uno de enero de dos mil"), ""},
    {"date.12", "15.xii.2001", DMY("quince de diciembre de dos mil uno"), "lower-case Roman month"},
    {"date.13", "2010/1/5", DMY("cinco de enero de dos mil diez"), ""},
    {"date.14", "1999.XII.31", DMY("treinta y uno de diciembre de mil novecientos noventa y nueve"), ""},
    {"date.15", "3/13/2010", DMY("trece de marzo de dos mil diez"), ""},
    {"date.16", "1/1/2000", "uno de enero de dos mil", "uno de enero de dos mil", ""},
};
#undef DMY

class DateTokens : public testing::TestWithParam<DateCase> {};
TEST_P(DateTokens, ReadUnderBothLanguageCodes) {
    const DateCase& c = GetParam();
    TokenHost castilian("es-ES");
    EXPECT_EQ(castilian.words(castilian.token(c.token)), c.castilian) << c.note;
    // The language belongs to the host, so the second reading needs its own host and a new token,
    // untouched by the first.
    TokenHost american("es-US");
    EXPECT_EQ(american.words(american.token(c.token)), c.american) << c.note;
}
INSTANTIATE_TEST_SUITE_P(Table, DateTokens, testing::ValuesIn(kDateCases));

// Dates through the say-as request "date": {id, token, format ("" for none), words}.
struct SayAsDateCase {
    const char* id;
    const char* token;
    // Letters name the fields in order: "mdy" reads "12.25.2010" as month 12, day 25, year 2010.
    const char* format;
    const char* expected;
    const char* note;
};
std::ostream& operator<<(std::ostream& os, const SayAsDateCase& c) {
    return os << c.id << " \"" << c.token << "\" format \"" << c.format << "\"";
}
// Two-digit years split between 29 and 30, so "29" is 2029 and "30" is 1930. With "ymd",
// "2010.13.5" loses its month, as 13 is none, yet 5 is still the day; without a month name no "de"
// is spoken either.
const SayAsDateCase kSayAsDateCases[] = {
    {"sayas_date.1", "25.12.10", "dmy", "veinticinco de diciembre de dos mil diez", "two-digit year 10"},
    {"sayas_date.2", "98", "", "mil novecientos noventa y ocho", "digits alone are a year"},
    {"sayas_date.3", "05", "y", "dos mil cinco", ""},
    {"sayas_date.4", "29", "y", "dos mil veintinueve", "last year widened with 20"},
    {"sayas_date.5", "30", "y", "mil novecientos treinta", "first year widened with 19"},
    {"sayas_date.6", "12/2010", "my", "diciembre de dos mil diez", ""},
    {"sayas_date.7", "7", "m", "julio", "a month alone"},
    {"sayas_date.8", "25.12", "dm", "veinticinco de diciembre", "no year: nothing after the month"},
    {"sayas_date.9", "2010.13.5", "ymd", "cinco dos mil diez", "a field that is no month is passed over"},
    {"sayas_date.10", "12.25.2010", "mdy", "veinticinco de diciembre de dos mil diez", ""},
    {"sayas_date.11", "2010", "x", "dos mil diez", "a format that is no date format: a year"},
};
class SayAsDateTokens : public testing::TestWithParam<SayAsDateCase> {};
TEST_P(SayAsDateTokens, Read) {
    const SayAsDateCase& c = GetParam();
    TokenHost host;
    item* t = host.token(c.token);
    core::item_feature_set_string(t, "interpret-as", "date");
    // An empty format leaves the feature off the token, so those rows test a request without a
    // format and not one with an empty value.
    if (c.format[0]) core::item_feature_set_string(t, "interpret-as-format", c.format);
    EXPECT_EQ(host.words(t), c.expected) << c.note;
}
INSTANTIATE_TEST_SUITE_P(Table, SayAsDateTokens, testing::ValuesIn(kSayAsDateCases));

TEST(MonthName, ByNumberRomanOrPrefix) {
    EXPECT_STREQ(textnorm::month_name("1"), "enero");
    // Leading zeros are dropped and the number is decimal; read as octal, 012 would be 10 and give
    // October.
    EXPECT_STREQ(textnorm::month_name("012"), "diciembre");
    EXPECT_STREQ(textnorm::month_name("IX"), "septiembre");
    EXPECT_STREQ(textnorm::month_name("dic"), "diciembre");
    EXPECT_STREQ(textnorm::month_name("Sept"), "septiembre");
    EXPECT_STREQ(textnorm::month_name("ENERO"), "enero");
    // Three letters are the shortest prefix accepted, and they are enough here to tell marzo from
    // mayo.
    EXPECT_STREQ(textnorm::month_name("mar"), "marzo");
    EXPECT_EQ(textnorm::month_name("13"), nullptr);
    EXPECT_EQ(textnorm::month_name("en"), nullptr) << "prefixes of fewer than 3 letters";
    // The text must be a prefix of the month's name, so one letter too many fails even though the
    // whole name is in it.
    EXPECT_EQ(textnorm::month_name("eneros"), nullptr);
    EXPECT_EQ(textnorm::month_name("XIII"), nullptr);
}

TEST(SplitDate, SlotsTakeQualifyingFieldsInOrder) {
    // Separators may be mixed and doubled. The empty fields between them use up no slot, or the
    // month would come out empty here.
    textnorm::DateParts p = textnorm::split_date("25//12--2010", "dmy", &core::letters_pattern);
    EXPECT_STREQ(p.day, "25");
    EXPECT_STREQ(p.month, "12");
    EXPECT_STREQ(p.year, "2010");
    // The parts own their strings, so they are freed before p is assigned again; otherwise the
    // earlier strings would be lost.
    textnorm::date_parts_free(&p);
    // A field that doesn't qualify uses up its slot. 5 would do as a day, but it is the second
    // field and goes to the month.
    p = textnorm::split_date("40.5", "dm", &core::letters_pattern);
    EXPECT_EQ(p.day, nullptr) << "40 is no day";
    EXPECT_STREQ(p.month, "5");
    textnorm::date_parts_free(&p);
    p = textnorm::split_date("7.8.9.10", "dm", nullptr);
    EXPECT_STREQ(p.day, "7");
    EXPECT_STREQ(p.month, "8");
    EXPECT_EQ(p.year, nullptr) << "fields beyond the order are not read";
    textnorm::date_parts_free(&p);
    // The same text is split twice with different month patterns. Numbers from 1 to 12 pass
    // without the pattern, which decides about other fields such as "x1".
    p = textnorm::split_date("5.x1.2010", "dmy", &core::letters_pattern);
    EXPECT_EQ(p.month, nullptr) << "neither 1-12 nor letters";
    textnorm::date_parts_free(&p);
    p = textnorm::split_date("5.x1.2010", "dmy", nullptr);
    EXPECT_STREQ(p.month, "x1") << "no month pattern: any field";
    textnorm::date_parts_free(&p);
}

}  // namespace
}  // namespace brisela::textnorm_test
