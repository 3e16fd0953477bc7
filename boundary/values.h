// The value cell, feature sets and the type ids: the part of the host contract
// that every other record is built from. The host creates and reads these
// cells itself, so field order, widths and the numbering of types are fixed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace brisela {

inline constexpr bool k64 = sizeof(void*) == 8;

struct val;
struct features;
struct item;
struct utterance;
struct language;
struct heap;

extern "C" {

// Function-pointer types of function-valued entries (call signatures of the host contract).
using FeatureFn = val* (*)(item*);          // ffunc (17): item -> val, none means missing
using ItemFn = val* (*)(item*);             // itemfunc (43): item -> new list or val
using UttFn = utterance* (*)(utterance*);   // uttfunc (15): utterance -> same utterance
using PhoneFn = val* (*)(val*);             // phonefunc (47): phone list -> same list
using XsampaFn = val* (*)(const char*);     // xsampafunc (49): X-SAMPA text -> new phone list
using DeleteFn = void (*)(void*);           // type-table delete function, called on the payload

// The val cell.
//   offset 64/32  size 64/32
//   0 / 0          2 / 2     atom: type id, 16-bit signed, always odd
//   2 / 2          2 / 2     atom: reference count, 16-bit signed; -1 marks a constant
//   0 / 0          8 / 4     list cell: head (overlays type and count; even when read as 16 bits)
//   8 / 4          8 / 4     atom: payload (int / float in the low half, text, object);
//                            list cell: tail
// A cell is an atom exactly when the 16-bit number in its first two bytes is odd.
// Strings own their text; list cells have no count and belong to whoever holds
// the first cell.
struct val_header {
    std::int16_t type;
    std::int16_t ref_count;
};
union val_first {
    val_header atom;
    val* head;
};
union val_second {
    std::int32_t int_value;
    float float_value;
    char* string_value;
    void* object;
    val* tail;
};
struct val {
    val_first first;
    val_second second;
};
static_assert(std::is_standard_layout_v<val> && std::is_trivially_copyable_v<val>);
static_assert(sizeof(val) == (k64 ? 16 : 8) && offsetof(val, first) == 0 &&
              offsetof(val, second) == (k64 ? 8 : 4));
static_assert(offsetof(val_header, type) == 0 && offsetof(val_header, ref_count) == 2 &&
              sizeof(val_header) == 4);

// Feature pair.
//   0 / 0   8 / 4   name: static text, never copied or freed by the set
//   8 / 4   8 / 4   value: the set holds one shared reference; never none
//  16 / 8   8 / 4   next pair, none at the end
struct feature_pair {
    const char* name;
    val* value;
    feature_pair* next;
};
static_assert(std::is_standard_layout_v<feature_pair> && std::is_trivially_copyable_v<feature_pair>);
static_assert(sizeof(feature_pair) == (k64 ? 24 : 12) && offsetof(feature_pair, name) == 0 &&
              offsetof(feature_pair, value) == (k64 ? 8 : 4) &&
              offsetof(feature_pair, next) == (k64 ? 16 : 8));

// Feature set: newest name first; replacing a value keeps the pair in place.
//   0 / 0   8 / 4   head: first pair, none when empty
//   8 / 4   8 / 4   heap: private heap of header and pairs, none for the process heap
struct features {
    feature_pair* head;
    heap* heap;
};
static_assert(std::is_standard_layout_v<features> && std::is_trivially_copyable_v<features>);
static_assert(sizeof(features) == (k64 ? 16 : 8) && offsetof(features, head) == 0 &&
              offsetof(features, heap) == (k64 ? 8 : 4));

}  // extern "C"

// Type ids shared with the host. Row r of the type table has id 2r+1.
enum TypeId : std::int16_t {
    kTypeInt = 1,
    kTypeFloat = 3,
    kTypeString = 5,
    kTypeUtterance = 7,
    kTypeWave = 9,
    kTypeTrack = 11,
    kTypeUnnamed13 = 13,
    kTypeUttFunc = 15,
    kTypeFFunc = 17,
    kTypeRelation = 19,
    kTypeItem = 21,
    kTypeCart = 23,
    kTypePhoneset = 25,
    kTypeLexicon = 27,
    kTypeDurStats = 29,
    kTypeDiphonedb = 31,
    kTypeNoRow33 = 33,
    kTypeWavesynth = 35,
    kTypeAudiotag = 37,
    kTypeNoRow39 = 39,
    kTypeUserdata = 41,
    kTypeItemFunc = 43,
    kTypeFeatures = 45,
    kTypePhoneFunc = 47,
    kTypeXsampaFunc = 49,
    kTypeAllWordPosFunc = 51,
    kTypeZdurCart = 53,
    kTypeValFunc = 55,
    kTypeStringTokenizerNewFunc = 57,
    kTypeJoinCostFunc = 59,
    kTypeBlacklist = 61,
    kTypeTokenizerExpandStrFunc = 63,
    kTypeLangDatCoreData = 65,
    kTypeMetric = 67,
};
inline constexpr int kTypeRowCount = 34;

}  // namespace brisela
