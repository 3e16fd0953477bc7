// brisela unit --voice V --block OFFSET:LENGTH [--skip S] [--count C] OUT.wav:
// decodes one stored block of the voice's database through the codec
// functions the plug-in installed, as a host does (open a stream, decode,
// close), and writes the samples as a 16-bit mono WAV file.
//
// Every number is checked against what it addresses before anything is read
// or allocated: the block against the database mapping, the skip and count
// against the unit's length. That length is the unit's own: the decoded
// track of the part-cut codings (2, 8); for the codings decoded into the
// host's buffer (12, 14) the unit catalogue's skip and stored samples of the
// unit at that block, or, in a database without a catalogue, what the
// block's packets or frames can hold at most, trimmed of the decoder's zero
// fill.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/core.h"
#include "tools/brisela/commands.h"
#include "tools/brisela/json_view.h"
#include "tools/cli/output.h"
#include "tools/testhost/testhost.h"
#include "tools/voxdb/unit_catalogue.h"
#include "tools/wav/wav_file.h"
#include "voice/codecs.h"

namespace brisela::tools {
namespace {

constexpr std::uint64_t kMaxBlockBytes = 0x7FFFFFFF;  // the decoders take an int32 length
// Samples decoded at most when no length is known (about 25 minutes at 44.1 kHz).
constexpr std::uint64_t kMaxDecodedSamples = 1u << 26;
// What one stored unit of the buffer codings can decode to at most: a Vorbis
// packet gives at most half of the largest block size (8192), a SILK frame
// at most five 20 ms frames.
constexpr std::uint64_t kMaxVorbisPacketSamples = 4096;
constexpr std::uint64_t kMaxSilkFramesPerPacket = 5;

struct Block {
    std::uint64_t offset = 0, length = 0;
};

Block parse_block(const std::string& text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) throw cli::UsageError("--block takes OFFSET:LENGTH, not '" + text + "'");
    Block b;
    b.offset = cli::parse_unsigned(text.substr(0, colon), UINT64_MAX, "--block's OFFSET");
    b.length = cli::parse_unsigned(text.substr(colon + 1), UINT64_MAX, "--block's LENGTH");
    return b;
}

// The most samples the packets (codec 12) or frames (codec 14) of a block can decode to.
std::uint64_t block_sample_bound(std::uint32_t codec, const std::uint8_t* block, std::uint64_t length,
                                 std::uint32_t rate_hz) {
    std::uint64_t units = 0;
    std::uint64_t at = 0;
    while (at < length) {
        std::uint64_t size = 0;
        if (codec == vox::kCodecVorbisXor) {
            size = block[at];
            at += 1;
        } else {
            if (length - at < 2) break;
            size = block[at] | std::uint64_t(block[at + 1]) << 8;
            at += 2;
        }
        if (size > length - at) break;
        if (size > 0) ++units;
        at += size;
    }
    return codec == vox::kCodecVorbisXor ? units * kMaxVorbisPacketSamples
                                         : units * kMaxSilkFramesPerPacket * (rate_hz / 50);
}

// The unit catalogue's length of the unit stored at a block (skip plus stored samples), or 0.
std::uint64_t catalogue_length(const diphonedb* db, const Block& b) {
    UnitCatalogue catalogue;
    std::string error;
    if (!db->file->section1 || !catalogue.read(db, &error)) return 0;
    const std::uint64_t section1 = std::uint64_t(db->file->section1 - db->file->mapping->view);
    for (std::uint32_t n = 0; n < catalogue.unit_count(); ++n) {
        const CatalogueUnit u = catalogue.unit(n);
        if (section1 + u.block_offset == b.offset && u.block_bytes == b.length)
            return std::uint64_t(u.skip_samples) + u.stored_samples;
    }
    return 0;
}

void check_span(std::uint64_t skip, std::uint64_t count, std::uint64_t available, const char* what) {
    if (skip > available)
        throw cli::UsageError("--skip " + std::to_string(skip) + " runs past the unit's " + std::to_string(available) +
                              " " + what);
    if (count > available - skip)
        throw cli::UsageError("--count " + std::to_string(count) + " runs past the unit's " +
                              std::to_string(available) + " " + what + " (after --skip " + std::to_string(skip) + ")");
}

}  // namespace

cli::CommandSyntax unit_syntax() {
    cli::CommandSyntax s;
    s.program = "brisela unit";
    s.synopsis = {"[--voice PATH] --block OFFSET:LENGTH [--skip S] [--count C] [--json] OUT.wav"};
    s.description =
        "Decodes one stored block of the database through the codec functions the loader installed\n"
        "(\"codec_open\", \"decode_unit_parts\" or \"decode_unit_samples\") and writes it as a WAV file\n"
        "('-' for standard output). OFFSET is the block's byte offset in the database file, LENGTH its\n"
        "size ('voxdb list' prints both). The samples are the unit's own, from S (default 0) for C\n"
        "(default: to its end); both are checked against the unit's length.\n";
    s.options = {kVoiceOption,
                 {"block", 0, "OFFSET:LENGTH", "the stored block (required)"},
                 {"skip", 0, "S", "leave out the unit's first S samples"},
                 {"count", 0, "C", "write C samples"},
                 cli::kJsonOption};
    s.operand_names = "OUT.wav";
    s.min_operands = s.max_operands = 1;
    return s;
}

int run_unit(const cli::ParsedArgs& args) {
    const std::string voice_path = args.value("voice", default_voice_dir());
    const std::string out_path = args.operands()[0];
    if (!args.has("block")) throw cli::UsageError("--block OFFSET:LENGTH is required");
    const Block b = parse_block(args.value("block"));
    const std::uint64_t skip = args.unsigned_integer("skip", INT32_MAX, 0);
    const bool has_count = args.has("count");
    std::uint64_t count = args.unsigned_integer("count", INT32_MAX, 0);
    const bool is_json = args.has("json");
    cli::check_writable(out_path);

    testhost::Plugin plugin(plugin_path());
    require_loaded(plugin);
    voice* v = register_voice_or_fail(plugin, voice_path);
    testhost::VoiceHold hold(plugin, v);
    const diphonedb* db = core::value_as_diphonedb(core::features_get(v->feats, "diphonedb"));
    voxdb_file* file = db->file;
    const std::uint64_t mapped = file->mapping->length_bytes;
    if (b.offset > mapped || b.length > mapped - b.offset)
        throw cli::UsageError("--block " + std::to_string(b.offset) + ":" + std::to_string(b.length) +
                              " runs past the database's " + std::to_string(mapped) + " mapped bytes");
    if (b.length > kMaxBlockBytes) throw cli::UsageError("--block's LENGTH is above 2147483647");
    // The header's codec field (offset 40 of the mapping, which starts at the
    // file's first byte): SILK databases at 22050 Hz decode at 24000 Hz.
    const std::uint8_t* h = file->mapping->view;
    const std::uint32_t codec = std::uint32_t(h[40]) | std::uint32_t(h[41]) << 8 | std::uint32_t(h[42]) << 16 |
                                std::uint32_t(h[43]) << 24;
    const std::uint32_t rate = codec == vox::kCodecSilkXor && file->sample_rate == 22050 ? 24000 : file->sample_rate;
    const std::uint8_t* block = file->mapping->view + b.offset;

    codec_stream stream{file, nullptr, nullptr};
    if (file->codec_open && file->codec_open(&stream) != 1)
        throw cli::Failure("the codec cannot be opened (set-up missing or malformed)");
    struct StreamClose {
        voxdb_file* f;
        codec_stream* s;
        ~StreamClose() {
            if (f->codec_close) f->codec_close(s);
        }
    } close_stream{file, &stream};

    std::vector<std::int16_t> samples;
    Json parts = nullptr;
    std::string parts_line;
    if (file->decode_unit_parts) {
        track* t = file->decode_unit_parts(&stream, block, std::int32_t(b.length));
        if (!t) throw cli::Failure("the block does not decode");
        std::vector<std::int16_t> all;
        parts = Json::array();
        parts_line = std::to_string(t->count) + " parts:";
        for (int k = 0; k < t->count; ++k) {
            const int start = k == 0 ? 0 : t->ends[k - 1];
            parts.push_back(t->ends[k]);
            parts_line += " " + std::to_string(t->ends[k]);
            all.insert(all.end(), t->buffers[k], t->buffers[k] + (t->ends[k] - start));
        }
        for (int k = 0; k < t->count; ++k) core::mem_free(t->buffers[k]);
        core::mem_free(t->buffers);
        core::mem_free(t->ends);
        core::mem_free(t);
        if (!has_count) count = all.size() > skip ? all.size() - skip : 0;
        check_span(skip, count, all.size(), "samples");
        samples.assign(all.begin() + long(skip), all.begin() + long(skip + count));
    } else if (file->decode_unit_samples) {
        const std::uint64_t own = catalogue_length(db, b);
        const std::uint64_t bound = own ? own : std::min(block_sample_bound(codec, block, b.length, rate), kMaxDecodedSamples);
        if (!has_count) count = bound > skip ? bound - skip : 0;
        check_span(skip, count, bound, own ? "samples" : "samples its block can hold");
        samples.assign(count, 0);
        const int answer = file->decode_unit_samples(&stream, block, std::int32_t(b.length), std::int32_t(skip),
                                                     samples.data(), std::int32_t(count));
        if (answer != 0) throw cli::Failure("decode error " + std::to_string(answer));
        // Without a catalogue the unit ends at its last sample the decoder wrote (it zero-fills the rest).
        if (!own && !has_count)
            while (!samples.empty() && samples.back() == 0) samples.pop_back();
    } else {
        throw cli::Failure("the database's codec has no decode function");
    }

    std::string error;
    if (!write_wav(out_path, samples, static_cast<int>(rate), &error)) throw cli::Failure(error);
    std::FILE* report = out_path == "-" ? stderr : stdout;
    if (is_json) {
        const std::string text = json_text({{"block", {{"offset_bytes", b.offset}, {"length_bytes", b.length}}},
                                            {"codec", codec},
                                            {"part_ends_samples", parts},
                                            {"skip_samples", skip},
                                            {"sample_count", samples.size()},
                                            {"sample_rate_hz", rate},
                                            {"duration_ms", 1000.0 * double(samples.size()) / rate},
                                            {"wav", out_path}});
        std::fputs(text.c_str(), report);
    } else {
        if (!parts_line.empty()) std::fprintf(report, "%s\n", parts_line.c_str());
        std::fprintf(report, "%zu samples at %u Hz written to %s\n", samples.size(), rate, out_path.c_str());
    }
    return 0;
}

}  // namespace brisela::tools
