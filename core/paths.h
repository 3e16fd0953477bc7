// Feature paths ("R:SylStructure.parent.name") and feature-function lookup.
// Evaluation allocates nothing; anything missing reads as the constant "0".
#pragma once

#include "core/items.h"

namespace brisela::core {

inline constexpr int kPathBytes = 150;  // a path of this many bytes or more is fatal

val* path_value(const item* i, const char* path);   // never none; not handed over
item* path_item(const item* i, const char* path);
std::int32_t path_int(const item* i, const char* path);
const char* path_string(const item* i, const char* path);
language* lang_dat_core_data_of(const item* i);

}  // namespace brisela::core
