// The token-to-words driver, installed as "tokentowords_func": it sets the
// question breaks and tones, honours a say-as request, recognises times,
// dates, amounts of money (with the scale words spread over the following
// tokens) and the title abbreviations, and hands everything else to the
// default classifier. Also the say-as reader ("interpret-as").
#include <cstring>

#include "data/abbreviations.h"
#include "textnorm/textnorm.h"
#include "textnorm/word_list.h"

namespace brisela::textnorm {
using namespace core;

namespace {

bool matches(const compiled_regexp& pattern, const char* text) { return regexp_match(&pattern, text) == 1; }

// A question that opens mid-sentence ("Hola ¿qué tal?") gets a break before it.
void mark_opening_question(item* token) {
    if (!item_feature_has(token, "prepunctuation")) return;
    if (!std::strchr(item_feature_string(token, "prepunctuation"), '\xBF')) return;
    item* previous = item_preceding(token);
    if (!previous) return;
    if (item_feature_string(previous, "punc")[0] == '\0') item_feature_set_string(previous, "punc", ",");
}

// "bien?^" / "bien?_": a question with a rising or falling end; the marker is
// cut off the stored name itself.
void take_intonation_marker(item* token) {
    val* name_val = item_feature(token, "name");
    const char* name = item_feature_string(token, "name");
    const std::size_t n = std::strlen(name);
    if (n <= 2 || name[n - 2] != '?' || (name[n - 1] != '^' && name[n - 1] != '_')) return;
    item_feature_set_string(token, "endtone", name[n - 1] == '^' ? "H" : "L");
    item_feature_set_string(token, "punc", "?");
    if (name_val->first.atom.ref_count != -1) {
        name_val->second.string_value[n - 2] = '\0';
    } else {
        item_feature_set(token, "name", value_adopt_string(copy_bytes(name, n - 2)));
    }
}

// The words of the driver's own tests, or none when no test holds.
val* classify_token(item* token, const char* name) {
    const bool digit = has_digit(name);
    if (matches_if_possible(time_pattern, name, digit)) return time_to_words(token, name);

    const bool is_mdy = matches_if_possible(date_mdy_pattern, name, digit);
    const bool is_dmy = matches_if_possible(date_dmy_pattern, name, digit);
    if (is_mdy || is_dmy) {
        const char* order;
        if (text_equals(path_string(token, "language_code"), "es-US")) {
            order = is_mdy ? "mdy" : "dmy";
        } else {
            order = is_dmy ? "dmy" : "mdy";
        }
        return date_to_words(token, name, order);
    }
    if (matches_if_possible(date_ymd_pattern, name, digit)) return date_to_words(token, name, "ymd");

    if (matches_if_possible(amount_code_pattern, name, digit)) {
        const std::size_t n = std::strlen(name);
        const TextPiece amount(name, n - 3);
        return money_to_words(token, amount.text(), name + n - 3);
    }

    // "$3 millones": the currency is read after the scale word. The neighbours
    // are looked at only for scale words (a path walks the relation).
    const bool is_scale_word = matches_if_possible(scale_word_pattern, name, may_be_scale_word(name));
    const char* previous = is_scale_word ? path_string(token, "p.name") : "";
    if (is_scale_word && matches(symbol_amount_pattern, previous)) {
        WordList out;
        out.add(name);
        if (!(text_equals(name, "mil") && text_equals(path_string(token, "n.name"), "millones"))) {
            out.add_list(currency_by_symbol(token, nullptr, previous[0]));
        }
        return out.take();
    }
    if (text_equals(name, "millones") && text_equals(previous, "mil")) {
        const char* second_previous = path_string(token, "p.p.name");
        if (matches(symbol_amount_pattern, second_previous)) {
            WordList out;
            out.add(name);
            out.add_list(currency_by_symbol(token, nullptr, second_previous[0]));
            return out.take();
        }
    }
    if (matches_if_possible(symbol_amount_pattern, name, digit)) {
        if (matches(scale_word_pattern, path_string(token, "n.name"))) {
            return decimal_to_words(token, name + 1, NumberFlags::apocope);
        }
        return currency_by_symbol(token, name + 1, name[0]);
    }

    for (const data::Abbreviation& a : data::kAbbreviations) {
        if (text_equals(name, a.text)) {
            drop_abbreviation_period(token);
            WordList out;
            out.add(a.word);
            return out.take();
        }
    }
    return nullptr;
}

// Cut at every "-" and "/": pieces are classified, the cuts read as words.
val* fraction_pieces_to_words(item* token, const char* text) {
    WordList out;
    const char* p = text;
    while (*p) {
        const char* end = p;
        while (*end && *end != '-' && *end != '/') ++end;
        if (end > p) {
            const TextPiece piece(p, static_cast<std::size_t>(end - p));
            append_expansion(out, token, piece.text());
        }
        if (!*end) break;
        out.add(*end == '-' ? "menos" : "entre");
        p = end + 1;
    }
    return out.take();
}

}  // namespace

val* say_as_to_words(item* token, const char* text) {
    if (!item_feature_has(token, "interpret-as")) return nullptr;
    const char* ia = item_feature_string(token, "interpret-as");
    const bool is_number = text_equals(ia, "number") || text_equals(ia, "cardinal");
    const bool is_ordinal = text_equals(ia, "ordinal");
    const bool is_digits = text_equals(ia, "digits");

    if (text_equals(ia, "characters")) {
        if (text_equals(path_string(token, "interpret-as-format"), "glyphs")) return spell_glyphs(text);
        return spell_characters(text);
    }
    if ((is_number || is_ordinal || is_digits) && matches(roman_pattern, text)) {
        char* decimal = roman_to_decimal_string(text);
        val* words = decimal ? say_as_to_words(token, decimal) : nullptr;
        mem_free(decimal);
        return words;
    }
    if ((is_number || is_ordinal) && matches(digits_pattern, text)) {
        return is_ordinal ? amount_to_words(text, NumberFlags::ordinal) : cardinal_to_words(text);
    }
    if (is_digits && matches(digits_pattern, text)) return digits_to_words(text);
    if (text_equals(ia, "fraction")) {
        if (matches(fraction_pattern, text)) return fraction_to_words(text);
        return fraction_pieces_to_words(token, text);
    }
    if (text_equals(ia, "time") && matches(duration_pattern, text)) return duration_to_words(token, text);
    if (text_equals(ia, "date")) {
        const char* format = path_string(token, "interpret-as-format");
        if (matches(numeric_date_pattern, text) && matches(date_format_pattern, format)) {
            return date_to_words(token, text, format);
        }
        if (matches(digits_pattern, text)) return date_to_words(token, text, "y");
    }
    return nullptr;
}

extern "C" val* token_to_words(item* token) {
    mark_opening_question(token);
    take_intonation_marker(token);
    const char* name = item_feature_string(token, "name");
    item_feature_string(token, "punc");  // required on every token (fatal when missing)

    if (val* words = say_as_to_words(token, name)) return words;
    if (val* words = classify_token(token, name)) return words;
    return expand_token(token, name);
}

}  // namespace brisela::textnorm
