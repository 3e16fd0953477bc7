// brisela voxdb PATH: what a voice database holds, as the plug-in reads it:
// the header fields, the section directory, the codec and identity, the
// diphone index (count, first and last names) and the position of the
// "content" entry of the name table.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/byte_reader.h"
#include "core/core.h"
#include "tools/brisela/commands.h"
#include "voice/codecs.h"
#include "voice/voice.h"

namespace brisela::tools {
namespace {

constexpr char kVoxdbUsage[] = "usage: brisela voxdb PATH\n";

const char* codec_name(std::uint32_t codec) {
    switch (codec) {
    case vox::kCodecPcm16: return "pcm16";
    case vox::kCodecVorbis: return "vorbis";
    case vox::kCodecVorbisXor: return "vorbis_xor";
    case vox::kCodecSilkXor: return "silk_xor";
    default: return "unknown";
    }
}

// An index entry's name: up to its NUL, never past its 20 bytes.
std::string entry_name(const std::uint8_t* entry) {
    std::size_t n = 0;
    while (n < kDiphoneEntryBytes && entry[n]) ++n;
    return std::string(reinterpret_cast<const char*>(entry), n);
}

}  // namespace

int run_voxdb(const Args& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "%s", kVoxdbUsage);
        return 2;
    }
    const std::string& path = args[0];
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        std::fprintf(stderr, "brisela voxdb: cannot open %s\n", path.c_str());
        return 1;
    }
    std::vector<std::uint8_t> head(104 + 13 * 12);
    std::size_t got = std::fread(head.data(), 1, head.size(), f);
    std::fclose(f);
    head.resize(got);
    core::ByteReader r(head.data(), head.size());
    std::uint32_t magic = r.read_u32();
    const std::uint8_t* name_field = r.take(32);
    std::uint32_t rate = r.read_u32(), codec = r.read_u32(), identity = r.read_u32();
    if (r.failed()) {
        std::fprintf(stderr, "brisela voxdb: %s: shorter than the 104-byte header\n", path.c_str());
        return 1;
    }
    std::string name(reinterpret_cast<const char*>(name_field), strnlen(reinterpret_cast<const char*>(name_field), 31));
    bool is_d = magic == 0x56584444u;
    std::printf("file: %s\n", path.c_str());
    std::printf("header:\n  magic        %s (0x%08X)\n  name         \"%s\"\n  sample_rate  %u\n  codec        %u (%s)\n"
                "  identity     %u\n",
                magic == 0x56584443u ? "CDXV, layout C" : is_d ? "DDXV, layout D" : "unknown", magic, name.c_str(),
                rate, codec, codec_name(codec), identity);
    std::printf("sections:\n");
    if (is_d) {
        std::uint32_t version = r.read_u32(), count = r.read_u32();
        std::printf("  version %u, %u entries\n", version, count);
        core::ByteReader dir(head.data() + std::min<std::size_t>(104, head.size()),
                             head.size() > 104 ? head.size() - 104 : 0);
        for (std::uint32_t k = 0; k < count && k < 13; ++k) {
            std::uint32_t id = dir.read_u32(), offset = dir.read_u32(), size = dir.read_u32();
            if (dir.failed()) {
                std::printf("  (directory cut off)\n");
                break;
            }
            std::printf("  id %2u  offset %10u  size %10u\n", id, offset, size);
        }
    } else {
        for (std::uint32_t id = 1; id <= 7; ++id) {
            std::uint32_t offset = r.read_u32(), size = r.read_u32();
            std::printf("  id %2u  offset %10u  size %10u\n", id, offset, size);
        }
    }

    voxdb_file* file = vox::voxdb_open(path.c_str());
    if (!file) {
        std::printf("the plug-in cannot open this file\n");
        return 1;
    }
    std::printf("opened: codec %s, identity %u, sample rate %u\n", codec_name(codec), file->identity,
                file->sample_rate);
    std::printf("diphones: %zu", file->diphone_count);
    if (file->section3 && file->diphone_count > 0) {
        std::printf(", first \"%s\", last \"%s\"", entry_name(file->section3).c_str(),
                    entry_name(file->section3 + (file->diphone_count - 1) * kDiphoneEntryBytes).c_str());
    }
    std::printf("\n");
    long content = -1;
    for (std::size_t k = 0; file->section7 && k < file->name_count; ++k) {
        if (std::memcmp(file->section7 + k * kNameEntryBytes, "content", 8) == 0) {
            content = long(k);
            break;
        }
    }
    std::printf("names: %zu, \"content\" at %ld\n", file->name_count, content);
    vox::voxdb_close(file);
    return 0;
}

}  // namespace brisela::tools
