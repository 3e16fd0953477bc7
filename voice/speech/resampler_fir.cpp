// The two fractional methods of the output resampler. IIR/FIR: interpolate
// by 2 with all-pass sections (or pre-filter with the ARMA4 of the 44.1 kHz
// family), then pick each output between samples with a 144-phase 6-tap
// kernel. Down FIR: all-pole pre-filter, then a 12-tap polyphase FIR (one,
// two or three phases), optionally after a 2x decimator. Both keep the tail
// of their filtered input between calls.
#include <cstring>

#include "voice/speech/fixed.h"
#include "voice/speech/state.h"

namespace brisela::speech {
namespace {

constexpr int kInterpTaps = tbl::kRsInterpFirOrder;   // 6
constexpr int kInterpPhases = tbl::kRsInterpPhases;   // 144
constexpr int kDownTaps = tbl::kRsDownFirOrder;       // 12
constexpr int kMaxBatch = tbl::kRsMaxBatchIn;         // 480
// fir_state must hold the twelve words resample_down_fir copies in and out of it.
static_assert(kDownTaps <= tbl::kRsMaxFirState);

}  // namespace

// Filters each batch in behind the six carried samples, then steps a Q16 position over it. With
// in_samples 0 nothing is written and the history goes back unchanged.
void resample_iir_fir(ResamplerState& rs, std::int16_t* out, const std::int16_t* in, std::int32_t in_samples) {
    // Sized for a full batch after doubling; batch_samples must not exceed kMaxBatch.
    std::int16_t buf[2 * kMaxBatch + kInterpTaps];
    std::memcpy(buf, rs.interp_history, sizeof rs.interp_history);
    const std::int32_t step_q16 = rs.inv_ratio_q16;
    std::int32_t batch = 0;
    for (;;) {
        batch = in_samples < rs.batch_samples ? in_samples : rs.batch_samples;
        if (rs.input_2x) {
            if (rs.is_up2_hq) {
                resample_up2_hq(rs.iir_state, buf + kInterpTaps, in, batch);
            } else {
                resample_up2_lq(rs.iir_state, buf + kInterpTaps, in, batch);
            }
        } else {
            resample_arma4(rs.iir_state, buf + kInterpTaps, in, rs.coefs, batch);
        }
        // input_2x serves as a shift count, so it must be 0 or 1.
        std::int32_t max_index_q16 = batch << (16 + rs.input_2x);
        // The position restarts at 0 in every batch, so rounding in step_q16 cannot build up
        // across batches, but each full batch should span a whole number of steps.
        for (std::int32_t index_q16 = 0; index_q16 < max_index_q16; index_q16 += step_q16) {
            // Scales the fraction to 0..143; one half, 32768, gives 32768 * 144 >> 16 = 72.
            int phase = mul32x16_q16(index_q16 & 0xFFFF, kInterpPhases);
            const std::int16_t* p = buf + (index_q16 >> 16);
            const std::int16_t* lo = tbl::kRsInterpFir144[phase];
            // A row stores half a kernel. The other half is the mirrored phase's row read
            // backwards, so phase 72 pairs with row 71.
            const std::int16_t* hi = tbl::kRsInterpFir144[kInterpPhases - 1 - phase];
            std::int32_t res_q15 = mul16x16(p[0], lo[0]);
            res_q15 = mla16x16_wrap(res_q15, p[1], lo[1]);
            res_q15 = mla16x16_wrap(res_q15, p[2], lo[2]);
            res_q15 = mla16x16_wrap(res_q15, p[3], hi[2]);
            res_q15 = mla16x16_wrap(res_q15, p[4], hi[1]);
            res_q15 = mla16x16_wrap(res_q15, p[5], hi[0]);
            *out++ = static_cast<std::int16_t>(sat16(rshift_round(res_q15, 15)));
        }
        in += batch;
        in_samples -= batch;
        if (in_samples <= 0) break;
        // A full batch must yield at least six filtered samples, or this memcpy would overlap
        // itself.
        std::memcpy(buf, buf + (batch << rs.input_2x), sizeof rs.interp_history);
    }
    std::memcpy(rs.interp_history, buf + (batch << rs.input_2x), sizeof rs.interp_history);
}

// Same batch scheme as resample_iir_fir, but the filtered signal stays in 32-bit Q8 until the FIR
// output is rounded.
void resample_down_fir(ResamplerState& rs, std::int16_t* out, const std::int16_t* in, std::int32_t in_samples) {
    std::int16_t halved[kMaxBatch / 2];
    std::int32_t buf[kMaxBatch + kDownTaps];
    std::memcpy(buf, rs.fir_state, sizeof(std::int32_t) * kDownTaps);
    // The first two coefficients are the taps of resample_ar2; the FIR taps follow.
    const std::int16_t* fir = rs.coefs + 2;
    const std::int32_t step_q16 = rs.inv_ratio_q16;
    std::int32_t batch = 0;
    for (;;) {
        batch = in_samples < rs.batch_samples ? in_samples : rs.batch_samples;
        if (rs.input_2x) {
            resample_down2(rs.down2_state, halved, in, batch);
            // From here batch counts decimated samples, hence the shifts by input_2x when in and
            // in_samples advance.
            batch >>= 1;
            resample_ar2(rs.iir_state, buf + kDownTaps, halved, rs.coefs, batch);
        } else {
            resample_ar2(rs.iir_state, buf + kDownTaps, in, rs.coefs, batch);
        }
        std::int32_t max_index_q16 = batch << 16;
        if (rs.fir_fracs == 1) {
            // Symmetric kernel: six taps on sums of mirrored inputs.
            for (std::int32_t index_q16 = 0; index_q16 < max_index_q16; index_q16 += step_q16) {
                const std::int32_t* p = buf + (index_q16 >> 16);
                // Q8 samples times Q14 taps, shifted down by 16, leave Q6.
                std::int32_t res_q6 = mul32x16_q16(add_wrap32(p[0], p[11]), fir[0]);
                for (int t = 1; t < kDownTaps / 2; ++t) {
                    res_q6 = mla32x16_q16_wrap(res_q6, add_wrap32(p[t], p[11 - t]), fir[t]);
                }
                *out++ = static_cast<std::int16_t>(sat16(rshift_round(res_q6, 6)));
            }
        } else {
            for (std::int32_t index_q16 = 0; index_q16 < max_index_q16; index_q16 += step_q16) {
                const std::int32_t* p = buf + (index_q16 >> 16);
                // The product truncates: with three phases a fraction of 43691 gives phase 2, but
                // 43690 gives 1.
                int phase = mul32x16_q16(index_q16 & 0xFFFF, rs.fir_fracs);
                const std::int16_t* lo = fir + kDownTaps / 2 * phase;
                // With three phases, 0 and 2 mirror each other and 1 mirrors itself.
                const std::int16_t* hi = fir + kDownTaps / 2 * (rs.fir_fracs - 1 - phase);
                std::int32_t res_q6 = mul32x16_q16(p[0], lo[0]);
                for (int t = 1; t < kDownTaps / 2; ++t) res_q6 = mla32x16_q16_wrap(res_q6, p[t], lo[t]);
                for (int t = 0; t < kDownTaps / 2; ++t) res_q6 = mla32x16_q16_wrap(res_q6, p[11 - t], hi[t]);
                *out++ = static_cast<std::int16_t>(sat16(rshift_round(res_q6, 6)));
            }
        }
        in += batch << rs.input_2x;
        in_samples -= batch << rs.input_2x;
        // When decimating, one leftover sample cannot form a pair. It is dropped here; looping on
        // would halve batch to 0 and never finish.
        if (in_samples <= rs.input_2x) break;
        std::memcpy(buf, buf + batch, sizeof(std::int32_t) * kDownTaps);
    }
    // batch still holds the last batch's filtered count, so this saves the final twelve words.
    std::memcpy(rs.fir_state, buf + batch, sizeof(std::int32_t) * kDownTaps);
}

}  // namespace brisela::speech
