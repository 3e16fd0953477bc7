// brisela silk-decode: decodes a "#!SILK_V3" stream file frame by frame with
// the plug-in's speech frame decoder and writes 16-bit little-endian mono
// PCM (or a WAV file with --wav).
//
// Stream file layout:
//   offset  size  meaning
//   0       0/1   optional byte 0x02
//   +0      9     "#!SILK_V3"
//   +9      ...   frames: u16 little-endian payload size, then the payload
// A size running past the end of the file ends the stream.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/brisela/commands.h"
#include "tools/silk_stream.h"
#include "tools/wav/wav_file.h"
#include "voice/speech/speech_decoder.h"

namespace brisela::tools {
namespace {

namespace speech = brisela::speech;

void put_u16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

int usage() {
    std::fprintf(stderr, "usage: brisela silk-decode [--rate HZ] [--wav] IN.silk OUT\n");
    return 2;
}

}  // namespace

int run_silk_decode(const Args& args) {
    std::int32_t rate_hz = 0;
    bool is_wav = false;
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--rate" && i + 1 < args.size()) {
            rate_hz = static_cast<std::int32_t>(std::strtol(args[++i].c_str(), nullptr, 10));
        } else if (args[i] == "--wav") {
            is_wav = true;
        } else if (!args[i].empty() && args[i][0] == '-') {
            return usage();
        } else {
            paths.push_back(args[i]);
        }
    }
    if (paths.size() != 2) return usage();

    std::vector<std::uint8_t> file;
    if (!read_file_bytes(paths[0], file)) {
        std::fprintf(stderr, "brisela silk-decode: cannot read %s\n", paths[0].c_str());
        return 1;
    }
    std::vector<std::vector<std::uint8_t>> payloads;
    if (!split_silk_stream(file, payloads)) {
        std::fprintf(stderr, "brisela silk-decode: %s is not a #!SILK_V3 stream\n", paths[0].c_str());
        return 1;
    }
    if (rate_hz == 0) {
        rate_hz = payloads.empty() ? 16000 : speech::silk_payload_rate(payloads[0].data(),
                                                                        static_cast<std::int32_t>(payloads[0].size()));
        if (rate_hz == 0) rate_hz = 16000;
    }

    std::int32_t state_bytes = 0;
    speech::silk_decoder_size(&state_bytes);
    std::vector<std::uint64_t> state(static_cast<std::size_t>(state_bytes + 7) / 8);
    speech::silk_decoder_reset(state.data());
    speech::silk_decoder_control control{rate_hz, 0, 1, 0, 0};

    std::vector<std::uint8_t> pcm;
    for (std::size_t f = 0; f < payloads.size(); ++f) {
        do {
            std::int16_t out[speech::kSilkMaxOutSamples];
            std::int32_t count = 0;
            std::int32_t answer = speech::silk_decode(state.data(), &control, 0, payloads[f].data(),
                                                      static_cast<std::int32_t>(payloads[f].size()), out, &count);
            if (answer != 0) std::fprintf(stderr, "frame %zu: code %d\n", f, answer);
            for (std::int32_t i = 0; i < count; ++i) put_u16(pcm, static_cast<std::uint16_t>(out[i]));
            if (answer == speech::kSilkErrApiRate) return 1;
        } while (control.more_frames);
    }

    if (is_wav) {
        std::vector<std::int16_t> samples(pcm.size() / 2);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<std::int16_t>(pcm[2 * i] | (pcm[2 * i + 1] << 8));
        std::string error;
        if (!write_wav(paths[1], samples, rate_hz, &error)) {
            std::fprintf(stderr, "brisela silk-decode: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    std::FILE* out = std::fopen(paths[1].c_str(), "wb");
    if (!out) {
        std::fprintf(stderr, "brisela silk-decode: cannot write %s\n", paths[1].c_str());
        return 1;
    }
    std::fwrite(pcm.data(), 1, pcm.size(), out);
    std::fclose(out);
    return 0;
}

}  // namespace brisela::tools
