// The C++ view of the host contract: the records of include/brisela/voice_plugin.h
// (declared there once, for C and C++ hosts and for this library) brought into
// namespace brisela, with the C++ names of the function types and the type ids
// that the library's code uses. The value cell, feature sets and type ids come
// first: every other record is built from them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include <brisela/voice_plugin.h>

namespace brisela {

inline constexpr bool k64 = BRISELA_64 != 0;

using ::feature_pair;
using ::features;
using ::heap;
using ::item;
using ::language;
using ::utterance;
using ::val;
using ::val_first;
using ::val_header;
using ::val_second;

// Function types of function-valued entries (call signatures of the host contract).
using FeatureFn = ::ffunc_fn;       // ffunc (17): item -> val, none means missing
using ItemFn = ::itemfunc_fn;       // itemfunc (43): item -> new list or val
using UttFn = ::uttfunc_fn;         // uttfunc (15): utterance -> same utterance
using PhoneFn = ::phonefunc_fn;     // phonefunc (47): phone list -> same list
using XsampaFn = ::xsampafunc_fn;   // xsampafunc (49): X-SAMPA text -> new phone list
using DeleteFn = ::delete_fn;       // type-table delete function, called on the payload

// The C header pins sizes and offsets; C++ adds what a C compiler cannot check.
static_assert(std::is_standard_layout_v<val> && std::is_trivially_copyable_v<val>);
static_assert(std::is_standard_layout_v<feature_pair> && std::is_trivially_copyable_v<feature_pair>);
static_assert(std::is_standard_layout_v<features> && std::is_trivially_copyable_v<features>);

// Type ids shared with the host, under the names the library uses.
enum TypeId : std::int16_t {
    kTypeInt = BRISELA_TYPE_INT,
    kTypeFloat = BRISELA_TYPE_FLOAT,
    kTypeString = BRISELA_TYPE_STRING,
    kTypeUtterance = BRISELA_TYPE_UTTERANCE,
    kTypeWave = BRISELA_TYPE_WAVE,
    kTypeTrack = BRISELA_TYPE_TRACK,
    kTypeUnnamed13 = BRISELA_TYPE_UNNAMED13,
    kTypeUttFunc = BRISELA_TYPE_UTTFUNC,
    kTypeFFunc = BRISELA_TYPE_FFUNC,
    kTypeRelation = BRISELA_TYPE_RELATION,
    kTypeItem = BRISELA_TYPE_ITEM,
    kTypeCart = BRISELA_TYPE_CART,
    kTypePhoneset = BRISELA_TYPE_PHONESET,
    kTypeLexicon = BRISELA_TYPE_LEXICON,
    kTypeDurStats = BRISELA_TYPE_DUR_STATS,
    kTypeDiphonedb = BRISELA_TYPE_DIPHONEDB,
    kTypeNoRow33 = BRISELA_TYPE_NO_ROW33,
    kTypeWavesynth = BRISELA_TYPE_WAVESYNTH,
    kTypeAudiotag = BRISELA_TYPE_AUDIOTAG,
    kTypeNoRow39 = BRISELA_TYPE_NO_ROW39,
    kTypeUserdata = BRISELA_TYPE_USERDATA,
    kTypeItemFunc = BRISELA_TYPE_ITEMFUNC,
    kTypeFeatures = BRISELA_TYPE_FEATURES,
    kTypePhoneFunc = BRISELA_TYPE_PHONEFUNC,
    kTypeXsampaFunc = BRISELA_TYPE_XSAMPAFUNC,
    kTypeAllWordPosFunc = BRISELA_TYPE_ALLWORDPOSFUNC,
    kTypeZdurCart = BRISELA_TYPE_ZDUR_CART,
    kTypeValFunc = BRISELA_TYPE_VALFUNC,
    kTypeStringTokenizerNewFunc = BRISELA_TYPE_STRING_TOKENIZER_NEW_FUNC,
    kTypeJoinCostFunc = BRISELA_TYPE_JOIN_COST_FUNC,
    kTypeBlacklist = BRISELA_TYPE_BLACKLIST,
    kTypeTokenizerExpandStrFunc = BRISELA_TYPE_TOKENIZER_EXPAND_STR_FUNC,
    kTypeLangDatCoreData = BRISELA_TYPE_LANG_DAT_CORE_DATA,
    kTypeMetric = BRISELA_TYPE_METRIC,
};
inline constexpr int kTypeRowCount = BRISELA_TYPE_ROW_COUNT;

}  // namespace brisela
