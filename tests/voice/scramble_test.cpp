// The scrambling of the scrambled codings: the key from the identity and the
// block's last bytes, hand-worked for short and longer blocks.
#include <gtest/gtest.h>

#include <vector>

#include "voice/scramble.h"

namespace brisela {
namespace {

// Cases print as their id.
template <class T>
auto operator<<(std::ostream& os, const T& c) -> decltype(c.id, os) {
    // The trailing return type limits this operator to types that have an id member.
    return os << c.id;
}

struct ScrambleCase {
    const char* id;
    std::vector<std::uint8_t> clear;
    // The expected bytes after one pass; a second pass must restore clear.
    std::vector<std::uint8_t> scrambled;
    const char* note;
};

// Identity 0x04030201: key bytes 0 to 3 are 01 02 03 04.
const ScrambleCase kCases[] = {
    {"xor.1", {}, {}, "empty block"},
    {"xor.2", {0x10}, {0x11}, "one byte"},
    {"xor.3", {0x10, 0x20, 0x30, 0x40}, {0x11, 0x22, 0x33, 0x44}, "4 bytes: all XORed with the identity"},
    {"xor.4", {0x10, 0x20, 0x30, 0x40, 0x50}, {0x11, 0x22, 0x33, 0x44, 0x50}, "5 bytes: the last one in clear"},
    {"xor.5", {0x10, 0x20, 0x30, 0x40, 0x50, 0x60}, {0x11, 0x22, 0x33, 0x44, 0x50, 0x60},
     "6 bytes: the last 2 in clear (they are key bytes 4 and 5, used by no byte)"},
    {"xor.6", {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80}, {0x11, 0x22, 0x33, 0x44, 0x50, 0x60, 0x70, 0x80},
     "8 bytes: t = 0, key bytes 4 to 7 are zero"},
    {"xor.7", {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0x90},
     {0x11, 0x22, 0x33, 0x44, 0x50 ^ 0x90, 0x60, 0x70, 0x80, 0x90}, "9 bytes: key byte 4 is the last byte"},
    {"xor.8",
     {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0x90, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0},
     {0x11, 0x22, 0x33, 0x44, 0x50 ^ 0xD0, 0x60 ^ 0xE0, 0x70, 0x80, 0x91, 0xA2, 0xB3, 0xC4, 0xD0, 0xE0},
     "14 bytes: key 01 02 03 04 D0 E0 00 00, repeated every 8 bytes"},
    {"xor.9",
     {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0x90, 0xA0, 0xB0},
     {0x11, 0x22, 0x33, 0x44, 0x50 ^ 0x90, 0x60 ^ 0xA0, 0x70 ^ 0xB0, 0x80, 0x90, 0xA0, 0xB0},
     "11 bytes: three trailing bytes in clear and in the key"},
};

class ScrambleTest : public testing::TestWithParam<ScrambleCase> {};

TEST_P(ScrambleTest, ScramblesAndUnscrambles) {
    const ScrambleCase& c = GetParam();
    std::vector<std::uint8_t> b = c.clear;
    // The identity enters the key low byte first, so 0x04030201 XORs the first four bytes with 01
    // 02 03 04. In the table's blocks of 4 bytes or more, the tail left in clear is the size
    // modulo 4: 14 bytes leave 2.
    vox::scramble_block(0x04030201u, b.data(), b.size());
    EXPECT_EQ(b, c.scrambled) << c.id << " " << c.note;
    // XOR undoes itself only under the same key. That holds because the tail bytes that feed the
    // key stay in clear: in xor.7 the last byte is 0x90 before and after, so key byte 4 is 0x90
    // both times.
    vox::scramble_block(0x04030201u, b.data(), b.size());
    EXPECT_EQ(b, c.clear) << c.id << ": the same operation unscrambles";
}

INSTANTIATE_TEST_SUITE_P(Scramble, ScrambleTest, testing::ValuesIn(kCases), [](const auto& p) {
    std::string id = p.param.id;
    // GoogleTest allows no dots in parameterized test names.
    for (char& ch : id) if (ch == '.') ch = '_';
    return id;
});

TEST(Scramble, KeyHoldsTheIdentityAndTheTrailingBytes) {
    // The block is longer than the sizes passed below, so 0xAB, 0xCD and 0xEF would show up in the
    // key if the size were ignored.
    const std::uint8_t block[] = {1, 2, 3, 4, 5, 6, 7, 0xAB, 0xCD, 0xEF};
    std::uint8_t key[vox::kScrambleKeyBytes];
    // With 7 bytes the tail is 5, 6, 7; the answer is its length, and the unused key byte must be
    // 0.
    EXPECT_EQ(vox::scramble_key(0x11223344u, block, 7, key), 3u);
    EXPECT_EQ(std::vector<std::uint8_t>(key, key + 8),
              (std::vector<std::uint8_t>{0x44, 0x33, 0x22, 0x11, 5, 6, 7, 0}));
    // The same key buffer still holds 5, 6, 7 from the call above, so this also checks that unused
    // key bytes are written as zeros and not left alone.
    EXPECT_EQ(vox::scramble_key(0x11223344u, block, 4, key), 0u);
    EXPECT_EQ(std::vector<std::uint8_t>(key, key + 8),
              (std::vector<std::uint8_t>{0x44, 0x33, 0x22, 0x11, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace brisela
