// The instruction-set paths of the decoder's per-sample loops on the
// reference material: every path this CPU runs, forced on a fresh state,
// decodes every stream at its own rate to exactly the reference's samples
// (up to the first cut payload of the short streams, as in
// reference_test.cpp) and to exactly the plain path's samples everywhere,
// cut payloads, losses and rate switches included. Paths the CPU lacks are
// skipped, and say so.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "tests/voice/speech/silk_material.h"

namespace brisela::speech::testing {
namespace {

struct PathCase {
    std::string stream;  // material stream name, without .silk
    int rate_hz;         // output rate: the stream's own internal rate (12 kHz streams: 24 kHz, no reference at 12)
    SilkPath path;
};

const char* path_name(SilkPath p) {
    switch (p) {
        case SilkPath::plain: return "plain";
        case SilkPath::sse41: return "sse41";
        case SilkPath::avx2: return "avx2";
    }
    return "?";
}

std::string case_name(const PathCase& c) {
    return c.stream + "_to_" + std::to_string(c.rate_hz) + "_" + path_name(c.path);
}

void PrintTo(const PathCase& c, std::ostream* os) { *os << case_name(c); }

std::vector<PathCase> all_cases() {
    const char* const kSignals[] = {"speech", "noise", "chirp", "lost", "damaged", "short"};
    const int kRates[] = {8000, 12000, 16000, 24000};
    const SilkPath kPaths[] = {SilkPath::plain, SilkPath::sse41, SilkPath::avx2};
    std::vector<PathCase> cases;
    for (SilkPath p : kPaths) {
        for (const char* s : kSignals) {
            for (int r : kRates) cases.push_back({std::string(s) + "_" + std::to_string(r), r == 12000 ? 24000 : r, p});
        }
        // The rate-switching stream: output at the highest rate and at one the resampler reaches down to.
        cases.push_back({"switch", 24000, p});
        cases.push_back({"switch", 8000, p});
    }
    return cases;
}

// Decodes the steps with the path forced after every reset; an empty result when the path is unavailable.
std::vector<Call> decode_on_path(const std::vector<Step>& steps, std::int32_t rate_hz, SilkPath path) {
    DecoderBlock block;
    if (silk_decoder_use_path(block.state(), path) != 0) return {};
    EXPECT_EQ(silk_decoder_path(block.state()), path);
    return decode_steps(block, steps, rate_hz);
}

class PathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathTest, MatchesReferenceAndPlainPathSampleForSample) {
    const PathCase& c = GetParam();
    if (!silk_path_available(c.path)) GTEST_SKIP() << "this CPU has no " << path_name(c.path) << " path";
    std::vector<std::uint8_t> file, pcm;
    std::string base = material_dir() + "/" + c.stream;
    ASSERT_TRUE(read_file(base + ".silk", file)) << "missing " << base << ".silk: run scripts/silk-material.sh";
    ASSERT_TRUE(read_file(base + "_to_" + std::to_string(c.rate_hz) + ".pcm", pcm)) << "missing reference PCM";
    std::vector<std::vector<std::uint8_t>> payloads;
    ASSERT_TRUE(split_stream(file, payloads));
    std::vector<Step> steps = reference_schedule(payloads);
    std::vector<std::int16_t> expected = to_samples(pcm);

    std::vector<Call> calls = decode_on_path(steps, c.rate_hz, c.path);
    std::vector<Call> plain = decode_on_path(steps, c.rate_hz, SilkPath::plain);
    ASSERT_EQ(calls.size(), plain.size());

    // Frames of the short streams match the reference only before the first cut payload.
    std::size_t exact_frames = calls.size();
    if (c.stream.rfind("short_", 0) == 0) {
        for (std::size_t f = 0; f < steps.size(); ++f) {
            std::size_t n = steps[f].payload.size();
            if (!steps[f].is_lost && n >= 1 && n <= 3) {
                exact_frames = f;
                break;
            }
        }
    }
    std::size_t pos = 0;
    for (std::size_t f = 0; f < calls.size(); ++f) {
        ASSERT_EQ(calls[f].answer, plain[f].answer) << "frame " << f;
        ASSERT_EQ(calls[f].samples.size(), plain[f].samples.size()) << "frame " << f;
        for (std::size_t i = 0; i < calls[f].samples.size(); ++i, ++pos) {
            ASSERT_EQ(calls[f].samples[i], plain[f].samples[i])
                << "frame " << f << " sample " << i << ": " << path_name(c.path) << " differs from plain";
            if (f < exact_frames && pos < expected.size()) {
                ASSERT_EQ(calls[f].samples[i], expected[pos]) << "frame " << f << " sample " << i << ": reference";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Material, PathTest, ::testing::ValuesIn(all_cases()),
                         [](const ::testing::TestParamInfo<PathCase>& p) { return case_name(p.param); });

TEST(Paths, BestPathIsAvailableAndResetSelectsIt) {
    SilkPath best = silk_best_path();
    EXPECT_TRUE(silk_path_available(best));
    EXPECT_TRUE(silk_path_available(SilkPath::plain));
    DecoderBlock block;
    EXPECT_EQ(silk_decoder_path(block.state()), best);
    EXPECT_EQ(silk_decoder_use_path(block.state(), SilkPath::plain), 0);
    EXPECT_EQ(silk_decoder_path(block.state()), SilkPath::plain);
    EXPECT_EQ(silk_decoder_reset(block.state()), 0);
    EXPECT_EQ(silk_decoder_path(block.state()), best) << "reset picks the best path again";
    for (SilkPath p : {SilkPath::sse41, SilkPath::avx2}) {
        if (!silk_path_available(p)) {
            EXPECT_EQ(silk_decoder_use_path(block.state(), p), -1) << path_name(p);
            EXPECT_EQ(silk_decoder_path(block.state()), best) << "a refused path leaves the state's own";
        }
    }
}

}  // namespace
}  // namespace brisela::speech::testing
