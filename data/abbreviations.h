// The whole-token abbreviations: (token text, word), ISO-8859-15. The token
// text is compared exactly (case as written); rows are tested in this order.
#pragma once

#include <cstddef>
#include <iterator>

namespace brisela::data {

struct Abbreviation {
    const char* text;
    const char* word;
};

inline constexpr Abbreviation kAbbreviations[] = {
    {"Etc", "etc\xE9tera"},
    {"etc", "etc\xE9tera"},
    {"Sr", "se\xF1or"},
    {"sr", "se\xF1or"},
    {"Sra", "se\xF1ora"},
    {"sra", "se\xF1ora"},
    {"Srta", "se\xF1orita"},
    {"srta", "se\xF1orita"},
};
inline constexpr std::size_t kAbbreviationCount = 8;
static_assert(std::size(kAbbreviations) == kAbbreviationCount);

}  // namespace brisela::data
