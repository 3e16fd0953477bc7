// Codec selection by id (which of the four decoding functions each coding
// installs) and the pieces the decoders share: the parts header and track of
// the part-cut codings and the skip and count rule of the sample codings.
#include "voice/codecs.h"

#include "core/byte_reader.h"
#include "core/core.h"

namespace brisela::vox {
using namespace core;

// Returns false for an unknown id and leaves file untouched. A null file only asks whether the id
// is known.
bool select_codec(std::uint32_t codec_id, voxdb_file* file) {
    CodecOpenFn open = nullptr;
    CodecCloseFn close = nullptr;
    DecodeUnitPartsFn parts = nullptr;
    DecodeUnitSamplesFn samples = nullptr;
    switch (codec_id) {
    // Raw samples need no decoder state, so open and close stay null.
    case kCodecPcm16: parts = brisela_pcm16_decode_unit_parts; break;
    case kCodecVorbis:
        open = brisela_vorbis_open;
        close = brisela_vorbis_close;
        parts = brisela_vorbis_decode_unit_parts;
        break;
    case kCodecVorbisXor:
        open = brisela_vorbis_xor_open;
        // Both Vorbis codings keep the same decoder state, so they share one close function.
        close = brisela_vorbis_close;
        samples = brisela_vorbis_xor_decode_unit_samples;
        break;
    case kCodecSilkXor:
        open = brisela_silk_open;
        close = brisela_silk_close;
        samples = brisela_silk_decode_unit_samples;
        break;
    default: return false;
    }
    if (file) {
        // All four are assigned, nulls included, so nothing from an earlier selection remains.
        file->codec_open = open;
        file->codec_close = close;
        file->decode_unit_parts = parts;
        file->decode_unit_samples = samples;
    }
    return true;
}

// Stored ends 100, 100, 250 give 3 parts, 8 header bytes and 250 samples in total. The header
// keeps a pointer into block, so block must outlive it; after a false return its fields may be
// partly filled.
bool read_parts_header(const std::uint8_t* block, std::int32_t length_bytes, PartsHeader* header) {
    if (!block || length_bytes < 2) return false;
    ByteReader r(block, static_cast<std::size_t>(length_bytes));
    header->part_count = r.read_u16();
    header->header_bytes = 2 + 2 * header->part_count;
    header->ends_le = r.take(2 * static_cast<std::size_t>(header->part_count));
    if (r.failed()) return false;
    std::int32_t previous = 0;
    ByteReader ends(header->ends_le, 2 * static_cast<std::size_t>(header->part_count));
    for (int k = 0; k < header->part_count; ++k) {
        std::int32_t end = ends.read_u16();
        // Equal ends are allowed and make an empty part; a falling end would give build_track a
        // negative length.
        if (end < previous) return false;
        previous = end;
    }
    header->total_samples = previous;
    return true;
}

// Expects a header accepted by read_parts_header and at least total_samples samples. They are
// copied, so the caller still owns and frees its array.
track* build_track(const PartsHeader& header, const std::int16_t* samples) {
    track* t = track_new();
    track_resize(t, header.part_count);
    ByteReader ends(header.ends_le, 2 * static_cast<std::size_t>(header.part_count));
    std::int32_t start = 0;
    for (int k = 0; k < header.part_count; ++k) {
        std::int32_t end = ends.read_u16();
        t->ends[k] = end;
        track_grow_buffer(t, k, end - start);
        // Ends stay cumulative in the track while each buffer counts from 0: with ends 100 and
        // 250, part 1 has 150 samples and sample 100 lands in its element 0.
        for (std::int32_t s = start; s < end; ++s) t->buffers[k][s - start] = samples[s];
        start = end;
    }
    return t;
}

SampleSink make_sink(std::int32_t skip_samples, std::int16_t* out, std::int32_t count_samples) {
    SampleSink sink;
    sink.skip_samples = skip_samples > 0 ? skip_samples : 0;
    sink.out = out;
    // A null out forces the count to 0 whatever the caller asked for, and a negative count becomes
    // 0 too.
    sink.count_samples = out && count_samples > 0 ? count_samples : 0;
    sink.written_samples = 0;
    return sink;
}

}  // namespace brisela::vox
