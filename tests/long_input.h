// Long inputs for the tests that pin the answers of the language functions on
// long and hostile texts: a text written as prefix, unit repeated, suffix, or
// drawn from an alphabet by a seeded generator (the same bytes on every
// platform), and the 64-bit FNV-1a hash the expected answers are stored as.
#pragma once

#include <cstdint>
#include <string>

namespace brisela::test {

// prefix + unit x count + suffix.
inline std::string repeated_text(const char* prefix, const char* unit, int count, const char* suffix) {
    std::string s = prefix;
    for (int k = 0; k < count; ++k) s += unit;
    return s + suffix;
}

// `length` bytes drawn from the alphabet by a linear congruential generator
// (the generator is written out, so the text never depends on the library).
inline std::string random_text(const char* alphabet, std::size_t length, std::uint32_t seed) {
    const std::string a = alphabet;
    std::string s;
    std::uint64_t x = seed;
    for (std::size_t k = 0; k < length; ++k) {
        x = x * 6364136223846793005ull + 1442695040888963407ull;
        s += a[static_cast<std::size_t>(x >> 33) % a.size()];
    }
    return s;
}

inline std::uint64_t fnv1a(const std::string& text) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return h;
}

}  // namespace brisela::test
