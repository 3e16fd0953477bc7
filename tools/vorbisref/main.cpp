// vorbisref: the Vorbis encoder of the database writer and the float
// reference decoder of the tests. It runs as a process of its own because the
// float Vorbis library and the integer decoder the plug-in links define the
// same function names; one process never holds both.
//
//   vorbisref encode RATE QUALITY OUT.pkt IN.raw...   one stream per input file
//   vorbisref decode IN.pkt OUT.raw                   16-bit reference samples
//
// IN.raw: 16-bit little-endian mono samples. Packet file (little-endian u32s):
//   u32 stream count S
//   3 x {u32 size; bytes}              header packets, shared by all streams
//   S x {u32 packet count P; P x {u32 size; bytes}}
// Every stream is encoded by a fresh encoder with the same settings, so the
// three header packets are the same for all; the encoder checks that they are.
// The decoder hands each packet over with granule position 0, packet number 0
// and the end-of-stream flag on the last packet of a stream, as the plug-in
// does, and writes per stream {u32 sample count; samples}, each float sample
// scaled by 32768, rounded and clipped to 16 bits.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>

namespace {

using Bytes = std::vector<unsigned char>;

bool read_file(const char* path, Bytes* out) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    unsigned char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out->insert(out->end(), buf, buf + n);
    std::fclose(f);
    return true;
}

void put_u32(Bytes& b, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<unsigned char>(v >> (8 * k)));
}

struct Cursor {
    const Bytes& b;
    std::size_t pos = 0;
    bool ok = true;
    std::uint32_t u32() {
        if (b.size() - pos < 4) { ok = false; return 0; }
        std::uint32_t v = 0;
        for (int k = 3; k >= 0; --k) v = (v << 8) | b[pos + std::size_t(k)];
        pos += 4;
        return v;
    }
    Bytes bytes(std::size_t n) {
        if (b.size() - pos < n) { ok = false; return {}; }
        Bytes out(b.begin() + long(pos), b.begin() + long(pos + n));
        pos += n;
        return out;
    }
};

int fail(const char* what) {
    std::fprintf(stderr, "vorbisref: %s\n", what);
    return 1;
}

int encode(long rate, float quality, const char* out_path, int file_count, char** in_paths) {
    Bytes out;
    put_u32(out, std::uint32_t(file_count));
    Bytes first_headers;
    std::vector<Bytes> bodies;
    for (int s = 0; s < file_count; ++s) {
        Bytes raw;
        if (!read_file(in_paths[s], &raw)) return fail("cannot read an input file");
        long n = long(raw.size() / 2);
        vorbis_info vi;
        vorbis_info_init(&vi);
        if (vorbis_encode_init_vbr(&vi, 1, rate, quality) != 0) return fail("encoder set-up refused");
        vorbis_comment vc;
        vorbis_comment_init(&vc);
        vorbis_dsp_state vd;
        vorbis_analysis_init(&vd, &vi);
        vorbis_block vb;
        vorbis_block_init(&vd, &vb);
        ogg_packet h[3];
        vorbis_analysis_headerout(&vd, &vc, &h[0], &h[1], &h[2]);
        Bytes headers;
        for (auto& p : h) {
            put_u32(headers, std::uint32_t(p.bytes));
            headers.insert(headers.end(), p.packet, p.packet + p.bytes);
        }
        if (s == 0) first_headers = headers;
        else if (headers != first_headers) return fail("header packets differ between streams");

        if (n > 0) {
            float** buf = vorbis_analysis_buffer(&vd, int(n));
            for (long k = 0; k < n; ++k) {
                auto v = std::int16_t(raw[2 * std::size_t(k)] | (raw[2 * std::size_t(k) + 1] << 8));
                buf[0][k] = float(v) / 32768.0f;
            }
            vorbis_analysis_wrote(&vd, int(n));
        }
        vorbis_analysis_wrote(&vd, 0);
        std::vector<Bytes> packets;
        ogg_packet op;
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op)) packets.emplace_back(op.packet, op.packet + op.bytes);
        }
        Bytes body;
        put_u32(body, std::uint32_t(packets.size()));
        for (auto& p : packets) {
            put_u32(body, std::uint32_t(p.size()));
            body.insert(body.end(), p.begin(), p.end());
        }
        bodies.push_back(body);
        vorbis_block_clear(&vb);
        vorbis_dsp_clear(&vd);
        vorbis_comment_clear(&vc);
        vorbis_info_clear(&vi);
    }
    if (file_count == 0) return fail("no input");
    out.insert(out.end(), first_headers.begin(), first_headers.end());
    for (auto& b : bodies) out.insert(out.end(), b.begin(), b.end());
    std::FILE* f = std::fopen(out_path, "wb");
    if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size()) return fail("cannot write the output");
    std::fclose(f);
    return 0;
}

ogg_packet make_packet(Bytes& b, bool is_first, bool is_last) {
    ogg_packet op;
    op.packet = b.data();
    op.bytes = long(b.size());
    op.b_o_s = is_first;
    op.e_o_s = is_last;
    op.granulepos = 0;
    op.packetno = 0;
    return op;
}

int decode(const char* in_path, const char* out_path) {
    Bytes in;
    if (!read_file(in_path, &in)) return fail("cannot read the packet file");
    Cursor c{in};
    std::uint32_t streams = c.u32();
    vorbis_info vi;
    vorbis_info_init(&vi);
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    for (int k = 0; k < 3; ++k) {
        Bytes h = c.bytes(c.u32());
        if (!c.ok) return fail("short packet file");
        ogg_packet op = make_packet(h, k == 0, false);
        if (vorbis_synthesis_headerin(&vi, &vc, &op) != 0) return fail("header packet refused");
    }
    Bytes out;
    for (std::uint32_t s = 0; s < streams; ++s) {
        vorbis_dsp_state vd;
        vorbis_synthesis_init(&vd, &vi);
        vorbis_block vb;
        vorbis_block_init(&vd, &vb);
        std::uint32_t count = c.u32();
        std::vector<std::int16_t> samples;
        for (std::uint32_t p = 0; p < count; ++p) {
            Bytes b = c.bytes(c.u32());
            if (!c.ok) return fail("short packet file");
            ogg_packet op = make_packet(b, false, p + 1 == count);
            if (vorbis_synthesis(&vb, &op) == 0) vorbis_synthesis_blockin(&vd, &vb);
            float** pcm;
            int ready;
            while ((ready = vorbis_synthesis_pcmout(&vd, &pcm)) > 0) {
                for (int k = 0; k < ready; ++k) {
                    long v = std::lround(pcm[0][k] * 32768.0f);
                    samples.push_back(std::int16_t(v > 32767 ? 32767 : v < -32768 ? -32768 : v));
                }
                vorbis_synthesis_read(&vd, ready);
            }
        }
        put_u32(out, std::uint32_t(samples.size()));
        for (std::int16_t v : samples) {
            out.push_back(static_cast<unsigned char>(v & 0xFF));
            out.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
        }
        vorbis_block_clear(&vb);
        vorbis_dsp_clear(&vd);
    }
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    std::FILE* f = std::fopen(out_path, "wb");
    if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size()) return fail("cannot write the output");
    std::fclose(f);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 5 && std::strcmp(argv[1], "encode") == 0)
        return encode(std::atol(argv[2]), float(std::atof(argv[3])), argv[4], argc - 5, argv + 5);
    if (argc == 4 && std::strcmp(argv[1], "decode") == 0) return decode(argv[2], argv[3]);
    std::fprintf(stderr,
                 "usage: vorbisref encode RATE QUALITY OUT.pkt IN.raw...\n"
                 "       vorbisref decode IN.pkt OUT.raw\n");
    return 2;
}
