// Conversion between UTF-8 (the command line, the terminal) and ISO-8859-15
// (the text inside the plug-in), for the brisela command and the test tools.
#pragma once

#include <cstddef>
#include <string>

namespace brisela::tools {

// UTF-8 to ISO-8859-15 bytes. A code point without a Latin-9 byte, or a byte
// sequence that is not valid UTF-8, becomes one '?' per code point (per
// invalid byte).
std::string utf8_to_latin9(const std::string& utf8);

// A text for the plug-in, checked: UTF-8 (or, with is_latin9, ISO-8859-15
// bytes as they are) to ISO-8859-15. The first byte sequence that is not
// UTF-8, character that ISO-8859-15 cannot hold or NUL byte is an error with
// its byte offset; with is_replacing each becomes one space instead, counted.
struct Latin9Conversion {
    std::string latin9;
    bool is_ok = true;
    std::size_t error_offset = 0;  // of the first fault, when not ok
    std::string error;             // "invalid UTF-8 at byte 12"
    std::size_t replaced_count = 0;
};
Latin9Conversion to_latin9_checked(const std::string& bytes, bool is_latin9, bool is_replacing);
// ISO-8859-15 bytes to UTF-8; every byte has a code point.
std::string latin9_to_utf8(const std::string& latin9);
// A JSON string literal (quotes included) of a Latin-9 text; none reads as "".
std::string latin9_json_string(const char* latin9);

}  // namespace brisela::tools
