// Voice benchmarks: the half cost of the join cost (calls per second), the
// diphone graph of a long utterance (candidates per second), and the decoding
// of stored units per codec (units per second and the real-time factor:
// seconds of audio decoded per second). Inputs come from seeded generators
// and the database writer; each benchmark folds its output into a checksum
// so that a fast wrong answer shows. For the Vorbis codings (8 and 12) the
// integer Vorbis library is also timed on its own, called directly on the
// same header and unit packets (unscrambled beforehand), and a table after
// the run sets the plug-in's decode time beside the library's.
//
//   cmake -S . -B build-v7 -DBRISELA_BENCH=ON && cmake --build build-v7 --target voice_bench vorbisref
//   build-v7/voice_bench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <tremor/ivorbiscodec.h>

#include <ctime>
#include <map>

#include "core/core.h"
#include "tools/testhost/alloc_counter.h"
#include "tools/voxdb/encode_units.h"
#include "voice/codecs.h"
#include "voice/scramble.h"
#include "voice/voice.h"

namespace {
using namespace brisela;

// 24 names, so the graph benchmark can form 24 * 24 = 576 diphones from them. The strings are
// literals, so descriptors may keep the bare pointers.
const char* const kPhones[] = {"a", "e", "i", "o", "u", "p", "t", "k", "b", "d", "g", "m", "n", "l",
                               "r", "rr", "s", "f", "x", "j", "w", "ch", "ll", "pau"};

// Fills a descriptor from the generator. The order of the draws is part of the input: moving,
// adding or removing one shifts every later value, and checksums from before the change no longer
// compare.
segment_desc random_desc(std::mt19937& rng) {
    static const char* kTones[] = {"L*", "L", "H", "NONE"};
    static const char* kSigns[] = {"+", "-"};
    auto pick = [&](auto& t) { return t[rng() % std::size(t)]; };
    segment_desc s{};
    s.name_ll = pick(kPhones);
    s.name_l = pick(kPhones);
    s.name = pick(kPhones);
    s.name_r = pick(kPhones);
    s.name_rr = pick(kPhones);
    // The group bytes take the values 0, 1 and 2, so equal and unequal pairs both occur often.
    for (auto& b : s.group1) b = std::uint8_t(rng() % 3);
    for (auto& b : s.group2) b = std::uint8_t(rng() % 3);
    for (auto& b : s.group3) b = std::uint8_t(rng() % 3);
    for (auto& b : s.group4) b = std::uint8_t(rng() % 3);
    s.label_g = pick(kPhones);
    s.label_h = pick(kPhones);
    s.tone = pick(kTones);
    s.vc = pick(kSigns);
    s.cvox = pick(kSigns);
    s.ctype = pick(kPhones);
    // Gives 0.0 to 99.9 in steps of a tenth; a draw of 437 becomes 43.7.
    s.level = float(rng() % 1000) / 10.0f;
    return s;
}

// The descriptors are made before the loop, so only the cost call and the index arithmetic are
// timed. The sum grows with the number of iterations, so checksums compare only between runs of
// equal count.
void BM_HalfCost(benchmark::State& state) {
    std::mt19937 rng(7);
    std::vector<segment_desc> descs(1024);
    for (auto& d : descs) d = random_desc(rng);
    std::uint64_t sum = 0;
    std::size_t k = 0;
    std::uint64_t allocs = testhost::allocation_count();
    for (auto _ : state) {
        // The mask works as a modulo only because 1024 is a power of two. Call 146 pairs
        // descriptor 146 with (146 * 7 + 3) & 1023 = 1. The indexes differ by 6k + 3, which is
        // odd, so a descriptor never meets itself; the pairs repeat after 1024 calls.
        sum += std::uint64_t(vox::half_cost(descs[k & 1023], descs[(k * 7 + 3) & 1023]));
        ++k;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(std::int64_t(state.iterations()));
    state.counters["allocs_per_call"] =
        double(testhost::allocation_count() - allocs) / double(state.iterations() ? state.iterations() : 1);
    // The remainder keeps the figure small enough for a double counter to hold exactly.
    state.counters["checksum"] = double(sum % 1000003);
}
BENCHMARK(BM_HalfCost);

void BM_GraphBuild(benchmark::State& state) {
    // Every diphone of the phone list exists: one candidate per adjacent pair.
    std::vector<std::string> names;
    for (const char* a : kPhones)
        for (const char* b : kPhones) names.push_back(std::string(a) + "-" + b);
    // Byte order puts '-' before the letters, so "r-a" comes ahead of "rr-a".
    std::sort(names.begin(), names.end());
    // Entries start as zeros because the copy below leaves out the terminator. An entry must hold
    // at least the 7 characters of "pau-pau".
    std::vector<std::uint8_t> index(names.size() * kDiphoneEntryBytes, 0);
    for (std::size_t k = 0; k < names.size(); ++k) std::memcpy(&index[k * kDiphoneEntryBytes], names[k].data(), names[k].size());
    auto* db = core::mem_new<diphonedb>();
    db->name = vox::kVoiceName;
    db->diphone_count = std::int32_t(names.size());
    // The record borrows the vector's storage: the vector must not be resized from here on and
    // must outlive the graph builds.
    db->index = index.data();
    // Five distinct addresses take the place of the join cost functions. They are data, not code,
    // so nothing this benchmark reaches may call through them.
    static int markers[5];
    features* f = core::features_new();
    core::features_set(f, "diphonedb", core::value_from_object(kTypeDiphonedb, db));
    const char* joins[] = {"conc_cost_trill", "conc_cost_vowel", "conc_cost_voiced", "conc_cost_glide",
                           "conc_cost_unvoiced"};
    for (int k = 0; k < 5; ++k) core::features_set(f, joins[k], core::value_from_object(kTypeJoinCostFunc, &markers[k]));
    core::features_set_int(f, "tb_min_distance", 5);
    // The voice is an aggregate on the stack that carries the feature set alone; its other two
    // members stay null.
    voice v{f, nullptr, nullptr};

    std::mt19937 rng(11);
    std::vector<segment_desc> segs(std::size_t(state.range(0)));
    for (auto& s : segs) s = random_desc(rng);
    std::int64_t candidates = 0, marks = 0;
    std::uint64_t allocs = testhost::allocation_count();
    for (auto _ : state) {
        // Building, summing the marks and deleting all fall inside the timed loop, so the rate
        // covers a graph's whole life. Deleting in each round also keeps memory from growing with
        // the iterations.
        diphone_graph* g = brisela_diphone_graph_build(&v, segs.data(), std::int32_t(segs.size()));
        candidates += g->candidate_count;
        for (std::int32_t k = 0; k < g->candidate_count; ++k) marks += g->candidates[k].tb_mark;
        vox::diphone_graph_delete(g);
    }
    // Items are candidates, not graphs, which makes the reported rate candidates per second.
    state.SetItemsProcessed(candidates);
    state.counters["candidates_per_graph"] = double(candidates) / double(state.iterations());
    state.counters["marks_per_graph"] = double(marks) / double(state.iterations());
    state.counters["allocs_per_graph"] =
        double(testhost::allocation_count() - allocs) / double(state.iterations() ? state.iterations() : 1);
    core::features_delete(f);
}
BENCHMARK(BM_GraphBuild)->Arg(2000);

// Counts the CPU time of the calling thread, so waiting and other threads stay out. Only the
// difference of two readings has a meaning.
double thread_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// CPU seconds per unit of the last run: {codec, 0} the plug-in's decode call, {codec, 1} the library alone.
std::map<std::pair<std::uint32_t, int>, double>& vorbis_times() {
    // Shared by both decoding benchmarks and the closing table. A benchmark function may be run
    // several times with growing iteration counts; each run overwrites its entry, so the last one
    // stays.
    static std::map<std::pair<std::uint32_t, int>, double> times;
    return times;
}

// ---- unit decoding ----

std::vector<std::int16_t> bench_signal(std::size_t n) {
    // A deterministic voiced-like signal: a tone gliding between 80 and 160 Hz, its third harmonic
    // and a little noise. The amplitudes add up to at most 6000 + 2000 + 128 = 8128, well inside
    // 16 bits.
    std::vector<std::int16_t> s(n);
    double phase = 0;
    std::uint32_t x = 5;
    for (std::size_t k = 0; k < n; ++k) {
        // Unsigned overflow wraps by definition, so the noise is the same on every machine. Its
        // top byte less 128 gives -128 to 127.
        x = x * 1664525u + 1013904223u;
        // The phase is accumulated rather than computed from k, so the changing pitch causes no
        // jumps in the wave.
        phase += 2 * M_PI * (120.0 + 40.0 * std::sin(double(k) / 900.0)) / 22050.0;
        s[k] = std::int16_t(6000 * std::sin(phase) + 2000 * std::sin(3 * phase) + double(x >> 24) - 128);
    }
    return s;
}

// A plain record without a destructor: after a successful make_database the benchmark itself
// closes the file and removes the path. The offsets in the units count from section 1 of the
// opened file.
struct DecodeSetup {
    std::string path;
    voxdb_file* file = nullptr;
    tools::EncodedUnits units;
    std::uint32_t rate = 22050;
    std::int32_t samples_per_unit = 0;
    std::string error;
};

// Encodes the units, writes them into a minimal database and opens that through the voice's own
// reader, so decoding starts from stored bytes. Codec 14 packs ready-made frames; the others
// encode the synthetic signal.
bool make_database(std::uint32_t codec, DecodeSetup* d) {
    tools::EncodeOptions options;
    std::vector<tools::PcmUnit> pcm;
    if (codec == 14) {
        tools::Bytes stream;
        std::string p = std::string(BRISELA_SOURCE_DIR) + "/tests/material/out/speech_16000.silk";
        std::FILE* f = std::fopen(p.c_str(), "rb");
        if (!f) {
            d->error = "no SILK material (scripts/silk-material.sh)";
            return false;
        }
        std::uint8_t buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) stream.insert(stream.end(), buf, buf + n);
        std::fclose(f);
        std::vector<tools::Bytes> frames;
        // The frames are then grouped in fifteens and a shorter rest is dropped: 47 frames give 3
        // units and leave 2 unused.
        if (!tools::read_silk_stream(stream, &frames, &d->error)) return false;
        // Units of 15 frames (0.3 s), as many as the stream holds.
        for (std::size_t k = 0; k + 15 <= frames.size(); k += 15)
            options.silk_units.emplace_back(frames.begin() + long(k), frames.begin() + long(k + 15));
        d->rate = 24000;  // a 22050 Hz database decodes at 24000
        // 480 samples at 24000 Hz are 20 ms, so a unit has 7200 samples, or 0.3 s like the PCM
        // units.
        d->samples_per_unit = 15 * 480;
    } else {
        for (int u = 0; u < 8; ++u) {
            // Unit u starts u samples into the signal, so the eight units differ but keep one
            // length. Unit 3 takes samples 3 to 6617 of 6618.
            std::vector<std::int16_t> s = bench_signal(6615 + std::size_t(u));  // 0.3 s
            pcm.push_back({std::vector<std::int16_t>(s.begin() + u, s.begin() + u + 6615), {}});
        }
        d->samples_per_unit = 6615;
    }
    // The edition identity used here must match the one in the plan below and the one
    // vorbis_packets unscrambles with.
    if (!tools::encode_units(codec, 22050, vox::kEditionIdentities[0], pcm, options, &d->units, &d->error))
        return false;
    tools::VoxdbPlan plan = tools::minimal_voice_plan(vox::kVoiceName, vox::kEditionIdentities[0], {"a-b"});
    plan.codec = codec;
    plan.sample_rate = 22050;
    tools::add_units(plan, d->units);
    // Process id and codec in the name keep parallel runs and different codings apart.
    d->path = "/tmp/brisela-voice-bench-" + std::to_string(getpid()) + "-" + std::to_string(codec);
    if (!tools::write_voxdb_file(d->path, plan)) return false;
    d->file = vox::voxdb_open(d->path.c_str());
    return d->file != nullptr;
}

// Database, stream and output buffer are prepared before the loop; an iteration decodes one stored
// unit, taking them in turn.
void BM_DecodeUnit(benchmark::State& state) {
    auto codec = std::uint32_t(state.range(0));
    DecodeSetup d;
    if (!make_database(codec, &d)) {
        state.SkipWithError(("cannot make the database: " + d.error).c_str());
        return;
    }
    codec_stream stream{d.file, nullptr, nullptr};
    // The hook is optional: a codec without one needs no stream state, and 1 is the success value.
    if (d.file->codec_open && d.file->codec_open(&stream) != 1) {
        state.SkipWithError("codec_open failed");
        return;
    }
    std::vector<std::int16_t> out(std::size_t(d.samples_per_unit));
    std::uint64_t sum = 0;
    std::size_t u = 0;
    std::uint64_t allocs = testhost::allocation_count();
    double cpu_before = thread_seconds();
    for (auto _ : state) {
        const tools::StoredUnit& unit = d.units.units[u++ % d.units.units.size()];
        const std::uint8_t* block = d.file->section1 + unit.offset;
        // A codec decodes in one of two ways: it returns a new track, which is deleted here within
        // the timing, or it fills the caller's buffer.
        if (d.file->decode_unit_parts) {
            track* t = d.file->decode_unit_parts(&stream, block, std::int32_t(unit.length_bytes));
            if (t) sum += std::uint64_t(t->buffers[0][100] + 32768);
            core::track_delete(t);
        } else {
            d.file->decode_unit_samples(&stream, block, std::int32_t(unit.length_bytes), 0, out.data(),
                                        d.samples_per_unit);
            // Adding 32768 moves a 16-bit sample into 0 to 65535 before the unsigned conversion,
            // so -5 counts as 32763. One sample per unit keeps the checksum's own cost negligible.
            sum += std::uint64_t(out[100] + 32768);
        }
    }
    double cpu = thread_seconds() - cpu_before;
    // Stored for every codec, though the table looks up only 8 and 12.
    if (state.iterations() > 0) vorbis_times()[{codec, 0}] = cpu / double(state.iterations());
    benchmark::DoNotOptimize(sum);
    // The stream points at the open database, so it has to be closed before the file is.
    if (d.file->codec_close) d.file->codec_close(&stream);
    state.SetItemsProcessed(std::int64_t(state.iterations()));
    double audio_seconds = double(d.samples_per_unit) / double(d.rate);
    // The rate counter divides by the elapsed time: 1000 units of 0.3 s decoded in half a second
    // read as 600.
    state.counters["realtime_x"] =
        benchmark::Counter(audio_seconds * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["allocs_per_unit"] =
        double(testhost::allocation_count() - allocs) / double(state.iterations() ? state.iterations() : 1);
    state.counters["checksum"] = double(sum % 1000003);
    vox::voxdb_close(d.file);
    std::remove(d.path.c_str());
}
BENCHMARK(BM_DecodeUnit)->ArgName("codec")->Arg(2)->Arg(8)->Arg(12)->Arg(14);

// ---- the integer Vorbis library on its own ----

// A little-endian u16 of a block.
std::uint32_t le16(const std::uint8_t* p) { return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8; }

// The three header packets of section 2 and the audio packets of each unit,
// as the plug-in hands them to the library (copies, unscrambled).
struct VorbisPackets {
    // These vectors own the bytes that the library's packets later point into.
    std::vector<tools::Bytes> headers;
    std::vector<std::vector<tools::Bytes>> units;
};

VorbisPackets vorbis_packets(std::uint32_t codec, const DecodeSetup& d) {
    VorbisPackets v;
    tools::Bytes setup = d.units.setup;
    // The setup is scrambled as one block, length fields included, so it must be restored before
    // the walk below can read a length. This works on a copy; the database keeps its bytes.
    if (codec == 12) vox::scramble_block(vox::kEditionIdentities[0], setup.data(), setup.size());
    for (std::size_t p = 0; p + 2 <= setup.size() && v.headers.size() < 3;) {
        // A length of 30 at offset 0 puts the header in bytes 2 to 31 and the next length at 32.
        std::size_t n = le16(&setup[p]);
        v.headers.emplace_back(setup.begin() + long(p + 2), setup.begin() + long(p + 2 + n));
        p += 2 + n;
    }
    for (const tools::StoredUnit& unit : d.units.units) {
        const std::uint8_t* block = d.file->section1 + unit.offset;
        const std::uint8_t* end = block + unit.length_bytes;
        std::vector<tools::Bytes> packets;
        if (codec == 8) {
            // Skips a count, that many 2-byte entries and 4 more bytes. With a count of 3 the
            // first packet length stands at 2 + 6 + 4 = 12.
            const std::uint8_t* p = block + 2 + 2 * le16(block) + 4;
            while (p + 2 <= end) {
                std::size_t n = le16(p);
                packets.emplace_back(p + 2, p + 2 + n);
                p += 2 + n;
            }
        } else {
            // Codec 12 has no preamble and a one-byte length, so a packet is at most 255 bytes.
            // Lengths are stored in the clear and each packet is unscrambled by itself, unlike the
            // setup.
            for (const std::uint8_t* p = block; p < end;) {
                std::size_t n = *p;
                tools::Bytes packet(p + 1, p + 1 + n);
                vox::scramble_block(vox::kEditionIdentities[0], packet.data(), packet.size());
                packets.push_back(std::move(packet));
                p += 1 + n;
            }
        }
        v.units.push_back(std::move(packets));
    }
    return v;
}

// The packet borrows the bytes, so the vector must stay alive and unmoved while the library uses
// it. The library accepts the first header only with the beginning-of-stream mark set.
ogg_packet library_packet(tools::Bytes& bytes, bool is_first, bool is_last) {
    ogg_packet op;
    op.packet = bytes.data();
    op.bytes = long(bytes.size());
    op.b_o_s = is_first ? 1 : 0;
    op.e_o_s = is_last ? 1 : 0;
    op.granulepos = 0;
    op.packetno = 0;
    return op;
}

// The library's own work for each unit: restart, a work block, synthesis and
// block-in per packet, the ready samples read (only the first of each batch
// folded into the checksum), the work block cleared. Nothing is copied,
// converted, unscrambled or allocated by the benchmark in the loop.
void BM_VorbisLibrary(benchmark::State& state) {
    auto codec = std::uint32_t(state.range(0));
    DecodeSetup d;
    if (!make_database(codec, &d)) {
        state.SkipWithError(("cannot make the database: " + d.error).c_str());
        return;
    }
    VorbisPackets v = vorbis_packets(codec, d);
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state synthesis;
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
    bool ok = v.headers.size() == 3;
    // The headers build on each other and must go in stored order; the first refusal ends the
    // loop.
    for (std::size_t k = 0; ok && k < 3; ++k) {
        ogg_packet op = library_packet(v.headers[k], k == 0, false);
        ok = vorbis_synthesis_headerin(&info, &comment, &op) == 0;
    }
    // The synthesis state is set up from the info the headers filled, so it is tried only once all
    // three are accepted.
    if (!ok || vorbis_synthesis_init(&synthesis, &info) != 0) {
        state.SkipWithError("the library refused the headers");
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
        vox::voxdb_close(d.file);
        std::remove(d.path.c_str());
        return;
    }
    // The packet records are prepared ahead so that the timed loop only passes pointers; v must
    // not change after this. The last packet of each unit carries the end mark.
    std::vector<std::vector<ogg_packet>> units;
    for (auto& packets : v.units) {
        std::vector<ogg_packet> ops;
        for (std::size_t k = 0; k < packets.size(); ++k) ops.push_back(library_packet(packets[k], false, k + 1 == packets.size()));
        units.push_back(std::move(ops));
    }
    std::uint64_t sum = 0, samples = 0;
    std::size_t u = 0;
    std::uint64_t allocs = testhost::allocation_count();
    double cpu_before = thread_seconds();
    for (auto _ : state) {
        std::vector<ogg_packet>& ops = units[u++ % units.size()];
        // Drops the overlap left by the previous unit, so each unit decodes independently of the
        // one before it.
        vorbis_synthesis_restart(&synthesis);
        vorbis_block work;
        vorbis_block_init(&synthesis, &work);
        for (ogg_packet& op : ops) {
            // A packet the library rejects is not blocked in, and the unit goes on with the next
            // one.
            if (vorbis_synthesis(&work, &op) == 0) vorbis_synthesis_blockin(&synthesis, &work);
            ogg_int32_t** pcm = nullptr;
            int ready;
            // Samples must be acknowledged with the read call or they would be reported again. The
            // first packet after a restart only primes the overlap and yields none.
            while ((ready = vorbis_synthesis_pcmout(&synthesis, &pcm)) > 0) {
                // A negative sample wraps modulo 2^64, which is well defined. These are raw 32-bit
                // values, so the checksum does not compare with the one of BM_DecodeUnit.
                sum += std::uint64_t(pcm[0][0]);
                samples += std::uint64_t(ready);
                vorbis_synthesis_read(&synthesis, ready);
            }
        }
        vorbis_block_clear(&work);
    }
    double cpu = thread_seconds() - cpu_before;
    if (state.iterations() > 0) vorbis_times()[{codec, 1}] = cpu / double(state.iterations());
    state.counters["allocs_per_unit"] =
        double(testhost::allocation_count() - allocs) / double(state.iterations() ? state.iterations() : 1);
    benchmark::DoNotOptimize(sum);
    // The synthesis state refers to the info, so the info is cleared last.
    vorbis_dsp_clear(&synthesis);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    state.SetItemsProcessed(std::int64_t(state.iterations()));
    double audio_seconds = double(d.samples_per_unit) / double(d.rate);
    state.counters["realtime_x"] =
        benchmark::Counter(audio_seconds * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["samples_per_unit"] = double(samples) / double(state.iterations() ? state.iterations() : 1);
    state.counters["checksum"] = double(sum % 1000003);
    vox::voxdb_close(d.file);
    std::remove(d.path.c_str());
}
BENCHMARK(BM_VorbisLibrary)->ArgName("codec")->Arg(8)->Arg(12);

// Prints a row only when both sides were timed, so a filtered run leaves rows out. 150 us against
// 120 us shows as 25.0% overhead.
void print_vorbis_table() {
    const auto& t = vorbis_times();
    std::printf("\nVorbis units: CPU time per unit, plug-in decode call and the library alone on the same packets\n");
    std::printf("%-7s %16s %16s %10s\n", "codec", "plug-in (us)", "library (us)", "overhead");
    for (std::uint32_t codec : {8u, 12u}) {
        auto ours = t.find({codec, 0}), lib = t.find({codec, 1});
        if (ours == t.end() || lib == t.end()) continue;
        std::printf("%-7u %16.1f %16.1f %9.1f%%\n", codec, ours->second * 1e6, lib->second * 1e6,
                    100.0 * (ours->second / lib->second - 1.0));
    }
}

}  // namespace

// Written out instead of using BENCHMARK_MAIN because the table needs the times that the finished
// benchmarks have stored.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    print_vorbis_table();
    return 0;
}
