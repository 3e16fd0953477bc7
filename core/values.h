// Memory, fatal errors, vals, lists, constant vals, the type table and raw file
// access: the value core every other part is built on.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "boundary/language.h"
#include "boundary/utterance.h"
#include "boundary/values.h"
#include "boundary/voxdb.h"

namespace brisela::core {

// ---- memory: zero-filled; a count of 0 is taken as 1; failure is fatal ----
void* mem_alloc(std::int64_t count, std::int64_t size);
void* mem_realloc(void* block, std::int64_t count, std::int64_t size);
void mem_free(void* block);
void* mem_alloc_on(heap* h, std::int64_t count, std::int64_t size);
void mem_free_on(heap* h, void* block);
char* string_copy(const char* text);

template <class T>
T* mem_new(std::int64_t count = 1) {
    return static_cast<T*>(mem_alloc(count, sizeof(T)));
}

// ---- errors ----
[[gnu::format(printf, 1, 2)]] void error_message(const char* format, ...);
[[noreturn]] void fatal_exit();
[[noreturn]] void type_error(const char* expected, const val* v);  // message of the type table, then exit

// ---- the type table ----
extern "C" struct val_type_row {
    const char* name;     // none for ids without a row
    DeleteFn delete_fn;   // none: nothing to call
};
extern const val_type_row val_type_table[kTypeRowCount];
const char* type_name(int type_id);  // none when the id has no row

// ---- cells ----
inline bool is_atom(const val* v) {
    return v != nullptr && (static_cast<std::uint16_t>(v->first.atom.type) & 1u) != 0;
}
inline bool is_list_cell(const val* v) { return v != nullptr && !is_atom(v); }
inline int value_type(const val* v) { return is_atom(v) ? v->first.atom.type : -1; }

val* value_from_int(std::int32_t i);
val* value_from_float(float f);
val* value_from_string(const char* text);
val* value_adopt_string(char* text);
val* value_from_object(int type_id, const void* object);
val* value_pair(val* head, val* tail);

std::int32_t value_as_int(const val* v);
float value_as_float(const val* v);
const char* value_as_string(const val* v);
void* value_as_object(const val* v, int type_id);  // type error naming the type table's name
item* value_as_item(const val* v);
relation* value_as_relation(const val* v);
void* value_as_userdata(const val* v);
cart* value_as_cart(const val* v);
FeatureFn value_as_ffunc(const val* v);
language* value_as_lang_dat_core_data(const val* v);
void* value_as_join_cost_func(const val* v);
phoneset* value_as_phoneset(const val* v);
diphonedb* value_as_diphonedb(const val* v);
zdur_cart* value_as_zdur_cart(const val* v);
dur_stat* const* value_as_dur_stats(const val* v);
val* value_head(const val* cell);
val* value_tail(const val* cell);

val* value_share(val* v);
void value_release(val* v);
int value_equals(const val* a, const val* b);
int value_less_than(const val* a, const val* b);
int value_greater_than(const val* a, const val* b);

int value_list_contains(const val* x, const val* list);
int value_list_length(const val* list);
val* value_list_reverse(val* list);
val* value_list_concat(val* a, val* b);
void set_head(val* cell, val* v);
void set_tail(val* cell, val* v);

// ---- constant vals (reference count -1) ----
val* value_default_zero();        // the string "0"
val* const_int_value(int n);      // 0..19, n >= 20 gives 19
val* const_string_value(int n);   // "0".."19", n >= 20 gives "19"

// A static constant string cell for tables: `static val kContent = make_const_string_cell("content");`
constexpr val make_const_string_cell(const char* text) {
    return val{.first = {.atom = {kTypeString, -1}}, .second = {.string_value = const_cast<char*>(text)}};
}

// ---- files ----
enum FileMode : int { kFileWrite = 1, kFileRead = 2, kFileAppend = 4, kFileBinary = 8 };
std::FILE* file_open(const char* name, int mode);
int file_read_byte(std::FILE* f);
int file_read(std::FILE* f, void* buffer, int size, int count);
void file_close(std::FILE* f);

}  // namespace brisela::core
