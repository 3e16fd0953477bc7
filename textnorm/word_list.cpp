// The word list builder of the readers and two small text helpers.
#include "textnorm/word_list.h"

#include <cstring>

namespace brisela::textnorm {
using namespace core;

void WordList::add_val(val* word) {
    val* cell = value_pair(word, nullptr);
    if (tail_) {
        set_tail(tail_, cell);
    } else {
        head_ = cell;
    }
    tail_ = cell;
}

void WordList::add_bytes(const char* bytes, std::size_t byte_count) {
    add_val(value_adopt_string(copy_bytes(bytes, byte_count)));
}

// The cells are linked in, not copied, so the caller must not release the list afterwards. An
// empty list changes nothing.
void WordList::add_list(val* list) {
    if (!list) return;
    if (tail_) {
        set_tail(tail_, list);
    } else {
        head_ = list;
    }
    // The tail must move to the last cell taken over, or the next append would cut off the rest.
    tail_ = list;
    while (value_tail(tail_)) tail_ = value_tail(tail_);
}

// No NUL is stored here; termination rests on mem_alloc returning zeroed bytes.
char* copy_bytes(const char* bytes, std::size_t byte_count) {
    auto* copy = static_cast<char*>(mem_alloc(static_cast<std::int64_t>(byte_count) + 1, 1));
    if (byte_count) std::memcpy(copy, bytes, byte_count);
    return copy;
}

long leading_value(const char* text, std::size_t byte_count) {
    long v = 0;
    for (std::size_t k = 0; k < byte_count && is_digit(text[k]); ++k) {
        v = v * 10 + (text[k] - '0');
        // Testing after every digit stops a long run before v can keep growing.
        if (v > 2147483647L) return 2147483647L;
    }
    return v;
}

}  // namespace brisela::textnorm
