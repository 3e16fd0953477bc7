// The branch-free two-symbol read of the range cursor (signs, LSBs, splits
// of one pulse) against the table search it stands for, on seeded random
// decoder states: the same symbol, base, range, read index and error, with
// the search started from entry 1 and from entry 0, for every two-symbol
// table the excitation uses and for random split points. States include
// bases at and past the table's end (the error), read positions at and past
// the payload's end, and ranges down to one.
#include "voice/speech/range_cursor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

namespace brisela::speech {
namespace {

std::uint32_t test_seed() {
    const char* s = std::getenv("BRISELA_SEED");
    return s ? static_cast<std::uint32_t>(std::strtoul(s, nullptr, 10)) : 7u;
}

struct SplitCase {
    const char* id;
    std::uint32_t split;
    const char* note;
};

std::vector<SplitCase> split_cases() {
    std::vector<SplitCase> cases = {
        {"cursor.1", tbl::kCdfPulseLsb[1], "LSB planes"},
        {"cursor.2", tbl::kCdfShellSplit2[tbl::kShellCdfOffsets[1] + 1], "one pulse in a pair"},
        {"cursor.3", tbl::kCdfShellSplit4[tbl::kShellCdfOffsets[1] + 1], "one pulse in a quad"},
        {"cursor.4", tbl::kCdfShellSplit8[tbl::kShellCdfOffsets[1] + 1], "one pulse in an octet"},
        {"cursor.5", tbl::kCdfShellSplit16[tbl::kShellCdfOffsets[1] + 1], "one pulse in a block"},
        {"cursor.6", 0, "zero-width symbol 0"},
        {"cursor.7", 0xFFFF, "zero-width symbol 1"},
        {"cursor.8", 1, "narrowest symbol 0"},
        {"cursor.9", 0xFFFE, "narrowest symbol 1"},
    };
    static const char* const kSignIds[] = {
        "cursor.s0",  "cursor.s1",  "cursor.s2",  "cursor.s3",  "cursor.s4",  "cursor.s5",  "cursor.s6",  "cursor.s7",
        "cursor.s8",  "cursor.s9",  "cursor.s10", "cursor.s11", "cursor.s12", "cursor.s13", "cursor.s14", "cursor.s15",
        "cursor.s16", "cursor.s17", "cursor.s18", "cursor.s19", "cursor.s20", "cursor.s21", "cursor.s22", "cursor.s23",
        "cursor.s24", "cursor.s25", "cursor.s26", "cursor.s27", "cursor.s28", "cursor.s29", "cursor.s30", "cursor.s31",
        "cursor.s32", "cursor.s33", "cursor.s34", "cursor.s35"};
    static_assert(std::size(kSignIds) == std::size(tbl::kSignSplitPoints));
    for (std::size_t k = 0; k < std::size(tbl::kSignSplitPoints); ++k) {
        cases.push_back({kSignIds[k], tbl::kSignSplitPoints[k], "sign row"});
    }
    return cases;
}

bool same_state(const RangeCursor& a, const RangeCursor& b) {
    return a.base_q32 == b.base_q32 && a.range_q16 == b.range_q16 && a.read_index == b.read_index && a.error == b.error;
}

class CursorTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(CursorTest, BinaryReadEqualsTableSearch) {
    const SplitCase& c = GetParam();
    const std::uint16_t cdf[3] = {0, static_cast<std::uint16_t>(c.split), 0xFFFF};
    std::mt19937 rng(test_seed() + c.split);
    std::vector<std::uint8_t> bytes(kMaxPayloadBytes);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
    for (int k = 0; k < 20000; ++k) {
        RangeCursor start = {};
        start.buffer = bytes.data();
        start.payload_bytes = static_cast<std::int32_t>(rng() % (kMaxPayloadBytes + 1));
        start.read_index = start.payload_bytes ? static_cast<std::int32_t>(rng() % (start.payload_bytes + 1)) : 0;
        // Ranges as the decoder keeps them (up to 16 bits), now and then tiny; bases below and beyond range * 0xFFFF.
        start.range_q16 = k % 16 == 0 ? 1 + rng() % 300 : 1 + rng() % 0xFFFF;
        std::uint32_t end = start.range_q16 * 0xFFFFu;
        start.base_q32 = k % 8 == 0 ? end + rng() % (0xFFFFFFFFu - end + 1) : rng() % end;
        start.error = k % 97 == 0 ? tbl::kRcErrRenorm : 0;
        for (int from : {1, 0}) {
            RangeCursor searched = start, binary = start;
            int expected = cursor_decode(searched, cdf, from);
            int got = cursor_decode_binary(binary, c.split);
            ASSERT_EQ(got, expected) << c.id << " (" << c.note << ") from entry " << from << ", case " << k
                                     << ", BRISELA_SEED=" << test_seed();
            ASSERT_TRUE(same_state(binary, searched)) << c.id << " (" << c.note << ") from entry " << from << ", case "
                                                      << k << ", BRISELA_SEED=" << test_seed();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Splits, CursorTest, ::testing::ValuesIn(split_cases()),
                         [](const ::testing::TestParamInfo<SplitCase>& p) {
                             std::string id = p.param.id;
                             for (auto& ch : id) {
                                 if (ch == '.') ch = '_';
                             }
                             return id;
                         });

// range_decode is the cursor's search on the decoder itself: symbol by
// symbol, a stream read either way leaves the same decoder.
TEST(Cursor, RangeDecodeMatchesCursorOnAPayload) {
    std::mt19937 rng(test_seed());
    std::vector<std::uint8_t> payload(200);
    for (auto& b : payload) b = static_cast<std::uint8_t>(rng());
    RangeDecoder rc{};
    range_decoder_init(rc, payload.data(), static_cast<std::int32_t>(payload.size()));
    RangeCursor c = load_cursor(rc);
    for (int k = 0; k < 400; ++k) {
        const std::uint16_t* cdf = tbl::kCdfPulseCount[k % tbl::kRateLevelCount];
        int a = range_decode(rc, cdf, tbl::kStartPulseCount);
        int b = cursor_decode(c, cdf, tbl::kStartPulseCount);
        ASSERT_EQ(a, b) << "symbol " << k;
        ASSERT_EQ(rc.base_q32, c.base_q32) << "symbol " << k;
        ASSERT_EQ(rc.range_q16, c.range_q16) << "symbol " << k;
        ASSERT_EQ(rc.read_index, c.read_index) << "symbol " << k;
        ASSERT_EQ(rc.error, c.error) << "symbol " << k;
    }
}

}  // namespace
}  // namespace brisela::speech
