// Decoder output against the reference decoder's PCM, stream by stream and
// output rate by output rate: plain encoded streams of three signals at the
// four internal rates, and edited speech streams with lost frames, damaged
// payloads, payloads cut to 0-3 bytes and internal-rate switches. The
// material comes from scripts/silk-material.sh; without it these tests fail.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <ostream>
#include <string>

#include "tests/voice/speech/silk_material.h"

namespace brisela::speech::testing {
namespace {

const char* const kSignals[] = {"speech", "noise", "chirp", "lost", "damaged", "short"};
const int kEncodeRates[] = {8000, 12000, 16000, 24000};
const char* const kSwitchStream = "switch";  // speech, internal rate changing every 25 payloads
const int kOutputRates[] = {8000, 16000, 22050, 24000, 32000, 44100, 48000};

struct Case {
    std::string signal;
    int stream_rate;  // 0 for the rate-switching stream
    int output_rate;
};

std::string stream_name(const Case& c) {
    return c.stream_rate ? c.signal + "_" + std::to_string(c.stream_rate) : c.signal;
}

std::string case_name(const Case& c) { return stream_name(c) + "_to_" + std::to_string(c.output_rate); }

// Plain streams must decode without any error code; edited ones carry losses and damage.
bool is_plain(const Case& c) { return c.signal == "speech" || c.signal == "noise" || c.signal == "chirp"; }
bool is_lost_stream(const Case& c) { return c.signal == "lost"; }
bool is_short_stream(const Case& c) { return c.signal == "short"; }

enum class Kind { kExact, kLost, kShort };
Kind kind_of(const Case& c) {
    return is_lost_stream(c) ? Kind::kLost : (is_short_stream(c) ? Kind::kShort : Kind::kExact);
}

void PrintTo(const Case& c, std::ostream* os) { *os << case_name(c); }

std::vector<Case> all_cases(Kind kind) {
    std::vector<Case> cases;
    for (const char* s : kSignals) {
        for (int r : kEncodeRates) {
            for (int o : kOutputRates) {
                Case c{s, r, o};
                if (kind_of(c) == kind) cases.push_back(c);
            }
        }
    }
    if (kind == Kind::kExact) {
        for (int o : kOutputRates) cases.push_back({kSwitchStream, 0, o});
    }
    return cases;
}

// Maximum absolute difference of each case, for the summary table.
std::map<std::string, int>& max_differences() {
    static std::map<std::string, int> m;
    return m;
}

// Decodes a case; returns the per-call outputs, the reference samples and the
// decode steps.
void run_case(const Case& c, std::vector<Call>& calls, std::vector<std::int16_t>& expected, std::vector<Step>& steps) {
    std::vector<std::uint8_t> file, pcm;
    std::string base = material_dir() + "/" + stream_name(c);
    ASSERT_TRUE(read_file(base + ".silk", file)) << "missing " << base << ".silk: run scripts/silk-material.sh";
    ASSERT_TRUE(read_file(base + "_to_" + std::to_string(c.output_rate) + ".pcm", pcm))
        << "missing reference PCM: run scripts/silk-material.sh";
    std::vector<std::vector<std::uint8_t>> payloads;
    ASSERT_TRUE(split_stream(file, payloads));
    ASSERT_GE(payloads.size(), 4u);
    expected = to_samples(pcm);
    steps = reference_schedule(payloads);
    calls = decode_steps(steps, c.output_rate);
}

// Compares frame by frame; answers the max difference and where the first one
// is. Frames from `exact_until` on count in the max difference but not in `where`.
int compare(const Case& c, const std::vector<Call>& calls, const std::vector<std::int16_t>& expected,
            std::string& where, std::size_t exact_until = SIZE_MAX) {
    std::size_t pos = 0;
    int max_diff = 0;
    for (std::size_t f = 0; f < calls.size(); ++f) {
        if (is_plain(c)) {
            EXPECT_EQ(calls[f].answer, 0) << "frame " << f;
        }
        EXPECT_EQ(static_cast<int>(calls[f].samples.size()), c.output_rate / 50) << "frame " << f;
        for (std::size_t i = 0; i < calls[f].samples.size() && pos < expected.size(); ++i, ++pos) {
            int d = std::abs(calls[f].samples[i] - expected[pos]);
            if (d > 0 && where.empty() && f < exact_until) {
                where = "first difference in frame " + std::to_string(f) + " at sample " + std::to_string(i) +
                        ": got " + std::to_string(calls[f].samples[i]) + ", reference " + std::to_string(expected[pos]);
            }
            if (d > max_diff) max_diff = d;
        }
    }
    EXPECT_EQ(pos, expected.size()) << "decoded sample count differs from the reference";
    return max_diff;
}

class ReferenceTest : public ::testing::TestWithParam<Case> {};

TEST_P(ReferenceTest, MatchesReferenceSampleForSample) {
    const Case& c = GetParam();
    std::vector<Call> calls;
    std::vector<std::int16_t> expected;
    std::vector<Step> steps;
    run_case(c, calls, expected, steps);
    if (::testing::Test::HasFatalFailure()) return;
    std::string where;
    int max_diff = compare(c, calls, expected, where);
    max_differences()[case_name(c)] = max_diff;
    EXPECT_EQ(max_diff, 0) << where;
}

class LostStreamTest : public ::testing::TestWithParam<Case> {};

// The lost streams carry empty payloads (single ones, a run of two, a run of
// four); each is concealed (answer -12) and every sample, the first good
// frames after the runs included, equals the reference.
TEST_P(LostStreamTest, ConcealsEmptyPayloadsAndMatchesReferenceSampleForSample) {
    const Case& c = GetParam();
    std::vector<Call> calls;
    std::vector<std::int16_t> expected;
    std::vector<Step> steps;
    run_case(c, calls, expected, steps);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_EQ(steps.size(), calls.size()) << "one call per step (one frame per payload)";
    int empty = 0;
    for (std::size_t f = 0; f < steps.size(); ++f) {
        if (!steps[f].is_lost && steps[f].payload.empty()) {
            ++empty;
            EXPECT_EQ(calls[f].answer, kSilkErrDamaged) << "empty payload in frame " << f;
        }
    }
    EXPECT_GE(empty, 8) << "the stream has its empty payloads";
    std::string where;
    int max_diff = compare(c, calls, expected, where);
    max_differences()[case_name(c)] = max_diff;
    EXPECT_EQ(max_diff, 0) << where;
}

class ShortStreamTest : public ::testing::TestWithParam<Case> {};

// The short streams carry payloads cut to 1-3 bytes. While decoding, a byte
// beyond the end of a payload reads as 0 in our decoder; the reference tool
// reads whatever its buffer still holds of earlier payloads there. So the
// frames match exactly up to the first cut payload, every cut payload is
// concealed (answer -12) and the decoder goes on; after it the two decoders'
// states may differ, and the table reports by how much.
TEST_P(ShortStreamTest, ExactUntilTheFirstCutPayloadThenZerosPastItsEndDifferFromTheReferenceStaleBytes) {
    const Case& c = GetParam();
    std::vector<Call> calls;
    std::vector<std::int16_t> expected;
    std::vector<Step> steps;
    run_case(c, calls, expected, steps);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_EQ(steps.size(), calls.size()) << "one call per step (one frame per payload)";
    std::size_t first_cut = steps.size();
    for (std::size_t f = 0; f < steps.size(); ++f) {
        std::size_t n = steps[f].payload.size();
        if (!steps[f].is_lost && n >= 1 && n <= 3) {
            if (first_cut == steps.size()) first_cut = f;
            EXPECT_EQ(calls[f].answer, kSilkErrDamaged) << "cut payload in frame " << f;
        }
    }
    ASSERT_LT(first_cut, steps.size()) << "the stream has its cut payloads";
    std::string where;
    int max_diff = compare(c, calls, expected, where, first_cut);
    max_differences()[case_name(c)] = max_diff;
    EXPECT_TRUE(where.empty()) << where;
}

INSTANTIATE_TEST_SUITE_P(Material, ReferenceTest, ::testing::ValuesIn(all_cases(Kind::kExact)),
                         [](const ::testing::TestParamInfo<Case>& p) { return case_name(p.param); });
INSTANTIATE_TEST_SUITE_P(Material, LostStreamTest, ::testing::ValuesIn(all_cases(Kind::kLost)),
                         [](const ::testing::TestParamInfo<Case>& p) { return case_name(p.param); });
INSTANTIATE_TEST_SUITE_P(Material, ShortStreamTest, ::testing::ValuesIn(all_cases(Kind::kShort)),
                         [](const ::testing::TestParamInfo<Case>& p) { return case_name(p.param); });

// Prints the maximum difference per stream and output rate after the suite.
class DifferenceTable : public ::testing::Environment {
  public:
    void TearDown() override {
        if (max_differences().empty()) return;
        std::printf("\nmax |ours - reference| per stream (rows) and output rate (columns)\n%-14s", "stream");
        for (int o : kOutputRates) std::printf("%7d", o);
        std::printf("\n");
        std::vector<std::string> rows;
        for (const char* s : kSignals) {
            for (int r : kEncodeRates) rows.push_back(std::string(s) + "_" + std::to_string(r));
        }
        rows.push_back(kSwitchStream);
        {
            for (const std::string& row : rows) {
                std::printf("%-14s", row.c_str());
                for (int o : kOutputRates) {
                    auto it = max_differences().find(row + "_to_" + std::to_string(o));
                    if (it == max_differences().end()) {
                        std::printf("%7s", "-");
                    } else {
                        std::printf("%7d", it->second);
                    }
                }
                std::printf("\n");
            }
        }
    }
};
const auto* const kTable = ::testing::AddGlobalTestEnvironment(new DifferenceTable);

}  // namespace
}  // namespace brisela::speech::testing
