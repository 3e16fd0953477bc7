// The character classes of the token classifier's class split, ISO-8859-15:
// the split letters (74 letters, then the grave accent and the apostrophe,
// which join letters into one piece) and the digits.
#pragma once

#include <cstddef>
#include <iterator>

namespace brisela::data {

inline constexpr char kSplitLetters[] =
    "abcdefghijklmnopqrstuvwxyz\xF1\xE1\xE9\xED\xF3\xFA\xFC\xE7\xE0\xE8\xF2" "ABCDEFGHIJKLMNOPQRSTUVWXYZ\xD1\xC1\xC9\xCD\xD3\xDA\xDC\xC7\xC0\xC8\xD2"
    "`'";
inline constexpr char kSplitDigits[] = "0123456789";

static_assert(std::size(kSplitLetters) - 1 == 76);
static_assert(std::size(kSplitDigits) - 1 == 10);

}  // namespace brisela::data
