// Spanish number reading: cardinals up to twelve digits with gender and short
// forms, ordinals, digit strings, decimals in either grouping convention,
// signs, exponents and fractions. Every other reader of the folder reads its
// numbers through these.
#include <cstring>

#include "data/number_words.h"
#include "textnorm/textnorm.h"
#include "textnorm/word_list.h"

namespace brisela::textnorm {
using namespace core;

namespace {

using data::NumberWord;
using F = NumberFlags;

constexpr std::size_t kWordBytes = 256;  // ordinal words are built in a buffer of this size

// The length test comes first, so a word shorter than the suffix never makes memcmp read before
// the start of text.
bool ends_with(const char* text, std::size_t n, const char* suffix) {
    std::size_t s = std::strlen(suffix);
    return n >= s && std::memcmp(text + n - s, suffix, s) == 0;
}

// One word of a table row with the flags.
void add_word(WordList& out, const NumberWord& row, unsigned flags) {
    char buf[kWordBytes];
    // A row without an ordinal stem falls through to its cardinal form even when an ordinal is
    // asked for.
    if ((flags & F::ordinal) && row.ordinal_stem) {
        std::size_t n = std::strlen(row.ordinal_stem);
        // Three bytes stay free for the gender vowel, the plural "s" and the NUL.
        if (n > kWordBytes - 3) n = kWordBytes - 3;
        std::memcpy(buf, row.ordinal_stem, n);
        buf[n++] = (flags & F::feminine) ? 'a' : 'o';
        if (flags & F::plural) buf[n++] = 's';
        buf[n] = '\0';
        // "primer", "tercer" before a noun.
        if ((flags & F::apocope) && (text_equals(buf, "primero") || text_equals(buf, "tercero"))) {
            // The test compares the finished word, so "primera" and "primeros" keep their endings
            // and only the masculine singular is cut.
            buf[--n] = '\0';
        }
        out.add_bytes(buf, n);
        return;
    }
    std::size_t n = std::strlen(row.cardinal);
    if (n > kWordBytes - 1) n = kWordBytes - 1;
    std::memcpy(buf, row.cardinal, n);
    buf[n] = '\0';
    // Only with apocope does a final "uno" change: "una" when feminine, otherwise the last letter
    // goes ("veintiuno" gives "veintiun"). Without the flag it stays "uno" whatever the gender.
    if ((flags & F::apocope) && ends_with(buf, n, "uno")) {
        if (flags & F::feminine) {
            buf[n - 1] = 'a';
        } else {
            buf[--n] = '\0';
        }
    }
    // Hundreds agree in gender with or without apocope: "doscientos" becomes "doscientas" by
    // changing the letter before the final "s".
    if ((flags & F::feminine) && ends_with(buf, n, "tos")) buf[n - 2] = 'a';
    out.add_bytes(buf, n);
}

long value_of(const char* digits, std::size_t n) { return leading_value(digits, n); }

// The reading of n decimal digits (digits only; the public entries check).
void add_digit_number(WordList& out, const char* d, std::size_t n, unsigned flags) {
    if (n == 0) return;
    if (n <= 2) {
        long v = value_of(d, n);
        // Cardinals up to 29 and ordinals up to 20 are single table words. Above that, 35 is the
        // tens word for 3, "y" and the word for 5; an ordinal is joined without "y".
        if ((!(flags & F::ordinal) && v < 30) || v <= 20) {
            add_word(out, data::kNumberWords[v], flags);
            return;
        }
        add_word(out, data::kTensWords[v / 10], flags);
        long u = v % 10;
        if (u == 0) return;
        if (!(flags & F::ordinal)) out.add("y");
        add_word(out, data::kNumberWords[u], flags);
        return;
    }
    if (n == 3) {
        // Exactly 100 has a row of its own; 101 to 199 take the first hundreds word instead.
        if (d[0] == '1' && d[1] == '0' && d[2] == '0') {
            add_word(out, data::kHundredWord, flags);
            return;
        }
        if (d[0] != '0') add_word(out, data::kHundredsWords[d[0] - '0'], flags);
        // Zero tens and units are silent, so 200 ends after its hundreds word and a group "000"
        // inside a longer number adds nothing.
        if (value_of(d + 1, 2) > 0) add_digit_number(out, d + 1, 2, flags);
        return;
    }
    // The scale words here reach twelve digits; longer numbers are read digit by digit, with no
    // gender or ordinal forms.
    if (n >= 13) {
        append_digits(out, d, n);
        return;
    }
    // The head of a thousands or millions group is read before its scale word,
    // in the short masculine form ("veintiun mil") unless the reading is ordinal.
    unsigned inner = flags | F::apocope;
    if (!(flags & F::ordinal)) inner &= ~F::feminine;
    if (n <= 6) {
        std::size_t head = n - 3;
        // A head of 1 is not spoken (1500 starts directly with the thousand word), and a head of 0
        // drops the scale word too, which the lower six digits of 2000500 need.
        long h = value_of(d, head);
        if (h > 1) add_digit_number(out, d, head, inner);
        if (h != 0) add_word(out, data::kScaleWords[data::kScaleThousand], flags);
        if (value_of(d + head, 3) > 0) add_digit_number(out, d + head, 3, flags);
        return;
    }
    // The head has one to six digits and may itself hold thousands: 12345678 splits into "12" and
    // "345678". Only a head worth exactly 1 takes the singular scale word.
    std::size_t head = n - 6;
    add_digit_number(out, d, head, inner);
    bool one = value_of(d, head) == 1;
    add_word(out, data::kScaleWords[one ? data::kScaleMillion : data::kScaleMillions], flags);
    add_digit_number(out, d + head, 6, flags);
}

}  // namespace

// Only digits index the word tables. A sign in front (a signed amount of money
// with cents reaches here with it) is read as a word; any other character
// makes the rest be spelt, so that nothing is lost or misread.
void append_number(WordList& out, const char* text, std::size_t n, unsigned flags) {
    while (n > 0 && (text[0] == '-' || text[0] == '+')) {
        out.add(text[0] == '-' ? "menos" : "m\xE1s");
        ++text;
        --n;
    }
    // The whole rest is checked before a word is added, so a text is either read as a number or
    // spelt, never half of each. An empty rest adds nothing.
    for (std::size_t k = 0; k < n; ++k) {
        if (!is_digit(text[k])) {
            append_spelling(out, text, n);
            return;
        }
    }
    add_digit_number(out, text, n, flags);
}

// Both marks are dropped without regard to their role, so "1.234,5" would read as 12345; a caller
// with decimals must cut them off first.
void append_amount(WordList& out, const char* text, std::size_t n, unsigned flags) {
    constexpr std::size_t kLocalBytes = 64;
    char local[kLocalBytes];
    char* buf = n < kLocalBytes ? local : static_cast<char*>(mem_alloc(static_cast<std::int64_t>(n) + 1, 1));
    std::size_t m = 0;
    for (std::size_t k = 0; k < n; ++k) {
        if (text[k] != ',' && text[k] != '.') buf[m++] = text[k];
    }
    buf[m] = '\0';
    append_number(out, buf, m, flags);
    // Only a text of 64 bytes or more was put on the heap; the pointer comparison tells the two
    // cases apart.
    if (buf != local) mem_free(buf);
}

// Characters other than digits are skipped silently, and there is no limit on length.
void append_digits(WordList& out, const char* text, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k) {
        if (is_digit(text[k])) out.add(data::kNumberWords[text[k] - '0'].cardinal);
    }
}

val* number_to_words(const char* digits, unsigned flags) {
    WordList out;
    if (digits) append_number(out, digits, std::strlen(digits), flags);
    return out.take();
}

val* amount_to_words(const char* text, unsigned flags) {
    WordList out;
    if (text) append_amount(out, text, std::strlen(text), flags);
    return out.take();
}

val* cardinal_to_words(const char* text) { return amount_to_words(text, 0); }

val* digits_to_words(const char* text) {
    WordList out;
    if (text) append_digits(out, text, std::strlen(text));
    return out.take();
}

// When just one grouping pattern matches, the other mark must be the decimal one. When both or
// neither match, the language code decides. The result is a constant, not to be freed.
const char* decimal_separator(const item* i, const char* text) {
    bool dot_grouping = regexp_match(&dot_grouping_pattern, text) == 1;
    bool comma_grouping = regexp_match(&comma_grouping_pattern, text) == 1;
    if (dot_grouping && !comma_grouping) return ",";
    if (comma_grouping && !dot_grouping) return ".";
    return text_equals(path_string(i, "language_code"), "es-US") ? "." : ",";
}

void append_decimal(WordList& out, const item* i, const char* text, unsigned flags) {
    while (text[0] == '-' || text[0] == '+') {
        out.add(text[0] == '-' ? "menos" : "m\xE1s");
        ++text;
    }
    // The short form fits only a whole number standing right before its noun, so any number with
    // decimals or an exponent is read with full forms.
    const unsigned reduced = flags & ~NumberFlags::apocope;
    const char* e = std::strchr(text, 'e');
    if (!e) e = std::strchr(text, 'E');
    if (e) {
        const TextPiece before(text, static_cast<std::size_t>(e - text));
        // Mantissa and exponent each go through this function again, so "2,5e-3" finds its
        // separator in "2,5" alone and reads the exponent's sign as a word.
        append_decimal(out, i, before.text(), reduced);
        out.add("e");
        append_decimal(out, i, e + 1, reduced);
        return;
    }
    const char sep = decimal_separator(i, text)[0];
    const char* at = std::strchr(text, sep);
    if (!at) {
        append_amount(out, text, std::strlen(text), flags);
        return;
    }
    append_amount(out, text, static_cast<std::size_t>(at - text), reduced);
    out.add(sep == ',' ? "coma" : "punto");
    const char* rest = at + 1;
    // Leading zeros are spoken one by one because reading the decimals as a number would lose
    // them: "3,05" gives "cero" and then 5.
    while (*rest == '0') {
        out.add("cero");
        ++rest;
    }
    std::size_t rest_count = std::strlen(rest);
    // The count leaves out the zeros already spoken: "3,14" reads 14 as one number, "3,1416" reads
    // four single digits, and "0,0125" reads "cero" and then 125.
    if (rest_count > 3) {
        append_digits(out, rest, rest_count);
    } else if (rest_count > 0) {
        append_amount(out, rest, rest_count, reduced);
    }
}

val* decimal_to_words(const item* i, const char* text, unsigned flags) {
    WordList out;
    if (text) append_decimal(out, i, text, flags);
    return out.take();
}

val* fraction_to_words(const char* text) {
    if (!text) return nullptr;
    const char* slash = std::strchr(text, '/');
    if (!slash) return nullptr;
    WordList out;
    const char* num = text;
    if (*num == '-' || *num == '+') {
        out.add(*num == '-' ? "menos" : "m\xE1s");
        ++num;
    }
    // Leading zeros go but the last digit stays, so "007" reads as 7 and "000" as 0; three zeros
    // passed on as they are would yield no word.
    std::size_t num_count = static_cast<std::size_t>(slash - num);
    while (num_count > 1 && num[0] == '0') ++num, --num_count;
    const char* den = slash + 1;
    std::size_t den_count = std::strlen(den);
    while (den_count > 1 && den[0] == '0') ++den, --den_count;
    append_number(out, num, num_count, 0);
    out.add("entre");
    append_number(out, den, den_count, 0);
    return out.take();
}

}  // namespace brisela::textnorm
