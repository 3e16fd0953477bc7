// Reconstruction of one good frame: excitation from pulses, quantisation
// offset and dithered signs; long-term (pitch) prediction on a re-whitened,
// gain-normalised history; short-term (LPC) synthesis; gain scaling. Fourth
// stage of the pipeline, after all parameters of the frame are decoded.
//
// The per-sample loops are the plain filters of filters.h, reached through
// the decoder's filter set so that a CPU with SSE4.1 or AVX2 runs their
// hand-tuned versions (filters_sse41.cpp, filters_avx2.cpp); the plain ones
// below are the reference those must match bit for bit.
#include <cstring>

#include "voice/speech/filters.h"
#include "voice/speech/fixed.h"
#include "voice/speech/state.h"

namespace brisela::speech {

// exc[i] = (pulse[i] * 1024 + offset) with its sign flipped when the
// generator's top bit is set; the generator is advanced by every sample and
// then fed the sample's pulse.
void excitation_plain(std::int32_t* exc_q10, const std::int32_t* pulses, std::int32_t offset_q10, std::int32_t seed,
                      int length) {
    for (int i = 0; i < length; ++i) {
        seed = rand_next(seed);
        std::int32_t dither = seed >> 31;
        std::int32_t e = add_wrap32(lshift_wrap32(pulses[i], 10), offset_q10);
        exc_q10[i] = sub_wrap32(e ^ dither, dither);
        seed = add_wrap32(seed, pulses[i]);
    }
}

// out[k] = in[k] - sum_j a[j] * in[k-1-j] (Q12 taps, state starts at zero),
// rounded and saturated. Used to re-whiten the output history.
void whiten_plain(const std::int16_t* in, const std::int16_t* a_q12, std::int16_t* out, int length, int order) {
    std::int32_t state[kMaxLpcOrder] = {};
    for (int k = 0; k < length; ++k) {
        std::int32_t x = in[k];
        std::int32_t out32 = rshift_round(sub_wrap32(x << 12, state[0]), 12);
        for (int d = 0; d < order - 1; ++d) state[d] = mla16x16_wrap(state[d + 1], x, a_q12[d]);
        state[order - 1] = mul16x16(x, a_q12[order - 1]);
        out[k] = static_cast<std::int16_t>(sat16(out32));
    }
}

// out[i] = (inv_gain * in[i]) >> 16: the whitened history in the LTP state's scale.
void scale_history_plain(std::int32_t* out_q16, const std::int16_t* in, std::int32_t inv_gain_q32, int length) {
    for (int i = 0; i < length; ++i) out_q16[i] = mul32x16_q16(inv_gain_q32, in[i]);
}

// values[i] = (gain * values[i]) >> 16, wrapping: a history brought to a new gain.
void rescale_q16_plain(std::int32_t* values, std::int32_t gain_q16, int length) {
    for (int i = 0; i < length; ++i) values[i] = mul32x32_q16_wrap(gain_q16, values[i]);
}

// Long-term prediction of one subframe: res = exc + five-tap prediction
// from the history one pitch lag back, centred on the lag; each residual
// joins the history (ltp_q16[i], Q16 = Q10 << 6) as it is made, so a lag
// shorter than the subframe reads samples of the same subframe.
void ltp_synthesis_plain(std::int32_t* res_q10, const std::int32_t* exc_q10, std::int32_t* ltp_q16, int lag,
                         const std::int16_t* b_q14, int length) {
    const std::int32_t* pred = ltp_q16 - lag + kLtpTaps / 2;
    for (int i = 0; i < length; ++i) {
        std::int32_t ltp_q14 = mul32x16_q16(pred[i], b_q14[0]);
        for (int t = 1; t < kLtpTaps; ++t) ltp_q14 = mla32x16_q16_wrap(ltp_q14, pred[i - t], b_q14[t]);
        res_q10[i] = add_wrap32(exc_q10[i], rshift_round(ltp_q14, 4));
        ltp_q16[i] = lshift_wrap32(res_q10[i], 6);
    }
}

// Short-term synthesis: vec = residual + sum a[j] * past vec. The memory
// holds the last kMaxLpcOrder outputs in Q14 before the block and receives
// the block's outputs after them. vec and residual may be the same array.
void lpc_synthesis_plain(std::int32_t* vec_q10, const std::int32_t* residual_q10, std::int32_t* memory_q14,
                         const std::int16_t* a_q12, int order, int length) {
    for (int i = 0; i < length; ++i) {
        const std::int32_t* past = memory_q14 + kMaxLpcOrder + i - 1;
        std::int32_t prediction_q10 = 0;
        for (int j = 0; j < order; ++j) prediction_q10 = mla32x16_q16_wrap(prediction_q10, past[-j], a_q12[j]);
        vec_q10[i] = add_wrap32(residual_q10[i], prediction_q10);
        memory_q14[kMaxLpcOrder + i] = lshift_wrap32(vec_q10[i], 4);
    }
}

// out[i] = vec[i] * gain (Q16), back from Q10 to 16-bit samples with rounding and saturation.
void scale_output_plain(std::int16_t* out, const std::int32_t* vec_q10, std::int32_t gain_q16, int length) {
    for (int i = 0; i < length; ++i) {
        out[i] = static_cast<std::int16_t>(sat16(rshift_round(mul32x32_q16_wrap(vec_q10[i], gain_q16), 10)));
    }
}

void synthesise_frame(DecoderState& dec, FrameParams& params, const std::int32_t* pulses, std::int16_t* out) {
    const FilterSet& filters = *dec.filters;
    const int frame = dec.frame_samples;
    const int subframe = dec.subframe_samples;
    const int order = dec.lpc_order;
    std::int32_t offset_q10 = tbl::kQuantOffset_q10[params.signal_type][params.offset_type];
    bool is_interpolated = params.nlsf_interp_q2 < tbl::kNlsfInterpNone_q2;

    // Excitation: pulse * 1024 + offset, sign flipped by a generator that the
    // pulses themselves drive.
    filters.excitation(dec.excitation_q10, pulses, offset_q10, params.seed, frame);

    std::int16_t whitened[kMaxFrameSamples];
    const std::int32_t* exc_q10 = dec.excitation_q10;
    std::int32_t* res_q10 = dec.residual_q10;
    std::int16_t* xq = dec.out_history + frame;
    int ltp_index = frame;
    int lag = 0;
    for (int k = 0; k < kSubframes; ++k) {
        const std::int16_t* a_q12 = params.lpc_q12[k >> 1];
        std::int16_t* b_q14 = &params.ltp_taps_q14[k * kLtpTaps];
        std::int32_t gain_q16 = params.gains_q16[k];
        int signal_type = params.signal_type;

        std::int32_t inv_gain_q16 = inverse32_varq(gain_q16 > 1 ? gain_q16 : 1, 32);
        if (inv_gain_q16 > kInt16Max) inv_gain_q16 = kInt16Max;
        std::int32_t gain_adj_q16 = 1 << 16;
        if (inv_gain_q16 != dec.prev_inv_gain_q16) gain_adj_q16 = div32_varq(inv_gain_q16, dec.prev_inv_gain_q16, 16);

        // An unvoiced frame right after concealed voiced ones keeps a weak
        // pitch tap for its first half so the transition stays smooth.
        if (dec.loss_count && dec.prev_signal_type == kSignalVoiced && params.signal_type == kSignalUnvoiced &&
            k < kSubframes / 2) {
            for (int i = 0; i < kLtpTaps; ++i) b_q14[i] = 0;
            b_q14[kLtpTaps / 2] = static_cast<std::int16_t>(tbl::kLossTransitionTap_q14);
            signal_type = kSignalVoiced;
            params.pitch_lags[k] = dec.prev_pitch_lag;
        }

        if (signal_type == kSignalVoiced) {
            lag = params.pitch_lags[k];
            int history = lag + kLtpTaps / 2;  // LTP state samples the subframe reads
            // Re-whiten the history with this subframe's filter where the LPC
            // set changes (subframe 0, and 2 when the first half is interpolated).
            if ((k & (3 - (is_interpolated ? 2 : 0))) == 0) {
                int start = frame - lag - order - kLtpTaps / 2;
                start = limit32(start, 0, frame - order);
                filters.whiten(&dec.out_history[start + k * subframe], a_q12, whitened + start, frame - start, order);
                std::int32_t inv_gain_q32 = inv_gain_q16 << 16;
                if (k == 0) inv_gain_q32 = mul32x16_q16(inv_gain_q32, params.ltp_scale_q14) << 2;
                filters.scale_history(&dec.ltp_state_q16[ltp_index - history], whitened + frame - history, inv_gain_q32,
                                      history);
            } else if (gain_adj_q16 != 1 << 16) {
                filters.rescale_q16(&dec.ltp_state_q16[ltp_index - history], gain_adj_q16, history);
            }
        }

        filters.rescale_q16(dec.lpc_state_q14, gain_adj_q16, kMaxLpcOrder);
        dec.prev_inv_gain_q16 = inv_gain_q16;

        if (signal_type == kSignalVoiced) {
            filters.ltp_synthesis(res_q10, exc_q10, &dec.ltp_state_q16[ltp_index], lag, b_q14, subframe);
            ltp_index += subframe;
        } else {
            std::memcpy(res_q10, exc_q10, sizeof(std::int32_t) * static_cast<std::size_t>(subframe));
        }

        std::int32_t vec_q10[kMaxSubframeSamples];
        filters.lpc_synthesis(vec_q10, res_q10, dec.lpc_state_q14, a_q12, order, subframe);
        filters.scale_output(xq, vec_q10, gain_q16, subframe);
        std::memmove(dec.lpc_state_q14, dec.lpc_state_q14 + subframe, sizeof(std::int32_t) * kMaxLpcOrder);
        exc_q10 += subframe;
        res_q10 += subframe;
        xq += subframe;
    }
    std::memcpy(out, dec.out_history + frame, sizeof(std::int16_t) * static_cast<std::size_t>(frame));
}

}  // namespace brisela::speech
