// Test support for the speech decoder: the reference material written by
// scripts/silk-material.sh, the "#!SILK_V3" stream layout, and a helper that
// runs a stream through silk_decoder_reset / silk_decode.
//
// The stream file layout is described in tools/silk_stream.h.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/silk_stream.h"
#include "voice/speech/speech_decoder.h"

namespace brisela::speech::testing {

inline std::string material_dir() { return std::string(BRISELA_SOURCE_DIR) + "/tests/material/out"; }

inline bool read_file(const std::string& path, std::vector<std::uint8_t>& bytes) {
    return tools::read_file_bytes(path, bytes);
}

// Splits a stream file into its payloads; false when the header is missing.
inline bool split_stream(const std::vector<std::uint8_t>& file, std::vector<std::vector<std::uint8_t>>& payloads) {
    return tools::split_silk_stream(file, payloads);
}

inline std::vector<std::int16_t> to_samples(const std::vector<std::uint8_t>& pcm) {
    std::vector<std::int16_t> s(pcm.size() / 2);
    for (std::size_t i = 0; i < s.size(); ++i) {
        s[i] = static_cast<std::int16_t>(pcm[2 * i] | (pcm[2 * i + 1] << 8));
    }
    return s;
}

// A decoder state block of the size the decoder asks for.
struct DecoderBlock {
    std::vector<std::uint64_t> words;
    DecoderBlock() {
        std::int32_t size = 0;
        silk_decoder_size(&size);
        words.assign(static_cast<std::size_t>(size + 7) / 8, 0);
        silk_decoder_reset(state());
    }
    void* state() { return words.data(); }
};

// Output of one decode call.
struct Call {
    std::int32_t answer;
    std::vector<std::int16_t> samples;
    silk_decoder_control control;
};

// One decode step: a payload, or a lost frame when is_lost.
struct Step {
    bool is_lost;
    std::vector<std::uint8_t> payload;
};

// The order in which the reference tool decodes a stream of n >= 4 payloads,
// found by probing it with truncated streams: payloads 0 and 1, then 4 to
// n - 1 (its two-packet look-ahead buffer drops payloads 2 and 3), then two
// concealed frames while it drains that buffer. An empty payload is not a
// lost frame to it: it hands the decoder a zero-length payload, which fails
// and is concealed, but only after the frame's parameters were read from the
// range-coder base left by the previous payload; those parameters (the NLSFs
// the next frame interpolates from, among others) stay in the state, so the
// first good frame after it differs from one after a lost frame whenever it
// interpolates its first-half filter. Comparisons follow the same schedule so
// that both decoders see the same input.
inline std::vector<Step> reference_schedule(const std::vector<std::vector<std::uint8_t>>& payloads) {
    std::vector<Step> steps;
    for (std::size_t i = 0; i < payloads.size(); ++i) {
        if (i != 2 && i != 3) steps.push_back({false, payloads[i]});
    }
    steps.push_back({true, {}});
    steps.push_back({true, {}});
    return steps;
}

// Runs the steps through the decoder at rate_hz (repeating a payload while
// more_frames is set).
inline std::vector<Call> decode_steps(DecoderBlock& block, const std::vector<Step>& steps, std::int32_t rate_hz) {
    silk_decoder_control control{rate_hz, 0, 1, 0, 0};
    std::vector<Call> calls;
    for (const Step& s : steps) {
        do {
            std::int16_t out[kSilkMaxOutSamples];
            std::int32_t count = 0;
            std::int32_t answer = silk_decode(block.state(), &control, s.is_lost ? 1 : 0, s.payload.data(),
                                              static_cast<std::int32_t>(s.payload.size()), out, &count);
            calls.push_back({answer, std::vector<std::int16_t>(out, out + count), control});
        } while (control.more_frames && !s.is_lost);
    }
    return calls;
}

// The same through a new decoder.
inline std::vector<Call> decode_steps(const std::vector<Step>& steps, std::int32_t rate_hz) {
    DecoderBlock block;
    return decode_steps(block, steps, rate_hz);
}

}  // namespace brisela::speech::testing
