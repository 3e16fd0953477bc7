// Audio decoding of stored units, installed in a voxdb_file by codec id, and
// the pieces the four decoders share: the track of cut samples, the skip and
// count rule of the sample decoders, and the sample conversion of Vorbis.
#pragma once

#include <cstdint>

#include "boundary/voxdb.h"

namespace brisela::vox {

enum CodecId : std::uint32_t { kCodecPcm16 = 2, kCodecVorbis = 8, kCodecVorbisXor = 12, kCodecSilkXor = 14 };

// Installs the codec functions of codec_id in the file's four slots; false
// (slots untouched) for an id that is not a known codec.
bool select_codec(std::uint32_t codec_id, voxdb_file* file);

// Error codes of decode_unit_samples.
enum DecodeError : int {
    kSilkResetFailed = -1,      // 14
    kRestartFailed = -2,        // 12
    kSilkSizeCut = -2,          // 14: a frame size field is cut off
    kBlockInitFailed = -3,      // 12
    kSilkFrameTooLarge = -3,    // 14: frame size above 5120
    kSilkFramePastBlock = -4,   // 14
    kPacketPastBlock = -5,      // 12
    kSilkDecodeFailed = -5,     // 14
    kSynthesisRejected = -6,    // 12
    kBlockInFailed = -7,        // 12
};

inline constexpr int kSilkMaxFrameBytes = 5120;

// The header of the part-cut blocks (codecs 2 and 8): u16 n, then n u16
// cumulative ends, ascending. Parsed from a block of length_bytes; false when
// the block is shorter than its header or the ends descend.
struct PartsHeader {
    int part_count;
    const std::uint8_t* ends_le;  // part_count little-endian u16 values
    std::int32_t total_samples;   // the last end, 0 without parts
    std::int32_t header_bytes;    // 2 + 2 * part_count
};
bool read_parts_header(const std::uint8_t* block, std::int32_t length_bytes, PartsHeader* header);

// A track of header.part_count segments cut from samples at the header's ends.
track* build_track(const PartsHeader& header, const std::int16_t* samples);

// The skip and count rule of decode_unit_samples: the first skip samples of
// the unit are dropped, the next count are written to out, the rest decoded
// and dropped; finish() zero-fills what was not written.
struct SampleSink {
    std::int32_t skip_samples;
    std::int16_t* out;
    std::int32_t count_samples;
    std::int32_t written_samples;

    template <class GetSample>
    void take(std::int32_t ready, GetSample get) {
        std::int32_t dropped = ready < skip_samples ? ready : skip_samples;
        std::int32_t room = count_samples - written_samples;
        std::int32_t copied = ready - dropped < room ? ready - dropped : room;
        for (std::int32_t k = 0; k < copied; ++k) out[written_samples + k] = get(dropped + k);
        skip_samples -= dropped;
        written_samples += copied;
    }
    void finish() {
        for (std::int32_t k = written_samples; k < count_samples; ++k) out[k] = 0;
        written_samples = count_samples;
    }
};
SampleSink make_sink(std::int32_t skip_samples, std::int16_t* out, std::int32_t count_samples);

// Integer Vorbis output (24 fractional bits) to 16-bit: arithmetic shift right by 9, clipped.
inline std::int16_t vorbis_to_pcm16(std::int32_t v) {
    std::int32_t s = v >> 9;
    return static_cast<std::int16_t>(s > 32767 ? 32767 : s < -32768 ? -32768 : s);
}

}  // namespace brisela::vox

// The installed decoder functions.
extern "C" {
brisela::track* brisela_pcm16_decode_unit_parts(brisela::codec_stream* stream, const std::uint8_t* block,
                                                std::int32_t length_bytes);
int brisela_vorbis_open(brisela::codec_stream* stream);
int brisela_vorbis_xor_open(brisela::codec_stream* stream);
void brisela_vorbis_close(brisela::codec_stream* stream);
brisela::track* brisela_vorbis_decode_unit_parts(brisela::codec_stream* stream, const std::uint8_t* block,
                                                 std::int32_t length_bytes);
int brisela_vorbis_xor_decode_unit_samples(brisela::codec_stream* stream, const std::uint8_t* block,
                                           std::int32_t length_bytes, std::int32_t skip_samples,
                                           std::int16_t* out, std::int32_t count_samples);
int brisela_silk_open(brisela::codec_stream* stream);
void brisela_silk_close(brisela::codec_stream* stream);
int brisela_silk_decode_unit_samples(brisela::codec_stream* stream, const std::uint8_t* block,
                                     std::int32_t length_bytes, std::int32_t skip_samples, std::int16_t* out,
                                     std::int32_t count_samples);
}
