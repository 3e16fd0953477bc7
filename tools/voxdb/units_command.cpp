// `voxdb units`: a loadable database whose units are the inputs, stored in
// one of the four codings. Sound files (WAV and the others libsndfile reads;
// several channels are averaged) are read through libsndfile at their own
// rate, which must be the database's unless --resample converts them; a
// name ending in .raw or .pcm is headerless 16-bit little-endian mono PCM at
// the database's rate. Codec 14 takes SILK streams as they are, or encodes
// sound files with the reference codec package under node, as build-voice
// does. Every number is checked against what the format and the coding can
// store before anything is encoded.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/build-voice/build_voice.h"
#include "tools/cli/output.h"
#include "tools/say/say.h"
#include "tools/silk_stream.h"
#include "tools/voxdb/commands.h"
#include "tools/voxdb/encode_units.h"
#include "tools/voxdb/voxdb_writer.h"
#include "tools/wav/wav_file.h"
#include "voice/codecs.h"
#include "voice/editions.h"

namespace brisela::tools {
namespace {

// Turns a list of input files into one database: one pass loads and checks the inputs, then come
// encoding, assembly and the report. The database rate is settled first, because it decides which
// inputs are accepted and how they are converted. For codec 14 three lists grow together, one
// entry per input, so that ready streams and sound still to be encoded keep the order of the
// command line; the other codecs gather plain samples instead. After writing, the offset of
// section 1 is taken from the finished bytes to turn unit offsets into file offsets.
constexpr char kProgram[] = "voxdb units";
// The part ends of codecs 2 and 8 are u16: a unit holds at most this many samples.
constexpr std::size_t kMaxPartSamples = 0xFFFF;
// Not used for codec 14, whose encoder check refuses 22050; first_sound_rate falls back to 16000
// there.
constexpr std::uint32_t kDefaultRate = 22050;

// Only the path is folded to lower case, so the tails must be given in lower case: "Take.RAW"
// becomes "take.raw" and matches ".raw".
bool ends_with_any(const std::string& path, std::initializer_list<const char*> tails) {
    std::string lower = path;
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes of a non-ASCII path can have where char is signed.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* t : tails) {
        const std::string tail = t;
        // The length test comes first: for a path shorter than the tail the subtraction would wrap
        // to a huge position and compare would throw.
        if (lower.size() >= tail.size() && lower.compare(lower.size() - tail.size(), tail.size(), tail) == 0) return true;
    }
    return false;
}

bool is_raw_input(const std::string& path) { return ends_with_any(path, {".raw", ".pcm"}); }

// Recognises a stream by splitting it and dropping the frames, so the file's name plays no part.
bool is_silk_stream(const Bytes& bytes) {
    std::vector<Bytes> frames;
    return split_silk_stream(bytes, frames);
}

// Headerless 16-bit little-endian samples.
std::vector<std::int16_t> raw_samples(const std::string& path, const Bytes& bytes) {
    if (bytes.size() % 2 != 0) throw cli::Failure(path + ": an odd number of bytes is no 16-bit PCM");
    std::vector<std::int16_t> out(bytes.size() / 2);
    // The low byte comes first: 34 12 gives 0x1234, and FF FF gives 65535, which the cast turns
    // into -1. An empty file gives no samples.
    for (std::size_t k = 0; k < out.size(); ++k)
        out[k] = static_cast<std::int16_t>(bytes[2 * k] | (bytes[2 * k + 1] << 8));
    return out;
}

// A sound file's samples at the database's rate.
std::vector<std::int16_t> sound_samples(const std::string& path, std::uint32_t rate, bool is_resampling) {
    WavAudio audio;
    std::string error;
    if (!read_wav(path, &audio, &error))
        throw cli::Failure(path + ": not a sound file libsndfile reads (" + error +
                           "); headerless 16-bit PCM is read from a name ending in .raw or .pcm");
    // Samples already at the database's rate are returned unchanged, so --resample has no effect
    // on them.
    if (std::uint32_t(audio.rate_hz) == rate) return audio.samples;
    if (!is_resampling)
        throw cli::Failure(path + " is at " + std::to_string(audio.rate_hz) + " Hz, the database at " +
                           std::to_string(rate) + " Hz (--resample converts it)");
    return say::resample(audio.samples, audio.rate_hz, int(rate));
}

// The rate the sound inputs give when --rate does not: the first sound file's.
std::uint32_t first_sound_rate(const std::vector<std::string>& inputs, std::uint32_t codec) {
    // Inputs that cannot be read or recognised are passed over silently here; the main loop in
    // run_voxdb_units opens each input again and reports the failure with its path.
    for (const std::string& path : inputs) {
        if (is_raw_input(path)) continue;
        Bytes bytes;
        // Streams are recognised only for codec 14, as in the main loop. They set no rate, so the
        // search goes on to the next input.
        if (codec == vox::kCodecSilkXor && read_file_bytes(path, bytes) && is_silk_stream(bytes)) continue;
        WavAudio audio;
        std::string error;
        if (read_wav(path, &audio, &error)) return std::uint32_t(audio.rate_hz);
    }
    // Reached when no input gave a rate, for example with raw files or streams alone. 16000 is one
    // of the four rates at which codec 14 sound can be encoded.
    return codec == vox::kCodecSilkXor ? 16000 : kDefaultRate;
}

}  // namespace

// The option names here must match the strings run_voxdb_units looks up. An entry with nullptr in
// place of a value name, such as resample, is a plain switch that is only tested for presence.
cli::CommandSyntax voxdb_units_syntax() {
    cli::CommandSyntax s;
    s.program = kProgram;
    s.synopsis = {"--codec 2|8|12|14 [--rate HZ] [--resample] [--identity N] [--quality Q]\n"
                  "                   [--diphones a-b,...] [--json] OUT INPUT..."};
    s.description =
        "Writes a database whose units are the inputs, stored in the given coding, and prints each unit's\n"
        "block as OFFSET:LENGTH (what 'brisela unit --block' takes). INPUT is a sound file (WAV or\n"
        "another format libsndfile reads, averaged to mono) at the database's rate (--resample\n"
        "converts another), or headerless 16-bit little-endian mono PCM named *.raw or *.pcm. For codec\n"
        "14 an INPUT is a SILK stream (\"#!SILK_V3\") as it is, or a sound file encoded by the reference\n"
        "codec package under node (--silk-modules). Units of codecs 2 and 8 hold at most 65535 samples.\n";
    s.options = {
        {"codec", 0, "2|8|12|14", "the coding: 2 pcm16, 8 vorbis, 12 vorbis_xor, 14 silk_xor (required)"},
        {"rate", 0, "HZ", "the database's sample rate, 8000 to 96000 (default: the first sound file's, else 22050)"},
        {"resample", 0, nullptr, "convert sound files at another rate to the database's"},
        {"identity", 0, "N", "the database identity (default 1461204773, the first the voice accepts)"},
        {"quality", 0, "Q", "Vorbis quality, -0.1 to 1 (codecs 8 and 12, default 0)"},
        {"diphones", 0, "a-b,...", "the diphone index (default pau-a,a-pau; names of at most 15 bytes)"},
        {"silk-modules", 0, "DIR", "node_modules holding silk-wasm (codec 14 from sound files)"},
        cli::kJsonOption,
    };
    s.operand_names = "OUT INPUT...";
    // OUT and at least one INPUT: run_voxdb_units takes operand 0 and everything from operand 1 on
    // without checking the count itself.
    s.min_operands = 2;
    return s;
}

int run_voxdb_units(const cli::ParsedArgs& args) {
    if (!args.has("codec")) throw cli::UsageError("--codec 2|8|12|14 is required");
    const std::uint32_t codec = codec_of(args, 0);
    const std::uint32_t identity = identity_of(args, vox::kEditionIdentities[0]);
    const float quality = float(args.real("quality", -0.1, 1.0, 0.0));
    const std::vector<std::string> diphones =
        args.has("diphones") ? diphones_of(args.value("diphones")) : std::vector<std::string>{"pau-a", "a-pau"};
    const bool is_resampling = args.has("resample"), is_json = args.has("json");
    const std::string out_path = args.operands()[0];
    const std::vector<std::string> inputs(args.operands().begin() + 1, args.operands().end());
    // The codec must be known by now, since it selects the fallback rate. The inputs are searched
    // even when --rate is given, because the fallback is computed as an argument of the call.
    const std::uint32_t rate = rate_of(args, first_sound_rate(inputs, codec));
    // This is the wider limit, for decoding. A stream may go into a 48000 Hz database, while sound
    // inputs must also pass the narrower list of encoding rates in the loop below.
    if (codec == vox::kCodecSilkXor && rate > 48000)
        throw cli::UsageError("SILK units decode at 8000 to 48000 Hz, not " + std::to_string(rate));
    // Comes before the loop and the encoding, so a refused output path costs none of that work.
    cli::check_writable(out_path);

    std::vector<PcmUnit> pcm;
    // With the inputs stream, a.wav, stream, b.wav this holds two entries, and silk_slot becomes
    // -1, 0, -1, 1.
    std::vector<std::vector<std::int16_t>> silk_pcm;  // codec 14 sound inputs, encoded below
    std::vector<int> silk_slot;                       // per input: its encoded index, or -1 for a stream
    EncodeOptions options;
    options.vorbis_quality = quality;
    std::vector<std::size_t> sample_counts;
    for (const std::string& path : inputs) {
        Bytes bytes;
        // Cleared so that a failure which sets no errno is reported as EIO and not as some
        // earlier, unrelated error.
        errno = 0;
        if (!read_file_bytes(path, bytes))
            throw cli::Failure("cannot read " + path + ": " + std::strerror(errno ? errno : EIO));
        if (codec == vox::kCodecSilkXor && is_silk_stream(bytes)) {
            std::vector<Bytes> frames;
            std::string error;
            if (!read_silk_stream(bytes, &frames, &error)) throw cli::Failure(path + ": " + error);
            // The frames, the slot and the count are pushed together, so index k means the same
            // input in all three lists. The count of 0 is a filler; the report prints null for
            // streams.
            options.silk_units.push_back(std::move(frames));
            silk_slot.push_back(-1);
            sample_counts.push_back(0);
            continue;
        }
        std::vector<std::int16_t> samples =
            is_raw_input(path) ? raw_samples(path, bytes) : sound_samples(path, rate, is_resampling);
        // Must be taken before the samples are moved away below.
        sample_counts.push_back(samples.size());
        // Counted after any resampling, so a file that fits at its own rate can be too long at the
        // database's: 40000 samples at 11025 Hz become about 80000 at 22050 Hz.
        if ((codec == vox::kCodecPcm16 || codec == vox::kCodecVorbis) && samples.size() > kMaxPartSamples)
            throw cli::Failure(path + " holds " + std::to_string(samples.size()) + " samples; a unit of codec " +
                               std::to_string(codec) + " holds at most 65535");
        if (codec == vox::kCodecSilkXor) {
            if (rate != 8000 && rate != 12000 && rate != 16000 && rate != 24000)
                throw cli::UsageError("SILK units are encoded at 8000, 12000, 16000 or 24000 Hz, not " +
                                      std::to_string(rate));
            silk_slot.push_back(int(silk_pcm.size()));
            silk_pcm.push_back(std::move(samples));
            // An empty place for this input, filled after the loop; without it the streams that
            // follow would move up one position.
            options.silk_units.emplace_back();
            continue;
        }
        pcm.push_back({std::move(samples), {}});
    }
    // One value serves all the sound inputs, since they are encoded in a single call; it stays 0
    // when there are only streams.
    std::uint32_t skip_samples = 0;
    // Streams alone never reach the encoder, so they need neither node nor the codec package.
    if (!silk_pcm.empty()) {
        std::vector<std::vector<Bytes>> encoded;
        std::string error;
        const std::string modules = args.value("silk-modules", std::string(BRISELA_SOURCE_DIR) + "/tests/material/node_modules");
        if (!build::silk_encode_units(silk_pcm, int(rate), modules, &encoded, &skip_samples, &error))
            throw cli::Failure(error);
        // Puts each result back at its input's position. This relies on encoded holding its
        // entries in the order of silk_pcm.
        for (std::size_t k = 0; k < silk_slot.size(); ++k)
            if (silk_slot[k] >= 0) options.silk_units[k] = std::move(encoded[std::size_t(silk_slot[k])]);
    }

    EncodedUnits units;
    std::string error;
    if (!encode_units(codec, rate, identity, pcm, options, &units, &error)) throw cli::Failure(error);
    VoxdbPlan plan = minimal_voice_plan(vox::kVoiceName, identity, diphones);
    // The minimal plan starts as codec 2 at 22050 Hz, so both header values must be replaced by
    // those the units were encoded with.
    plan.codec = codec;
    plan.sample_rate = rate;
    add_units(plan, units);
    Bytes file;
    // write_voxdb signals a plan it cannot store, such as a section over 4 GiB, with
    // invalid_argument; it is passed on as the command's own failure type.
    try {
        file = write_voxdb(plan);
    } catch (const std::invalid_argument& e) {
        throw cli::Failure(e.what());
    }
    warn_if_refused(kProgram, plan.name, identity);
    write_database(out_path, file);
    // Section 1 is the first directory entry (layout D): its offset at byte 108.
    const std::size_t first = std::size_t(file[108]) | std::size_t(file[109]) << 8 | std::size_t(file[110]) << 16 |
                              std::size_t(file[111]) << 24;
    cli::Output out;
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    // Units are matched to inputs by index, so encode_units has to return them in input order.
    for (std::size_t k = 0; k < units.units.size(); ++k) {
        const StoredUnit& u = units.units[k];
        if (!is_json) {
            out.print("%zu:%u\n", first + u.offset, u.length_bytes);
            continue;
        }
        // The codec test must stay first: silk_slot is empty for the other codecs and must not be
        // indexed there.
        const bool is_stream = codec == vox::kCodecSilkXor && silk_slot[k] < 0;
        // The duration follows from the stored count and the database's rate: 11025 samples at
        // 22050 Hz give 500 ms.
        list.push_back({{"input", inputs[k]},
                        {"block", {{"offset_bytes", first + u.offset}, {"length_bytes", u.length_bytes}}},
                        {"sample_count", is_stream ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(sample_counts[k])},
                        {"skip_samples", codec == vox::kCodecSilkXor && !is_stream ? skip_samples : 0},
                        {"duration_ms", is_stream ? nlohmann::ordered_json(nullptr)
                                                  : nlohmann::ordered_json(1000.0 * double(sample_counts[k]) / rate)}});
    }
    if (is_json) {
        nlohmann::ordered_json doc = {{"file", out_path}, {"codec", codec}, {"sample_rate_hz", rate},
                                      {"identity", identity}, {"units", list}};
        // The replace handler matters for paths that are not valid UTF-8: the default handler
        // would throw, after the database has already been written.
        out.write(doc.dump(1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n");
    }
    out.finish();
    return 0;
}

}  // namespace brisela::tools
