// Codecs 8 (vorbis) and 12 (vorbis_xor): Vorbis packets decoded with the
// integer Vorbis library. The set-up section holds the three header packets;
// every decode call restarts synthesis, so blocks are independent.
//
// Codec 8 block:                          Codec 12 block:
//   0       2    n, the part count          packets back to back to the end,
//   2       2n   ends, ascending            each {u8 size; size scrambled bytes}
//   2+2n    4    not read
//   2+2n+4  ...  packets {u16 size; bytes}
//
// Set-up (section 2): three packets {u16 size; bytes}; for codec 12 the whole
// section is scrambled as one block.
#include <cstring>

#include <tremor/ivorbiscodec.h>

#include "core/byte_reader.h"
#include "core/core.h"
#include "voice/codecs.h"
#include "voice/scramble.h"

namespace brisela::vox {
using namespace core;

namespace {

// The library takes plain packet records, so the packet buffer pool is one
// buffer of the state that holds the copy of the packet being handed over
// (copies are needed: unscrambling writes).
struct PacketPool {
    std::uint8_t* bytes;
    std::size_t capacity_bytes;
};

struct VorbisDecoder {
    PacketPool pool;
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state synthesis;
    bool is_synthesis_ready;
    std::uint8_t key[kScrambleKeyBytes];
};

// Copies a packet into the pool and describes it in the library's record.
ogg_packet pool_packet(PacketPool& pool, const std::uint8_t* data, std::size_t size_bytes, bool is_first,
                       bool is_last) {
    if (size_bytes > pool.capacity_bytes) {
        pool.bytes = static_cast<std::uint8_t*>(mem_realloc(pool.bytes, static_cast<std::int64_t>(size_bytes), 1));
        pool.capacity_bytes = size_bytes;
    }
    if (size_bytes > 0) std::memcpy(pool.bytes, data, size_bytes);
    ogg_packet op;
    op.packet = pool.bytes;
    op.bytes = static_cast<long>(size_bytes);
    op.b_o_s = is_first ? 1 : 0;
    op.e_o_s = is_last ? 1 : 0;
    op.granulepos = 0;
    op.packetno = 0;
    return op;
}

void destroy_decoder(VorbisDecoder* d) {
    if (!d) return;
    if (d->is_synthesis_ready) vorbis_dsp_clear(&d->synthesis);
    vorbis_comment_clear(&d->comment);
    vorbis_info_clear(&d->info);
    mem_free(d->pool.bytes);
    mem_free(d);
}

int open_vorbis(codec_stream* stream, bool is_scrambled) {
    if (!stream || !stream->file) return 0;
    if (stream->decoder) {
        destroy_decoder(static_cast<VorbisDecoder*>(stream->decoder));
        stream->decoder = nullptr;
    }
    const voxdb_file* f = stream->file;
    if (!f->section2 || f->section2_size == 0) return 0;

    auto* d = mem_new<VorbisDecoder>();
    vorbis_info_init(&d->info);
    vorbis_comment_init(&d->comment);
    for (int k = 0; k < 4; ++k) d->key[k] = static_cast<std::uint8_t>(f->identity >> (8 * k));

    const std::uint8_t* setup = f->section2;
    std::uint8_t* copy = nullptr;
    if (is_scrambled) {
        copy = static_cast<std::uint8_t*>(mem_alloc(static_cast<std::int64_t>(f->section2_size), 1));
        std::memcpy(copy, f->section2, f->section2_size);
        std::uint8_t key[kScrambleKeyBytes];
        scramble_block(f->identity, copy, f->section2_size, key);
        setup = copy;
    }

    bool ok = true;
    ByteReader r(setup, f->section2_size);
    for (int p = 0; p < 3 && ok; ++p) {
        std::size_t size_bytes = r.read_u16();
        const std::uint8_t* data = r.take(size_bytes);
        if (r.failed()) {
            ok = false;
            break;
        }
        ogg_packet op = pool_packet(d->pool, data, size_bytes, p == 0, false);
        ok = vorbis_synthesis_headerin(&d->info, &d->comment, &op) == 0;
    }
    if (ok) ok = d->is_synthesis_ready = vorbis_synthesis_init(&d->synthesis, &d->info) == 0;
    mem_free(copy);
    if (!ok) {
        destroy_decoder(d);
        return 0;
    }
    stream->decoder = d;
    return 1;
}

// Hands the ready samples to take(ready, sample_at) and consumes them all;
// repeats until the library has none ready.
template <class Take>
void drain_samples(VorbisDecoder* d, Take take) {
    ogg_int32_t** pcm = nullptr;
    int ready;
    while ((ready = vorbis_synthesis_pcmout(&d->synthesis, &pcm)) > 0) {
        const ogg_int32_t* first = pcm[0];
        take(ready, [first](std::int32_t k) { return vorbis_to_pcm16(first[k]); });
        vorbis_synthesis_read(&d->synthesis, ready);
    }
}

track* decode_vorbis_parts(codec_stream* stream, const std::uint8_t* block, std::int32_t length_bytes) {
    auto* d = stream ? static_cast<VorbisDecoder*>(stream->decoder) : nullptr;
    if (!d) return nullptr;
    PartsHeader header;
    if (!read_parts_header(block, length_bytes, &header)) return nullptr;
    ByteReader r(block + header.header_bytes, static_cast<std::size_t>(length_bytes - header.header_bytes));
    if (!r.skip(4)) return nullptr;

    if (vorbis_synthesis_restart(&d->synthesis) != 0) return nullptr;
    vorbis_block work;
    if (vorbis_block_init(&d->synthesis, &work) != 0) return nullptr;

    auto* out = static_cast<std::int16_t*>(mem_alloc(header.total_samples, sizeof(std::int16_t)));
    std::int64_t produced = 0;
    bool ok = true;
    while (!r.at_end()) {
        std::size_t size_bytes = r.read_u16();
        const std::uint8_t* data = r.take(size_bytes);
        if (r.failed()) {
            ok = false;  // a size field cut off, or a packet past the block
            break;
        }
        ogg_packet op = pool_packet(d->pool, data, size_bytes, false, r.at_end());
        if (vorbis_synthesis(&work, &op) == 0) vorbis_synthesis_blockin(&d->synthesis, &work);
        drain_samples(d, [&](std::int32_t ready, auto sample_at) {
            for (std::int32_t k = 0; k < ready && produced + k < header.total_samples; ++k)
                out[produced + k] = sample_at(k);
            produced += ready;
        });
    }
    vorbis_block_clear(&work);
    track* t = ok && produced >= header.total_samples ? build_track(header, out) : nullptr;
    mem_free(out);
    return t;
}

int decode_vorbis_xor_samples(codec_stream* stream, const std::uint8_t* block, std::int32_t length_bytes,
                              std::int32_t skip_samples, std::int16_t* out, std::int32_t count_samples) {
    auto* d = stream ? static_cast<VorbisDecoder*>(stream->decoder) : nullptr;
    if (!d || vorbis_synthesis_restart(&d->synthesis) != 0) return kRestartFailed;
    vorbis_block work;
    if (vorbis_block_init(&d->synthesis, &work) != 0) return kBlockInitFailed;

    SampleSink sink = make_sink(skip_samples, out, count_samples);
    ByteReader r(block, block && length_bytes > 0 ? static_cast<std::size_t>(length_bytes) : 0);
    int answer = 0;
    while (!r.at_end()) {
        std::size_t size_bytes = r.read_u8();
        const std::uint8_t* data = r.take(size_bytes);
        if (!data && size_bytes > 0) {
            answer = kPacketPastBlock;
            break;
        }
        ogg_packet op = pool_packet(d->pool, data, size_bytes, false, r.at_end());
        scramble_block(stream->file->identity, op.packet, size_bytes, d->key);
        if (vorbis_synthesis(&work, &op) != 0) {
            answer = kSynthesisRejected;
            break;
        }
        if (vorbis_synthesis_blockin(&d->synthesis, &work) != 0) {
            answer = kBlockInFailed;
            break;
        }
        drain_samples(d, [&](std::int32_t ready, auto sample_at) { sink.take(ready, sample_at); });
    }
    vorbis_block_clear(&work);
    if (answer == 0) sink.finish();
    return answer;
}

}  // namespace
}  // namespace brisela::vox

using brisela::codec_stream;

extern "C" int brisela_vorbis_open(codec_stream* stream) { return brisela::vox::open_vorbis(stream, false); }
extern "C" int brisela_vorbis_xor_open(codec_stream* stream) { return brisela::vox::open_vorbis(stream, true); }
extern "C" void brisela_vorbis_close(codec_stream* stream) {
    if (!stream) return;
    brisela::vox::destroy_decoder(static_cast<brisela::vox::VorbisDecoder*>(stream->decoder));
    stream->decoder = nullptr;
}
extern "C" brisela::track* brisela_vorbis_decode_unit_parts(codec_stream* stream, const std::uint8_t* block,
                                                            std::int32_t length_bytes) {
    return brisela::vox::decode_vorbis_parts(stream, block, length_bytes);
}
extern "C" int brisela_vorbis_xor_decode_unit_samples(codec_stream* stream, const std::uint8_t* block,
                                                      std::int32_t length_bytes, std::int32_t skip_samples,
                                                      std::int16_t* out, std::int32_t count_samples) {
    return brisela::vox::decode_vorbis_xor_samples(stream, block, length_bytes, skip_samples, out,
                                                   count_samples);
}

#ifdef BRISELA_VORBIS_HEAP
// The decoder's allocator where the build compiles the decoder itself (the
// Windows builds, cmake/windows-deps/ogg_heap.h routes its allocation macros
// here): zero-filled process-heap blocks like every other block of the
// plug-in, and a block that cannot be had ends the process with the fatal
// exit instead of handing the decoder a null pointer. They sit in this file
// so that the linker has them whenever it has the decoder's callers.
namespace {
// The decoder counts in size_t; the core takes signed 64-bit counts and ends the process on a negative one.
std::int64_t as_count(std::size_t n) {
    if constexpr (sizeof(std::size_t) >= sizeof(std::int64_t)) {
        if (n > static_cast<std::size_t>(INT64_MAX)) return -1;
    }
    return static_cast<std::int64_t>(n);
}
}  // namespace

extern "C" void* brisela_ogg_malloc(std::size_t bytes) { return brisela::core::mem_alloc(as_count(bytes), 1); }
extern "C" void* brisela_ogg_calloc(std::size_t count, std::size_t size) {
    return brisela::core::mem_alloc(as_count(count), as_count(size));
}
extern "C" void* brisela_ogg_realloc(void* block, std::size_t bytes) {
    return brisela::core::mem_realloc(block, as_count(bytes), 1);
}
extern "C" void brisela_ogg_free(void* block) { brisela::core::mem_free(block); }
#endif
