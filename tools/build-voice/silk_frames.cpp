// SILK frames for codec 14 databases: every unit's stored audio, with a
// frame of silence before and after it, is encoded by the reference codec
// package under node (silk_encode.mjs) as a stream of its own; the frames of
// each stream become the unit's block. Each block is decoded from a reset
// decoder, like a stream from its start, so the units need no history.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "tools/build-voice/build_voice.h"
#include "tools/testhost/host_os.h"

namespace brisela::build {

namespace {

// Silence before each unit's audio: one 20 ms frame, so that the encoder's
// start-up lies outside the unit.
constexpr int kLeadFrames = 1;
// The delay between the encoder's input and the decoder's output: 5 ms, the
// encoder's look-ahead (measured on the demo voice: the decoded units' energy
// envelopes lag the input's by 80 samples at 16 kHz).
constexpr int kCodecDelayAt16k = 80;

bool write_file(const std::string& path, const std::vector<std::int16_t>& samples) {
    std::ofstream out(path, std::ios::binary);
    for (std::int16_t s : samples) {
        char b[2] = {static_cast<char>(s & 0xFF), static_cast<char>((s >> 8) & 0xFF)};
        out.write(b, 2);
    }
    return bool(out);
}

bool read_file(const std::string& path, tools::Bytes* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace

bool silk_encode_units(const std::vector<std::vector<std::int16_t>>& pcm, int rate_hz,
                       const std::string& modules_dir, std::vector<std::vector<tools::Bytes>>* frames,
                       std::uint32_t* skip_samples, std::string* error) {
    const std::string script = std::string(BRISELA_SOURCE_DIR) + "/tools/build-voice/silk_encode.mjs";
    std::ifstream probe(modules_dir + "/silk-wasm/package.json");
    if (!probe) {
        *error = "codec 14 needs the silk-wasm package under " + modules_dir +
                 " (scripts/silk-material.sh installs it) and node";
        return false;
    }
    testhost::ScratchDir dir("build-voice-silk");
    if (!dir.ok()) {
        *error = "cannot make a scratch directory";
        return false;
    }
    const std::size_t frame = std::size_t(rate_hz) / 50;
    std::string command = "node " + testhost::quote_argument(script) + " " + testhost::quote_argument(modules_dir) +
                          " " + std::to_string(rate_hz);
    std::vector<std::string> names;
    for (std::size_t k = 0; k < pcm.size(); ++k) {
        std::vector<std::int16_t> padded(kLeadFrames * frame, 0);
        padded.insert(padded.end(), pcm[k].begin(), pcm[k].end());
        padded.insert(padded.end(), 2 * frame, 0);
        std::string name = dir.path() + "/u" + std::to_string(k) + ".pcm";
        if (!write_file(name, padded)) {
            *error = "cannot write " + name;
            return false;
        }
        names.push_back(name);
    }
    // In batches, so that no command line grows too long.
    for (std::size_t from = 0; from < names.size(); from += 200) {
        std::string batch = command;
        for (std::size_t k = from; k < std::min(names.size(), from + 200); ++k)
            batch += " " + testhost::quote_argument(names[k]);
        testhost::CommandResult r = testhost::run_command(batch);
        if (r.status != 0) {
            *error = "the SILK encoder failed (node " + script + "): " + r.out;
            return false;
        }
    }
    frames->clear();
    for (const std::string& name : names) {
        std::string silk = name.substr(0, name.size() - 4) + ".silk";
        tools::Bytes stream;
        std::vector<tools::Bytes> unit_frames;
        if (!read_file(silk, &stream) || !tools::read_silk_stream(stream, &unit_frames, error)) {
            *error = silk + ": " + *error;
            return false;
        }
        frames->push_back(std::move(unit_frames));
    }
    *skip_samples = static_cast<std::uint32_t>(kLeadFrames * frame + kCodecDelayAt16k * rate_hz / 16000);
    return true;
}

}  // namespace brisela::build
