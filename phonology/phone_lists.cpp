// Phone lists: splitting a rules output ("k|a|-|s|a|") into a list of phone
// cells, and the small operations the syllable and stress rules perform on
// such lists (counting syllables, finding and placing stress digits, adding
// syllable marks). Cells are changed in place; the list stays the caller's.
#include <cstdio>
#include <cstring>

#include "core/core.h"
#include "phonology/phonology.h"

namespace brisela::phonology {
using namespace core;

namespace {

bool is_mark(const val* cell) {
    const char* name = cell_phone_name(cell);
    return name && std::strcmp(name, "-") == 0;
}

// Replaces a cell's head by a new string val, releasing the old head properly
// (it may be shared with someone else).
void replace_head(val* cell, val* v) {
    val* old = cell->first.head;
    cell->first.head = value_share(v);
    value_release(old);
}

}  // namespace

val* phone_list_from_text(const char* text) {
    if (!text || !*text) return nullptr;
    token_stream* ts = token_stream_open_text(text);
    ts->whitespace_set = " |";
    ts->single_char_symbols = "-";
    ts->prepunctuation_set = "";
    ts->postpunctuation_set = "";
    val* head = nullptr;
    val* last = nullptr;
    while (!token_stream_at_end(ts)) {
        const char* name = token_stream_next(ts);
        if (!name || !*name) continue;
        val* cell = value_pair(value_from_string(name), nullptr);
        if (last) {
            last->second.tail = cell;
        } else {
            head = cell;
        }
        last = cell;
    }
    token_stream_close(ts);
    return head;
}

int count_syllables(const val* list) {
    int n = 0;
    bool in_syllable = false;
    for (const val* c = list; c; c = c->second.tail) {
        if (is_mark(c)) {
            in_syllable = false;
        } else if (!in_syllable) {
            in_syllable = true;
            ++n;
        }
    }
    return n;
}

bool has_stress_mark(const val* list) {
    for (const val* c = list; c; c = c->second.tail) {
        const char* name = cell_phone_name(c);
        std::size_t n = name ? std::strlen(name) : 0;
        if (n > 0 && (name[n - 1] == '1' || name[n - 1] == '2' || name[n - 1] == '3')) return true;
    }
    return false;
}

void append_stress_digit(val* cell, int digit) {
    if (!cell || digit <= 0) return;
    const char* name = cell_phone_name(cell);
    char buf[kCellNameMax + 16];
    std::snprintf(buf, sizeof buf, "%.*s%d", kCellNameMax, name ? name : "", digit);
    buf[kCellNameMax] = '\0';  // at most 7 characters are kept
    replace_head(cell, value_from_string(buf));
}

void mark_stress(const phoneset* ps, val* list, int digit, int syllable_index) {
    if (syllable_index < 0) return;
    int index = 0;
    for (val* c = list; c; c = c->second.tail) {
        if (is_mark(c)) {
            ++index;
            if (index > syllable_index) return;
            continue;
        }
        if (index == syllable_index && std::strcmp(cell_feature(ps, c, "vc"), "+") == 0)
            append_stress_digit(c, digit);
    }
}

val* insert_syllable_mark(val* cell) {
    val* mark = value_pair(value_from_string("-"), cell->second.tail);
    cell->second.tail = mark;
    return mark;
}

}  // namespace brisela::phonology
