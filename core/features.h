// Feature sets: the ordered name -> val map of every configuration, resource
// and function entry. Names are never copied; the set holds one reference on
// each value.
#pragma once

#include "core/values.h"

namespace brisela::core {

features* features_new();
features* features_new_on(heap* h);
void features_delete(features* set);

int features_has(const features* set, const char* name);
val* features_get(const features* set, const char* name);
std::int32_t features_get_int(const features* set, const char* name);
float features_get_float(const features* set, const char* name);
const char* features_get_string(const features* set, const char* name);
std::int32_t features_get_int_or(const features* set, const char* name, std::int32_t fallback);
float features_get_float_or(const features* set, const char* name, float fallback);
const char* features_get_string_or(const features* set, const char* name, const char* fallback);
val* features_get_value_or(const features* set, const char* name, val* fallback);
int features_count(const features* set);

void features_set(features* set, const char* name, val* v);
void features_set_int(features* set, const char* name, std::int32_t i);
void features_set_float(features* set, const char* name, float f);
void features_set_string(features* set, const char* name, const char* text);
void features_set_ffunc(features* set, const char* name, FeatureFn fn);
val* features_take(features* set, const char* name);
int features_remove(features* set, const char* name);

}  // namespace brisela::core
