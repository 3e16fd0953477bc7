// Subframe gains: from quantisation indices (absolute for the first subframe
// of a payload, deltas otherwise) through the log2 domain to linear Q16.
// Part of the parameter stage; the gains scale the synthesis output.
#include "voice/speech/fixed.h"
#include "voice/speech/state.h"

namespace brisela::speech {

// 2^(in/128) in Q0 with a piecewise-parabolic fraction; 0 below 0 and the
// int32 maximum from 31.0 (3968) on.
std::int32_t log2lin(std::int32_t in_log_q7) {
    if (in_log_q7 < 0) return 0;
    if (in_log_q7 >= tbl::kLog2linSaturate_q7) return kInt32Max;
    std::int32_t out = lshift32(1, in_log_q7 >> 7);
    std::int32_t frac_q7 = in_log_q7 & 0x7F;
    std::int32_t correction = mla32x16_q16(frac_q7, mul32(frac_q7, 128 - frac_q7), tbl::kLog2linCurve_q7);
    // Below 2^16 the fraction is applied before the shift to keep its bits.
    if (in_log_q7 < tbl::kLog2linSplit_q7) return add32(out, rshift32(mul32(out, correction), 7));
    return add32(out, mul32(rshift32(out, 7), correction));
}

void dequantise_gains(const int* indices, std::int32_t* gains_q16, std::int32_t& prev_index, bool is_conditional) {
    for (int k = 0; k < kSubframes; ++k) {
        if (k == 0 && !is_conditional) {
            prev_index = indices[0];
        } else {
            prev_index = indices[k] + prev_index + tbl::kGainDeltaMin;
        }
        // prev_index stays within a few hundred even for damaged streams (at most 45 per step, 20 steps per payload).
        std::int32_t log_q7 = mul32x16_q16(tbl::kGainIndexScale_q16, wrap16(prev_index)) + tbl::kGainLogOffset_q7;
        gains_q16[k] = log2lin(log_q7 < tbl::kGainLogCap_q7 ? log_q7 : tbl::kGainLogCap_q7);
    }
}

}  // namespace brisela::speech
