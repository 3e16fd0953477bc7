// Small text operations shared by the language functions: membership and
// prefix tests, slicing, Roman numerals, splitting at separator bytes, the
// growable text buffer that rule outputs are built in, and a binary search
// over sorted records. Text is ISO-8859-15, one byte per character.
#include "core/text.h"

#include <cstdio>
#include <cstring>

#include "core/values.h"

namespace brisela::core {
namespace {

// Works on NUL-terminated byte strings and returns a plain answer, a pointer into the caller's
// text, or newly allocated memory. The numeral functions fold case with the ASCII-only helper
// here, so the locale has no effect. The buffer functions share a text_buffer, which has to be
// initialised before the first append; its length leaves out the NUL while its capacity counts it.
// No state is kept between calls.
inline unsigned char upper_ascii(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c; }

}  // namespace

// Valid only once the first `bytes` bytes are known to be equal and free of NUL, as is_same_text
// has checked; otherwise the offsets could pass the end of a text.
bool is_same_text_after(const char* a, const char* b, std::size_t bytes) { return std::strcmp(a + bytes, b + bytes) == 0; }

int string_in_list(const char* text, const char* const* names) {
    if (text == nullptr || names == nullptr) return 0;
    // The list carries no count, so it must end with a null pointer.
    for (; *names != nullptr; ++names)
        if ((*names)[0] == text[0] && std::strcmp(text, *names) == 0) return 1;
    return 0;
}

int string_has_prefix(const char* text, const char* prefix) {
    if (text == nullptr || prefix == nullptr) return 0;
    // A text shorter than the prefix gives 0, because strncmp meets its NUL first.
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

const char* string_find_last(const char* text, int byte) {
    if (text == nullptr) return nullptr;
    const char* last = nullptr;
    // Stops before the NUL, so searching for byte 0 gives null, unlike strrchr.
    for (const char* p = text; *p != '\0'; ++p)
        if (static_cast<unsigned char>(*p) == static_cast<unsigned char>(byte)) last = p;
    return last;
}

// The slice is clamped to the text: a start past its end gives the empty
// text, and no byte after the terminating NUL is read.
char* string_slice(const char* text, int start, int n) {
    if (text == nullptr) return nullptr;
    const std::size_t length = std::strlen(text);
    // A negative start becomes 0 without shortening n: start -2 with n 3 gives the first three
    // bytes.
    const std::size_t from = start < 0 ? 0 : static_cast<std::size_t>(start) > length ? length : static_cast<std::size_t>(start);
    std::size_t count = n < 0 ? 0 : static_cast<std::size_t>(n);
    // `from` is at most `length`, so the subtraction cannot wrap. For 5 bytes, start 3 and n 10,
    // count becomes 2.
    if (count > length - from) count = length - from;
    // The extra byte is the terminator; it is not written here, so the code relies on mem_alloc
    // returning zeroed memory.
    char* out = static_cast<char*>(mem_alloc(static_cast<std::int64_t>(count) + 1, 1));
    std::memcpy(out, text + from, count);
    return out;
}

// No validation of numeral order: each letter (or subtractive pair) adds its value.
int roman_to_int(const char* text) {
    if (text == nullptr) return 0;
    int sum = 0;
    for (std::size_t i = 0; text[i] != '\0'; ++i) {
        const unsigned char c = upper_ascii(static_cast<unsigned char>(text[i]));
        // At the last letter this reads the NUL, which forms no pair.
        const unsigned char next = upper_ascii(static_cast<unsigned char>(text[i + 1]));
        switch (c) {
        case 'M': sum += 1000; break;
        case 'D': sum += 500; break;
        case 'L': sum += 50; break;
        case 'V': sum += 5; break;
        case 'C':
            // The extra ++i consumes the pair's second letter. "MCMXCIV" adds 1000, 900, 90 and 4,
            // giving 1994.
            if (next == 'M') sum += 900, ++i;
            else if (next == 'D') sum += 400, ++i;
            else sum += 100;
            break;
        case 'X':
            if (next == 'C') sum += 90, ++i;
            else if (next == 'L') sum += 40, ++i;
            else sum += 10;
            break;
        case 'I':
            if (next == 'X') sum += 9, ++i;
            else if (next == 'V') sum += 4, ++i;
            else sum += 1;
            break;
        // Other bytes add nothing and do not stop the sum.
        default: break;
        }
    }
    return sum;
}

char* roman_to_decimal_string(const char* text) {
    char digits[16];
    const int written = std::snprintf(digits, sizeof digits, "%d", roman_to_int(text));
    if (written <= 0) return nullptr;
    return string_copy(digits);
}

val* string_split(const char* text, const char* separators) {
    if (text == nullptr) return nullptr;
    if (separators == nullptr) separators = "";
    val* parts = nullptr;
    const char* p = text;
    while (*p != '\0') {
        // Skipping a whole run of separators means no empty parts: ",a,,b," split at "," gives "a"
        // and "b".
        p += std::strspn(p, separators);
        const std::size_t run = std::strcspn(p, separators);
        if (run == 0) break;
        char* part = static_cast<char*>(mem_alloc(static_cast<std::int64_t>(run) + 1, 1));
        std::memcpy(part, p, run);
        parts = value_pair(value_adopt_string(part), parts);
        p += run;
    }
    // Parts were added at the front, so the list is reversed into text order.
    return value_list_reverse(parts);
}

void text_buffer_init(text_buffer* buf) {
    buf->length = 0;
    buf->capacity = 0;
    buf->data = nullptr;
}

char* text_buffer_append(text_buffer* buf, const char* bytes, std::size_t n) {
    const std::size_t needed = buf->length + n + 1;
    if (buf->capacity < needed) {
        // Growing by half again keeps repeated small appends cheap: 10 bytes into an empty buffer
        // need 11 and reserve 17. The block may move, so earlier data pointers become stale and
        // `bytes` must not point into this buffer.
        const std::size_t capacity = needed / 2 + needed + 1;
        buf->data = static_cast<char*>(mem_realloc(buf->data, static_cast<std::int64_t>(capacity), 1));
        buf->capacity = capacity;
    }
    if (n > 0) std::memcpy(buf->data + buf->length, bytes, n);
    buf->length += n;
    // Runs for n = 0 too, so even an empty append leaves a terminated string.
    buf->data[buf->length] = '\0';
    return buf->data;
}

char* text_buffer_append_string(text_buffer* buf, const char* text) {
    return text_buffer_append(buf, text != nullptr ? text : "", text != nullptr ? std::strlen(text) : 0);
}

void text_buffer_free(text_buffer* buf) {
    mem_free(buf->data);
    // Resetting the fields lets the buffer be used again.
    text_buffer_init(buf);
}

// Records must be in ascending order under `compare`, which gets the key first. Among equal
// records the one found need not be the first; a count of 0 gives -1.
int sorted_search(const void* key, const void* base, int count, std::size_t record_size, SortedCompareFn compare,
                  void* context) {
    const auto* records = static_cast<const unsigned char*>(base);
    int lo = 0;
    int hi = count;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        const int order = compare(key, records + static_cast<std::size_t>(mid) * record_size, context);
        if (order == 0) return mid;
        if (order < 0) hi = mid;
        else lo = mid + 1;
    }
    return -1;
}

}  // namespace brisela::core
