// The word list builder shared by the readers of this folder, and the
// appending forms of the readers: each appends its words to a list under
// construction, so that nested readers never copy or concatenate lists.
// Private to textnorm/.
#pragma once

#include <cassert>
#include <cstddef>

#include "boundary/utterance.h"
#include "core/core.h"

namespace brisela::textnorm {

// A list of string vals under construction; take() hands it over. A builder
// that is never taken releases what it holds.
class WordList {
public:
    WordList() = default;
    ~WordList() { core::value_release(head_); }
    WordList(const WordList&) = delete;
    WordList& operator=(const WordList&) = delete;

    void add(const char* word) { add_val(core::value_from_string(word)); }
    void add_bytes(const char* bytes, std::size_t byte_count);
    void add_list(val* list);  // takes the list's cells over
    bool empty() const { return head_ == nullptr; }
    val* take() {
        val* l = head_;
        head_ = tail_ = nullptr;
        return l;
    }

private:
    void add_val(val* word);
    val* head_ = nullptr;
    val* tail_ = nullptr;
};

// A new NUL-terminated copy of byte_count bytes (mem_free).
char* copy_bytes(const char* bytes, std::size_t byte_count);

// A piece of a text as a NUL-terminated text for as long as the holder
// lives: in the holder itself when it is short, as nearly every piece is,
// else a copy on the heap. The readers cut texts into such pieces and read
// each in turn.
class TextPiece {
public:
    TextPiece(const char* bytes, std::size_t byte_count) {
        if (byte_count < sizeof local_) {
            for (std::size_t k = 0; k < byte_count; ++k) local_[k] = bytes[k];
            local_[byte_count] = '\0';
            text_ = local_;
        } else {
            text_ = copy_bytes(bytes, byte_count);
        }
    }
    ~TextPiece() {
        if (text_ != local_) core::mem_free(text_);
    }
    TextPiece(const TextPiece&) = delete;
    TextPiece& operator=(const TextPiece&) = delete;
    const char* text() const { return text_; }

private:
    char local_[48];
    char* text_;
};
// The value of the leading decimal digits of a text (at most byte_count bytes),
// saturating at 2^31 - 1; 0 when it starts with no digit.
long leading_value(const char* text, std::size_t byte_count);
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline bool text_equals(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

inline bool has_digit(const char* text) {
    for (; *text; ++text) {
        if (is_digit(*text)) return true;
    }
    return false;
}
// regexp_match guarded by a cheap test that every matching text passes (a
// digit for the number patterns, a period for dotted letters, the first
// letters of the scale words): when the test fails the match is skipped. The
// plain form is regexp_match alone; debug builds run it and check agreement.
inline bool matches_if_possible(const core::compiled_regexp& pattern, const char* text, bool is_possible) {
    if (!is_possible) {
        assert(core::regexp_match(&pattern, text) == 0);
        return false;
    }
    return core::regexp_match(&pattern, text) == 1;
}
// Every scale word begins "mil" or "bil".
inline bool may_be_scale_word(const char* text) {
    return text[0] && (text[0] == 'm' || text[0] == 'b') && text[1] == 'i' && text[2] == 'l';
}

// ---- appending forms ----
void append_number(WordList& out, const char* text, std::size_t byte_count, unsigned flags);
void append_amount(WordList& out, const char* text, std::size_t byte_count, unsigned flags);
void append_digits(WordList& out, const char* text, std::size_t byte_count);
void append_decimal(WordList& out, const item* i, const char* text, unsigned flags);
void append_spelling(WordList& out, const char* text, std::size_t byte_count);
void append_money(WordList& out, item* i, const char* amount, const char* code);
void append_expansion(WordList& out, item* token, const char* text);

}  // namespace brisela::textnorm
