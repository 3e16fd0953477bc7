// Codec 14 (silk_xor): SILK speech frames, each scrambled with its own key,
// decoded by the speech frame decoder at the database's rate (22050 Hz
// databases decode at 24000 Hz). Every decode call resets the decoder, so
// blocks are independent.
//
// Block: frames back to back to the block's length, each
//   0   2     size, at most 5120
//   2   size  scrambled frame bytes
#include <cstring>

#include "boundary/voxdb.h"
#include "core/byte_reader.h"
#include "core/core.h"
#include "voice/codecs.h"
#include "voice/scramble.h"
#include "voice/speech/speech_decoder.h"

namespace brisela::vox {
using namespace core;

namespace {

struct SilkDecoder {
    void* memory;  // silk_decoder_size bytes
    speech::silk_decoder_control control;
    std::uint8_t key[kScrambleKeyBytes];
};

// A stored frame holds at most five 20 ms frames; a decoder that kept asking
// for more would be broken, and the loop must end anyway.
constexpr int kMaxCallsPerFrame = 5;

void destroy_decoder(SilkDecoder* d) {
    if (!d) return;
    mem_free(d->memory);
    mem_free(d);
}

int open_silk(codec_stream* stream) {
    if (!stream || !stream->file) return 0;
    if (stream->decoder) {
        destroy_decoder(static_cast<SilkDecoder*>(stream->decoder));
        stream->decoder = nullptr;
    }
    const voxdb_file* f = stream->file;
    std::int32_t size_bytes = 0;
    if (speech::silk_decoder_size(&size_bytes) != 0 || size_bytes <= 0) return 0;
    auto* d = mem_new<SilkDecoder>();
    d->memory = mem_alloc(size_bytes, 1);
    d->control.api_sample_rate = f->sample_rate == 22050 ? 24000 : static_cast<std::int32_t>(f->sample_rate);
    d->control.frames_per_packet = 1;
    for (int k = 0; k < 4; ++k) d->key[k] = static_cast<std::uint8_t>(f->identity >> (8 * k));
    stream->decoder = d;
    return 1;
}

int decode_silk_samples(codec_stream* stream, const std::uint8_t* block, std::int32_t length_bytes,
                        std::int32_t skip_samples, std::int16_t* out, std::int32_t count_samples) {
    auto* d = stream ? static_cast<SilkDecoder*>(stream->decoder) : nullptr;
    if (!d || speech::silk_decoder_reset(d->memory) != 0) return kSilkResetFailed;
    d->control.more_frames = 0;

    SampleSink sink = make_sink(skip_samples, out, count_samples);
    ByteReader r(block, block && length_bytes > 0 ? static_cast<std::size_t>(length_bytes) : 0);
    std::uint8_t frame[kSilkMaxFrameBytes];
    std::int16_t samples[speech::kSilkMaxOutSamples];
    while (!r.at_end()) {
        if (r.remaining_bytes() < 2) return kSilkSizeCut;
        std::size_t size_bytes = r.read_u16();
        if (size_bytes > kSilkMaxFrameBytes) return kSilkFrameTooLarge;
        const std::uint8_t* stored = r.take(size_bytes);
        if (!stored && size_bytes > 0) return kSilkFramePastBlock;
        if (size_bytes > 0) std::memcpy(frame, stored, size_bytes);
        scramble_block(stream->file->identity, frame, size_bytes, d->key);
        int calls = 0;
        do {
            std::int32_t ready = 0;
            if (++calls > kMaxCallsPerFrame) return kSilkDecodeFailed;
            if (speech::silk_decode(d->memory, &d->control, 0, frame, static_cast<std::int32_t>(size_bytes),
                                    samples, &ready) != 0)
                return kSilkDecodeFailed;
            if (ready < 0 || ready > speech::kSilkMaxOutSamples) return kSilkDecodeFailed;
            sink.take(ready, [&samples](std::int32_t k) { return samples[k]; });
        } while (d->control.more_frames == 1);
    }
    sink.finish();
    return 0;
}

}  // namespace
}  // namespace brisela::vox

using brisela::codec_stream;

extern "C" int brisela_silk_open(codec_stream* stream) { return brisela::vox::open_silk(stream); }
extern "C" void brisela_silk_close(codec_stream* stream) {
    if (!stream) return;
    brisela::vox::destroy_decoder(static_cast<brisela::vox::SilkDecoder*>(stream->decoder));
    stream->decoder = nullptr;
}
extern "C" int brisela_silk_decode_unit_samples(codec_stream* stream, const std::uint8_t* block,
                                                std::int32_t length_bytes, std::int32_t skip_samples,
                                                std::int16_t* out, std::int32_t count_samples) {
    return brisela::vox::decode_silk_samples(stream, block, length_bytes, skip_samples, out, count_samples);
}
