// UTF-8 <-> ISO-8859-15. Latin-9 is Latin-1 except for eight bytes, which hold
// the euro sign and seven letters; the table below lists them, and those eight
// Latin-1 code points have no Latin-9 byte.
#include "tools/brisela/latin9.h"

#include <cstdint>
#include <cstdio>
#include <iterator>

namespace brisela::tools {
namespace {

// The bytes where ISO-8859-15 differs from ISO-8859-1: {byte, Unicode code point}.
struct Latin9Difference {
    unsigned char byte;
    char32_t code_point;
};
constexpr Latin9Difference kLatin9Differences[] = {
    {0xA4, U'\u20AC'},  // euro sign
    {0xA6, U'\u0160'},  // S caron
    {0xA8, U'\u0161'},  // s caron
    {0xB4, U'\u017D'},  // Z caron
    {0xB8, U'\u017E'},  // z caron
    {0xBC, U'\u0152'},  // OE ligature
    {0xBD, U'\u0153'},  // oe ligature
    {0xBE, U'\u0178'},  // Y diaeresis
};
static_assert(std::size(kLatin9Differences) == 8);

char32_t code_point_of_byte(unsigned char b) {
    for (const Latin9Difference& d : kLatin9Differences)
        if (d.byte == b) return d.code_point;
    return b;
}

// The Latin-9 byte of a code point, or -1 when it has none.
int byte_of_code_point(char32_t cp) {
    for (const Latin9Difference& d : kLatin9Differences) {
        if (d.code_point == cp) return d.byte;
        if (d.byte == cp) return -1;  // a Latin-1 character that Latin-9 replaced
    }
    return cp < 0x100 ? static_cast<int>(cp) : -1;
}

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The code point of the UTF-8 sequence at utf8[i] and its length in bytes,
// or a length of 0 when the bytes there are not valid UTF-8 (a stray
// continuation byte, a cut or overlong sequence, a surrogate, beyond U+10FFFF).
std::size_t decode_utf8_at(const std::string& utf8, std::size_t i, char32_t* cp) {
    const std::size_t n = utf8.size();
    const unsigned char b = static_cast<unsigned char>(utf8[i]);
    int extra = 0;
    char32_t min = 0;
    if (b < 0x80) {
        *cp = b;
        return 1;
    } else if ((b & 0xE0) == 0xC0) {
        extra = 1, *cp = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        extra = 2, *cp = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        extra = 3, *cp = b & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + std::size_t(extra) >= n) return 0;
    for (int k = 1; k <= extra; ++k) {
        const unsigned char c = static_cast<unsigned char>(utf8[i + k]);
        if ((c & 0xC0) != 0x80) return 0;
        *cp = (*cp << 6) | (c & 0x3F);
    }
    if (*cp < min || *cp > 0x10FFFF || (*cp >= 0xD800 && *cp <= 0xDFFF)) return 0;
    return std::size_t(extra) + 1;
}

std::string code_point_name(char32_t cp) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
    return buf;
}

}  // namespace

std::string utf8_to_latin9(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        const std::size_t length = decode_utf8_at(utf8, i, &cp);
        if (length == 0) {
            out += '?';
            ++i;
            continue;
        }
        const int byte = byte_of_code_point(cp);
        out += byte < 0 ? '?' : static_cast<char>(byte);
        i += length;
    }
    return out;
}

Latin9Conversion to_latin9_checked(const std::string& bytes, bool is_latin9, bool is_replacing) {
    Latin9Conversion r;
    r.latin9.reserve(bytes.size());
    // A fault answers whether the conversion goes on (replacing).
    auto fault = [&](std::size_t at, const std::string& what) {
        if (is_replacing) {
            r.latin9 += ' ';
            ++r.replaced_count;
            return true;
        }
        r.is_ok = false;
        r.error_offset = at;
        r.error = what;
        return false;
    };
    for (std::size_t i = 0; i < bytes.size();) {
        if (bytes[i] == '\0') {
            if (!fault(i, "a NUL byte at byte " + std::to_string(i))) return r;
            ++i;
            continue;
        }
        if (is_latin9) {
            r.latin9 += bytes[i++];
            continue;
        }
        char32_t cp = 0;
        const std::size_t length = decode_utf8_at(bytes, i, &cp);
        if (length == 0) {
            if (!fault(i, "invalid UTF-8 at byte " + std::to_string(i))) return r;
            ++i;
            continue;
        }
        const int byte = byte_of_code_point(cp);
        if (byte < 0) {
            if (!fault(i, "the character " + code_point_name(cp) + " at byte " + std::to_string(i) +
                             " has no ISO-8859-15 byte"))
                return r;
        } else {
            r.latin9 += static_cast<char>(byte);
        }
        i += length;
    }
    return r;
}

std::string latin9_to_utf8(const std::string& latin9) {
    std::string out;
    out.reserve(latin9.size() * 2);
    for (char c : latin9) append_utf8(out, code_point_of_byte(static_cast<unsigned char>(c)));
    return out;
}

std::string latin9_json_string(const char* latin9) {
    std::string out = "\"";
    for (const char* p = latin9 ? latin9 : ""; *p; ++p) {
        const auto b = static_cast<unsigned char>(*p);
        if (b == '"' || b == '\\') {
            out += '\\';
            out += static_cast<char>(b);
        } else if (b < 0x20 || b == 0x7F || (b >= 0x80 && b < 0xA0)) {
            // Control bytes (C0, DEL and the C1 range): their code point is the byte.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\u%04x", b);
            out += hex;
        } else {
            out += latin9_to_utf8(std::string(1, static_cast<char>(b)));
        }
    }
    return out + "\"";
}

}  // namespace brisela::tools
