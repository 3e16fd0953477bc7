// Currency words. kCurrencyTable: one row per currency, (code, unit singular,
// unit plural, cent singular, cent plural), ISO-8859-15, ended by a row with no
// code; lookups take the first row whose code equals the wanted one without
// regard to case. The rows "gbp" and "esp" name feminine units (the gender is
// not stored: the reader knows the two codes). kCurrencySymbols: (symbol byte,
// code), ended by a row with no symbol.
#pragma once

#include <cstddef>
#include <iterator>

namespace brisela::data {

struct CurrencyRow {
    const char* code;
    const char* singular;
    const char* plural;
    const char* cent_singular;
    const char* cent_plural;
};

inline constexpr CurrencyRow kCurrencyTable[] = {
    {"usd", "d\xF3lar", "d\xF3lares", "centavo", "centavos"},
    {"eur", "euro", "euros", "c\xE9ntimo", "c\xE9ntimos"},
    {"gbp", "libra", "libras", "penique", "peniques"},
    {"jpy", "yen", "yenes", "sen", "senes"},
    {"esp", "peseta", "pesetas", "c\xE9ntimo", "c\xE9ntimos"},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
inline constexpr std::size_t kCurrencyCount = 5;  // rows before the end row
static_assert(std::size(kCurrencyTable) == kCurrencyCount + 1);

struct CurrencySymbol {
    char symbol;  // one ISO-8859-15 byte; 0 ends the table
    const char* code;
};

inline constexpr CurrencySymbol kCurrencySymbols[] = {
    {'$', "USD"},
    {'\xA4', "EUR"},
    {'\xA3', "GBP"},
    {'\xA5', "JPY"},
    {0, nullptr},
};
inline constexpr std::size_t kCurrencySymbolCount = 4;  // rows before the end row
static_assert(std::size(kCurrencySymbols) == kCurrencySymbolCount + 1);

}  // namespace brisela::data
