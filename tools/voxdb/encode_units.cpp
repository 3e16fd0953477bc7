// Stored audio units for the voice database writer: blocks of the four
// codings, the codec set-up, Vorbis through the vorbisref helper process and
// SILK frames from a stand-alone stream (`voxdb units` is units_command.cpp).
#include "tools/voxdb/encode_units.h"
#include "tools/silk_stream.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tools/testhost/host_os.h"
#include "voice/codecs.h"
#include "voice/editions.h"
#include "voice/scramble.h"

namespace brisela::tools {

namespace {

// Low byte first, whatever the host's byte order: 0x1234 becomes 34 12. Bits above the 16th are
// dropped without notice, so a length has to be checked against 0xFFFF before it comes here.
void put_u16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void put_u32(Bytes& b, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

// Replaces whatever out held. An empty file counts as a success and gives an empty buffer; only a
// failed open or a stream gone bad returns false.
bool read_whole_file(const std::string& path, Bytes* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}
bool write_whole_file(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bool(out);
}

// Runs the helper with the arguments, waits for it; true when it answered 0.
bool run_helper(const std::vector<std::string>& args, std::string* error) {
    // args[0] is the helper's subcommand and also names the failed step in the error text, so args
    // must not be empty. Every argument is quoted, since the command travels as one line and a
    // path may hold spaces.
    std::string helper = vorbisref_path();
    std::string line = testhost::quote_argument(helper);
    for (const std::string& a : args) line += " " + testhost::quote_argument(a);
    testhost::CommandResult r = testhost::run_command(line);
    if (r.status != 0) {
        *error = helper + " " + args[0] + " failed" + (r.out.empty() ? "" : ": " + r.out);
        return false;
    }
    return true;
}

// Reads the helper's files without an error check at each step. A read that does not fit returns
// zero or nothing, leaves pos where it was and clears ok, which no later read sets again, so a
// caller can chain reads and test ok at the end. pos never passes b.size(), so the subtraction in
// the length tests cannot wrap. The cursor only refers to the buffer, which must outlive it.
struct Cursor {
    const Bytes& b;
    std::size_t pos = 0;
    bool ok = true;
    std::uint32_t u32() {
        if (b.size() - pos < 4) {
            ok = false;
            return 0;
        }
        std::uint32_t v = 0;
        // Goes from the highest byte down, the reverse of put_u32: 34 12 00 00 gives 0x1234.
        for (int k = 3; k >= 0; --k) v = (v << 8) | b[pos + std::size_t(k)];
        pos += 4;
        return v;
    }
    Bytes bytes(std::size_t n) {
        if (b.size() - pos < n) {
            ok = false;
            return {};
        }
        Bytes out(b.begin() + static_cast<long>(pos), b.begin() + static_cast<long>(pos + n));
        pos += n;
        return out;
    }
};

// The part ends a block is to store. Explicit ends come back unchecked; without them the unit is
// one part, so 300 samples give {300} and an empty unit gives {0}. The limit of 65535 comes from
// the 16-bit width of an end.
std::vector<std::uint16_t> ends_of(const PcmUnit& unit) {
    if (!unit.ends.empty()) return unit.ends;
    if (unit.samples.size() > 0xFFFF) throw std::invalid_argument("a unit holds at most 65535 samples");
    return {static_cast<std::uint16_t>(unit.samples.size())};
}

}  // namespace

// Layout: u16 part count, the ends, then the samples. Five samples with ends {2, 5} give 02 00, 02
// 00 05 00 and 10 bytes of samples, 16 bytes in all.
Bytes pcm16_block(const PcmUnit& unit) {
    std::vector<std::uint16_t> ends = ends_of(unit);
    if (ends.size() > 0xFFFF) throw std::invalid_argument("too many parts");
    Bytes b;
    put_u16(b, static_cast<std::uint32_t>(ends.size()));
    for (std::uint16_t e : ends) put_u16(b, e);
    // The last end, not the sample vector, decides how much is stored: samples after it are left
    // out, and an end past the vector is refused because the loop below would read beyond it.
    std::size_t total = ends.empty() ? 0 : ends.back();
    if (total > unit.samples.size()) throw std::invalid_argument("ends run past the samples");
    for (std::size_t k = 0; k < total; ++k) put_u16(b, static_cast<std::uint16_t>(unit.samples[k]));
    return b;
}

// The ends count samples, not packets. The block holds no packet count, so only its length tells
// where the packets stop.
Bytes vorbis_block(const std::vector<std::uint16_t>& ends, const std::vector<Bytes>& packets) {
    Bytes b;
    put_u16(b, static_cast<std::uint32_t>(ends.size()));
    for (std::uint16_t e : ends) put_u16(b, e);
    put_u32(b, 0);  // not read by the decoder
    for (const Bytes& p : packets) {
        if (p.size() > 0xFFFF) throw std::invalid_argument("a Vorbis packet above 65535 bytes");
        put_u16(b, static_cast<std::uint32_t>(p.size()));
        b.insert(b.end(), p.begin(), p.end());
    }
    return b;
}

// Each packet is scrambled by a call of its own, on a copy because the input is const. The size
// byte stays plain, so the packets can be stepped through before anything is unscrambled. No part
// ends are stored in this coding.
Bytes vorbis_xor_block(const std::vector<Bytes>& packets, std::uint32_t identity) {
    Bytes b;
    for (const Bytes& p : packets) {
        if (p.size() > 0xFF) throw std::invalid_argument("a scrambled Vorbis packet above 255 bytes");
        b.push_back(static_cast<std::uint8_t>(p.size()));
        Bytes copy = p;
        vox::scramble_block(identity, copy.data(), copy.size());
        b.insert(b.end(), copy.begin(), copy.end());
    }
    return b;
}

// Built like vorbis_xor_block, but with a plain u16 size, as a frame may be longer than one byte
// can tell.
Bytes silk_xor_block(const std::vector<Bytes>& frames, std::uint32_t identity) {
    Bytes b;
    for (const Bytes& f : frames) {
        if (f.size() > vox::kSilkMaxFrameBytes) throw std::invalid_argument("a SILK frame above 5120 bytes");
        put_u16(b, static_cast<std::uint32_t>(f.size()));
        Bytes copy = f;
        vox::scramble_block(identity, copy.data(), copy.size());
        b.insert(b.end(), copy.begin(), copy.end());
    }
    return b;
}

Bytes vorbis_setup_section(const std::vector<Bytes>& headers) {
    if (headers.size() != 3) throw std::invalid_argument("three header packets");
    Bytes b;
    for (const Bytes& h : headers) {
        if (h.size() > 0xFFFF) throw std::invalid_argument("a header packet above 65535 bytes");
        put_u16(b, static_cast<std::uint32_t>(h.size()));
        b.insert(b.end(), h.begin(), h.end());
    }
    return b;
}

// Here the size fields are scrambled along with the packets, unlike in the blocks: the section has
// to be unscrambled as a whole before the first size can be read.
Bytes vorbis_xor_setup_section(const std::vector<Bytes>& headers, std::uint32_t identity) {
    Bytes b = vorbis_setup_section(headers);
    vox::scramble_block(identity, b.data(), b.size());
    return b;
}

#ifndef BRISELA_INSTALLED_HELPER_DIR
// Must be a string literal, since vorbisref_path joins it to "/" at compile time. The default "."
// leads back to the program's own directory.
#define BRISELA_INSTALLED_HELPER_DIR "."
#endif

// Beside the running program in a build tree; at the install layout's helper
// directory once installed.
std::string vorbisref_path() {
    // The environment variable wins and is returned as it stands, with no test that the file
    // exists.
    if (const char* p = std::getenv("BRISELA_VORBISREF")) return p;
    const std::string dir = testhost::executable_dir();
    std::string beside = testhost::program_path(dir, "vorbisref");
    // Opening the file for reading serves as the test that it exists. The installed path below is
    // returned without such a test.
    if (std::FILE* f = std::fopen(beside.c_str(), "rb")) {
        std::fclose(f);
        return beside;
    }
    return testhost::program_path(dir + "/" BRISELA_INSTALLED_HELPER_DIR, "vorbisref");
}

// Writes one raw file per unit and runs the helper once over all of them. The helper writes its
// streams in argument order, so packets[u] belongs to units[u], and all units share the one set of
// headers.
bool vorbis_encode(const std::vector<PcmUnit>& units, std::uint32_t sample_rate, float quality,
                   VorbisStreams* out, std::string* error) {
    testhost::ScratchDir dir("voxdb-units");
    if (!dir.ok()) {
        *error = "cannot make a scratch directory";
        return false;
    }
    std::string packets_path = dir.path() + "/units.pkt";
    std::vector<std::string> args = {"encode", std::to_string(sample_rate), std::to_string(quality), packets_path};
    for (std::size_t u = 0; u < units.size(); ++u) {
        Bytes raw;
        for (std::int16_t s : units[u].samples) put_u16(raw, static_cast<std::uint16_t>(s));
        // 2048 zero samples of two bytes each: a unit of 100 samples becomes a file of 200 + 4096
        // = 4296 bytes. units itself is unchanged, so the sample counts encode_units records leave
        // the padding out.
        raw.resize(raw.size() + 2 * 2048, 0);
        std::string path = dir.path() + "/unit" + std::to_string(u) + ".raw";
        if (!write_whole_file(path, raw)) {
            *error = "cannot write " + path;
            return false;
        }
        args.push_back(path);
    }
    if (!run_helper(args, error)) return false;
    Bytes file;
    if (!read_whole_file(packets_path, &file)) {
        *error = "no packet file";
        return false;
    }
    Cursor c{file};
    std::uint32_t streams = c.u32();
    out->headers.clear();
    out->packets.clear();
    for (int k = 0; k < 3; ++k) out->headers.push_back(c.bytes(c.u32()));
    // Testing ok in both loops ends them at the first short read; a damaged count could otherwise
    // add empty packets up to four billion times.
    for (std::uint32_t s = 0; s < streams && c.ok; ++s) {
        std::vector<Bytes> packets;
        std::uint32_t count = c.u32();
        for (std::uint32_t p = 0; p < count && c.ok; ++p) packets.push_back(c.bytes(c.u32()));
        out->packets.push_back(std::move(packets));
    }
    // The stream count must match too, because encode_units indexes packets by unit number. After
    // a false return, out may hold part of the streams.
    if (!c.ok || out->packets.size() != units.size()) {
        *error = "malformed packet file";
        return false;
    }
    return true;
}

bool vorbis_reference_decode(const VorbisStreams& streams, std::vector<std::vector<std::int16_t>>* out,
                             std::string* error) {
    testhost::ScratchDir dir("voxdb-units");
    if (!dir.ok()) {
        *error = "cannot make a scratch directory";
        return false;
    }
    Bytes file;
    // Builds the same packet file that vorbis_encode reads back. No header count is written, and
    // the helper reads exactly three, so streams.headers must hold three.
    put_u32(file, static_cast<std::uint32_t>(streams.packets.size()));
    for (const Bytes& h : streams.headers) {
        put_u32(file, static_cast<std::uint32_t>(h.size()));
        file.insert(file.end(), h.begin(), h.end());
    }
    for (const auto& packets : streams.packets) {
        put_u32(file, static_cast<std::uint32_t>(packets.size()));
        for (const Bytes& p : packets) {
            put_u32(file, static_cast<std::uint32_t>(p.size()));
            file.insert(file.end(), p.begin(), p.end());
        }
    }
    std::string in_path = dir.path() + "/in.pkt", out_path = dir.path() + "/out.raw";
    if (!write_whole_file(in_path, file)) {
        *error = "cannot write " + in_path;
        return false;
    }
    if (!run_helper({"decode", in_path, out_path}, error)) return false;
    Bytes decoded;
    if (!read_whole_file(out_path, &decoded)) {
        *error = "no decoded file";
        return false;
    }
    Cursor c{decoded};
    out->clear();
    // The decoded file has no stream count of its own; the number of streams handed in says how
    // many to read.
    for (std::size_t s = 0; s < streams.packets.size() && c.ok; ++s) {
        std::uint32_t n = c.u32();
        Bytes raw = c.bytes(2 * std::size_t{n});
        std::vector<std::int16_t> samples(n);
        // After a short read raw is empty while n may not be, so the test of ok keeps the loop
        // from indexing it. The bytes FE FF join to 0xFFFE, which is sample -2.
        for (std::uint32_t k = 0; k < n && c.ok; ++k)
            samples[k] = static_cast<std::int16_t>(raw[2 * k] | (raw[2 * k + 1] << 8));
        out->push_back(std::move(samples));
    }
    if (!c.ok) {
        *error = "malformed decoded file";
        return false;
    }
    return true;
}

bool read_silk_stream(const Bytes& stream, std::vector<Bytes>* frames, std::string* error) {
    bool cut = false;
    // The splitter reports a cut apart from its result: it can succeed and still set cut. Both
    // cases are refused here, each with its own message.
    if (!split_silk_stream(stream, *frames, &cut)) {
        *error = "not a SILK stream";
        return false;
    }
    if (cut) {
        *error = "SILK stream cut inside a frame";
        return false;
    }
    return true;
}

// Works in two steps: the switch fills blocks and sample_counts side by side, then the last loop
// joins the blocks. The units and blocks of out are filled only in that last step, so they stay
// empty after a false return.
bool encode_units(std::uint32_t codec, std::uint32_t sample_rate, std::uint32_t identity,
                  const std::vector<PcmUnit>& pcm, const EncodeOptions& options, EncodedUnits* out,
                  std::string* error) {
    out->setup.clear();
    out->blocks.clear();
    out->units.clear();
    std::vector<Bytes> blocks;
    std::vector<std::uint32_t> sample_counts;
    // The block builders report oversized input by throwing std::invalid_argument; it is turned
    // into the error text here, so callers need only test the result.
    try {
        switch (codec) {
        case vox::kCodecPcm16:
            for (const PcmUnit& u : pcm) {
                blocks.push_back(pcm16_block(u));
                // Counts the samples the block really stores: six samples with ends {2, 5} count
                // as 5.
                sample_counts.push_back(ends_of(u).empty() ? 0 : ends_of(u).back());
            }
            break;
        case vox::kCodecVorbis:
        case vox::kCodecVorbisXor: {
            VorbisStreams streams;
            if (!vorbis_encode(pcm, sample_rate, options.vorbis_quality, &streams, error)) return false;
            bool is_scrambled = codec == vox::kCodecVorbisXor;
            // Only the two Vorbis codings fill setup; for the others it stays empty.
            out->setup = is_scrambled ? vorbis_xor_setup_section(streams.headers, identity)
                                      : vorbis_setup_section(streams.headers);
            for (std::size_t u = 0; u < pcm.size(); ++u) {
                blocks.push_back(is_scrambled ? vorbis_xor_block(streams.packets[u], identity)
                                              : vorbis_block(ends_of(pcm[u]), streams.packets[u]));
                sample_counts.push_back(static_cast<std::uint32_t>(pcm[u].samples.size()));
            }
            break;
        }
        case vox::kCodecSilkXor:
            for (const auto& frames : options.silk_units) {
                blocks.push_back(silk_xor_block(frames, identity));
                // The zero keeps sample_counts as long as blocks, which the last loop indexes
                // together.
                sample_counts.push_back(0);
            }
            break;
        default: *error = "unknown codec " + std::to_string(codec); return false;
        }
    } catch (const std::invalid_argument& e) {
        *error = e.what();
        return false;
    }
    for (std::size_t u = 0; u < blocks.size(); ++u) {
        // The offset is the size of the area before this block is appended: blocks of 16 and 10
        // bytes get offsets 0 and 16.
        out->units.push_back({static_cast<std::uint32_t>(out->blocks.size()),
                              static_cast<std::uint32_t>(blocks[u].size()), sample_counts[u]});
        out->blocks.insert(out->blocks.end(), blocks[u].begin(), blocks[u].end());
    }
    return true;
}

void add_units(VoxdbPlan& plan, const EncodedUnits& units) {
    // The old sections go first, so that the plan does not end up with two of the same number.
    plan.remove(1).remove(2);
    // Section 1 first, so that it stays the first section of the file.
    plan.sections.insert(plan.sections.begin(), VoxdbSection{1, units.blocks, {}, {}});
    // begin() + 1 is valid even for a plan that was empty, as section 1 has just been inserted.
    // Section 2 is added even when setup is empty.
    plan.sections.insert(plan.sections.begin() + 1, VoxdbSection{2, units.setup, {}, {}});
}

}  // namespace brisela::tools
