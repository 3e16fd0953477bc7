// The word list builder shared by the readers of this folder, and the
// appending forms of the readers: each appends its words to a list under
// construction, so that nested readers never copy or concatenate lists.
// Private to textnorm/.
#pragma once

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
// The value of the leading decimal digits of a text (at most byte_count bytes),
// saturating at 2^31 - 1; 0 when it starts with no digit.
long leading_value(const char* text, std::size_t byte_count);
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline bool text_equals(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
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
