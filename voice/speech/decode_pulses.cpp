// Excitation pulses of one frame: the rate level, one pulse count per
// 16-sample block (with escapes announcing extra LSB planes), the shell
// splits that spread each count over the block, the LSB planes and the signs.
// Third stage of the pipeline, between the excitation seed and the
// voice-activity flag.
#include "voice/speech/fixed.h"
#include "voice/speech/state.h"

namespace brisela::speech {
namespace {

constexpr int kBlockSamples = tbl::kShellBlockLen;
constexpr int kMaxBlocks = tbl::kMaxShellBlocks;
static_assert(kBlockSamples * kMaxBlocks == kMaxFrameSamples);

// Split a count p between two halves with the split table of the tree level;
// counts the level cannot hold are zero-width in the parent's CDF, so the
// guard below only keeps a damaged stream inside the tables.
void decode_split(RangeDecoder& rc, int p, const std::uint16_t* split_cdf, int level_max, std::int32_t& child1,
                  std::int32_t& child2) {
    if (p <= 0) {
        child1 = child2 = 0;
        return;
    }
    if (p > level_max) {
        rc.error = tbl::kRcErrCdfEnd;
        child1 = child2 = 0;
        return;
    }
    child1 = range_decode(rc, split_cdf + tbl::kShellCdfOffsets[p], p >> 1);
    child2 = p - child1;
}

// One block of 16 magnitudes from its pulse count, depth first: halves of 8,
// quarters of 4, pairs, samples.
void decode_shell_block(RangeDecoder& rc, int count, std::int32_t* pulses) {
    const auto& max = tbl::kShellLevelMaxPulses;  // pairs, quads, octets, blocks
    std::int32_t octets[2], quads[4], pairs[8];
    decode_split(rc, count, tbl::kCdfShellSplit16, max[3], octets[0], octets[1]);
    for (int o = 0; o < 2; ++o) {
        decode_split(rc, octets[o], tbl::kCdfShellSplit8, max[2], quads[2 * o], quads[2 * o + 1]);
        for (int q = 2 * o; q < 2 * o + 2; ++q) {
            decode_split(rc, quads[q], tbl::kCdfShellSplit4, max[1], pairs[2 * q], pairs[2 * q + 1]);
            for (int p = 2 * q; p < 2 * q + 2; ++p) {
                decode_split(rc, pairs[p], tbl::kCdfShellSplit2, max[0], pulses[2 * p], pulses[2 * p + 1]);
            }
        }
    }
}

}  // namespace

void decode_pulses(RangeDecoder& rc, FrameParams& params, std::int32_t* pulses, int frame_samples) {
    params.rate_level = range_decode(rc, tbl::kCdfRateLevel[params.signal_type], tbl::kStartRateLevel);
    int blocks = frame_samples / kBlockSamples;

    std::int32_t counts[kMaxBlocks];
    std::int32_t lsb_planes[kMaxBlocks];
    for (int b = 0; b < blocks; ++b) {
        lsb_planes[b] = 0;
        counts[b] = range_decode(rc, tbl::kCdfPulseCount[params.rate_level], tbl::kStartPulseCount);
        // An escape adds one LSB plane and re-reads the count from the last row;
        // a range error decodes 0 and ends the loop.
        while (counts[b] == tbl::kPulseLsbEscape) {
            ++lsb_planes[b];
            counts[b] = range_decode(rc, tbl::kCdfPulseCount[tbl::kRateLevelCount - 1], tbl::kStartPulseCount);
        }
    }

    for (int b = 0; b < blocks; ++b) {
        std::int32_t* block = pulses + b * kBlockSamples;
        if (counts[b] > 0) {
            decode_shell_block(rc, counts[b], block);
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
                magnitude = add_wrap32(lshift_wrap32(magnitude, 1),
                                       range_decode(rc, tbl::kCdfPulseLsb, tbl::kStartPulseLsb));
            }
            block[i] = magnitude;
        }
    }

    int sign_row = tbl::kSignRowsPerType * (2 * params.signal_type + params.offset_type) + params.rate_level;
    const std::uint16_t sign_cdf[3] = {0, tbl::kSignSplitPoints[sign_row], 0xFFFF};
    for (int i = 0; i < frame_samples; ++i) {
        if (pulses[i] > 0) {
            int positive = range_decode(rc, sign_cdf, tbl::kStartSign);
            if (!positive) pulses[i] = wrap32(-std::int64_t{pulses[i]});
        }
    }
}

}  // namespace brisela::speech
