// Conversion between UTF-8 (the command line, the terminal) and ISO-8859-15
// (the text inside the plug-in), for the brisela command and the test tools.
#pragma once

#include <string>

namespace brisela::tools {

// UTF-8 to ISO-8859-15 bytes. A code point without a Latin-9 byte, or a byte
// sequence that is not valid UTF-8, becomes one '?' per code point (per
// invalid byte).
std::string utf8_to_latin9(const std::string& utf8);
// ISO-8859-15 bytes to UTF-8; every byte has a code point.
std::string latin9_to_utf8(const std::string& latin9);
// A JSON string literal (quotes included) of a Latin-9 text; none reads as "".
std::string latin9_json_string(const char* latin9);

}  // namespace brisela::tools
