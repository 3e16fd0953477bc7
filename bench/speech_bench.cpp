// Speech frame decoder speed: decodes the reference material's speech
// streams (one per internal rate) at their own rate, single-threaded, and
// reports the speed as a multiple of real time ("x_realtime"), the
// allocations per decode call and a hash of the output. The reference
// decoder's speed on the same streams comes from scripts/silk-bench.sh.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "tools/silk_stream.h"
#include "voice/speech/speech_decoder.h"

namespace {

std::atomic<long> g_allocations{0};

namespace speech = brisela::speech;

// The payloads of a stream file (none when it is missing).
std::vector<std::vector<std::uint8_t>> load_payloads(const std::string& path) {
    std::vector<std::uint8_t> file;
    std::vector<std::vector<std::uint8_t>> payloads;
    if (brisela::tools::read_file_bytes(path, file)) brisela::tools::split_silk_stream(file, payloads);
    return payloads;
}

void BM_DecodeSpeech(benchmark::State& state) {
    const int rate_hz = static_cast<int>(state.range(0));
    std::string path = std::string(BRISELA_SOURCE_DIR) + "/tests/material/out/speech_" + std::to_string(rate_hz) + ".silk";
    std::vector<std::vector<std::uint8_t>> payloads = load_payloads(path);
    if (payloads.empty()) {
        state.SkipWithError(("missing " + path + " (run scripts/silk-material.sh)").c_str());
        return;
    }
    std::int32_t size = 0;
    speech::silk_decoder_size(&size);
    std::vector<std::uint64_t> block(static_cast<std::size_t>(size + 7) / 8);
    std::int16_t out[speech::kSilkMaxOutSamples];
    std::uint64_t hash = 1469598103934665603ull;
    long calls = 0;
    long allocations_before = g_allocations.load();
    for (auto _ : state) {
        speech::silk_decoder_reset(block.data());
        speech::silk_decoder_control control{rate_hz, 0, 1, 0, 0};
        hash = 1469598103934665603ull;
        for (const auto& p : payloads) {
            do {
                std::int32_t count = 0;
                speech::silk_decode(block.data(), &control, 0, p.data(), static_cast<std::int32_t>(p.size()), out, &count);
                ++calls;
                for (std::int32_t i = 0; i < count; ++i) hash = (hash ^ static_cast<std::uint16_t>(out[i])) * 1099511628211ull;
            } while (control.more_frames);
        }
        benchmark::DoNotOptimize(hash);
    }
    double audio_seconds = static_cast<double>(payloads.size()) * 0.020 * static_cast<double>(state.iterations());
    state.counters["x_realtime"] = benchmark::Counter(audio_seconds, benchmark::Counter::kIsRate);
    state.counters["allocs_per_call"] =
        static_cast<double>(g_allocations.load() - allocations_before) / static_cast<double>(calls ? calls : 1);
    state.counters["frames"] = static_cast<double>(payloads.size());
    state.SetLabel("output hash " + std::to_string(hash % 1000000007ull));
}

BENCHMARK(BM_DecodeSpeech)->Arg(8000)->Arg(12000)->Arg(16000)->Arg(24000)->Unit(benchmark::kMillisecond);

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

BENCHMARK_MAIN();
