// Speech frame decoder speed, single-threaded, on ten-minute streams: the
// reference material's speech stream of each internal rate
// (tests/material/out/speech_<rate>.silk, 4.2 s) played back to back until
// the stream lasts ten minutes (the decoder is not reset in between, so the
// joins are ordinary frames). Reported per benchmark: the speed as a
// multiple of real time ("x_realtime"), the allocations per decode call and
// a hash of the output.
//
//   BM_DecodeSpeech/<rate>/<path>    output at the internal rate, on each
//                                    instruction-set path the CPU runs
//                                    (0 plain, 1 SSE4.1, 2 AVX2)
//   BM_DecodeSpeechTo/<rate>/<out>   output at 44.1 and 48 kHz (best path)
//
// After the run a table gives, per internal rate, the CPU time per second of
// audio at the internal rate and at 44.1 and 48 kHz; the difference is the
// output resampler's cost. The reference decoder's speed on the short
// streams comes from scripts/silk-bench.sh.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <new>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tools/silk_stream.h"
#include "voice/speech/speech_decoder.h"

namespace {

std::atomic<long> g_allocations{0};

namespace speech = brisela::speech;

constexpr double kStreamSeconds = 600.0;  // at least ten minutes
constexpr double kFrameSeconds = 0.020;

const char* const kPathNames[] = {"plain", "sse41", "avx2"};

// The payloads of a material stream repeated to at least kStreamSeconds
// (none when the material is missing).
const std::vector<std::vector<std::uint8_t>>& long_stream(int rate_hz) {
    static std::map<int, std::vector<std::vector<std::uint8_t>>> streams;
    auto it = streams.find(rate_hz);
    if (it != streams.end()) return it->second;
    std::string path =
        std::string(BRISELA_SOURCE_DIR) + "/tests/material/out/speech_" + std::to_string(rate_hz) + ".silk";
    std::vector<std::uint8_t> file;
    std::vector<std::vector<std::uint8_t>> payloads, stream;
    if (brisela::tools::read_file_bytes(path, file)) brisela::tools::split_silk_stream(file, payloads);
    while (!payloads.empty() && static_cast<double>(stream.size()) * kFrameSeconds < kStreamSeconds) {
        stream.insert(stream.end(), payloads.begin(), payloads.end());
    }
    return streams.emplace(rate_hz, std::move(stream)).first->second;
}

double thread_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// CPU seconds per second of audio of the last run of each (rate, output rate, path).
using CostKey = std::tuple<int, int, int>;
std::map<CostKey, double>& cost_table() {
    static std::map<CostKey, double> table;
    return table;
}

// Decodes the long stream of rate_hz at out_hz on a path, once per iteration.
void run_decode(benchmark::State& state, int rate_hz, int out_hz, speech::SilkPath path) {
    const auto& payloads = long_stream(rate_hz);
    if (payloads.empty()) {
        state.SkipWithError(
            ("missing tests/material/out/speech_" + std::to_string(rate_hz) + ".silk (run scripts/silk-material.sh)")
                .c_str());
        return;
    }
    if (!speech::silk_path_available(path)) {
        state.SkipWithError((std::string("this CPU has no ") + kPathNames[static_cast<int>(path)] + " path").c_str());
        return;
    }
    std::int32_t size = 0;
    speech::silk_decoder_size(&size);
    std::vector<std::uint64_t> block(static_cast<std::size_t>(size + 7) / 8);
    std::int16_t out[speech::kSilkMaxOutSamples + 4] = {};
    std::uint64_t hash = 0;
    long calls = 0;
    long allocations_before = g_allocations.load();
    double cpu_before = thread_seconds();
    for (auto _ : state) {
        speech::silk_decoder_reset(block.data());
        speech::silk_decoder_use_path(block.data(), path);
        speech::silk_decoder_control control{out_hz, 0, 1, 0, 0};
        hash = 1469598103934665603ull;
        for (const auto& p : payloads) {
            do {
                std::int32_t count = 0;
                speech::silk_decode(block.data(), &control, 0, p.data(), static_cast<std::int32_t>(p.size()), out,
                                    &count);
                ++calls;
                // Four samples per step of a 64-bit multiply-xor hash.
                std::memset(out + count, 0, 4 * sizeof(std::int16_t));
                for (std::int32_t i = 0; i < count; i += 4) {
                    std::uint64_t word;
                    std::memcpy(&word, out + i, sizeof word);
                    hash = (hash ^ word) * 1099511628211ull;
                }
            } while (control.more_frames);
        }
        benchmark::DoNotOptimize(hash);
    }
    double cpu_seconds = thread_seconds() - cpu_before;
    double audio_seconds = static_cast<double>(payloads.size()) * kFrameSeconds;
    if (state.iterations() > 0) {
        cost_table()[{rate_hz, out_hz, static_cast<int>(path)}] =
            cpu_seconds / (audio_seconds * static_cast<double>(state.iterations()));
    }
    state.counters["x_realtime"] =
        benchmark::Counter(audio_seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["allocs_per_call"] =
        static_cast<double>(g_allocations.load() - allocations_before) / static_cast<double>(calls ? calls : 1);
    state.counters["audio_s"] = audio_seconds;
    state.SetLabel(std::string(kPathNames[static_cast<int>(path)]) + ", output hash " +
                   std::to_string(hash % 1000000007ull));
}

void BM_DecodeSpeech(benchmark::State& state) {
    const int rate_hz = static_cast<int>(state.range(0));
    run_decode(state, rate_hz, rate_hz, static_cast<speech::SilkPath>(state.range(1)));
}

void BM_DecodeSpeechTo(benchmark::State& state) {
    run_decode(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), speech::silk_best_path());
}

BENCHMARK(BM_DecodeSpeech)
    ->ArgsProduct({{8000, 12000, 16000, 24000}, {0, 1, 2}})
    ->ArgNames({"rate", "path"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeSpeechTo)
    ->ArgsProduct({{8000, 12000, 16000, 24000}, {44100, 48000}})
    ->ArgNames({"rate", "out"})
    ->Unit(benchmark::kMillisecond);

// The resampler's share: time at the output rate minus time at the internal
// rate, both on the best path.
void print_resampler_table() {
    const auto& table = cost_table();
    const int best = static_cast<int>(speech::silk_best_path());
    std::printf("\nCPU time per second of audio, best path (%s); the resampler's cost is the difference\n",
                kPathNames[best]);
    std::printf("%-8s %14s %14s %14s %16s %16s\n", "rate", "internal (us)", "44.1 kHz (us)", "48 kHz (us)",
                "resample 44.1", "resample 48");
    for (int rate : {8000, 12000, 16000, 24000}) {
        auto internal = table.find({rate, rate, best});
        if (internal == table.end()) continue;
        std::printf("%-8d %14.1f", rate, internal->second * 1e6);
        double extra[2] = {-1, -1};
        int k = 0;
        for (int out : {44100, 48000}) {
            auto it = table.find({rate, out, best});
            if (it == table.end()) {
                std::printf(" %14s", "-");
            } else {
                std::printf(" %14.1f", it->second * 1e6);
                extra[k] = it->second - internal->second;
            }
            ++k;
        }
        for (double e : extra) {
            if (e < -0.5) {
                std::printf(" %16s", "-");
            } else {
                std::printf(" %9.1f us %3.0f%%", e * 1e6, 100.0 * e / (internal->second + e));
            }
        }
        std::printf("\n");
    }
}

}  // namespace

// Counting allocator: every allocation of the process passes here. Kept out
// of line so the compiler does not pair the inlined malloc/free itself.
[[gnu::noinline]] void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    print_resampler_table();
    return 0;
}
