// The token stream: reads characters from a pushback buffer, a file or a text
// through five replaceable character functions, and cuts them into tokens of
// whitespace, prepunctuation, name and postpunctuation. `string_words` uses it
// to split a text into words; the language's rule outputs are split with it
// too, with sets of their own.
#include "core/token_stream.h"

#include <cstring>

#include "core/values.h"

namespace brisela::core {
namespace {

constexpr std::int32_t kInitialCapacity = 256;  // bytes, not counting the NUL

// The default sets. The whitespace set holds the bytes 20 09 0A 0B 0C 0D 85 A0.
constexpr char kDefaultWhitespace[] = " \t\n\v\f\r\x85\xA0";
constexpr char kDefaultSingleCharSymbols[] = "(){}[]";
constexpr char kDefaultPrepunctuation[] = "\"'`({[";
constexpr char kDefaultPostpunctuation[] = "\"'`.,:;!?(){}[]";
static_assert(sizeof kDefaultWhitespace - 1 == 8);
static_assert(sizeof kDefaultPrepunctuation - 1 == 6);
static_assert(sizeof kDefaultPostpunctuation - 1 == 15);

// ---- the default character functions: one byte is one character ----

int byte_char_size(int c) { return c == -1 ? 0 : 1; }

int byte_in_set(const char* set, int c) {
    if (c < 0 || set == nullptr) return 0;
    return std::memchr(set, c, std::strlen(set)) != nullptr;
}

int byte_span_in_set(const char* text, const char* set) { return static_cast<int>(std::strspn(text, set)); }

int byte_decode(const char* bytes, int* out_length) {
    *out_length = 1;
    return static_cast<unsigned char>(bytes[0]);
}

int byte_encode(int c, char* out_bytes) {
    out_bytes[0] = static_cast<char>(c);
    return 1;
}

// ---- buffers ----

char* new_buffer() { return static_cast<char*>(mem_alloc(kInitialCapacity + 1, 1)); }

// Makes room for `needed` bytes plus the NUL: a fifth more plus one byte, or
// exactly what is needed when that is still too little.
void ensure_capacity(std::int32_t* capacity, char** buffer, std::int32_t needed) {
    if (*capacity >= needed) return;
    std::int32_t grown = *capacity + *capacity / 5 + 1;
    if (grown < needed) grown = needed;
    *buffer = static_cast<char*>(mem_realloc(*buffer, static_cast<std::int64_t>(grown) + 1, 1));
    *capacity = grown;
}

void set_text(std::int32_t* capacity, char** buffer, const char* text, std::int32_t byte_count) {
    ensure_capacity(capacity, buffer, byte_count);
    std::memcpy(*buffer, text, static_cast<std::size_t>(byte_count));
    (*buffer)[byte_count] = '\0';
}

// ---- reading ----

// Reads the next character into `current` and counts its bytes and line feeds.
void advance(token_stream* ts) {
    int c = -1;
    int length = 1;
    if (ts->pushback != nullptr) {
        c = ts->decode(ts->pushback + ts->pushback_position, &length);
        ts->pushback_position += length;
        if (ts->pushback_position >= ts->pushback_length) {
            mem_free(ts->pushback);
            ts->pushback = nullptr;
            ts->pushback_length = 0;
            ts->pushback_position = 0;
        }
    } else if (ts->file != nullptr) {
        c = file_read_byte(ts->file);
    } else if (ts->text != nullptr && ts->text[ts->position] != '\0') {
        c = ts->decode(ts->text + ts->position, &length);
    }
    if (c != -1) {
        ts->position += length;
        if (c == '\n') ++ts->line;
    }
    ts->current = c;
}

bool is_single_char_symbol(const token_stream* ts, int c) {
    return c != -1 && ts->char_in_set(ts->single_char_symbols, c);
}

// Collects characters into a buffer while they are in the set (or, with
// `until`, while they are not). A single-character symbol, the end of input
// and (with max_count > 0) a full buffer end the run.
void collect(token_stream* ts, std::int32_t* capacity, char** buffer, const char* set, bool until,
             std::int32_t max_count) {
    std::int32_t n = 0;
    std::int32_t count = 1;
    while ((ts->char_in_set(set, ts->current) != 0) != until) {
        if (is_single_char_symbol(ts, ts->current)) break;
        if (max_count > 0 && count > max_count && n > 0) break;
        if (ts->current == -1) break;
        const int size = ts->char_size(ts->current);
        ensure_capacity(capacity, buffer, n + size);
        ts->encode(ts->current, *buffer + n);
        n += size;
        ++count;
        advance(ts);
    }
    (*buffer)[n] = '\0';
}

// Splits the trailing postpunctuation off the name (steps a to d of a token).
void split_postpunctuation(token_stream* ts) {
    collect(ts, &ts->remainder_capacity, &ts->remainder, ts->whitespace_set, true, -1);
    const std::int32_t remainder_bytes = static_cast<std::int32_t>(std::strlen(ts->remainder));
    if (ts->span_in_set(ts->remainder, ts->postpunctuation_set) < remainder_bytes) {
        // Not trailing punctuation: it starts the next token.
        ts->postpunctuation[0] = '\0';
        token_stream_push_back(ts, ts->remainder);
        return;
    }
    if (ts->name[0] == '\0') {
        ts->postpunctuation[0] = '\0';
    } else {
        // The byte offset just after the last name character outside the
        // postpunctuation set; when there is none, the first character stays.
        std::int32_t cut = 0;
        std::int32_t first_length = 0;
        std::int32_t offset = 0;
        while (ts->name[offset] != '\0') {
            int length = 1;
            const int c = ts->decode(ts->name + offset, &length);
            if (length < 1) length = 1;
            if (offset == 0) first_length = length;
            offset += length;
            if (!ts->char_in_set(ts->postpunctuation_set, c)) cut = offset;
        }
        if (cut == 0) cut = first_length;
        set_text(&ts->postpunctuation_capacity, &ts->postpunctuation, ts->name + cut, offset - cut);
        ts->name[cut] = '\0';
    }
    const std::int32_t kept = static_cast<std::int32_t>(std::strlen(ts->postpunctuation));
    ensure_capacity(&ts->postpunctuation_capacity, &ts->postpunctuation, kept + remainder_bytes);
    std::memcpy(ts->postpunctuation + kept, ts->remainder, static_cast<std::size_t>(remainder_bytes) + 1);
}

}  // namespace

token_stream* token_stream_new() {
    auto* ts = mem_new<token_stream>();
    ts->whitespace_capacity = kInitialCapacity;
    ts->whitespace = new_buffer();
    ts->prepunctuation_capacity = kInitialCapacity;
    ts->prepunctuation = new_buffer();
    ts->max_name_length = -1;
    ts->name_capacity = kInitialCapacity;
    ts->name = new_buffer();
    ts->postpunctuation_capacity = kInitialCapacity;
    ts->postpunctuation = new_buffer();
    ts->remainder_capacity = kInitialCapacity;
    ts->remainder = new_buffer();
    ts->whitespace_set = kDefaultWhitespace;
    ts->single_char_symbols = kDefaultSingleCharSymbols;
    ts->prepunctuation_set = kDefaultPrepunctuation;
    ts->postpunctuation_set = kDefaultPostpunctuation;
    ts->char_size = byte_char_size;
    ts->char_in_set = byte_in_set;
    ts->span_in_set = byte_span_in_set;
    ts->decode = byte_decode;
    ts->encode = byte_encode;
    return ts;
}

token_stream* token_stream_open_text(const char* text) {
    token_stream* ts = token_stream_new();
    ts->text = string_copy(text != nullptr ? text : "");
    advance(ts);
    return ts;
}

token_stream* token_stream_open_file(std::FILE* file) {
    token_stream* ts = token_stream_new();
    ts->file = file;
    advance(ts);
    return ts;
}

int token_stream_at_end(const token_stream* ts) { return ts->current == -1; }

const char* token_stream_next(token_stream* ts) {
    collect(ts, &ts->whitespace_capacity, &ts->whitespace, ts->whitespace_set, false, -1);
    ts->token_start = ts->position - (ts->current == -1 ? 1 : ts->char_size(ts->current));
    collect(ts, &ts->prepunctuation_capacity, &ts->prepunctuation, ts->prepunctuation_set, false, -1);

    if (is_single_char_symbol(ts, ts->current)) {
        const int size = ts->char_size(ts->current);
        ensure_capacity(&ts->name_capacity, &ts->name, size);
        ts->encode(ts->current, ts->name);
        ts->name[size] = '\0';
        advance(ts);
    } else {
        collect(ts, &ts->name_capacity, &ts->name, ts->whitespace_set, true, ts->max_name_length);
    }

    if (ts->name[0] == '\0' && ts->prepunctuation[0] != '\0') {
        // Punctuation alone is the name; what does not fit is read again.
        std::int32_t moved = static_cast<std::int32_t>(std::strlen(ts->prepunctuation));
        if (ts->max_name_length > 0 && moved > ts->max_name_length) moved = ts->max_name_length;
        set_text(&ts->name_capacity, &ts->name, ts->prepunctuation, moved);
        token_stream_push_back(ts, ts->prepunctuation + moved);
        ts->prepunctuation[0] = '\0';
    }

    split_postpunctuation(ts);
    return ts->name;
}

void token_stream_push_back(token_stream* ts, const char* text) {
    if (text == nullptr || text[0] == '\0') return;
    const std::int32_t text_bytes = static_cast<std::int32_t>(std::strlen(text));
    const int previous = ts->current;
    const int previous_size = previous == -1 ? 0 : ts->char_size(previous);
    int first_length = 1;
    const int first = ts->decode(text, &first_length);
    if (first_length < 1 || first_length > text_bytes) first_length = text_bytes;

    // Still to be re-read: the text after its first character, the previous
    // current character, then what the old pushback buffer had not given out.
    const std::int32_t rest_bytes = text_bytes - first_length;
    const std::int32_t old_bytes = ts->pushback ? ts->pushback_length - ts->pushback_position : 0;
    const std::int32_t total = rest_bytes + previous_size + old_bytes;
    char* buffer = nullptr;
    if (total > 0) {
        buffer = static_cast<char*>(mem_alloc(static_cast<std::int64_t>(total) + 1, 1));
        std::memcpy(buffer, text + first_length, static_cast<std::size_t>(rest_bytes));
        if (previous != -1) ts->encode(previous, buffer + rest_bytes);
        if (old_bytes > 0)
            std::memcpy(buffer + rest_bytes + previous_size, ts->pushback + ts->pushback_position,
                        static_cast<std::size_t>(old_bytes));
    }
    mem_free(ts->pushback);
    ts->pushback = buffer;
    ts->pushback_length = total;
    ts->pushback_position = 0;

    ts->position -= rest_bytes + previous_size;
    ts->current = first;
}

void token_stream_close(token_stream* ts) {
    if (ts == nullptr) return;
    if (ts->file != nullptr && ts->file != stdin) file_close(ts->file);
    mem_free(ts->text);
    mem_free(ts->pushback);
    mem_free(ts->whitespace);
    mem_free(ts->prepunctuation);
    mem_free(ts->name);
    mem_free(ts->postpunctuation);
    mem_free(ts->remainder);
    mem_free(ts);
}

val* string_words(const char* text) {
    token_stream* ts = token_stream_open_text(text);
    ts->prepunctuation_set = "";
    ts->postpunctuation_set = "";
    ts->single_char_symbols = "";
    val* words = nullptr;
    while (!token_stream_at_end(ts)) {
        const char* word = token_stream_next(ts);
        if (word[0] == '\0') break;
        words = value_pair(value_from_string(word), words);
    }
    token_stream_close(ts);
    return value_list_reverse(words);
}

}  // namespace brisela::core
