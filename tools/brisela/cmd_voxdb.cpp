// brisela voxdb PATH: what a voice database holds, as the plug-in reads it:
// the header fields, the section directory, the codec and identity, the
// diphone index (count, first and last names) and the position of the
// "content" entry of the name table.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/byte_reader.h"
#include "core/core.h"
#include "tools/brisela/commands.h"
#include "tools/brisela/json_view.h"
#include "tools/cli/output.h"
#include "voice/codecs.h"
#include "voice/voice.h"

namespace brisela::tools {
namespace {

// Covers the codec numbers known to the voice code. Any other number still gets a name, so a
// header with a strange codec can be printed.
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
    // Built from pointer and length because a name that fills all its bytes has no NUL to stop at.
    return std::string(reinterpret_cast<const char*>(entry), n);
}

}  // namespace

cli::CommandSyntax voxdb_syntax() {
    cli::CommandSyntax s;
    s.program = "brisela voxdb";
    s.synopsis = {"[--json] [-o FILE] PATH"};
    s.description =
        "Prints a voice database's header (magic and layout, name, sample rate, codec, identity), its\n"
        "section directory, what the plug-in's reader made of it (codec, identity), the diphone count\n"
        "with the first and last names, and the position of \"content\" in the name table. A file the\n"
        "reader cannot open, or one the voice refuses (another name or identity), exits with status 1\n"
        "and says why. A directory DIR is read as the voice reads it, as the file\n"
        "DIR/vox_es_brisela/1461204773/vox_es_brisela22v. 'voxdb list PATH' lists the diphones and unit\n"
        "blocks.\n";
    s.options = {cli::kJsonOption, cli::kOutputOption};
    s.operand_names = "PATH";
    s.min_operands = s.max_operands = 1;
    return s;
}

int run_voxdb(const cli::ParsedArgs& args) {
    // A directory is read as the loader reads it: its voice file.
    const std::string& given = args.operands()[0];
    const std::string path = voice_database_file(given);
    const bool is_json = args.has("json");
    cli::Output out(args.value("output"));
    // The header is read here directly, apart from the plug-in's reader, so that it can still be
    // shown for a file the reader will not open.
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        // Copied at once, since the calls that follow may change errno.
        const std::string error = std::strerror(errno);
        // The reason is only looked up when the given path was turned into another one, that is,
        // when a directory was resolved to its voice file.
        const std::string layout = path == given ? "" : silent_refusal_reason(given);
        throw cli::Failure("cannot open " + path + ": " + error + (layout.empty() ? "" : " (" + layout + ")"));
    }
    // The 104 header bytes plus room for 13 directory entries of 12 bytes each, 260 bytes in all.
    std::vector<std::uint8_t> head(104 + 13 * 12);
    std::size_t got = std::fread(head.data(), 1, head.size(), f);
    std::fclose(f);
    // Cut down to what was really read, so that the readers below stop at the end of a short file
    // and do not take the zero fill for data.
    head.resize(got);
    core::ByteReader r(head.data(), head.size());
    // The fields are read strictly in file order: magic at 0, name at 4, rate at 36, codec at 40,
    // identity at 44. The next read therefore starts at 48, where the two layouts part.
    std::uint32_t magic = r.read_u32();
    const std::uint8_t* name_field = r.take(32);
    std::uint32_t rate = r.read_u32(), codec = r.read_u32(), identity = r.read_u32();
    // One check covers all the reads above, and it has to come before name_field is used.
    if (r.failed()) throw cli::Failure(path + ": shorter than the 104-byte header");
    // At most 31 of the 32 bytes are taken, so a name field without a NUL still ends inside the
    // field.
    std::string name(reinterpret_cast<const char*>(name_field), strnlen(reinterpret_cast<const char*>(name_field), 31));
    // The magic is compared as a little-endian number, so the file's bytes 44 44 58 56 ("DDXV")
    // read as 0x56584444. An unknown magic is reported as such, and its sections are then listed
    // the way layout C has them.
    const bool is_d = magic == 0x56584444u;
    const char* magic_text = magic == 0x56584443u ? "CDXV, layout C" : is_d ? "DDXV, layout D" : "unknown";

    Json sections = Json::array();
    std::string section_lines;
    // Fills the text lines and the JSON array side by side, so both forms show the same sections;
    // nothing is printed until the header has been.
    auto add_section = [&](std::uint32_t id, std::uint32_t offset, std::uint32_t size) {
        // The longest line, with three ten-digit numbers, takes 53 bytes with its NUL.
        char line[96];
        std::snprintf(line, sizeof line, "  id %2u  offset %10u  size %10u\n", id, offset, size);
        section_lines += line;
        sections.push_back({{"id", id}, {"offset_bytes", offset}, {"size_bytes", size}});
    };
    std::uint32_t version = 0, count = 0;
    bool is_cut = false;
    if (is_d) {
        version = r.read_u32();
        count = r.read_u32();
        // Layout D keeps its directory after the 104-byte header. For a shorter file the clamped
        // start and the size 0 give an empty reader, so its first read fails and the directory
        // counts as cut.
        core::ByteReader dir(head.data() + std::min<std::size_t>(104, head.size()),
                             head.size() > 104 ? head.size() - 104 : 0);
        // No more than the 13 entries that head has room for are listed, while the printed count
        // is the one stored in the file.
        for (std::uint32_t k = 0; k < count && k < 13; ++k) {
            std::uint32_t id = dir.read_u32(), offset = dir.read_u32(), size = dir.read_u32();
            // Checked after all three reads, so a half entry is not listed: a 120-byte file has 16
            // directory bytes, which give one entry and then the cut mark.
            if (dir.failed()) {
                is_cut = true;
                break;
            }
            add_section(id, offset, size);
        }
    } else {
        // Layout C stores no ids. Its table is seven pairs of offset and size from byte 48 to 104,
        // and the position in the table is the section's id.
        for (std::uint32_t id = 1; id <= 7; ++id) {
            std::uint32_t offset = r.read_u32(), size = r.read_u32();
            add_section(id, offset, size);
        }
    }

    voxdb_file* file = vox::voxdb_open(path.c_str());
    // Only asked once the reader has opened the file; opening and being accepted by the voice are
    // separate answers, and both are reported.
    const std::string refusal = file ? silent_refusal_reason(given) : "";
    Json doc;
    if (is_json) {
        doc["file"] = path;
        doc["header"] = {{"magic", magic_text},
                         {"name", name},
                         {"sample_rate_hz", rate},
                         {"codec", codec},
                         {"codec_name", codec_name(codec)},
                         {"identity", identity}};
        if (is_d) doc["header"]["version"] = version, doc["header"]["section_count"] = count;
        doc["sections"] = sections;
        doc["directory_cut"] = is_cut;
    } else {
        out.print("file: %s\n", path.c_str());
        out.print("header:\n  magic        %s (0x%08X)\n  name         \"%s\"\n  sample_rate  %u\n  codec        %u (%s)\n"
                  "  identity     %u\n",
                  magic_text, magic, name.c_str(), rate, codec, codec_name(codec), identity);
        out.print("sections:\n");
        if (is_d) out.print("  version %u, %u entries\n", version, count);
        out.write(section_lines);
        if (is_cut) out.print("  (directory cut off)\n");
    }
    // The header and sections are still delivered, and in JSON "opened" is null. The output is
    // finished before the throw so that this report is complete despite the exit status.
    if (!file) {
        if (is_json) {
            doc["opened"] = nullptr;
            out.write(json_text(doc));
        }
        out.finish();
        throw cli::Failure("the plug-in's reader cannot open " + path);
    }

    std::string first, last;
    // The index is an array of entries of fixed size, so the last one is found by multiplication.
    // The test for a count above 0 also keeps the unsigned count - 1 from wrapping round.
    if (file->section3 && file->diphone_count > 0) {
        first = entry_name(file->section3);
        last = entry_name(file->section3 + (file->diphone_count - 1) * kDiphoneEntryBytes);
    }
    // Stays -1 when the name table is absent or has no such entry.
    long content = -1;
    for (std::size_t k = 0; file->section7 && k < file->name_count; ++k) {
        // Eight bytes take in the closing NUL, so only the exact name matches and "contents" does
        // not. The first match ends the search.
        if (std::memcmp(file->section7 + k * kNameEntryBytes, "content", 8) == 0) {
            content = long(k);
            break;
        }
    }
    if (is_json) {
        // The codec name here is again derived from the header's number, while the identity,
        // sample rate and counts come from the opened database.
        doc["opened"] = {{"codec_name", codec_name(codec)},
                         {"identity", file->identity},
                         {"sample_rate_hz", file->sample_rate},
                         {"diphone_count", file->diphone_count},
                         {"first_diphone", file->diphone_count > 0 ? Json(first) : Json(nullptr)},
                         {"last_diphone", file->diphone_count > 0 ? Json(last) : Json(nullptr)},
                         {"name_count", file->name_count},
                         {"content_index", content}};
        doc["voice_accepts"] = refusal.empty();
        doc["refusal"] = refusal.empty() ? Json(nullptr) : Json(refusal);
        out.write(json_text(doc));
    } else {
        out.print("opened: codec %s, identity %u, sample rate %u\n", codec_name(codec), file->identity,
                  file->sample_rate);
        out.print("diphones: %zu", file->diphone_count);
        if (file->section3 && file->diphone_count > 0) out.print(", first \"%s\", last \"%s\"", first.c_str(), last.c_str());
        out.print("\n");
        out.print("names: %zu, \"content\" at %ld\n", file->name_count, content);
    }
    // Closed only after the last use of its fields; first and last are copies and do not point
    // into the database.
    vox::voxdb_close(file);
    out.finish();
    // A refusal by the voice becomes the exit status only now, with the whole report written and
    // the database closed.
    if (!refusal.empty()) throw cli::Failure(refusal);
    return 0;
}

}  // namespace brisela::tools
