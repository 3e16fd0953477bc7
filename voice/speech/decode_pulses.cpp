// Excitation pulses of one frame: the rate level, one pulse count per
// 16-sample block (with escapes announcing extra LSB planes), the shell
// splits that spread each count over the block, the LSB planes and the signs.
// Third stage of the pipeline, between the excitation seed and the
// voice-activity flag.
//
// Most of a frame's symbols are read here. Each of the three parts keeps the
// range decoder's state in a local cursor (range_cursor.h) while it reads;
// they are kept out of line so that each is small enough for base and range
// to stay in registers. Signs, LSBs and splits of a single pulse are
// two-symbol tables, read without branching on the symbol.
#include <iterator>

#include "voice/speech/fixed.h"
#include "voice/speech/range_cursor.h"
#include "voice/speech/state.h"

namespace brisela::speech {
namespace {

constexpr int kBlockSamples = tbl::kShellBlockLen;
constexpr int kMaxBlocks = tbl::kMaxShellBlocks;
static_assert(kBlockSamples * kMaxBlocks == kMaxFrameSamples);
static_assert(kBlockSamples <= 32, "a block's nonzero positions fit one 32-bit mask");
static_assert(std::size(tbl::kCdfPulseLsb) == 3 && tbl::kStartPulseLsb == 1, "LSBs are a two-symbol table");
static_assert(tbl::kStartSign == 1, "signs are a two-symbol table searched from entry 1");

// Split a count p between two halves with the split table of the tree level;
// counts the level cannot hold are zero-width in the parent's CDF, so the
// guard below only keeps a damaged stream inside the tables. A count of one
// has the two-symbol table {0, v, 0xFFFF}.
inline void decode_split(RangeCursor& c, int p, const std::uint16_t* split_cdf, int level_max, std::int32_t& child1,
                         std::int32_t& child2) {
    if (p <= 0) {
        child1 = child2 = 0;
        return;
    }
    if (p > level_max) {
        c.error = tbl::kRcErrCdfEnd;
        child1 = child2 = 0;
        return;
    }
    const std::uint16_t* cdf = split_cdf + tbl::kShellCdfOffsets[p];
    child1 = p == 1 ? cursor_decode_binary(c, cdf[1]) : cursor_decode(c, cdf, p >> 1);
    child2 = p - child1;
}

// One block of 16 magnitudes from its pulse count, depth first: halves of 8,
// quarters of 4, pairs, samples.
inline void decode_shell_block(RangeCursor& c, int count, std::int32_t* pulses) {
    const auto& max = tbl::kShellLevelMaxPulses;  // pairs, quads, octets, blocks
    std::int32_t octets[2], quads[4], pairs[8];
    decode_split(c, count, tbl::kCdfShellSplit16, max[3], octets[0], octets[1]);
    for (int o = 0; o < 2; ++o) {
        decode_split(c, octets[o], tbl::kCdfShellSplit8, max[2], quads[2 * o], quads[2 * o + 1]);
        for (int q = 2 * o; q < 2 * o + 2; ++q) {
            decode_split(c, quads[q], tbl::kCdfShellSplit4, max[1], pairs[2 * q], pairs[2 * q + 1]);
            for (int p = 2 * q; p < 2 * q + 2; ++p) {
                decode_split(c, pairs[p], tbl::kCdfShellSplit2, max[0], pulses[2 * p], pulses[2 * p + 1]);
            }
        }
    }
}

// The rate level and the pulse count of every block; an escape adds one LSB
// plane and re-reads the count from the last row (a range error decodes 0
// and ends the loop).
[[gnu::noinline]] void decode_counts(RangeDecoder& rc, FrameParams& params, std::int32_t* counts,
                                     std::int32_t* lsb_planes, int blocks) {
    RangeCursor c = load_cursor(rc);
    params.rate_level = cursor_decode(c, tbl::kCdfRateLevel[params.signal_type], tbl::kStartRateLevel);
    for (int b = 0; b < blocks; ++b) {
        lsb_planes[b] = 0;
        counts[b] = cursor_decode(c, tbl::kCdfPulseCount[params.rate_level], tbl::kStartPulseCount);
        while (counts[b] == tbl::kPulseLsbEscape) {
            ++lsb_planes[b];
            counts[b] = cursor_decode(c, tbl::kCdfPulseCount[tbl::kRateLevelCount - 1], tbl::kStartPulseCount);
        }
    }
    store_cursor(rc, c);
}

// The magnitudes: each block's count spread by its shell splits, then the
// LSB planes of the blocks that have some, most significant first.
[[gnu::noinline]] void decode_magnitudes(RangeDecoder& rc, const std::int32_t* counts, const std::int32_t* lsb_planes,
                                         std::int32_t* pulses, int blocks) {
    RangeCursor c = load_cursor(rc);
    for (int b = 0; b < blocks; ++b) {
        std::int32_t* block = pulses + b * kBlockSamples;
        if (counts[b] > 0) {
            decode_shell_block(c, counts[b], block);
        } else {
            for (int i = 0; i < kBlockSamples; ++i) block[i] = 0;
        }
    }
    for (int b = 0; b < blocks; ++b) {
        if (lsb_planes[b] == 0) continue;
        std::int32_t* block = pulses + b * kBlockSamples;
        for (int i = 0; i < kBlockSamples; ++i) {
            std::int32_t magnitude = block[i];
            for (int j = 0; j < lsb_planes[b]; ++j) {
                // Wraps only for a damaged stream with absurdly many planes.
                magnitude = add_wrap32(lshift_wrap32(magnitude, 1), cursor_decode_binary(c, tbl::kCdfPulseLsb[1]));
            }
            block[i] = magnitude;
        }
    }
    store_cursor(rc, c);
}

// Signs, in sample order, of the positive magnitudes; a block holds some
// only when it had a count or LSB planes.
[[gnu::noinline]] void decode_signs(RangeDecoder& rc, const FrameParams& params, const std::int32_t* counts,
                                    const std::int32_t* lsb_planes, std::int32_t* pulses, int blocks) {
    RangeCursor c = load_cursor(rc);
    int sign_row = tbl::kSignRowsPerType * (2 * params.signal_type + params.offset_type) + params.rate_level;
    const std::uint32_t sign_split = tbl::kSignSplitPoints[sign_row];
    for (int b = 0; b < blocks; ++b) {
        if (counts[b] == 0 && lsb_planes[b] == 0) continue;
        std::int32_t* block = pulses + b * kBlockSamples;
        std::uint32_t positive = 0;
        for (int i = 0; i < kBlockSamples; ++i) positive |= static_cast<std::uint32_t>(block[i] > 0) << i;
        while (positive != 0) {
            int i = __builtin_ctz(positive);
            positive &= positive - 1;
            // Symbol 0 negates: x ^ -1 - -1 = -x, wrapping like wrap32(-x); symbol 1 keeps x.
            std::int32_t flip = cursor_decode_binary(c, sign_split) - 1;
            block[i] = sub_wrap32(block[i] ^ flip, flip);
        }
    }
    store_cursor(rc, c);
}

}  // namespace

void decode_pulses(RangeDecoder& rc, FrameParams& params, std::int32_t* pulses, int frame_samples) {
    int blocks = frame_samples / kBlockSamples;
    std::int32_t counts[kMaxBlocks];
    std::int32_t lsb_planes[kMaxBlocks];
    decode_counts(rc, params, counts, lsb_planes, blocks);
    decode_magnitudes(rc, counts, lsb_planes, pulses, blocks);
    decode_signs(rc, params, counts, lsb_planes, pulses, blocks);
}

}  // namespace brisela::speech
