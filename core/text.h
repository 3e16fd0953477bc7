// Small text operations shared by the language functions: membership and
// prefix tests, slicing, Roman numerals, splitting, a growable text buffer and
// a sorted search. Text is ISO-8859-15, one byte per character.
#pragma once

#include <cstddef>

#include "boundary/values.h"

namespace brisela::core {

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
