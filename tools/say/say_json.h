// The JSON view of spoken sentences (`brisela say --json`), with nlohmann-json.
#pragma once

#include <nlohmann/json.hpp>

#include "tools/say/say.h"

namespace brisela::say {

// One sentence: its tokens with their words, phrases with their words and
// end tone, words with their syllables and segments, every segment with its
// times and pitch target, and the unit chosen for every diphone with its
// costs. Times are milliseconds ("start_ms", "end_ms", "duration_ms") from
// the sentence's start, which is "offset_ms" (offset_s) into the output;
// pitch is "f0_hz"; texts are UTF-8 (the schema of tools/brisela/json_view.h).
nlohmann::ordered_json sentence_json(const SentenceResult& s, double offset_s);

}  // namespace brisela::say
