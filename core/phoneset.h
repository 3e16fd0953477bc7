// Lookups on a phone set record (phone and feature positions, feature vals)
// and the class tests on phone-list cells that the pronunciation rules use.
// The record itself is constant data supplied by the language module.
#pragma once

#include "core/values.h"

namespace brisela::core {

class PathMemo;  // core/paths.h

// Position of the phone in the record's phone names, or -1. Binary search
// (unsigned byte order) when the record is sorted, else a linear scan.
int phone_index(const phoneset* ps, const char* name);
// Position of the feature in the record's feature names (linear scan), or -1.
int phone_feature_index(const phoneset* ps, const char* feature);
// The constant val of the phone's feature; value_default_zero() when the
// phone or the feature is unknown. Names are taken raw: "e1" is unknown.
val* phone_feature(const phoneset* ps, const char* phone, const char* feature);
const char* phone_feature_string(const phoneset* ps, const char* phone, const char* feature);

// The phone set of an item: its own "phoneset" feature, else its language
// record's, else its utterance's. None found, or a val of another type, is a
// fatal type error naming "phoneset".
phoneset* phoneset_of_item(const item* i);
// The same, the language record found through the memo (none: as above).
phoneset* phoneset_of_item(const item* i, PathMemo* memo);

// ---- phone-list cells (a none cell fails every test) ----
inline constexpr int kCellNameMax = 7;  // characters of a phone name, stress digit included

const char* cell_phone_name(const val* cell);  // text of the cell's head; none for a none cell
// The feature of the cell's phone with trailing "1230?" characters stripped
// ("e1" answers as "e"); "" for a none cell or a "-" syllable mark.
const char* cell_feature(const phoneset* ps, const val* cell, const char* feature);
bool is_vowel(const phoneset* ps, const val* cell);  // vc "+", or a syllabic "lx", "mx", "nx"
bool is_fricative(const phoneset* ps, const val* cell);  // ctype "f"
bool is_glide(const phoneset* ps, const val* cell);      // ctype "g"
bool is_nasal(const phoneset* ps, const val* cell);      // ctype "n"
bool is_stop(const phoneset* ps, const val* cell);       // ctype "p"
bool is_rhotic(const phoneset* ps, const val* cell);     // ctype "r"
bool is_silence(const phoneset* ps, const val* cell);    // raw name equals the silence phone

}  // namespace brisela::core
