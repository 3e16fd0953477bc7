// The default classifier of a token's text: digit strings, ordinals, numbers,
// percentages, dotted letter groups, hyphenated and mixed texts, words and
// single characters, tried in that order. Texts that no test recognises are
// split into pieces of one character class, which are classified in turn;
// a split marks the token "nsw" = "nide", and every later piece of that token
// is classified with the mark.
#include <cstring>

#include "data/split_letters.h"
#include "textnorm/textnorm.h"
#include "textnorm/word_list.h"

namespace brisela::textnorm {
using namespace core;

namespace {

bool in_set(const char* set, char c) { return c != '\0' && std::strchr(set, c) != nullptr; }

// Length of the first piece of the class split: the longest prefix of one
// class, or one character when the first is in neither class.
std::size_t first_piece_count(const char* text) {
    const char* set = in_set(data::kSplitLetters, text[0])  ? data::kSplitLetters
                      : in_set(data::kSplitDigits, text[0]) ? data::kSplitDigits
                                                            : nullptr;
    if (!set) return 1;
    std::size_t n = 1;
    while (in_set(set, text[n])) ++n;
    return n;
}

bool is_one_letter_word(const char* text) {
    // "y" and "o" with an accent are words of one letter; other single letters are spelt.
    return text_equals(text, "y") || text_equals(text, "Y") || text_equals(text, "\xF3") ||
           text_equals(text, "\xD3");
}

void mark_split(item* token) { item_feature_set_string(token, "nsw", "nide"); }

}  // namespace

// A split expands its second piece before its first; once "nsw" is "nide" no
// test of this classifier writes a feature, so the pieces are classified here
// in text order, the tail in a loop rather than by recursion.
void append_expansion(WordList& out, item* token, const char* text) {
    for (;;) {
        const char* nsw = item_feature_has(token, "nsw") ? item_feature_string(token, "nsw") : "";
        const bool is_marked = text_equals(nsw, "nide");
        const bool is_plain = nsw[0] == '\0';
        const std::size_t n = std::strlen(text);
        const bool digit = has_digit(text);

        if (matches_if_possible(digits_pattern, text, digit)) {
            if ((text[0] == '0' && n > 1) || (is_marked && n >= 5)) {
                append_spelling(out, text, n);
            } else {
                append_amount(out, text, n, 0);
            }
            break;
        }
        if (matches_if_possible(ordinal_number_pattern, text, digit)) {
            const char last = text[n - 1];
            unsigned flags = NumberFlags::ordinal;
            if (last == 'a' || last == '\xAA') flags |= NumberFlags::feminine;
            append_amount(out, text, n - 1, flags);
            break;
        }
        if (is_plain && matches_if_possible(number_pattern, text, digit)) {
            append_decimal(out, token, text, 0);
            break;
        }
        if (n > 0 && text[n - 1] == '%') {
            std::size_t percent_count = 0;
            std::size_t k = n;
            while (k > 0 && text[k - 1] == '%') --k, ++percent_count;
            char* number = copy_bytes(text, k);
            append_expansion(out, token, number);
            mem_free(number);
            for (std::size_t p = 0; p < percent_count; ++p) {
                out.add("por");
                out.add("ciento");
            }
            break;
        }
        if (is_plain && matches_if_possible(dotted_letters_pattern, text, std::strchr(text, '.') != nullptr)) {
            const bool ends_in_period = text[n - 1] == '.';
            const bool punc_period = item_feature_has(token, "punc") && item_feature_string(token, "punc")[0] == '.';
            if (ends_in_period || punc_period) {
                for (std::size_t k = 0; k < n; ++k) {
                    if (text[k] != '.') append_spelling(out, text + k, 1);
                }
                // "E.E.U.U" followed by "." : the period closes the abbreviation, not the sentence.
                if (!ends_in_period && punc_period) drop_abbreviation_period(token);
                break;
            }
        }
        if (n > 1 && std::strchr(text, '-')) {
            const char* hyphen = std::strchr(text, '-');
            mark_split(token);
            char* before = copy_bytes(text, static_cast<std::size_t>(hyphen - text));
            append_expansion(out, token, before);
            mem_free(before);
            text = hyphen + 1;
            continue;
        }
        if ((n > 1 && regexp_match(&word_pattern, text) == 1) || is_one_letter_word(text)) {
            if (regexp_match(&vowel_pattern, text) == 1) {
                out.add_list(value_pair(value_adopt_string(fold_accents(text)), nullptr));
            } else {
                append_spelling(out, text, n);
            }
            break;
        }
        if (n <= 1) {
            append_spelling(out, text, n);
            break;
        }
        const std::size_t first = first_piece_count(text);
        mark_split(token);
        char* piece = copy_bytes(text, first);
        append_expansion(out, token, piece);
        mem_free(piece);
        text += first;
    }
}

val* expand_token(item* token, const char* text) {
    WordList out;
    if (text) append_expansion(out, token, text);
    return out.take();
}

}  // namespace brisela::textnorm
