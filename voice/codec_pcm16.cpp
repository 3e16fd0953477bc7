// Codec 2 (pcm16): raw 16-bit samples after the parts header, cut into a
// track at the stored ends.
//
//   offset        size        meaning
//   0             2           n, the part count
//   2             2n          ends: cumulative sample counts, ascending
//   2 + 2n        2 ends[n-1] signed 16-bit samples, little-endian
#include "core/byte_reader.h"
#include "core/core.h"
#include "voice/codecs.h"

namespace brisela::vox {
using namespace core;

namespace {

track* decode_pcm16_parts(const std::uint8_t* block, std::int32_t length_bytes) {
    PartsHeader header;
    if (!read_parts_header(block, length_bytes, &header)) return nullptr;
    ByteReader r(block + header.header_bytes, static_cast<std::size_t>(length_bytes - header.header_bytes));
    // The samples must all lie inside the block.
    const std::uint8_t* area = r.take(2 * static_cast<std::size_t>(header.total_samples));
    if (!area) return nullptr;
    auto* samples = static_cast<std::int16_t*>(mem_alloc(header.total_samples, sizeof(std::int16_t)));
    ByteReader s(area, 2 * static_cast<std::size_t>(header.total_samples));
    for (std::int32_t k = 0; k < header.total_samples; ++k) samples[k] = static_cast<std::int16_t>(s.read_u16());
    track* t = build_track(header, samples);
    mem_free(samples);
    return t;
}

}  // namespace
}  // namespace brisela::vox

extern "C" brisela::track* brisela_pcm16_decode_unit_parts(brisela::codec_stream*, const std::uint8_t* block,
                                                           std::int32_t length_bytes) {
    return brisela::vox::decode_pcm16_parts(block, length_bytes);
}
