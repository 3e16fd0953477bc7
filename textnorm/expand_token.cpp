// The default classifier of a token's text: digit strings, ordinals, numbers,
// percentages, dotted letter groups, hyphenated and mixed texts, words and
// single characters, tried in that order. Texts that no test recognises are
// split into pieces of one character class, which are classified in turn;
// a split marks the token "nsw" = "nide", and every later piece of that token
// is classified with the mark.
#include <cassert>
#include <cstring>
#include <optional>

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

// The mark is one of a fixed set of words, so the token holds a constant
// cell (never freed, shared and released harmlessly) rather than a new val
// and text; a token already marked keeps its val.
constinit val kSplitMark = make_const_string_cell("nide");

void mark_split(item* token) {
    const val* nsw = item_feature(token, "nsw");
    if (value_type(nsw) == kTypeString && text_equals(value_as_string(nsw), "nide")) return;
    item_feature_set(token, "nsw", &kSplitMark);
}

// A repeated group holds three of the matcher's backtracking levels per
// repetition (its open and close nodes and the choice to repeat), so no text
// with more repetitions than this matches a pattern: the matcher answers no
// past its bound.
constexpr std::size_t kMaxMatchedRepetitions = kRegexpMaxDepth / 3;

// What the tests of the pieces after a split ask about the rest of the text,
// known for every rest at once. A long token cut into many pieces would
// otherwise be scanned whole again for every piece (its length, its digits,
// its hyphens, the patterns), which is quadratic in the token's length. The
// rests are visited front to back, so each answer is a precomputed bound or
// a scan that the next rests reuse. The patterns themselves still decide: a
// rest is matched only when it has the pattern's form, and debug builds check
// that short rests match exactly when they have it.
class Rests {
public:
    explicit Rests(const char* text) : text_(text), count_(std::strlen(text)) {
        for (std::size_t k = 0; k < count_; ++k) {
            if (is_digit(text[k])) {
                digits_end_ = k + 1;
            } else {
                non_digit_end_ = k + 1;
                if (k + 1 < count_) number_non_digit_end_ = k + 1;
            }
        }
        // An ordinal ends in its sign: the pattern takes "1" followed by exactly those bytes.
        const char one_and_last[3] = {'1', count_ ? text[count_ - 1] : '\0', '\0'};
        is_last_ordinal_sign_ = count_ >= 2 && regexp_match(&ordinal_number_pattern, one_and_last) == 1;
        if (is_last_ordinal_sign_) {
            dot_groups_from_ = groups_from('.');
            comma_groups_from_ = groups_from(',');
        }
    }

    // The rest that begins at `rest`, a position inside the text at or after
    // every position asked before.
    std::size_t count_from(const char* rest) const { return count_ - offset_of(rest); }
    bool has_digit_from(const char* rest) const { return offset_of(rest) < digits_end_; }
    bool is_digits_only_from(const char* rest) const {
        const std::size_t at = offset_of(rest);
        return at < count_ && at >= non_digit_end_;
    }

    // The form of ordinal_number_pattern: a number, then its sign. The number
    // is "0", digits not led by "0", or one to three digits not led by "0"
    // followed by groups of a mark and three digits, all marks "." or all ",".
    bool may_be_ordinal_from(const char* rest) const {
        const std::size_t at = offset_of(rest);
        if (!is_last_ordinal_sign_ || count_ - at < 2 || !is_digit(text_[at])) return false;
        const std::size_t number_end = count_ - 1;
        if (at >= number_non_digit_end_) return text_[at] != '0' || number_end - at == 1;
        if (text_[at] == '0') return false;
        std::size_t first_mark = at;
        while (first_mark < number_end && first_mark - at <= 3 && is_digit(text_[first_mark])) ++first_mark;
        if (first_mark - at > 3) return false;
        const std::size_t groups_from = text_[first_mark] == '.'   ? dot_groups_from_
                                        : text_[first_mark] == ',' ? comma_groups_from_
                                                                   : count_;
        const std::size_t group_bytes = number_end - first_mark;
        return first_mark >= groups_from && group_bytes % 4 == 0 && group_bytes / 4 <= kMaxMatchedRepetitions;
    }

    // The first "-" of the rest, or none.
    const char* hyphen_from(const char* rest) {
        const std::size_t at = offset_of(rest);
        if (!is_hyphen_known_ || (hyphen_ != count_ && hyphen_ < at)) {
            const void* found = std::memchr(text_ + at, '-', count_ - at);
            hyphen_ = found ? static_cast<std::size_t>(static_cast<const char*>(found) - text_) : count_;
            is_hyphen_known_ = true;
        }
        return hyphen_ == count_ ? nullptr : text_ + hyphen_;
    }

    // Whether every byte of the rest is one that word_pattern takes. Each
    // byte value is asked of the pattern itself once.
    bool is_word_bytes_only_from(const char* rest) {
        const std::size_t at = offset_of(rest);
        if (non_word_ != count_ && non_word_ < at) non_word_ = kUnknown;
        if (non_word_ == kUnknown) {
            non_word_ = at;
            while (non_word_ < count_ && is_word_byte(text_[non_word_])) ++non_word_;
        }
        return non_word_ == count_;
    }

private:
    static constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);

    std::size_t offset_of(const char* rest) const { return static_cast<std::size_t>(rest - text_); }

    // Where the run of groups (the mark, three digits) that ends just before
    // the sign begins; the sign's position when there is none.
    std::size_t groups_from(char mark) const {
        std::size_t from = count_ - 1;
        while (from >= 4 && text_[from - 4] == mark && is_digit(text_[from - 3]) && is_digit(text_[from - 2]) &&
               is_digit(text_[from - 1]))
            from -= 4;
        return from;
    }

    bool is_word_byte(char c) {
        signed char& known = is_word_[static_cast<unsigned char>(c)];
        if (known == 0) {
            const char one[2] = {c, '\0'};
            known = regexp_match(&word_pattern, one) == 1 ? 1 : -1;
        }
        return known > 0;
    }

    const char* text_;
    std::size_t count_;
    std::size_t digits_end_ = 0;            // just after the last digit
    std::size_t non_digit_end_ = 0;         // just after the last byte that is no digit
    std::size_t number_non_digit_end_ = 0;  // the same, the last byte left out
    bool is_last_ordinal_sign_ = false;
    std::size_t dot_groups_from_ = 0;    // groups_from('.'), when the last byte is an ordinal sign
    std::size_t comma_groups_from_ = 0;  // groups_from(',')
    std::size_t hyphen_ = 0;
    bool is_hyphen_known_ = false;
    std::size_t non_word_ = kUnknown;  // the first byte word_pattern does not take, from the last rest asked
    signed char is_word_[256] = {};    // 1 taken, -1 not, 0 not asked yet
};

[[maybe_unused]] bool is_longer_than(const char* text, std::size_t bytes) {
    for (std::size_t k = 0; k <= bytes; ++k)
        if (text[k] == '\0') return false;
    return true;
}

// regexp_match of a rest that has the pattern's form, else no match. Debug
// builds check rests of up to 256 bytes against the pattern itself (longer
// ones would make the check quadratic).
bool matches_rest(const compiled_regexp& pattern, const char* rest, bool has_form) {
    const bool matched = has_form && regexp_match(&pattern, rest) == 1;
    assert(matched == has_form || is_longer_than(rest, 256));
    assert(has_form || is_longer_than(rest, 256) || regexp_match(&pattern, rest) == 0);
    return matched;
}

}  // namespace

// A split expands its second piece before its first; once "nsw" is "nide" no
// test of this classifier writes a feature, so the pieces are classified here
// in text order, the tail in a loop rather than by recursion. A text is
// tested directly; after a split of a long text, the rounds on its rest take
// what they need from one Rests of the text until the rest is short.
void append_expansion(WordList& out, item* token, const char* text) {
    // Made at the first split of a text longer than kDirectBytes; shorter
    // rests are tested directly, which costs less than their facts.
    constexpr std::size_t kDirectBytes = 64;
    std::optional<Rests> text_rests;
    for (;;) {
        const char* nsw = item_feature_has(token, "nsw") ? item_feature_string(token, "nsw") : "";
        const bool is_marked = text_equals(nsw, "nide");
        const bool is_plain = nsw[0] == '\0';
        const std::size_t n = text_rests ? text_rests->count_from(text) : std::strlen(text);
        Rests* rests = text_rests && n > kDirectBytes ? &*text_rests : nullptr;
        const bool digit = rests ? rests->has_digit_from(text) : has_digit(text);

        const bool may_be_digits = rests ? rests->is_digits_only_from(text) : digit;
        if (rests ? matches_rest(digits_pattern, text, may_be_digits)
                  : matches_if_possible(digits_pattern, text, may_be_digits)) {
            if ((text[0] == '0' && n > 1) || (is_marked && n >= 5)) {
                append_spelling(out, text, n);
            } else {
                append_amount(out, text, n, 0);
            }
            break;
        }
        const bool may_be_ordinal = rests ? rests->may_be_ordinal_from(text) : digit;
        if (rests ? matches_rest(ordinal_number_pattern, text, may_be_ordinal)
                  : matches_if_possible(ordinal_number_pattern, text, may_be_ordinal)) {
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
            const TextPiece number(text, k);
            append_expansion(out, token, number.text());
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
        const char* hyphen = n > 1 ? (rests ? rests->hyphen_from(text) : std::strchr(text, '-')) : nullptr;
        if (hyphen) {
            mark_split(token);
            const TextPiece before(text, static_cast<std::size_t>(hyphen - text));
            append_expansion(out, token, before.text());
            if (!text_rests && n > kDirectBytes) text_rests.emplace(text);
            text = hyphen + 1;
            continue;
        }
        const bool may_be_word = n > 1 && (!rests || rests->is_word_bytes_only_from(text));
        if ((n > 1 && (rests ? matches_rest(word_pattern, text, may_be_word) : matches_word_pattern(text))) ||
            is_one_letter_word(text)) {
            if (matches_vowel_pattern(text)) {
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
        const TextPiece piece(text, first);
        append_expansion(out, token, piece.text());
        if (!text_rests && n > kDirectBytes) text_rests.emplace(text);
        text += first;
    }
}

val* expand_token(item* token, const char* text) {
    WordList out;
    if (text) append_expansion(out, token, text);
    return out.take();
}

}  // namespace brisela::textnorm
