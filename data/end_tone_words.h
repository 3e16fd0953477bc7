// Word lists of the phrase end-tone rules: one-word tag questions that rise,
// and the words skipped (besides conjunctions and prepositions) when looking
// for the question word that opens a sentence. Exact spellings, ISO-8859-15.
#pragma once

#include <iterator>

namespace brisela::data {

inline constexpr int kQuestionTagCount = 7;
inline constexpr int kWhSkipWordCount = 2;

inline constexpr const char* kQuestionTags[] = {
    "verdad", "no", "eh", "s\xED", "bien", "buena", "claro", nullptr,
};
static_assert(std::size(kQuestionTags) == kQuestionTagCount + 1);

inline constexpr const char* kWhSkipWords[] = {"to", "no", nullptr};
static_assert(std::size(kWhSkipWords) == kWhSkipWordCount + 1);

}  // namespace brisela::data
