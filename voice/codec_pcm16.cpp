// Codec 2 (pcm16): raw 16-bit samples after the parts header, cut into a
// track at the stored ends. The block describes its own size, so the host's
// length is not used to bound it: a block that lies inside the database
// mapping of its stream may be read up to the end of that mapping, and only a
// block held elsewhere is bounded by the length the host passes.
//
//   offset        size        meaning
//   0             2           n, the part count
//   2             2n          ends: cumulative sample counts, ascending
//   2 + 2n        2 ends[n-1] signed 16-bit samples, little-endian
#include <cstdint>

#include "core/byte_reader.h"
#include "core/core.h"
#include "voice/codecs.h"

namespace brisela::vox {
using namespace core;

namespace {

// The bytes that really follow block: to the end of the stream's database
// mapping when the block starts inside it, else the host's length.
std::int32_t readable_bytes(const codec_stream* stream, const std::uint8_t* block, std::int32_t length_bytes) {
    const mapped_file* m = stream && stream->file ? stream->file->mapping : nullptr;
    if (m && m->view && block) {
        auto start = reinterpret_cast<std::uintptr_t>(m->view);
        auto at = reinterpret_cast<std::uintptr_t>(block);
        if (at >= start && at - start <= m->length_bytes) {
            std::size_t rest = m->length_bytes - (at - start);
            // A block holds at most 65535 parts and 65535 samples: far below this cap.
            return rest > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(rest);
        }
    }
    return length_bytes;
}

track* decode_pcm16_parts(const codec_stream* stream, const std::uint8_t* block, std::int32_t length_bytes) {
    length_bytes = readable_bytes(stream, block, length_bytes);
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

extern "C" brisela::track* brisela_pcm16_decode_unit_parts(brisela::codec_stream* stream,
                                                           const std::uint8_t* block, std::int32_t length_bytes) {
    return brisela::vox::decode_pcm16_parts(stream, block, length_bytes);
}
