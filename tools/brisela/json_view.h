// The JSON of the brisela commands, written with nlohmann-json, one schema
// for all of them (and for `voxdb list`):
//   - every document is an object; texts are UTF-8 strings;
//   - lists (tokens, words, syllables, phones, segments, candidates) are arrays,
//     never strings joined by spaces;
//   - times and durations are milliseconds, sizes bytes, rates Hz, and the
//     field name says so: "duration_ms", "end_ms", "sample_rate_hz", "length_bytes";
//   - a feature is {"name", "type", "value"}: the val's type name ("int",
//     "float", "string", "list", or the object's type) and its value (a number,
//     a string, or null for objects), in set order.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "boundary/values.h"

namespace brisela::tools {

using Json = nlohmann::ordered_json;

// A Latin-9 text as a JSON string (none reads as "").
Json text_json(const char* latin9);
inline Json text_json(const std::string& latin9) { return text_json(latin9.c_str()); }
// A float val's number with the float's own digits.
Json float_json(float x);
// A feature set's features in set order, each {"name", "type", "value"}.
Json features_json(const features* set);
// The type name of a val as the schema writes it.
std::string value_type_label(const val* v);
// The document, indented, with a final newline.
std::string json_text(const Json& doc);

}  // namespace brisela::tools
