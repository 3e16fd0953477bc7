// Comfort noise: during inactive good frames the state follows the frame's
// NLSFs, gains and the excitation of its loudest subframe; while frames are
// concealed, noise drawn from that excitation is shaped by the smoothed
// filter and added to the output. Runs in the frame pipeline after the
// concealment glue and before the output high-pass.
#include <cstring>

#include "voice/speech/fixed.h"
#include "voice/speech/state.h"

namespace brisela::speech {
namespace {

// LPC synthesis of the noise: out_q10 = gain * in + sum a[j] * past (Q14
// state, newest last); saturating where the filter may ring.
void synthesise_noise(std::int16_t* signal, const std::int16_t* a_q12, std::int32_t gain_q26, std::int32_t* state_q14,
                      int length, int order) {
    for (int k = 0; k < length; ++k) {
        std::int32_t out_q10 = 0;
        for (int j = 0; j < order; ++j) out_q10 = mla32x16_q16_wrap(out_q10, state_q14[order - 1 - j], a_q12[j]);
        out_q10 = add_sat32(out_q10, mul32x16_q16(gain_q26, signal[k]));
        for (int j = 0; j < order - 1; ++j) state_q14[j] = state_q14[j + 1];
        state_q14[order - 1] = lshift_sat32(out_q10, 4);
        signal[k] = static_cast<std::int16_t>(sat16(rshift_round(out_q10, 10)));
    }
}

}  // namespace

void cng_reset(DecoderState& dec) {
    CngState& cng = dec.cng;
    std::int32_t step_q15 = kInt16Max / (dec.lpc_order + 1);
    std::int32_t acc_q15 = 0;
    for (int i = 0; i < dec.lpc_order; ++i) {
        acc_q15 += step_q15;
        cng.smooth_nlsf_q15[i] = acc_q15;
    }
    cng.smooth_gain_q16 = 0;
    cng.rand_seed = tbl::kCngSeedInit;
}

void cng_process(DecoderState& dec, const FrameParams& params, std::int16_t* signal, int length) {
    CngState& cng = dec.cng;
    if (dec.rate_khz != cng.rate_khz) {
        cng_reset(dec);
        cng.rate_khz = dec.rate_khz;
    }
    const int subframe = dec.subframe_samples;

    if (dec.loss_count == 0 && dec.vad_flag == 0) {
        for (int i = 0; i < dec.lpc_order; ++i) {
            cng.smooth_nlsf_q15[i] += mul32x16_q16(dec.prev_nlsf_q15[i] - cng.smooth_nlsf_q15[i], tbl::kCngNlsfSmooth_q16);
        }
        std::int32_t max_gain_q16 = 0;
        int loudest = 0;
        for (int k = 0; k < kSubframes; ++k) {
            if (params.gains_q16[k] > max_gain_q16) {
                max_gain_q16 = params.gains_q16[k];
                loudest = k;
            }
        }
        std::memmove(cng.exc_buf_q10 + subframe, cng.exc_buf_q10,
                     sizeof(std::int32_t) * static_cast<std::size_t>((kSubframes - 1) * subframe));
        std::memcpy(cng.exc_buf_q10, dec.excitation_q10 + loudest * subframe,
                    sizeof(std::int32_t) * static_cast<std::size_t>(subframe));
        for (int k = 0; k < kSubframes; ++k) {
            cng.smooth_gain_q16 += mul32x16_q16(params.gains_q16[k] - cng.smooth_gain_q16, tbl::kCngGainSmooth_q16);
        }
    }

    if (dec.loss_count) {
        std::int16_t noise[kMaxFrameSamples];
        int mask = tbl::kCngBufMask;
        while (mask > length) mask >>= 1;
        std::int32_t seed = cng.rand_seed;
        for (int i = 0; i < length; ++i) {
            seed = rand_next(seed);
            int idx = (seed >> tbl::kCngNoiseIndexShift) & mask;
            noise[i] = static_cast<std::int16_t>(
                sat16(rshift_round(mul32x32_q16_wrap(cng.exc_buf_q10[idx], cng.smooth_gain_q16), 10)));
        }
        cng.rand_seed = seed;

        std::int16_t a_q12[kMaxLpcOrder];
        nlsf_to_lpc_stable(cng.smooth_nlsf_q15, dec.lpc_order, a_q12);
        synthesise_noise(noise, a_q12, tbl::kCngSynthGain_q26, cng.synth_state_q14, length, dec.lpc_order);
        for (int i = 0; i < length; ++i) signal[i] = static_cast<std::int16_t>(sat16(signal[i] + noise[i]));
    } else {
        std::memset(cng.synth_state_q14, 0, sizeof(std::int32_t) * static_cast<std::size_t>(dec.lpc_order));
    }
}

}  // namespace brisela::speech
