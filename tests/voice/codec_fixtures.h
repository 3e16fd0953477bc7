// Fixtures of the codec tests: test signals, databases of encoded units
// written by the database writer and opened through voxdb_open, and a stream
// opened through the file's own codec_open slot.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/core.h"
#include "tools/testhost/host_os.h"
#include "tools/voxdb/encode_units.h"
#include "voice/codecs.h"
#include "voice/scramble.h"
#include "voice/voice.h"

namespace brisela::voxtest {

using tools::Bytes;

// A sine sweep with a little deterministic noise, a stretch of silence and a tone.
inline std::vector<std::int16_t> test_signal(std::size_t n, unsigned seed, std::uint32_t rate = 22050) {
    std::vector<std::int16_t> s(n);
    std::uint32_t x = seed;
    double phase = 0;
    for (std::size_t k = 0; k < n; ++k) {
        double t = double(k) / rate;
        x = x * 1664525u + 1013904223u;
        double noise = (double(x >> 8) / double(1u << 24) - 0.5) * 400.0;
        double f = 150.0 + 900.0 * t;
        phase += 2 * M_PI * f / rate;
        double v = (k % 4000 < 600) ? 0.0 : 9000.0 * std::sin(phase) + noise;
        s[k] = std::int16_t(std::lround(v));
    }
    return s;
}

inline std::string scratch_path(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("brisela-voice-tests-" + std::to_string(testhost::process_id()) + "-" + name))
        .string();
}

// A database written with the given units and opened; closed and removed when it goes.
class UnitDatabase {
public:
    UnitDatabase(std::uint32_t codec, std::uint32_t rate, const tools::EncodedUnits& units,
                 const std::string& name, std::uint32_t identity = vox::kEditionIdentities[0])
        : path_(scratch_path(name)), units_(units) {
        tools::VoxdbPlan plan = tools::minimal_voice_plan(vox::kVoiceName, identity, {"a-b"});
        plan.codec = codec;
        plan.sample_rate = rate;
        tools::add_units(plan, units);
        if (!tools::write_voxdb_file(path_, plan)) return;
        file_ = vox::voxdb_open(path_.c_str());
    }
    ~UnitDatabase() {
        vox::voxdb_close(file_);
        std::remove(path_.c_str());
    }
    UnitDatabase(const UnitDatabase&) = delete;
    UnitDatabase& operator=(const UnitDatabase&) = delete;

    voxdb_file* file() const { return file_; }
    const std::uint8_t* block(std::size_t unit) const { return file_->section1 + units_.units[unit].offset; }
    std::int32_t length(std::size_t unit) const { return std::int32_t(units_.units[unit].length_bytes); }

private:
    std::string path_;
    tools::EncodedUnits units_;
    voxdb_file* file_ = nullptr;
};

// A codec stream of a database, opened through the codec_open slot when there is one.
struct Stream {
    codec_stream* s;
    explicit Stream(voxdb_file* file) {
        s = core::mem_new<codec_stream>();
        s->file = file;
        if (file->codec_open) opened = file->codec_open(s);
    }
    ~Stream() { vox::codec_stream_delete(s); }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    int opened = -1;  // -1 when the codec has no open function
};

// A copy of bytes in a block of exactly that size, so that reads past it are seen.
class ExactBlock {
public:
    explicit ExactBlock(const Bytes& bytes) : size_(bytes.size()) {
        data_ = static_cast<std::uint8_t*>(std::malloc(size_ ? size_ : 1));
        if (size_) std::memcpy(data_, bytes.data(), size_);
    }
    ~ExactBlock() { std::free(data_); }
    ExactBlock(const ExactBlock&) = delete;
    ExactBlock& operator=(const ExactBlock&) = delete;
    const std::uint8_t* data() const { return data_; }
    std::int32_t length() const { return std::int32_t(size_); }

private:
    std::size_t size_;
    std::uint8_t* data_;
};

inline std::vector<std::int16_t> track_samples(const track* t) {
    std::vector<std::int16_t> all;
    for (int k = 0; k < t->count; ++k) {
        int start = k == 0 ? 0 : t->ends[k - 1];
        for (int i = 0; i < t->ends[k] - start; ++i) all.push_back(t->buffers[k][i]);
    }
    return all;
}

inline bool read_file(const std::string& path, Bytes* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace brisela::voxtest
