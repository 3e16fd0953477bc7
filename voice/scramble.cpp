// The scrambling of the scrambled codings (Vorbis set-up and packets, SILK
// frames). The trailing n mod 4 bytes of a block stay in clear and serve as
// key bytes, so the same call both scrambles and unscrambles.
#include "voice/scramble.h"

namespace brisela::vox {

std::size_t scramble_key(std::uint32_t identity, const std::uint8_t* block, std::size_t size_bytes,
                         std::uint8_t key[kScrambleKeyBytes]) {
    for (int k = 0; k < kScrambleKeyBytes; ++k) key[k] = 0;
    for (int k = 0; k < 4; ++k) key[k] = static_cast<std::uint8_t>(identity >> (8 * k));
    std::size_t clear_bytes = size_bytes > 4 ? size_bytes % 4 : 0;
    for (std::size_t k = 0; k < clear_bytes; ++k) key[4 + k] = block[size_bytes - clear_bytes + k];
    return clear_bytes;
}

void scramble_block(std::uint32_t identity, std::uint8_t* block, std::size_t size_bytes,
                    std::uint8_t key[kScrambleKeyBytes]) {
    if (!block) return;
    std::size_t clear_bytes = scramble_key(identity, block, size_bytes, key);
    for (std::size_t j = 0; j + clear_bytes < size_bytes; ++j) block[j] ^= key[j % kScrambleKeyBytes];
}

void scramble_block(std::uint32_t identity, std::uint8_t* block, std::size_t size_bytes) {
    std::uint8_t key[kScrambleKeyBytes];
    scramble_block(identity, block, size_bytes, key);
}

}  // namespace brisela::vox
