// Fuzz target of the audio unit decoders: small databases of each coding
// (pcm16, vorbis, vorbis_xor, silk_xor at four rates) are written once by the
// database writer and opened through voxdb_open; the input chooses the
// database, the skip and the count, and the rest of it is the stored block,
// handed to the database's installed decode_unit_parts or decode_unit_samples
// on a stream opened through codec_open. The block and the output are exact
// heap blocks, so a read or write past either is seen.
//
//   byte 0        bits 0-1: coding (2, 8, 12, 14); bits 2-3: rate of the
//                 silk_xor database (8000, 16000, 22050, 24000)
//   bytes 1-2     skip, samples
//   bytes 3-4     count, samples (low 13 bits)
//   5 ...         the block
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/core.h"
#include "tests/fuzz/fuzz_target.h"
#include "tools/testhost/host_os.h"
#include "tools/voxdb/encode_units.h"
#include "tools/voxdb/voxdb_writer.h"
#include "voice/codecs.h"
#include "voice/voice.h"

namespace brisela::fuzz {
namespace {

using namespace core;

constexpr std::uint32_t kCodecs[4] = {vox::kCodecPcm16, vox::kCodecVorbis, vox::kCodecVorbisXor,
                                      vox::kCodecSilkXor};
constexpr std::uint32_t kSilkRates[4] = {8000, 16000, 22050, 24000};
constexpr std::uint32_t kRate = 22050;
const std::uint32_t kIdentity = vox::kEditionIdentities[0];

// A short tone with a silent stretch: a few Vorbis packets.
tools::PcmUnit tone_unit() {
    tools::PcmUnit u;
    for (int k = 0; k < 1500; ++k)
        u.samples.push_back(k < 300 ? 0 : static_cast<std::int16_t>(8000 * std::sin(k * 0.07)));
    u.ends = {600, 1500};
    return u;
}

// The Vorbis headers and one unit's packets, encoded once per process through
// the helper; none when the helper is missing.
const tools::VorbisStreams* vorbis_material() {
    static tools::VorbisStreams streams;
    static bool tried = false, ok = false;
    if (!tried) {
        tried = true;
        std::string error;
        ok = tools::vorbis_encode({tone_unit()}, kRate, 0.0f, &streams, &error);
        if (!ok) std::fprintf(stderr, "codec_block_fuzz: no Vorbis material (%s): codings 8 and 12 are skipped\n",
                              error.c_str());
    }
    return ok ? &streams : nullptr;
}

struct Database {
    std::string path;
    voxdb_file* file = nullptr;
};

// Writes and opens the database of a coding; none when it cannot be made.
voxdb_file* open_database(std::uint32_t codec, std::uint32_t rate) {
    tools::VoxdbPlan plan = tools::minimal_voice_plan(vox::kVoiceName, kIdentity, {"a-b"});
    plan.codec = codec;
    plan.sample_rate = rate;
    if (codec == vox::kCodecVorbis || codec == vox::kCodecVorbisXor) {
        const tools::VorbisStreams* v = vorbis_material();
        if (!v) return nullptr;
        tools::VoxdbSection* s2 = plan.find(2);
        s2->bytes = codec == vox::kCodecVorbis ? tools::vorbis_setup_section(v->headers)
                                               : tools::vorbis_xor_setup_section(v->headers, kIdentity);
    }
    std::string path = (std::filesystem::temp_directory_path() /
                        ("codec_block_fuzz." + std::to_string(testhost::process_id()) + "." + std::to_string(codec) +
                         "." + std::to_string(rate)))
                           .string();
    if (!tools::write_voxdb_file(path, plan)) return nullptr;
    voxdb_file* f = vox::voxdb_open(path.c_str());
    std::remove(path.c_str());  // the mapping stays valid
    if (!f) fail("voxdb_open refused a database of the writer");
    return f;
}

// The seven databases, opened once and kept for the process.
voxdb_file* database(int coding, int rate_choice) {
    static voxdb_file* files[7] = {};
    static bool tried[7] = {};
    int slot = coding < 3 ? coding : 3 + rate_choice;
    if (!tried[slot]) {
        tried[slot] = true;
        files[slot] = open_database(kCodecs[coding], coding < 3 ? kRate : kSilkRates[rate_choice]);
    }
    return files[slot];
}

void check_track(const track* t) {
    if (!t) return;
    if (t->count < 0) fail("a track with a negative part count");
    std::int32_t start = 0;
    volatile std::int32_t sum = 0;
    for (int k = 0; k < t->count; ++k) {
        if (t->ends[k] < start) fail("track ends descend");
        if (t->ends[k] > start && !t->buffers[k]) fail("a track part without samples");
        for (std::int32_t s = 0; s < t->ends[k] - start; ++s) sum = sum + t->buffers[k][s];
        start = t->ends[k];
    }
}

}  // namespace

// ---- seeds ------------------------------------------------------------------

namespace {

Bytes header(int coding, int rate_choice, std::uint16_t skip, std::uint16_t count) {
    return {static_cast<std::uint8_t>(coding | (rate_choice << 2)), static_cast<std::uint8_t>(skip),
            static_cast<std::uint8_t>(skip >> 8), static_cast<std::uint8_t>(count),
            static_cast<std::uint8_t>(count >> 8)};
}

std::vector<Bytes> silk_frames() {
    std::string path = std::string(BRISELA_SOURCE_DIR) + "/tests/material/out/speech_16000.silk";
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return {};
    Bytes stream;
    for (int c; (c = std::fgetc(f)) != EOF;) stream.push_back(static_cast<std::uint8_t>(c));
    std::fclose(f);
    std::vector<Bytes> frames;
    std::string error;
    if (!tools::read_silk_stream(stream, &frames, &error)) return {};
    if (frames.size() > 3) frames.resize(3);
    return frames;
}

}  // namespace

std::vector<Seed> seeds() {
    std::vector<Seed> s;
    tools::PcmUnit pcm;
    for (int k = 0; k < 40; ++k) pcm.samples.push_back(static_cast<std::int16_t>(k * 700 - 14000));
    pcm.ends = {10, 25, 40};
    s.push_back({"pcm16-three-parts", concat(header(0, 0, 0, 0), tools::pcm16_block(pcm))});
    s.push_back({"pcm16-header-cut", concat(header(0, 0, 0, 0), {3, 0, 10, 0})});
    s.push_back({"pcm16-huge-end", concat(header(0, 0, 0, 0), {1, 0, 0xFF, 0xFF, 1, 2})});
    s.push_back({"pcm16-descending", concat(header(0, 0, 0, 0), {2, 0, 9, 0, 3, 0, 0, 0})});

    if (const tools::VorbisStreams* v = vorbis_material()) {
        s.push_back({"vorbis-unit", concat(header(1, 0, 0, 0), tools::vorbis_block({600, 1500}, v->packets[0]))});
        s.push_back({"vorbis-xor-unit",
                     concat(header(2, 0, 100, 1200), tools::vorbis_xor_block(v->packets[0], kIdentity))});
        s.push_back({"vorbis-packet-past-block", concat(header(1, 0, 0, 0), {1, 0, 10, 0, 0, 0, 0, 0, 0xFF, 0x7F, 1})});
        s.push_back({"vorbis-xor-size-past-block", concat(header(2, 0, 0, 64), {200, 1, 2, 3})});
    }
    std::vector<Bytes> frames = silk_frames();
    if (!frames.empty()) {
        s.push_back({"silk-16000", concat(header(3, 1, 0, 960), tools::silk_xor_block(frames, kIdentity))});
        s.push_back({"silk-22050-skip", concat(header(3, 2, 500, 700), tools::silk_xor_block(frames, kIdentity))});
    }
    s.push_back({"silk-size-cut", concat(header(3, 0, 0, 100), {5})});
    s.push_back({"silk-frame-too-large", concat(header(3, 3, 0, 100), {0x01, 0x14, 0})});
    s.push_back({"silk-empty-frames", concat(header(3, 0, 0, 8191), {0, 0, 0, 0})});
    return s;
}

}  // namespace brisela::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brisela;
    using namespace brisela::fuzz;
    Choices in(data, size);
    std::uint8_t choice = in.u8();
    int coding = choice & 3, rate_choice = (choice >> 2) & 3;
    std::int32_t skip = in.u16();
    std::int32_t count = in.u16() & 0x1FFF;
    voxdb_file* file = database(coding, rate_choice);
    if (!file) return 0;

    ExactCopy block(in.rest(), in.rest_bytes());
    auto* stream = core::mem_new<codec_stream>();
    stream->file = file;
    if (file->codec_open && file->codec_open(stream) != 1) fail("codec_open refused the writer's database");
    const auto length = static_cast<std::int32_t>(block.size_bytes());
    if (file->decode_unit_parts) {
        track* t = file->decode_unit_parts(stream, block.data(), length);
        check_track(t);
        core::track_delete(t);
    }
    if (file->decode_unit_samples) {
        auto* out = static_cast<std::int16_t*>(std::malloc(count > 0 ? count * sizeof(std::int16_t) : 1));
        file->decode_unit_samples(stream, block.data(), length, skip, count > 0 ? out : nullptr, count);
        std::free(out);
    }
    vox::codec_stream_delete(stream);
    return 0;
}
