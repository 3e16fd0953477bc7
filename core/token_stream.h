// The token stream: cuts a text into whitespace-separated tokens, each split
// into leading punctuation, a name and trailing punctuation, keeping the
// whitespace before it. Buffers grow, so tokens of any length are read.
#pragma once

#include <cstdint>
#include <cstdio>

#include "boundary/values.h"

namespace brisela::core {

using CharSizeFn = int (*)(int c);
using CharInSetFn = int (*)(const char* set, int c);
using SpanInSetFn = int (*)(const char* text, const char* set);
using DecodeCharFn = int (*)(const char* bytes, int* out_length);
using EncodeCharFn = int (*)(int c, char* out_bytes);

struct token_stream {
    std::FILE* file;
    std::int32_t position;
    std::int32_t line;
    char* text;
    char* pushback;
    std::int32_t pushback_length;
    std::int32_t pushback_position;
    std::int32_t current;
    std::int32_t token_start;
    std::int32_t whitespace_capacity;
    char* whitespace;
    std::int32_t prepunctuation_capacity;
    char* prepunctuation;
    std::int32_t max_name_length;
    std::int32_t name_capacity;
    char* name;
    std::int32_t postpunctuation_capacity;
    char* postpunctuation;
    std::int32_t remainder_capacity;
    char* remainder;
    const char* whitespace_set;
    const char* single_char_symbols;
    const char* prepunctuation_set;
    const char* postpunctuation_set;
    CharSizeFn char_size;
    CharInSetFn char_in_set;
    SpanInSetFn span_in_set;
    DecodeCharFn decode;
    EncodeCharFn encode;
};

token_stream* token_stream_new();
token_stream* token_stream_open_text(const char* text);
token_stream* token_stream_open_file(std::FILE* file);  // reads the first character; stdin is never closed
int token_stream_at_end(const token_stream* ts);
const char* token_stream_next(token_stream* ts);
void token_stream_push_back(token_stream* ts, const char* text);
void token_stream_close(token_stream* ts);

// One string val per whitespace-separated word, in text order (a new list).
val* string_words(const char* text);

}  // namespace brisela::core
