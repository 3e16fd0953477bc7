// Small text operations shared by the language functions: membership and
// prefix tests, slicing, Roman numerals, splitting, a growable text buffer and
// a sorted search. Text is ISO-8859-15, one byte per character.
#pragma once

#include <cstddef>

#include "boundary/values.h"

namespace brisela::core {

// std::strcmp (a, b) == 0 for names, phone names and answers. Such texts
// are short and pairs that differ mostly do so early ("Syllable" and
// "SylStructure" in their fourth byte), so their first eight bytes are
// compared in place and only longer texts call the library for the rest.
bool is_same_text_after(const char* a, const char* b, std::size_t bytes);  // the rest, out of line
inline bool is_same_text(const char* a, const char* b) {
    constexpr std::size_t kInPlaceBytes = 8;
    for (std::size_t k = 0; k < kInPlaceBytes; ++k) {
        if (a[k] != b[k]) return false;
        if (a[k] == '\0') return true;
    }
    return is_same_text_after(a, b, kInPlaceBytes);
}

int string_in_list(const char* text, const char* const* names);
int string_has_prefix(const char* text, const char* prefix);
const char* string_find_last(const char* text, int byte);
char* string_slice(const char* text, int start, int n);
int roman_to_int(const char* text);
char* roman_to_decimal_string(const char* text);
val* string_split(const char* text, const char* separators);

struct text_buffer {
    std::size_t length;
    std::size_t capacity;
    char* data;
};
void text_buffer_init(text_buffer* buf);
char* text_buffer_append(text_buffer* buf, const char* bytes, std::size_t n);
char* text_buffer_append_string(text_buffer* buf, const char* text);
void text_buffer_free(text_buffer* buf);

using SortedCompareFn = int (*)(const void* key, const void* record, void* context);
int sorted_search(const void* key, const void* base, int count, std::size_t record_size,
                  SortedCompareFn compare, void* context);

}  // namespace brisela::core
