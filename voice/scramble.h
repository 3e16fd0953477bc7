// The scrambling of stored bytes in the scrambled codings: a XOR with an
// 8-byte key made from the database identity and the block's own last bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brisela::vox {

inline constexpr int kScrambleKeyBytes = 8;

// Fills key with the key of a block of size_bytes: bytes 0 to 3 the identity
// (little-endian); for a block longer than 4 bytes, t = size mod 4 and bytes
// 4 to 3 + t are the block's last t bytes; all other key bytes are zero.
// Answers t, the count of trailing bytes that stay in clear.
std::size_t scramble_key(std::uint32_t identity, const std::uint8_t* block, std::size_t size_bytes,
                         std::uint8_t key[kScrambleKeyBytes]);

// Scrambles or unscrambles (the same operation) size_bytes bytes in place:
// byte j, for j below size - t, is XORed with key byte j mod 8.
void scramble_block(std::uint32_t identity, std::uint8_t* block, std::size_t size_bytes,
                    std::uint8_t key[kScrambleKeyBytes]);
void scramble_block(std::uint32_t identity, std::uint8_t* block, std::size_t size_bytes);

}  // namespace brisela::vox
