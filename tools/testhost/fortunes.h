// Debian's Spanish fortunes (package fortunes-es), the running Spanish text of
// the benchmarks and of the output recorder, read the same way by all of them.
#pragma once

#include <string>
#include <vector>

namespace brisela::testhost {

inline constexpr const char* kFortuneDir = "/usr/share/games/fortunes/es/";

// The *.fortunes files of dir, as paths, in name order; none when the
// directory is missing.
std::vector<std::string> fortune_files(const std::string& dir = kFortuneDir);

// The bytes of those files one after another, each followed by `between`.
std::string fortune_bytes(const std::string& dir = kFortuneDir, const std::string& between = "\n");

// The fortunes of a text, one each: a "%" line ends one, and every line
// keeps its "\n"; empty fortunes are dropped.
std::vector<std::string> split_fortunes(const std::string& text);

}  // namespace brisela::testhost
