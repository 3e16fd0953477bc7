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
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tools/brisela/commands.h"
#include "tools/brisela/json_view.h"
#include "tools/cli/output.h"
#include "tools/silk_stream.h"
#include "tools/wav/wav_file.h"
#include "voice/speech/speech_decoder.h"

namespace brisela::tools {
namespace {

namespace speech = brisela::speech;

// A decoder answer in words; several codes may add up in one answer.
std::string code_text(std::int32_t code) {
    struct Named {
        std::int32_t code;
        const char* text;
    };
    // The resampler entry has to stay first: the sum check below leaves out its code and appends
    // kNamed[0].text as the second half of the answer.
    static const Named kNamed[] = {
        {speech::kSilkErrResampler, "resampling needed but no resampler is ready"},
        {speech::kSilkErrApiRate, "output rate outside 8000 to 48000 Hz"},
        {speech::kSilkErrTooLarge, "payload above 1024 bytes, frame concealed"},
        {speech::kSilkErrDamaged, "payload damaged, frame concealed"},
    };
    // Plain codes are looked up before sums, so a code with its own entry is not read as a
    // combination.
    for (const Named& n : kNamed)
        if (n.code == code) return n.text;
    // Codes combine by addition, and the resampler code is the one second summand tried. A damaged
    // payload that also lacks a resampler gives the damaged text, then "; ", then the resampler
    // text. Other sums end in the unknown answer.
    for (const Named& n : kNamed)
        if (n.code != speech::kSilkErrResampler && n.code + speech::kSilkErrResampler == code)
            return std::string(n.text) + "; " + kNamed[0].text;
    return "unknown decoder code";
}

}  // namespace

cli::CommandSyntax silk_decode_syntax() {
    cli::CommandSyntax s;
    s.program = "brisela silk-decode";
    s.synopsis = {"[--rate HZ] [--wav] [--json] IN.silk OUT"};
    s.description =
        "Decodes a \"#!SILK_V3\" file (optionally preceded by the byte 0x02; frames {u16 LE size;\n"
        "payload}) frame by frame through the voice's SILK decoder and writes 16-bit little-endian mono\n"
        "PCM at HZ (default: the internal rate of the first frame), or a WAV file with --wav; OUT '-' is\n"
        "standard output. A frame that fails is reported with its number and the decoder's code in words\n"
        "and decoding goes on; the command then exits with status 1 after writing what it decoded.\n";
    s.options = {{"rate", 0, "HZ", "the output rate, 8000 to 48000 Hz"},
                 {"wav", 0, nullptr, "write a WAV file instead of raw PCM"},
                 {"json", 0, nullptr, "print a summary as JSON (frames, failures, samples)"}};
    s.operand_names = "IN.silk OUT";
    s.min_operands = s.max_operands = 2;
    return s;
}

int run_silk_decode(const cli::ParsedArgs& args) {
    // 0 lies outside the accepted range and so marks a rate that was not given; it is replaced
    // once the first payload is at hand.
    std::int32_t rate_hz = std::int32_t(args.integer("rate", 8000, 48000, 0));
    const bool is_wav = args.has("wav"), is_json = args.has("json");
    const std::string& in_path = args.operands()[0];
    const std::string& out_path = args.operands()[1];
    // The JSON summary is printed to standard output, where it would land in the middle of the
    // audio bytes.
    if (is_json && out_path == "-") throw cli::UsageError("--json and OUT '-' both want standard output");

    std::vector<std::uint8_t> file;
    // Cleared so that an old error number is not reported for this read; if the read fails without
    // setting one, the message falls back to EIO.
    errno = 0;
    if (!read_file_bytes(in_path, file))
        throw cli::Failure("cannot read " + in_path + ": " + std::strerror(errno ? errno : EIO));
    std::vector<std::vector<std::uint8_t>> payloads;
    bool is_cut = false;
    // A cut stream is not refused here: is_cut is only remembered, the payloads that were split
    // off are decoded, and the cut is reported at the end.
    if (!split_silk_stream(file, payloads, &is_cut)) throw cli::Failure(in_path + " is not a #!SILK_V3 stream");
    if (rate_hz == 0) {
        // A stream without frames has no payload to ask, so it gets 16000 Hz, as does a first
        // payload for which no rate is found. From here on rate_hz is not zero, which the duration
        // in the summary relies on as a divisor.
        rate_hz = payloads.empty() ? 16000 : speech::silk_payload_rate(payloads[0].data(),
                                                                        static_cast<std::int32_t>(payloads[0].size()));
        if (rate_hz == 0) rate_hz = 16000;
    }
    // Opened before decoding, so that an unwritable output fails first.
    std::unique_ptr<cli::Output> raw_out;
    // Raw PCM keeps this output open until the end. In WAV mode the path is only checked, because
    // write_wav is given the path and not an open output.
    if (!is_wav) raw_out = std::make_unique<cli::Output>(out_path);
    else cli::check_writable(out_path);

    std::int32_t state_bytes = 0;
    speech::silk_decoder_size(&state_bytes);
    // The size is rounded up to whole 64-bit words, which also aligns the state for 8-byte fields:
    // 65 bytes give (65 + 7) / 8 = 9 words, or 72 bytes.
    std::vector<std::uint64_t> state(static_cast<std::size_t>(state_bytes + 7) / 8);
    // One state serves the whole stream, so it is reset once here and not between frames; each
    // frame is decoded with what the earlier ones left in it.
    speech::silk_decoder_reset(state.data());
    speech::silk_decoder_control control{rate_hz, 0, 1, 0, 0};

    std::vector<std::int16_t> samples;
    Json failures = Json::array();
    for (std::size_t f = 0; f < payloads.size(); ++f) {
        // One payload can hold several frames. The same bytes are handed in again until the
        // decoder clears control.more_frames, and each call adds its own samples.
        do {
            std::int16_t out[speech::kSilkMaxOutSamples];
            std::int32_t count = 0;
            std::int32_t answer = speech::silk_decode(state.data(), &control, 0, payloads[f].data(),
                                                      static_cast<std::int32_t>(payloads[f].size()), out, &count);
            // A failed call is recorded but does not stop the loop, and the samples it still
            // delivered, such as a concealed frame, are kept below so that the later audio holds
            // its place in time.
            if (answer != 0) {
                std::fprintf(stderr, "brisela silk-decode: frame %zu: code %d (%s)\n", f, answer, code_text(answer).c_str());
                failures.push_back({{"frame", f}, {"code", answer}, {"reason", code_text(answer)}});
            }
            // count starts at 0 for every call, so a call that delivers nothing appends nothing.
            samples.insert(samples.end(), out, out + count);
            // With this answer more_frames is not consulted, which rules out repeating the same
            // refused call; decoding moves on to the next payload.
            if (answer == speech::kSilkErrApiRate) break;
        } while (control.more_frames);
    }
    if (is_cut) std::fprintf(stderr, "brisela silk-decode: the last frame of %s runs past its end\n", in_path.c_str());

    if (is_wav) {
        std::string error;
        if (!write_wav(out_path, samples, rate_hz, &error)) throw cli::Failure(error);
    } else {
        std::string pcm;
        pcm.reserve(2 * samples.size());
        for (std::int16_t v : samples) {
            // The low byte goes first whatever the byte order of the machine. The cast to unsigned
            // keeps the sign out of the shift: -2 is 0xFFFE and is written as FE FF.
            pcm += static_cast<char>(static_cast<std::uint16_t>(v) & 0xFF);
            pcm += static_cast<char>(static_cast<std::uint16_t>(v) >> 8);
        }
        raw_out->write(pcm);
        raw_out->finish();
    }
    if (is_json) {
        std::fputs(json_text({{"frame_count", payloads.size()},
                              {"failures", failures},
                              {"cut", is_cut},
                              {"sample_count", samples.size()},
                              {"sample_rate_hz", rate_hz},
                              {"duration_ms", 1000.0 * double(samples.size()) / rate_hz}})
                       .c_str(),
                   stdout);
    }
    // Thrown only after the audio and the summary are out, so a partly damaged stream still leaves
    // a usable result along with exit status 1. A cut alone is enough, even with 0 failed frames.
    if (!failures.empty() || is_cut)
        throw cli::Failure(std::to_string(failures.size()) + " of " + std::to_string(payloads.size()) +
                           " frames failed" + (is_cut ? ", the stream is cut short" : "") + "; " +
                           std::to_string(samples.size()) + " samples written to " + out_path);
    return 0;
}

}  // namespace brisela::tools
