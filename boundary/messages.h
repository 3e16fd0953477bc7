// Every text the host sees on the error stream, used byte for byte.
#pragma once

namespace brisela::messages {

inline constexpr char kTypeError[] = "VAL: tried to access %s in %d type val\n";
inline constexpr char kRegexpFailure[] = "regexp failure: %s\n";
inline constexpr char kCannotOpen[] = "**Error: cannot open or incorrect file `%s'\n";
inline constexpr char kMissingRequiredSections[] = "**Error: file `%s' does not have required sections\n";
inline constexpr char kLacksNeededFeatures[] = "**Error: file `%s' lacks needed features\n";

}  // namespace brisela::messages
