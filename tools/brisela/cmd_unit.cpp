// brisela unit --voice V --block OFFSET:LENGTH [--skip S] [--count C] OUT.wav:
// decodes one stored block of the voice's database through the codec
// functions the plug-in installed, as a host does (open a stream, decode,
// close), and writes the samples as a 16-bit mono WAV file.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/core.h"
#include "tools/brisela/commands.h"
#include "tools/testhost/testhost.h"
#include "tools/wav/wav_file.h"

namespace brisela::tools {
namespace {

constexpr char kUnitUsage[] =
    "usage: brisela unit [--voice PATH] --block OFFSET:LENGTH [--skip S] [--count C] OUT.wav\n"
    "  OFFSET: byte offset of the block in the database file; --count defaults to 5 s of samples\n";

bool parse_block(const std::string& text, unsigned long long* offset, unsigned long long* length) {
    auto colon = text.find(':');
    if (colon == std::string::npos) return false;
    char* end = nullptr;
    *offset = std::strtoull(text.c_str(), &end, 0);
    if (end != text.c_str() + colon) return false;
    *length = std::strtoull(text.c_str() + colon + 1, &end, 0);
    return *end == '\0' && colon + 1 < text.size();
}

}  // namespace

int run_unit(const Args& args) {
    std::string voice_path = default_voice_dir(), out_path;
    unsigned long long offset = 0, length = 0;
    bool has_block = false;
    long skip = 0, count = -1;
    for (std::size_t k = 0; k < args.size(); ++k) {
        if (args[k] == "--voice" && k + 1 < args.size()) {
            voice_path = args[++k];
        } else if (args[k] == "--block" && k + 1 < args.size()) {
            has_block = parse_block(args[++k], &offset, &length);
            if (!has_block) break;
        } else if (args[k] == "--skip" && k + 1 < args.size()) {
            skip = std::atol(args[++k].c_str());
        } else if (args[k] == "--count" && k + 1 < args.size()) {
            count = std::atol(args[++k].c_str());
        } else if (out_path.empty() && !args[k].empty() && args[k][0] != '-') {
            out_path = args[k];
        } else {
            has_block = false;
            break;
        }
    }
    if (!has_block || out_path.empty() || length > 0x7FFFFFFF || skip < 0 || count < -1) {
        std::fprintf(stderr, "%s", kUnitUsage);
        return 2;
    }
    testhost::Plugin plugin(plugin_path());
    if (!plugin_loaded(plugin)) return 1;
    std::fflush(stdout);
    voice* v = plugin.register_voice(voice_path.c_str());
    if (!v) return 1;
    int status = 0;
    const diphonedb* db = core::value_as_diphonedb(core::features_get(v->feats, "diphonedb"));
    voxdb_file* file = db->file;
    // The header's codec field (offset 40 of the mapping, which starts at the
    // file's first byte): SILK databases at 22050 Hz decode at 24000 Hz.
    const std::uint8_t* h = file->mapping->view;
    std::uint32_t codec = std::uint32_t(h[40]) | std::uint32_t(h[41]) << 8 | std::uint32_t(h[42]) << 16 |
                          std::uint32_t(h[43]) << 24;
    std::uint32_t rate = codec == 14 && file->sample_rate == 22050 ? 24000 : file->sample_rate;
    if (offset + length > file->mapping->length_bytes) {
        std::fprintf(stderr, "brisela unit: block %llu:%llu runs past the mapped %zu bytes\n", offset, length,
                     file->mapping->length_bytes);
        plugin.unregister_voice(v);
        return 1;
    }
    const std::uint8_t* block = file->mapping->view + offset;
    codec_stream stream{file, nullptr, nullptr};
    if (file->codec_open && file->codec_open(&stream) != 1) {
        std::fprintf(stderr, "brisela unit: the codec cannot be opened (set-up missing or malformed)\n");
        plugin.unregister_voice(v);
        return 1;
    }
    std::vector<std::int16_t> samples;
    if (file->decode_unit_parts) {
        track* t = file->decode_unit_parts(&stream, block, std::int32_t(length));
        if (!t) {
            std::fprintf(stderr, "brisela unit: the block does not decode\n");
            status = 1;
        } else {
            std::printf("%d parts:", t->count);
            for (int k = 0; k < t->count; ++k) {
                int start = k == 0 ? 0 : t->ends[k - 1];
                std::printf(" %d", t->ends[k]);
                for (int i = 0; i < t->ends[k] - start; ++i) samples.push_back(t->buffers[k][i]);
            }
            std::printf("\n");
            std::vector<std::int16_t> all = samples;
            std::size_t from = std::min<std::size_t>(std::size_t(skip), all.size());
            std::size_t n = count < 0 ? all.size() - from : std::min<std::size_t>(std::size_t(count), all.size() - from);
            samples.assign(all.begin() + long(from), all.begin() + long(from + n));
            for (int k = 0; k < t->count; ++k) core::mem_free(t->buffers[k]);
            core::mem_free(t->buffers);
            core::mem_free(t->ends);
            core::mem_free(t);
        }
    } else if (file->decode_unit_samples) {
        std::size_t n = count < 0 ? std::size_t(rate) * 5 : std::size_t(count);
        samples.assign(n, 0);
        int answer = file->decode_unit_samples(&stream, block, std::int32_t(length), std::int32_t(skip),
                                               samples.data(), std::int32_t(n));
        if (answer != 0) {
            std::fprintf(stderr, "brisela unit: decode error %d\n", answer);
            status = 1;
        }
    }
    if (file->codec_close) file->codec_close(&stream);
    if (status == 0) {
        std::string error;
        if (!write_wav(out_path, samples, static_cast<int>(rate), &error)) {
            std::fprintf(stderr, "brisela unit: %s\n", error.c_str());
            status = 1;
        } else {
            std::printf("%zu samples at %u Hz written to %s\n", samples.size(), rate, out_path.c_str());
        }
    }
    plugin.unregister_voice(v);
    return status;
}

}  // namespace brisela::tools
