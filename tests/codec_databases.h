// Databases of a few stored units in each of the four codings (raw, Vorbis,
// scrambled Vorbis, scrambled SILK), written by the database writer in a
// scratch directory and opened, and the decoding of all their units through a
// stream of the caller's own, as a host decodes them. Shared by the tests
// that decode from many threads and under failing allocations.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/core.h"
#include "tools/voxdb/encode_units.h"
#include "voice/editions.h"
#include "voice/voice.h"

namespace brisela::test {

inline constexpr std::uint32_t kCodecs[] = {2, 8, 12, 14};

// A database of a few units in one coding, opened; removed when it goes.
struct CodecDatabase {
    std::uint32_t codec = 0;
    std::string path;
    tools::EncodedUnits units;
    voxdb_file* file = nullptr;
    std::int32_t samples_per_unit = 0;
    std::string error;
    bool is_owner = true;  // the file is removed when the object goes

    CodecDatabase() = default;
    CodecDatabase(const CodecDatabase&) = delete;
    CodecDatabase& operator=(const CodecDatabase&) = delete;
    ~CodecDatabase() {
        vox::voxdb_close(file);
        if (is_owner && !path.empty()) std::remove(path.c_str());
    }
};

inline bool read_bytes(const std::string& path, tools::Bytes* out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::uint8_t buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out->insert(out->end(), buf, buf + n);
    std::fclose(f);
    return true;
}

// Four units: tones with a little noise, cut in three parts for the part
// codings; for SILK, frames of tests/material/out/speech_16000.silk. With
// is_written false the database that an earlier call wrote in dir (another
// process's, say) is opened as it is, and left there.
inline std::unique_ptr<CodecDatabase> make_codec_database(std::uint32_t codec, const std::string& dir,
                                                          bool is_written = true) {
    auto d = std::make_unique<CodecDatabase>();
    d->codec = codec;
    d->is_owner = is_written;
    tools::EncodeOptions options;
    std::vector<tools::PcmUnit> pcm;
    if (codec == 14) {
        tools::Bytes stream;
        const std::string p = std::string(BRISELA_SOURCE_DIR) + "/tests/material/out/speech_16000.silk";
        if (!read_bytes(p, &stream)) {
            d->error = p + " is missing (scripts/test-material.sh writes it)";
            return d;
        }
        std::vector<tools::Bytes> frames;
        if (!tools::read_silk_stream(stream, &frames, &d->error)) return d;
        for (std::size_t k = 0; k + 10 <= frames.size() && options.silk_units.size() < 4; k += 10)
            options.silk_units.emplace_back(frames.begin() + long(k), frames.begin() + long(k + 10));
        d->samples_per_unit = 10 * 480;
    } else {
        for (int u = 0; u < 4; ++u) {
            std::vector<std::int16_t> s(4000);
            for (std::size_t k = 0; k < s.size(); ++k)
                s[k] = std::int16_t(7000 * std::sin(double(k) * (0.03 + 0.01 * u)) + double((k * 37) % 200) - 100);
            pcm.push_back({s, {1000, 2500, 4000}});
        }
        d->samples_per_unit = 4000;
    }
    if (!tools::encode_units(codec, 22050, vox::kEditionIdentities[0], pcm, options, &d->units, &d->error)) return d;
    tools::VoxdbPlan plan = tools::minimal_voice_plan(vox::kVoiceName, vox::kEditionIdentities[0], {"a-b"});
    plan.codec = codec;
    plan.sample_rate = 22050;
    tools::add_units(plan, d->units);
    d->path = dir + "/codec" + std::to_string(codec);
    if (is_written && !tools::write_voxdb_file(d->path, plan)) {
        d->error = "cannot write " + d->path;
        return d;
    }
    d->file = vox::voxdb_open(d->path.c_str());
    if (!d->file) d->error = "cannot open " + d->path;
    return d;
}

inline std::uint64_t fnv1a(std::uint64_t h, const void* bytes, std::size_t count) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (std::size_t k = 0; k < count; ++k) h = (h ^ p[k]) * 1099511628211ull;
    return h;
}

// Every unit of the database through one stream, opened and closed here; a
// hash of the open result, the codes and the samples.
inline std::uint64_t decode_all_units(const CodecDatabase& d, std::uint64_t h = 14695981039346656037ull) {
    codec_stream stream{d.file, nullptr, nullptr};
    const int opened = d.file->codec_open ? d.file->codec_open(&stream) : 1;
    h = fnv1a(h, &opened, sizeof opened);
    if (opened != 1) return h;
    std::vector<std::int16_t> samples;
    for (const tools::StoredUnit& unit : d.units.units) {
        const std::uint8_t* block = d.file->section1 + unit.offset;
        const auto length = std::int32_t(unit.length_bytes);
        if (d.file->decode_unit_parts) {
            track* t = d.file->decode_unit_parts(&stream, block, length);
            for (int k = 0; t && k < t->count; ++k) {
                const int n = k == 0 ? t->ends[0] : t->ends[k] - t->ends[k - 1];
                h = fnv1a(h, t->buffers[k], sizeof(std::int16_t) * std::size_t(n > 0 ? n : 0));
            }
            core::track_delete(t);
        } else {
            samples.assign(std::size_t(d.samples_per_unit), 0);
            const int code =
                d.file->decode_unit_samples(&stream, block, length, 100, samples.data(), d.samples_per_unit);
            h = fnv1a(h, &code, sizeof code);
            h = fnv1a(h, samples.data(), samples.size() * sizeof(std::int16_t));
        }
    }
    if (d.file->codec_close) d.file->codec_close(&stream);
    return h;
}

}  // namespace brisela::test
