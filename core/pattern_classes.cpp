// Two stored patterns answered by a table of bytes instead of the matcher:
// word_pattern, of the shape ^[S]+$ (the text is made of bytes of S, at least
// one), and vowel_pattern, of the shape ^.*[S].*$ (some byte of the text is
// in S; "." takes any byte). The set S is read off each program at compile
// time, and the program is checked to have exactly that shape, so that the
// table gives the matcher's answer for every text: neither shape holds more
// than three backtracking entries, so the matcher's depth bound never
// answers for it. This is the hand-tuned form of regexp_match on the two
// patterns; debug builds compare the two on every text.
#include <cassert>
#include <cstddef>
#include <cstdint>

#include "core/regexp.h"
#include "data/stored_programs.h"

namespace brisela::core {
namespace {

// Opcodes and node layout of the matcher's programs (core/regexp_match.cpp).
constexpr std::uint8_t kMagic = 0x9C;
constexpr std::uint8_t kEnd = 0, kLineStart = 1, kLineEnd = 2, kAny = 3, kAnyOf = 4, kBranch = 6, kStar = 10,
                       kPlus = 11;

struct ByteTable {
    bool has[256];
};

template <std::size_t N>
struct Program {
    const std::uint8_t (&bytes)[N];
    constexpr std::uint8_t op(std::size_t at) const { return bytes[at]; }
    constexpr std::size_t next(std::size_t at) const {
        return at + ((static_cast<std::size_t>(bytes[at + 1]) << 8) | bytes[at + 2]);
    }
    constexpr bool has_next(std::size_t at) const { return bytes[at + 1] != 0 || bytes[at + 2] != 0; }
    // The set of an op_any_of node, and the node after its operand.
    constexpr ByteTable set_at(std::size_t at) const {
        ByteTable t{};
        for (std::size_t k = at + 3; bytes[k] != 0; ++k) t.has[bytes[k]] = true;
        return t;
    }
    constexpr std::size_t after_operand(std::size_t at) const {
        std::size_t k = at + 3;
        while (bytes[k] != 0) ++k;
        return k + 1;
    }
};

// ^[S]+$ : magic, branch (one alternative), line start, plus over any-of S,
// line end, end.
template <std::size_t N>
constexpr bool is_all_of_shape(const std::uint8_t (&bytes)[N]) {
    const Program<N> p{bytes};
    if (p.op(0) != kMagic || p.op(1) != kBranch || p.op(p.next(1)) != kEnd || p.op(4) != kLineStart) return false;
    if (p.next(4) != 7 || p.op(7) != kPlus || p.op(10) != kAnyOf || p.has_next(10)) return false;
    const std::size_t line_end = p.next(7);
    return p.after_operand(10) == line_end && p.op(line_end) == kLineEnd && p.next(line_end) == p.next(1);
}

// ^.*[S].*$ : magic, branch (one alternative), line start, star over any,
// any-of S, star over any, line end, end.
template <std::size_t N>
constexpr bool is_some_of_shape(const std::uint8_t (&bytes)[N]) {
    const Program<N> p{bytes};
    if (p.op(0) != kMagic || p.op(1) != kBranch || p.op(p.next(1)) != kEnd || p.op(4) != kLineStart) return false;
    if (p.next(4) != 7 || p.op(7) != kStar || p.op(10) != kAny || p.has_next(10) || p.next(7) != 13) return false;
    if (p.op(13) != kAnyOf) return false;
    const std::size_t star = p.next(13);
    if (p.after_operand(13) != star || p.op(star) != kStar || p.op(star + 3) != kAny || p.has_next(star + 3)) return false;
    const std::size_t line_end = p.next(star);
    return line_end == star + 6 && p.op(line_end) == kLineEnd && p.next(line_end) == p.next(1);
}

static_assert(is_all_of_shape(data::kWordProgram), "word_pattern is ^[S]+$");
static_assert(is_some_of_shape(data::kVowelProgram), "vowel_pattern is ^.*[S].*$");

constexpr ByteTable kWordBytes = Program<std::size(data::kWordProgram)>{data::kWordProgram}.set_at(10);
constexpr ByteTable kVowelBytes = Program<std::size(data::kVowelProgram)>{data::kVowelProgram}.set_at(13);

}  // namespace

bool matches_word_pattern(const char* text) {
    const char* p = text;
    while (kWordBytes.has[static_cast<unsigned char>(*p)]) ++p;  // NUL is in no set
    const bool matched = p != text && *p == '\0';
    assert(matched == (regexp_match(&word_pattern, text) == 1));
    return matched;
}

bool matches_vowel_pattern(const char* text) {
    const char* p = text;
    while (*p && !kVowelBytes.has[static_cast<unsigned char>(*p)]) ++p;
    const bool matched = *p != '\0';
    assert(matched == (regexp_match(&vowel_pattern, text) == 1));
    return matched;
}

}  // namespace brisela::core
