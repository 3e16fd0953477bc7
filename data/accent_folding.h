// The accent folding sets, ISO-8859-15. kFoldUpper and kFoldLower are aligned
// position by position (the upper-case letter at i folds to the lower-case
// letter at i); a lower-case letter at i < 34 becomes kFoldTargets[i], one at
// i >= 34 is replaced by the text kFoldReplacements[i - 34]. The Spanish
// letters (vowels with acute or grave accent, u with diaeresis, n with tilde,
// c with cedilla) are their own targets; other accented letters fold to their
// base letter, and sharp s to "ss".
#pragma once

#include <cstddef>
#include <iterator>

namespace brisela::data {

inline constexpr char kFoldUpper[] =
    "\xC0\xC1\xC2\xC3\xC4\xC5\xC6\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF\xD0\xD1\xD2\xD3\xD4\xD5\xD6\xD8\xBC\xD9\xDA\xDB\xDC\xDD\xDE\xBE\xB4\xA6\xDF";
inline constexpr char kFoldLower[] =
    "\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF\xF0\xF1\xF2\xF3\xF4\xF5\xF6\xF8\xBD\xF9\xFA\xFB\xFC\xFD\xFE\xFF\xB8\xA8\xDF";
inline constexpr char kFoldTargets[] =
    "\xE0\xE1" "aaaaa\xE7\xE8\xE9" "ee\xEC\xEDiid\xF1\xF2\xF3ooooo\xF9\xFAu\xFCyfyzs";
inline constexpr const char* kFoldReplacements[] = {"ss"};

static_assert(std::size(kFoldUpper) - 1 == 35 && std::size(kFoldLower) - 1 == 35);
static_assert(std::size(kFoldTargets) - 1 == 34);
static_assert(std::size(kFoldReplacements) == std::size(kFoldLower) - std::size(kFoldTargets));

}  // namespace brisela::data
