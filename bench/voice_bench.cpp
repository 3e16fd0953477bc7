// Voice benchmarks: the half cost of the join cost (calls per second), the
// diphone graph of a long utterance (candidates per second), and the decoding
// of stored units per codec (units per second and the real-time factor:
// seconds of audio decoded per second). Inputs come from seeded generators
// and the database writer; each benchmark folds its output into a checksum
// so that a fast wrong answer shows.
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

#include "core/core.h"
#include "tools/testhost/alloc_counter.h"
#include "tools/voxdb/encode_units.h"
#include "voice/codecs.h"
#include "voice/voice.h"

namespace {
using namespace brisela;

const char* const kPhones[] = {"a", "e", "i", "o", "u", "p", "t", "k", "b", "d", "g", "m", "n", "l",
                               "r", "rr", "s", "f", "x", "j", "w", "ch", "ll", "pau"};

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
    s.level = float(rng() % 1000) / 10.0f;
    return s;
}

void BM_HalfCost(benchmark::State& state) {
    std::mt19937 rng(7);
    std::vector<segment_desc> descs(1024);
    for (auto& d : descs) d = random_desc(rng);
    std::uint64_t sum = 0;
    std::size_t k = 0;
    std::uint64_t allocs = testhost::allocation_count();
    for (auto _ : state) {
        sum += std::uint64_t(vox::half_cost(descs[k & 1023], descs[(k * 7 + 3) & 1023]));
        ++k;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(std::int64_t(state.iterations()));
    state.counters["allocs_per_call"] =
        double(testhost::allocation_count() - allocs) / double(state.iterations() ? state.iterations() : 1);
    state.counters["checksum"] = double(sum % 1000003);
}
BENCHMARK(BM_HalfCost);

void BM_GraphBuild(benchmark::State& state) {
    // Every diphone of the phone list exists: one candidate per adjacent pair.
    std::vector<std::string> names;
    for (const char* a : kPhones)
        for (const char* b : kPhones) names.push_back(std::string(a) + "-" + b);
    std::sort(names.begin(), names.end());
    std::vector<std::uint8_t> index(names.size() * kDiphoneEntryBytes, 0);
    for (std::size_t k = 0; k < names.size(); ++k) std::memcpy(&index[k * kDiphoneEntryBytes], names[k].data(), names[k].size());
    auto* db = core::mem_new<diphonedb>();
    db->name = vox::kVoiceName;
    db->diphone_count = std::int32_t(names.size());
    db->index = index.data();
    static int markers[5];
    features* f = core::features_new();
    core::features_set(f, "diphonedb", core::value_from_object(kTypeDiphonedb, db));
    const char* joins[] = {"conc_cost_trill", "conc_cost_vowel", "conc_cost_voiced", "conc_cost_glide",
                           "conc_cost_unvoiced"};
    for (int k = 0; k < 5; ++k) core::features_set(f, joins[k], core::value_from_object(kTypeJoinCostFunc, &markers[k]));
    core::features_set_int(f, "tb_min_distance", 5);
    voice v{f, nullptr, nullptr};

    std::mt19937 rng(11);
    std::vector<segment_desc> segs(std::size_t(state.range(0)));
    for (auto& s : segs) s = random_desc(rng);
    std::int64_t candidates = 0, marks = 0;
    std::uint64_t allocs = testhost::allocation_count();
    for (auto _ : state) {
        diphone_graph* g = brisela_diphone_graph_build(&v, segs.data(), std::int32_t(segs.size()));
        candidates += g->candidate_count;
        for (std::int32_t k = 0; k < g->candidate_count; ++k) marks += g->candidates[k].tb_mark;
        vox::diphone_graph_delete(g);
    }
    state.SetItemsProcessed(candidates);
    state.counters["candidates_per_graph"] = double(candidates) / double(state.iterations());
    state.counters["marks_per_graph"] = double(marks) / double(state.iterations());
    state.counters["allocs_per_graph"] =
        double(testhost::allocation_count() - allocs) / double(state.iterations() ? state.iterations() : 1);
    core::features_delete(f);
}
BENCHMARK(BM_GraphBuild)->Arg(2000);

// ---- unit decoding ----

std::vector<std::int16_t> bench_signal(std::size_t n) {
    std::vector<std::int16_t> s(n);
    double phase = 0;
    std::uint32_t x = 5;
    for (std::size_t k = 0; k < n; ++k) {
        x = x * 1664525u + 1013904223u;
        phase += 2 * M_PI * (120.0 + 40.0 * std::sin(double(k) / 900.0)) / 22050.0;
        s[k] = std::int16_t(6000 * std::sin(phase) + 2000 * std::sin(3 * phase) + double(x >> 24) - 128);
    }
    return s;
}

struct DecodeSetup {
    std::string path;
    voxdb_file* file = nullptr;
    tools::EncodedUnits units;
    std::uint32_t rate = 22050;
    std::int32_t samples_per_unit = 0;
    std::string error;
};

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
        if (!tools::read_silk_stream(stream, &frames, &d->error)) return false;
        // Units of 15 frames (0.3 s), as many as the stream holds.
        for (std::size_t k = 0; k + 15 <= frames.size(); k += 15)
            options.silk_units.emplace_back(frames.begin() + long(k), frames.begin() + long(k + 15));
        d->rate = 24000;  // a 22050 Hz database decodes at 24000
        d->samples_per_unit = 15 * 480;
    } else {
        for (int u = 0; u < 8; ++u) {
            std::vector<std::int16_t> s = bench_signal(6615 + std::size_t(u));  // 0.3 s
            pcm.push_back({std::vector<std::int16_t>(s.begin() + u, s.begin() + u + 6615), {}});
        }
        d->samples_per_unit = 6615;
    }
    if (!tools::encode_units(codec, 22050, vox::kEditionIdentities[0], pcm, options, &d->units, &d->error))
        return false;
    tools::VoxdbPlan plan = tools::minimal_voice_plan(vox::kVoiceName, vox::kEditionIdentities[0], {"a-b"});
    plan.codec = codec;
    plan.sample_rate = 22050;
    tools::add_units(plan, d->units);
    d->path = "/tmp/brisela-voice-bench-" + std::to_string(getpid()) + "-" + std::to_string(codec);
    if (!tools::write_voxdb_file(d->path, plan)) return false;
    d->file = vox::voxdb_open(d->path.c_str());
    return d->file != nullptr;
}

void BM_DecodeUnit(benchmark::State& state) {
    auto codec = std::uint32_t(state.range(0));
    DecodeSetup d;
    if (!make_database(codec, &d)) {
        state.SkipWithError(("cannot make the database: " + d.error).c_str());
        return;
    }
    codec_stream stream{d.file, nullptr, nullptr};
    if (d.file->codec_open && d.file->codec_open(&stream) != 1) {
        state.SkipWithError("codec_open failed");
        return;
    }
    std::vector<std::int16_t> out(std::size_t(d.samples_per_unit));
    std::uint64_t sum = 0;
    std::size_t u = 0;
    std::uint64_t allocs = testhost::allocation_count();
    for (auto _ : state) {
        const tools::StoredUnit& unit = d.units.units[u++ % d.units.units.size()];
        const std::uint8_t* block = d.file->section1 + unit.offset;
        if (d.file->decode_unit_parts) {
            track* t = d.file->decode_unit_parts(&stream, block, std::int32_t(unit.length_bytes));
            if (t) sum += std::uint64_t(t->buffers[0][100] + 32768);
            core::track_delete(t);
        } else {
            d.file->decode_unit_samples(&stream, block, std::int32_t(unit.length_bytes), 0, out.data(),
                                        d.samples_per_unit);
            sum += std::uint64_t(out[100] + 32768);
        }
    }
    benchmark::DoNotOptimize(sum);
    if (d.file->codec_close) d.file->codec_close(&stream);
    state.SetItemsProcessed(std::int64_t(state.iterations()));
    double audio_seconds = double(d.samples_per_unit) / double(d.rate);
    state.counters["realtime_x"] =
        benchmark::Counter(audio_seconds * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["allocs_per_unit"] =
        double(testhost::allocation_count() - allocs) / double(state.iterations() ? state.iterations() : 1);
    state.counters["checksum"] = double(sum % 1000003);
    vox::voxdb_close(d.file);
    std::remove(d.path.c_str());
}
BENCHMARK(BM_DecodeUnit)->ArgName("codec")->Arg(2)->Arg(8)->Arg(12)->Arg(14);

}  // namespace

BENCHMARK_MAIN();
