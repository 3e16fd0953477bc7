// Amounts of money in five currencies, named by a three-letter code or a
// currency symbol: the units agree in gender with the currency ("una libra"),
// one or two decimals are read as cents, and the decimal separator follows
// the token's language code.
#include <cstring>

#include "data/currency_words.h"
#include "textnorm/textnorm.h"
#include "textnorm/word_list.h"

namespace brisela::textnorm {
using namespace core;

namespace {

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ignoring_case(const char* a, const char* b) {
    while (*a && ascii_lower(*a) == ascii_lower(*b)) ++a, ++b;
    return ascii_lower(*a) == ascii_lower(*b);
}

const data::CurrencyRow* currency_row(const char* code) {
    for (const data::CurrencyRow* row = data::kCurrencyTable; row->code; ++row) {
        if (equals_ignoring_case(row->code, code)) return row;
    }
    return nullptr;
}

// "1" or "01"; a sign before them (read as "menos"/"más") does not change the unit's number.
bool is_one(const char* text, std::size_t n) {
    if (n > 1 && (text[0] == '-' || text[0] == '+')) {
        ++text;
        --n;
    }
    return (n == 1 && text[0] == '1') || (n == 2 && text[0] == '0' && text[1] == '1');
}

}  // namespace

void append_money(WordList& out, item* i, const char* amount, const char* code) {
    const data::CurrencyRow* row = currency_row(code);
    if (!row) return;
    if (!amount) {
        // The currency of an amount whose scale word came before ("tres millones de euros").
        out.add("de");
        out.add(row->plural);
        return;
    }
    const unsigned gender =
        (text_equals(row->code, "gbp") || text_equals(row->code, "esp")) ? NumberFlags::feminine : 0u;
    const char sep = decimal_separator(i, amount)[0];
    const char* frac = std::strrchr(amount, sep);
    const std::size_t amount_count = std::strlen(amount);
    if (frac && std::strlen(frac + 1) <= 2) {
        // One or two decimals are cents; a single digit is tenths ("3,5" is 3 and 50 cents).
        char cents[3] = {'0', '0', '\0'};
        if (frac[1]) {
            cents[0] = frac[1];
            if (frac[2]) cents[1] = frac[2];
        }
        WordList cents_words;
        if (!text_equals(cents, "00")) {
            append_number(cents_words, cents, 2, NumberFlags::apocope);
            cents_words.add(text_equals(cents, "01") ? row->cent_singular : row->cent_plural);
        }
        const std::size_t whole_count = static_cast<std::size_t>(frac - amount);
        if (!cents_words.empty() && whole_count == 1 && amount[0] == '0') {
            out.add_list(cents_words.take());
            return;
        }
        append_amount(out, amount, whole_count, gender | NumberFlags::apocope);
        out.add(is_one(amount, whole_count) ? row->singular : row->plural);
        if (!cents_words.empty()) {
            out.add("y");
            out.add_list(cents_words.take());
        }
        return;
    }
    append_decimal(out, i, amount, gender | NumberFlags::apocope);
    out.add(is_one(amount, amount_count) ? row->singular : row->plural);
}

val* money_to_words(item* i, const char* amount, const char* code) {
    WordList out;
    if (code) append_money(out, i, amount, code);
    return out.take();
}

val* currency_by_symbol(item* i, const char* amount, char symbol) {
    for (const data::CurrencySymbol* s = data::kCurrencySymbols; s->symbol; ++s) {
        if (s->symbol == symbol) return money_to_words(i, amount, s->code);
    }
    return nullptr;
}

}  // namespace brisela::textnorm
