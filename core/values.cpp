// Zero-filled memory that ends the process on failure, the fatal-error
// convention, the val cell with its reference counting and comparisons, lists,
// the constant small-number vals and raw file access.
#include "core/values.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "boundary/messages.h"
#include "core/platform.h"

namespace brisela::core {
namespace {

// Bytes of count records of size bytes; fatal when negative or beyond 32 unsigned bits.
std::size_t checked_bytes(std::int64_t count, std::int64_t size) {
    // Small requests, nearly all of them, fit without the division below.
    if (count > 0 && count <= 0xFFFF && size > 0 && size <= 0xFFFF)
        return static_cast<std::size_t>(count) * static_cast<std::size_t>(size);
    // Only zero, negative or large arguments get this far.
    if (count < 0 || size < 0) fatal_exit();
    // A request for no records still yields a block of one record, so callers get a usable
    // pointer.
    if (count == 0) count = 1;
    // Dividing the limit avoids multiplying first, which could wrap. With count and size both
    // 65536 the quotient is 65535, so the request is refused.
    if (size != 0 && static_cast<std::uint64_t>(count) > 0xFFFFFFFFull / static_cast<std::uint64_t>(size)) {
        fatal_exit();
    }
    std::uint64_t bytes = static_cast<std::uint64_t>(count) * static_cast<std::uint64_t>(size);
    // A record size of 0 gives a product of 0; one byte is asked for instead.
    return bytes == 0 ? 1 : static_cast<std::size_t>(bytes);
}

// The zero fill matters: type 0 is even, so an untouched cell already reads as a list cell with
// null head and tail.
val* new_cell() { return static_cast<val*>(mem_alloc(1, sizeof(val))); }

// The id must be odd, because the low bit of the type is what tells an atom from a list cell. The
// count starts at 0, meaning not yet held by anyone; a release at that point frees the atom.
val* new_atom(int type_id) {
    val* v = new_cell();
    v->first.atom.type = static_cast<std::int16_t>(type_id);
    return v;
}

// An atom of int, float or string type: the kinds that convert to numbers.
bool is_scalar(const val* v) {
    // Null and list cells have type -1 here, so they fail the test without a check of their own.
    int t = value_type(v);
    return t == kTypeInt || t == kTypeFloat || t == kTypeString;
}

}  // namespace

// ---- memory ----

void* mem_alloc(std::int64_t count, std::int64_t size) { return mem_alloc_on(nullptr, count, size); }

// The block may move, so the caller must replace its old pointer with the result. A count of 0
// resizes to one record and does not free.
void* mem_realloc(void* block, std::int64_t count, std::int64_t size) {
    void* p = heap_realloc(nullptr, block, checked_bytes(count, size));
    if (!p) fatal_exit();
    return p;
}

// A refusal by the heap ends the process, so a pointer the heap rejects is not passed over
// silently.
void mem_free(void* block) {
    if (!heap_free(nullptr, block)) fatal_exit();
}

void* mem_alloc_on(heap* h, std::int64_t count, std::int64_t size) {
    void* p = heap_alloc(h, checked_bytes(count, size));
    if (!p) fatal_exit();
    return p;
}

void mem_free_on(heap* h, void* block) {
    if (!heap_free(h, block)) fatal_exit();
}

// Null stays null. The block has one byte more than the text and is zero-filled, so copying n
// bytes is enough: "abc" takes 4 bytes, 3 are copied and the last is already the terminator.
char* string_copy(const char* text) {
    if (!text) return nullptr;
    std::size_t n = std::strlen(text);
    auto* copy = static_cast<char*>(mem_alloc(static_cast<std::int64_t>(n) + 1, 1));
    std::memcpy(copy, text, n);
    return copy;
}

// ---- errors ----

void error_message(const char* format, ...) {
    va_list args;
    va_start(args, format);
    write_error_stream(format, args);
    va_end(args);
}

// Ends the process at once: the state that led here is not trusted to run
// exit handlers or destructors, so only the standard streams are flushed.
void fatal_exit() {
    // _Exit need not write out buffered output, so a message printed just before could be lost
    // without this flush.
    std::fflush(nullptr);
    std::_Exit(-1);
}

void type_error(const char* expected, const val* v) {
    error_message(messages::kTypeError, expected, v ? static_cast<int>(v->first.atom.type) : -1);
    fatal_exit();
}

const char* type_name(int type_id) {
    // Even ids belong to no type, and the division maps an odd id to its row. The bound is checked
    // before the table is read.
    if (type_id < 1 || (type_id & 1) == 0 || type_id / 2 >= kTypeRowCount) return nullptr;
    return val_type_table[type_id / 2].name;
}

// ---- making vals ----

val* value_from_int(std::int32_t i) {
    val* v = new_atom(kTypeInt);
    v->second.int_value = i;
    return v;
}

val* value_from_float(float f) {
    val* v = new_atom(kTypeFloat);
    v->second.float_value = f;
    return v;
}

// The text is copied, so the caller keeps its own; null becomes an empty string.
val* value_from_string(const char* text) { return value_adopt_string(string_copy(text ? text : "")); }

// Takes ownership: value_release later passes text to mem_free, so it must be a block from this
// allocator, not a literal or a buffer on the stack.
val* value_adopt_string(char* text) {
    val* v = new_atom(kTypeString);
    v->second.string_value = text;
    return v;
}

// Stores the pointer without copying the object. Whether the object dies with the last reference
// depends on the delete function in the row of type_id.
val* value_from_object(int type_id, const void* object) {
    val* v = new_atom(type_id);
    v->second.object = const_cast<void*>(object);
    return v;
}

// Atoms are counted, list cells are not, so a list given here now belongs to the new cell and must
// not be released separately. A fresh atom goes from count 0 to 1, and releasing the pair brings
// it back to 0 and frees it.
val* value_pair(val* head, val* tail) {
    val* v = new_cell();
    v->first.head = is_atom(head) ? value_share(head) : head;
    v->second.tail = is_atom(tail) ? value_share(tail) : tail;
    return v;
}

// ---- reading vals ----

std::int32_t value_as_int(const val* v) {
    switch (value_type(v)) {
    case kTypeInt: return v->second.int_value;
    case kTypeFloat: {
        float f = v->second.float_value;
        // Converting NaN or an out-of-range float to an integer is undefined, so those cases are
        // settled first. The upper constant rounds to 2147483648 as a float, so the test catches
        // exactly the values that do not fit. The rest are cut toward zero: -2.7 gives -2.
        if (std::isnan(f)) return 0;
        if (f >= 2147483647.0f) return INT32_MAX;
        if (f <= -2147483648.0f) return INT32_MIN;
        return static_cast<std::int32_t>(f);
    }
    case kTypeString: {
        const char* s = v->second.string_value;
        // Reads the leading decimal digits and ignores what follows: "12abc" gives 12, "abc" gives
        // 0.
        return s ? static_cast<std::int32_t>(std::strtol(s, nullptr, 10)) : 0;
    }
    default: fatal_exit();
    }
}

// Integers beyond 2^24 may be rounded: 16777217 becomes 16777216. Text is read up to the first
// character that does not fit a number, so "1.5x" gives 1.5.
float value_as_float(const val* v) {
    switch (value_type(v)) {
    case kTypeInt: return static_cast<float>(v->second.int_value);
    case kTypeFloat: return v->second.float_value;
    case kTypeString: {
        const char* s = v->second.string_value;
        return s ? static_cast<float>(std::strtod(s, nullptr)) : 0.0f;
    }
    default: fatal_exit();
    }
}

// Numbers are not turned into text; any type but string is fatal. The result is the val's own text
// and lasts only as long as the val does.
const char* value_as_string(const val* v) {
    if (value_type(v) != kTypeString) fatal_exit();
    return v->second.string_value;
}

// The type must match exactly. Null and list cells count as type -1, so they end in the type error
// too, which does not return. The typed readers below all rely on this check before they cast.
void* value_as_object(const val* v, int type_id) {
    if (value_type(v) != type_id) {
        const char* name = type_name(type_id);
        type_error(name ? name : "", v);
    }
    return v->second.object;
}

item* value_as_item(const val* v) { return static_cast<item*>(value_as_object(v, kTypeItem)); }
relation* value_as_relation(const val* v) { return static_cast<relation*>(value_as_object(v, kTypeRelation)); }
void* value_as_userdata(const val* v) { return value_as_object(v, kTypeUserdata); }
cart* value_as_cart(const val* v) { return static_cast<cart*>(value_as_object(v, kTypeCart)); }
FeatureFn value_as_ffunc(const val* v) {
    // The function's address is kept in the object slot as a plain pointer; casting it back relies
    // on a platform where both kinds of pointer convert, as POSIX systems do.
    return reinterpret_cast<FeatureFn>(value_as_object(v, kTypeFFunc));
}
language* value_as_lang_dat_core_data(const val* v) {
    return static_cast<language*>(value_as_object(v, kTypeLangDatCoreData));
}
void* value_as_join_cost_func(const val* v) { return value_as_object(v, kTypeJoinCostFunc); }
phoneset* value_as_phoneset(const val* v) { return static_cast<phoneset*>(value_as_object(v, kTypePhoneset)); }
diphonedb* value_as_diphonedb(const val* v) {
    return static_cast<diphonedb*>(value_as_object(v, kTypeDiphonedb));
}
zdur_cart* value_as_zdur_cart(const val* v) {
    return static_cast<zdur_cart*>(value_as_object(v, kTypeZdurCart));
}
dur_stat* const* value_as_dur_stats(const val* v) {
    return static_cast<dur_stat* const*>(value_as_object(v, kTypeDurStats));
}

// Null is fatal as well as an atom, so loops must test for the end of a list before calling this.
// The result is borrowed: its count is not raised.
val* value_head(const val* cell) {
    if (!is_list_cell(cell)) fatal_exit();
    return cell->first.head;
}

val* value_tail(const val* cell) {
    if (!is_list_cell(cell)) fatal_exit();
    return cell->second.tail;
}

// ---- sharing ----

val* value_share(val* v) {
    // List cells carry no count, and null has nothing to count; both pass through unchanged.
    // Constants keep their -1.
    if (is_atom(v) && v->first.atom.ref_count != -1) ++v->first.atom.ref_count;
    return v;
}

// Gives up one reference to an atom, or destroys a whole list. A list must therefore have one
// owner, and no cell of it may be used afterwards. If the last tail is an atom, the loop comes
// round once more and releases it as well.
void value_release(val* v) {
    while (v) {
        if (is_list_cell(v)) {
            // A list goes with its first cell: release the head, then walk the tail
            // iteratively so that long lists need no deep recursion.
            val* tail = v->second.tail;
            // Recursion goes only as deep as lists are nested in heads. The tail was read
            // beforehand because the cell is gone after the next line.
            value_release(v->first.head);
            mem_free(v);
            v = tail;
            continue;
        }
        std::int16_t& count = v->first.atom.ref_count;
        if (count == -1) return;
        // Counts 0 and 1 both lead to freeing; a count of 2 drops to 1 and the atom lives on.
        if (count > 0) {
            --count;
            if (count > 0) return;
        }
        int t = v->first.atom.type;
        // Strings own their text. Ids above string go through the type table, while int and float
        // hold their value in the cell and have nothing more to free.
        if (t == kTypeString) {
            mem_free(v->second.string_value);
        } else if (t > kTypeString && t / 2 < kTypeRowCount) {
            if (DeleteFn del = val_type_table[t / 2].delete_fn) del(v->second.object);
        }
        mem_free(v);
        return;
    }
}

// ---- comparing ----

int value_equals(const val* a, const val* b) {
    // The same cell equals itself even when it holds NaN, which the float comparison below would
    // deny.
    if (a == b) return 1;
    if (!a || !b) return 0;
    bool list_a = is_list_cell(a), list_b = is_list_cell(b);
    if (list_a && list_b) {
        // Walks both lists in step and recurses only for heads, so length does not deepen the
        // stack.
        while (a && b && is_list_cell(a) && is_list_cell(b)) {
            if (!value_equals(a->first.head, b->first.head)) return 0;
            a = a->second.tail;
            b = b->second.tail;
            // Covers both lists ending together and lists that share the rest of their cells.
            if (a == b) return 1;
        }
        // At least one side is no longer a list cell: a shorter list has reached null and gives 0,
        // and two atoms in tail position are compared as atoms.
        return value_equals(a, b);
    }
    if (list_a || list_b) return 0;
    int ta = a->first.atom.type, tb = b->first.atom.type;
    if (ta == tb) {
        switch (ta) {
        case kTypeInt: return a->second.int_value == b->second.int_value;
        case kTypeFloat: return a->second.float_value == b->second.float_value;
        case kTypeString: {
            const char* sa = a->second.string_value;
            const char* sb = b->second.string_value;
            return std::strcmp(sa ? sa : "", sb ? sb : "") == 0;
        }
        // Other objects are equal only when they are the same object; their contents are not
        // looked at.
        default: return a->second.object == b->second.object;
        }
    }
    // Mixed kinds compare as floats, so int 3 equals the string "3.0". Two strings never get here:
    // "3" and "3.0" differ as text.
    if (is_scalar(a) && is_scalar(b)) return value_as_float(a) == value_as_float(b);
    return 0;
}

// Compares as floats even when both are strings, so "10" is not less than "9". With NaN on either
// side both this and value_greater_than give 0.
int value_less_than(const val* a, const val* b) {
    if (!is_scalar(a) || !is_scalar(b)) fatal_exit();
    return value_as_float(a) < value_as_float(b);
}

int value_greater_than(const val* a, const val* b) {
    if (!is_scalar(a) || !is_scalar(b)) fatal_exit();
    return value_as_float(a) > value_as_float(b);
}

// ---- lists ----

int value_list_contains(const val* x, const val* list) {
    // Stops at the first match, so an atom in tail position is fatal only if the walk reaches it.
    // A null x matches a null head.
    for (const val* c = list; c; c = c->second.tail) {
        if (is_atom(c)) fatal_exit();
        if (value_equals(c->first.head, x)) return 1;
    }
    return 0;
}

// Null is the empty list and gives 0; a chain that ends in an atom is fatal.
int value_list_length(const val* list) {
    int n = 0;
    for (const val* c = list; c; c = c->second.tail) {
        if (is_atom(c)) fatal_exit();
        ++n;
    }
    return n;
}

// Turns the tail links round in place, without new cells or count changes. The caller must go on
// with the result, since the old first cell is now the last: (1 2 3) becomes (3 2 1).
val* value_list_reverse(val* list) {
    val* previous = nullptr;
    while (list) {
        if (is_atom(list)) fatal_exit();
        val* next = list->second.tail;
        list->second.tail = previous;
        previous = list;
        list = next;
    }
    return previous;
}

// Links b itself to the end of a, without a copy, so releasing the result releases b too. Each
// call walks all of a; to build a long list, prepending and then reversing once is cheaper.
val* value_list_concat(val* a, val* b) {
    if (!a) return b;
    val* c = a;
    for (;;) {
        if (is_atom(c)) fatal_exit();
        if (!c->second.tail) break;
        c = c->second.tail;
    }
    c->second.tail = b;
    return a;
}

namespace {
// Lowers the count of a counted atom that is being displaced, without freeing it.
void drop_reference(val* old) {
    // Testing for more than 0 leaves constants at -1 and uncounted atoms at 0.
    if (is_atom(old) && old->first.atom.ref_count > 0) --old->first.atom.ref_count;
}
}  // namespace

// Unlike value_pair, this does not raise the count of v, so an atom that is also held elsewhere
// must be shared first. The old head is not freed, even when its count falls to 0.
void set_head(val* cell, val* v) {
    if (!is_list_cell(cell)) fatal_exit();
    drop_reference(cell->first.head);
    cell->first.head = v;
}

// The same rules as for set_head; a displaced list stays whole and is still the caller's to
// release.
void set_tail(val* cell, val* v) {
    if (!is_list_cell(cell)) fatal_exit();
    drop_reference(cell->second.tail);
    cell->second.tail = v;
}

// ---- constant vals ----

namespace {
constexpr int kConstCount = 20;
// Three characters hold two digits and the terminator.
constexpr char kNumberTexts[kConstCount][3] = {"0",  "1",  "2",  "3",  "4",  "5",  "6",
                                               "7",  "8",  "9",  "10", "11", "12", "13",
                                               "14", "15", "16", "17", "18", "19"};

// Count -1 marks the cell as constant: value_release returns before it would free memory that
// never came from the heap.
constexpr val make_const_int_cell(int i) {
    return val{.first = {.atom = {kTypeInt, -1}}, .second = {.int_value = i}};
}

template <std::size_t... I>
constexpr auto make_int_cells(std::index_sequence<I...>) {
    // The index pack expands to 0 up to 19, one cell for each, so the position in the array equals
    // the value.
    return std::array<val, sizeof...(I)>{make_const_int_cell(static_cast<int>(I))...};
}
template <std::size_t... I>
constexpr auto make_string_cells(std::index_sequence<I...>) {
    // The cells point straight into kNumberTexts, which lives as long as the program.
    return std::array<val, sizeof...(I)>{make_const_string_cell(kNumberTexts[I])...};
}

// Constant cells are never written: sharing and releasing leave count -1 alone.
std::array<val, kConstCount> const_ints = make_int_cells(std::make_index_sequence<kConstCount>{});
std::array<val, kConstCount> const_strings = make_string_cells(std::make_index_sequence<kConstCount>{});
val default_zero = make_const_string_cell("0");

// Keeps the index inside the arrays: -3 gives 0 and 25 gives 19. A caller that needs the exact
// number above 19 has to make its own val.
int clamp_const(int n) { return n < 0 ? 0 : (n >= kConstCount ? kConstCount - 1 : n); }
}  // namespace

// A cell of its own, so it equals const_string_value(0) by value but not by address.
val* value_default_zero() { return &default_zero; }
val* const_int_value(int n) { return &const_ints[clamp_const(n)]; }
val* const_string_value(int n) { return &const_strings[clamp_const(n)]; }

// ---- files ----

std::FILE* file_open(const char* name, int mode) {
    if (!name) return nullptr;
    // The binary flag plays no part in the choice; alone it selects nothing and the result is
    // null.
    bool read = mode & kFileRead, write = mode & kFileWrite, append = mode & kFileAppend;
    FileOpening how;
    if (read && (write || append)) {
        how = FileOpening::read_write_or_create;
    } else if (read) {
        how = FileOpening::read_existing;
    } else if (write) {
        // Write is tested before append, so with both set and no read the file is truncated.
        how = FileOpening::write_truncated;
    } else if (append) {
        how = FileOpening::write_or_create;
    } else {
        return nullptr;
    }
    std::FILE* f = open_file_stream(name, how);
    // None of the openings chosen above is given the append flag, so the position is moved to the
    // end here.
    if (f && append) std::fseek(f, 0, SEEK_END);
    return f;
}

// Bytes come back as 0 to 255, so a byte of 255 stays distinct from -1. End of file, a read error
// and a null file all give -1.
int file_read_byte(std::FILE* f) {
    if (!f) return -1;
    int c = std::fgetc(f);
    return c == EOF ? -1 : c;
}

int file_read(std::FILE* f, void* buffer, int size, int count) {
    if (!f || size <= 0 || count < 0) return -1;
    std::size_t got = std::fread(buffer, static_cast<std::size_t>(size), static_cast<std::size_t>(count), f);
    // Fewer items at the end of the file is a normal result: with 22 bytes left and items of 4
    // bytes, asking for 10 gives 5. After a read error the result is -1 even if some items
    // arrived.
    if (got < static_cast<std::size_t>(count) && std::ferror(f)) return -1;
    return static_cast<int>(got);
}

void file_close(std::FILE* f) {
    // Standard input stays open for the rest of the process; null is ignored.
    if (f && f != stdin) std::fclose(f);
}

}  // namespace brisela::core
