// Packet-loss concealment: after each good frame the state keeps the last
// pitch lag, a single summed LTP tap, the LPC filter and the gains; a lost
// frame is extrapolated from them (pitch repetition plus noise taken from the
// last excitation, both decaying); the first good frame after a loss is
// faded in when it is louder than the concealed one. Runs in the frame
// pipeline right after synthesis (update) or in its place (conceal).
#include <cstring>

#include "voice/speech/filters.h"
#include "voice/speech/fixed.h"
#include "voice/speech/state.h"

namespace brisela::speech {
namespace {

constexpr int kNoiseBufSamples = tbl::kPlcNoiseBufLen;
constexpr int kNoiseMask = kNoiseBufSamples - 1;
static_assert((kNoiseBufSamples & kNoiseMask) == 0);

int fade_step(int loss_count) { return loss_count < tbl::kPlcFadeSteps - 1 ? loss_count : tbl::kPlcFadeSteps - 1; }

}  // namespace

// Energy of x in 32 bits: squares are added in pairs and the running sum is
// shifted down by 2 bits whenever it would turn negative; at least two
// leading zeros remain. energy << shift approximates the true sum.
void sum_squares_shift(const std::int16_t* x, int length, std::int32_t& energy, std::int32_t& shift) {
    std::int32_t nrg = 0;
    int shft = 0;
    int i = 0;
    int last = length - 1;
    for (; i < last; i += 2) {
        nrg = add_wrap32(nrg, mul16x16(x[i], x[i]));
        nrg = add_wrap32(nrg, mul16x16(x[i + 1], x[i + 1]));
        if (nrg < 0) {
            nrg = static_cast<std::int32_t>(static_cast<std::uint32_t>(nrg) >> 2);
            shft = 2;
            i += 2;
            break;
        }
    }
    for (; i < last; i += 2) {
        std::uint32_t pair = static_cast<std::uint32_t>(mul16x16(x[i], x[i])) +
                             static_cast<std::uint32_t>(mul16x16(x[i + 1], x[i + 1]));
        nrg = static_cast<std::int32_t>(static_cast<std::uint32_t>(nrg) + (pair >> shft));
        if (nrg < 0) {
            nrg = static_cast<std::int32_t>(static_cast<std::uint32_t>(nrg) >> 2);
            shft += 2;
        }
    }
    if (i == last) {
        std::uint32_t sq = static_cast<std::uint32_t>(mul16x16(x[i], x[i]));
        nrg = static_cast<std::int32_t>(static_cast<std::uint32_t>(nrg) + (sq >> shft));
    }
    if (static_cast<std::uint32_t>(nrg) & 0xC0000000u) {
        nrg = static_cast<std::int32_t>(static_cast<std::uint32_t>(nrg) >> 2);
        shft += 2;
    }
    energy = nrg;
    shift = shft;
}

void plc_reset(DecoderState& dec) { dec.plc.pitch_lag_q8 = dec.frame_samples >> 1; }

void plc_update(DecoderState& dec, const FrameParams& params) {
    PlcState& plc = dec.plc;
    dec.prev_signal_type = params.signal_type;
    std::int32_t ltp_gain_q14 = 0;
    if (params.signal_type == kSignalVoiced) {
        // Taps of the latest subframe within one pitch period with the largest summed gain.
        for (int j = 0; j * dec.subframe_samples < params.pitch_lags[kSubframes - 1]; ++j) {
            if (j >= kSubframes) break;
            const std::int16_t* taps = &params.ltp_taps_q14[(kSubframes - 1 - j) * kLtpTaps];
            std::int32_t sum = 0;
            for (int i = 0; i < kLtpTaps; ++i) sum += taps[i];
            if (sum > ltp_gain_q14) {
                ltp_gain_q14 = sum;
                std::memcpy(plc.ltp_taps_q14, taps, sizeof(plc.ltp_taps_q14));
                plc.pitch_lag_q8 = lshift_wrap32(params.pitch_lags[kSubframes - 1 - j], 8);
            }
        }
        // One centre tap holding the summed gain.
        for (auto& t : plc.ltp_taps_q14) t = 0;
        plc.ltp_taps_q14[kLtpTaps / 2] = wrap16(ltp_gain_q14);

        if (ltp_gain_q14 < tbl::kPlcLtpGainMin_q14) {
            std::int32_t scale_q10 = div32(tbl::kPlcLtpGainMin_q14 << 10, ltp_gain_q14 > 1 ? ltp_gain_q14 : 1);
            for (auto& t : plc.ltp_taps_q14) t = wrap16(mul16x16(t, wrap16(scale_q10)) >> 10);
        } else if (ltp_gain_q14 > tbl::kPlcLtpGainMax_q14) {
            std::int32_t scale_q14 = div32(tbl::kPlcLtpGainMax_q14 << 14, ltp_gain_q14 > 1 ? ltp_gain_q14 : 1);
            for (auto& t : plc.ltp_taps_q14) t = wrap16(mul16x16(t, wrap16(scale_q14)) >> 14);
        }
    } else {
        plc.pitch_lag_q8 = (dec.rate_khz * tbl::kPlcUnvoicedLagMs) << 8;
        for (auto& t : plc.ltp_taps_q14) t = 0;
    }
    std::memcpy(plc.prev_lpc_q12, params.lpc_q12[1], sizeof(std::int16_t) * static_cast<std::size_t>(dec.lpc_order));
    plc.prev_ltp_scale_q14 = params.ltp_scale_q14;
    std::memcpy(plc.prev_gain_q16, params.gains_q16, sizeof(plc.prev_gain_q16));
}

void plc_conceal(DecoderState& dec, FrameParams& params, std::int16_t* out, int length) {
    PlcState& plc = dec.plc;
    const int frame = dec.frame_samples;
    const int subframe = dec.subframe_samples;
    const int order = dec.lpc_order;

    // The history of the last frame becomes the older half of the LTP buffer.
    std::memmove(dec.ltp_state_q16, dec.ltp_state_q16 + frame, sizeof(std::int32_t) * static_cast<std::size_t>(frame));

    bandwidth_expand(plc.prev_lpc_q12, order, tbl::kPlcLpcChirp_q16);

    // Noise source: the last 128 excitation samples ending with the quieter
    // of the last two subframes.
    std::int16_t exc_buf[kMaxFrameSamples];
    for (int k = kSubframes / 2; k < kSubframes; ++k) {
        for (int i = 0; i < subframe; ++i) {
            exc_buf[(k - kSubframes / 2) * subframe + i] =
                wrap16(mul32x32_q16_wrap(dec.excitation_q10[i + k * subframe], plc.prev_gain_q16[k]) >> 10);
        }
    }
    std::int32_t energy1, shift1, energy2, shift2;
    sum_squares_shift(exc_buf, subframe, energy1, shift1);
    sum_squares_shift(exc_buf + subframe, subframe, energy2, shift2);
    const std::int32_t* noise;
    if ((energy1 >> shift2) < (energy2 >> shift1)) {
        int start = 3 * subframe - kNoiseBufSamples;
        noise = &dec.excitation_q10[start > 0 ? start : 0];
    } else {
        int start = frame - kNoiseBufSamples;
        noise = &dec.excitation_q10[start > 0 ? start : 0];
    }

    std::int16_t* b_q14 = plc.ltp_taps_q14;
    std::int32_t rand_scale_q14 = plc.rand_scale_q14;
    int step = fade_step(dec.loss_count);
    std::int32_t harm_gain_q15 = tbl::kPlcHarmonicFade_q15[step];
    std::int32_t rand_gain_q15 = dec.prev_signal_type == kSignalVoiced ? tbl::kPlcNoiseFadeVoiced_q15[step]
                                                                      : tbl::kPlcNoiseFadeUnvoiced_q15[step];

    if (dec.loss_count == 0) {
        rand_scale_q14 = 1 << 14;
        if (dec.prev_signal_type == kSignalVoiced) {
            // Less noise where the pitch repetition carries the signal.
            for (int i = 0; i < kLtpTaps; ++i) rand_scale_q14 -= b_q14[i];
            rand_scale_q14 = wrap16(rand_scale_q14);
            if (rand_scale_q14 < tbl::kPlcNoiseScaleFloor_q14) rand_scale_q14 = tbl::kPlcNoiseScaleFloor_q14;
            rand_scale_q14 = wrap16(mul16x16(rand_scale_q14, wrap16(plc.prev_ltp_scale_q14)) >> 14);
        } else {
            // Less noise after unvoiced frames whose filter has a high gain.
            std::int32_t inv_gain_q30 = 0;
            lpc_is_unstable(plc.prev_lpc_q12, order, inv_gain_q30);
            std::int32_t down_q30 = (1 << 30) >> tbl::kPlcLpcGainHighLog2;
            if (inv_gain_q30 < down_q30) down_q30 = inv_gain_q30;
            std::int32_t floor_q30 = (1 << 30) >> tbl::kPlcLpcGainLowLog2;
            if (down_q30 < floor_q30) down_q30 = floor_q30;
            down_q30 = lshift32(down_q30, tbl::kPlcLpcGainHighLog2);
            rand_gain_q15 = mul32x16_q16(down_q30, rand_gain_q15) >> 14;
        }
    }

    std::int32_t rand_seed = plc.rand_seed;
    int lag = rshift_round(plc.pitch_lag_q8, 8);
    int ltp_index = frame;
    std::int32_t sig_q10[kMaxFrameSamples];
    for (int k = 0; k < kSubframes; ++k) {
        const std::int32_t* pred = &dec.ltp_state_q16[ltp_index - lag + kLtpTaps / 2];
        for (int i = 0; i < subframe; ++i) {
            rand_seed = rand_next(rand_seed);
            int idx = (rand_seed >> tbl::kPlcNoiseIndexShift) & kNoiseMask;
            std::int32_t ltp_q14 = mul32x16_q16(pred[i], b_q14[0]);
            for (int t = 1; t < kLtpTaps; ++t) ltp_q14 = mla32x16_q16_wrap(ltp_q14, pred[i - t], b_q14[t]);
            std::int32_t exc_q10 = lshift_wrap32(mul32x16_q16(noise[idx], wrap16(rand_scale_q14)), 2);
            exc_q10 = add_wrap32(exc_q10, rshift_round(ltp_q14, 4));
            dec.ltp_state_q16[ltp_index++] = lshift_wrap32(exc_q10, 6);
            sig_q10[k * subframe + i] = exc_q10;
        }
        for (int j = 0; j < kLtpTaps; ++j) b_q14[j] = wrap16(mul16x16(harm_gain_q15, b_q14[j]) >> 15);
        rand_scale_q14 = mul16x16(wrap16(rand_scale_q14), rand_gain_q15) >> 15;

        // The lag drifts slowly upwards, capped at the longest lag.
        plc.pitch_lag_q8 += mul32x16_q16(plc.pitch_lag_q8, tbl::kPlcLagDrift_q16);
        std::int32_t max_lag_q8 = (tbl::kPlcMaxLagMs * dec.rate_khz) << 8;
        if (plc.pitch_lag_q8 > max_lag_q8) plc.pitch_lag_q8 = max_lag_q8;
        lag = rshift_round(plc.pitch_lag_q8, 8);
    }

    // Short-term synthesis in place, subframe by subframe, as for a good frame.
    std::int32_t* sig = sig_q10;
    for (int k = 0; k < kSubframes; ++k) {
        dec.filters->lpc_synthesis(sig, sig, dec.lpc_state_q14, plc.prev_lpc_q12, order, subframe);
        sig += subframe;
        std::memmove(dec.lpc_state_q14, dec.lpc_state_q14 + subframe, sizeof(std::int32_t) * kMaxLpcOrder);
    }

    for (int i = 0; i < length; ++i) {
        out[i] = static_cast<std::int16_t>(
            sat16(rshift_round(mul32x32_q16_wrap(sig_q10[i], plc.prev_gain_q16[kSubframes - 1]), 10)));
    }

    plc.rand_seed = rand_seed;
    plc.rand_scale_q14 = rand_scale_q14;
    for (int k = 0; k < kSubframes; ++k) params.pitch_lags[k] = lag;
}

void plc_glue_frames(DecoderState& dec, std::int16_t* signal, int length) {
    PlcState& plc = dec.plc;
    if (dec.loss_count) {
        sum_squares_shift(signal, length, plc.conc_energy, plc.conc_energy_shift);
        plc.last_frame_lost = 1;
        return;
    }
    if (plc.last_frame_lost) {
        std::int32_t energy, energy_shift;
        sum_squares_shift(signal, length, energy, energy_shift);
        if (energy_shift > plc.conc_energy_shift) {
            plc.conc_energy >>= energy_shift - plc.conc_energy_shift;
        } else if (energy_shift < plc.conc_energy_shift) {
            energy >>= plc.conc_energy_shift - energy_shift;
        }
        if (energy > plc.conc_energy) {
            // Start at sqrt(concealed / decoded energy) and rise linearly to 1.0.
            int lz = clz32(static_cast<std::uint32_t>(plc.conc_energy)) - 1;
            plc.conc_energy = lshift_wrap32(plc.conc_energy, lz);
            int down = 24 - lz;
            energy >>= down > 0 ? down : 0;
            std::int32_t frac_q24 = div32(plc.conc_energy, energy > 1 ? energy : 1);
            std::int32_t gain_q12 = sqrt_approx(frac_q24);
            std::int32_t slope_q12 = (tbl::kPlcGlueUnity_q12 - gain_q12) / length;
            for (int i = 0; i < length; ++i) {
                signal[i] = static_cast<std::int16_t>(mul32(gain_q12, signal[i]) >> 12);
                gain_q12 += slope_q12;
                if (gain_q12 > tbl::kPlcGlueUnity_q12) gain_q12 = tbl::kPlcGlueUnity_q12;
            }
        }
    }
    plc.last_frame_lost = 0;
}

}  // namespace brisela::speech
