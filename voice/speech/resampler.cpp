// Output resampler from the internal rate to the caller's rate (both 8 to
// 192 kHz). Initialisation picks a method by the ratio: copy; exact 2x
// interpolation; polyphase down FIR for 3:4, 2:3, 1:2, 3:8, 1:3, 1:4, 1:6;
// ARMA4 + interpolator for the 44.1 kHz family; 2x all-pass + interpolator
// otherwise. Rates above 48 kHz are first brought down by 2 or 4 on the input
// side, or produced by 2x or 4x interpolation on the output side. Last stage
// of the decoder, after the high-pass at the internal rate.
#include <cstring>

#include "voice/speech/fixed.h"
#include "voice/speech/state.h"

namespace brisela::speech {
namespace {

// Euclid's algorithm for non-negative values: 44100 and 16000 pass through the remainders 12100,
// 3900, 400, 300, 100 and 0, giving 100. A zero b returns a unchanged.
std::int32_t gcd(std::int32_t a, std::int32_t b) {
    while (b > 0) {
        std::int32_t t = a - b * (a / b);
        a = b;
        b = t;
    }
    return a;
}

// in_samples counts samples at the core's input rate, after any pre stage. No output count comes
// back, so the caller must work it out from the ratio and provide enough room in out.
void run_core(ResamplerState& rs, std::int16_t* out, const std::int16_t* in, std::int32_t in_samples) {
    switch (rs.method) {
        case ResampleMethod::copy:
            std::memcpy(out, in, sizeof(std::int16_t) * static_cast<std::size_t>(in_samples));
            break;
        case ResampleMethod::up2_hq: resample_up2_hq(rs.iir_state, out, in, in_samples); break;
        case ResampleMethod::iir_fir: resample_iir_fir(rs, out, in, in_samples); break;
        case ResampleMethod::down_fir: resample_down_fir(rs, out, in, in_samples); break;
    }
}

// Base-2 logarithm of the stage's factor, so that one number scales both rates and sample counts
// by a shift.
int stage_shift(PrePostStage s) { return s == PrePostStage::by4 ? 2 : (s == PrePostStage::by2 ? 1 : 0); }

}  // namespace

// Clears the whole state first, filter histories included, so a rejected rate pair also loses the
// earlier setup.
int resampler_init(ResamplerState& rs, std::int32_t in_hz, std::int32_t out_hz) {
    std::memset(&rs, 0, sizeof rs);
    if (in_hz < tbl::kRsMinHz || in_hz > tbl::kRsMaxHz || out_hz < tbl::kRsMinHz || out_hz > tbl::kRsMaxHz) return -1;

    rs.pre_stage = in_hz > tbl::kRsTwoStageAboveHz   ? PrePostStage::by4
                   : in_hz > tbl::kRsOneStageAboveHz ? PrePostStage::by2
                                                     : PrePostStage::none;
    rs.post_stage = out_hz > tbl::kRsTwoStageAboveHz   ? PrePostStage::by4
                    : out_hz > tbl::kRsOneStageAboveHz ? PrePostStage::by2
                                                       : PrePostStage::none;
    // Shifting by 13 and then by 3 keeps the dividend within 31 bits: 192000 << 13 is 1572864000.
    // The truncation this causes is made up by the loop. For 44100 to 96000 Hz the division yields
    // 142656 against an exact 142663.4; left there, a batch of 441 samples would count as 959
    // outputs instead of 960.
    if (rs.pre_stage != PrePostStage::none || rs.post_stage != PrePostStage::none) {
        rs.ratio_q16 = ((out_hz << 13) / in_hz) << 3;
        while (mul32x32_q16(rs.ratio_q16, in_hz) < out_hz) ++rs.ratio_q16;
        // Must precede the shifts below, because resample slices its input at the caller's rate.
        // From there on in_hz and out_hz are the core's rates, while ratio_q16 still spans the
        // whole conversion.
        rs.batch_pre_post_samples = in_hz / 100;
        in_hz >>= stage_shift(rs.pre_stage);
        out_hz >>= stage_shift(rs.post_stage);
    }

    // 10 ms batches when both sides hold whole samples, else whole cycles of the ratio.
    rs.batch_samples = in_hz / 100;
    // For 11025 to 16000 Hz the common divisor is 25, so a cycle is 441 input samples and the
    // batch is as many cycles as fit. A cycle longer than the limit falls back to the limit
    // itself.
    if (rs.batch_samples * 100 != in_hz || in_hz % 100 != 0) {
        std::int32_t cycle = in_hz / gcd(in_hz, out_hz);
        std::int32_t cycles = tbl::kRsMaxBatchIn / cycle;
        rs.batch_samples = cycles == 0 ? tbl::kRsMaxBatchIn : cycles * cycle;
    }

    int up2 = 0, down2 = 0;
    auto use_down_fir = [&](int fracs, const std::int16_t* coefs, int pre_down2) {
        rs.method = ResampleMethod::down_fir;
        rs.fir_fracs = fracs;
        rs.coefs = coefs;
        down2 = pre_down2;
    };
    // The interpolator reads a signal already doubled in rate, hence up2, which the step computed
    // below has to include. The ARMA4 choice leaves it at 0.
    auto use_interpolator = [&]() {
        rs.method = ResampleMethod::iir_fir;
        up2 = 1;
        rs.is_up2_hq = in_hz <= tbl::kRsHqUp2MaxInHz;
    };
    auto use_arma4 = [&](const std::int16_t* coefs) {
        rs.method = ResampleMethod::iir_fir;
        rs.coefs = coefs;
    };
    if (out_hz > in_hz) {
        if (out_hz == 2 * in_hz) {
            rs.method = ResampleMethod::up2_hq;
        } else {
            use_interpolator();
        }
    } else if (out_hz < in_hz) {
        // Cross-multiplied comparisons are exact, with no division to round. 48000 to 8000 Hz
        // matches 1:6: halved to 24000 first, then reduced by the 1:3 filter. 44100 to 8000 Hz
        // matches the first 441 test, both sides being 3528000.
        if (out_hz * 4 == in_hz * 3) use_down_fir(3, tbl::kRsDown34, 0);
        else if (out_hz * 3 == in_hz * 2) use_down_fir(2, tbl::kRsDown23, 0);
        else if (out_hz * 2 == in_hz) use_down_fir(1, tbl::kRsDown12, 0);
        else if (out_hz * 8 == in_hz * 3) use_down_fir(3, tbl::kRsDown38, 0);
        else if (out_hz * 3 == in_hz) use_down_fir(1, tbl::kRsDown13, 0);
        else if (out_hz * 4 == in_hz) use_down_fir(1, tbl::kRsDown12, 1);
        else if (out_hz * 6 == in_hz) use_down_fir(1, tbl::kRsDown13, 1);
        else if (out_hz * 441 == in_hz * 80) use_arma4(tbl::kRsArma480441);
        else if (out_hz * 441 == in_hz * 120) use_arma4(tbl::kRsArma4120441);
        else if (out_hz * 441 == in_hz * 160) use_arma4(tbl::kRsArma4160441);
        else if (out_hz * 441 == in_hz * 240) use_arma4(tbl::kRsArma4240441);
        else if (out_hz * 441 == in_hz * 320) use_arma4(tbl::kRsArma4320441);
        else use_interpolator();
    } else {
        // Also reached when an outer stage does all the work, as for 96000 to 48000 Hz.
        rs.method = ResampleMethod::copy;
    }
    rs.input_2x = up2 | down2;

    // Input step per output sample in Q16, measured after the doubling or halving and rounded up
    // like ratio_q16. For 48000 to 8000 Hz it is 196608, or 3.0.
    rs.inv_ratio_q16 = ((in_hz << (14 + up2 - down2)) / out_hz) << 2;
    while (mul32x32_q16(rs.inv_ratio_q16, out_hz << down2) < (in_hz << up2)) ++rs.inv_ratio_q16;

    // Written last, so resample accepts only a state whose setup ran to the end.
    rs.ready_marker = tbl::kRsReadyMarker;
    return 0;
}

int resample(ResamplerState& rs, std::int16_t* out, const std::int16_t* in, std::int32_t in_samples) {
    if (rs.ready_marker != tbl::kRsReadyMarker) return -1;
    if (rs.pre_stage == PrePostStage::none && rs.post_stage == PrePostStage::none) {
        run_core(rs, out, in, in_samples);
        return 0;
    }
    int pre = stage_shift(rs.pre_stage), post = stage_shift(rs.post_stage);
    while (in_samples > 0) {
        std::int32_t n_in = in_samples < rs.batch_pre_post_samples ? in_samples : rs.batch_pre_post_samples;
        // 192000 to 16000 Hz has a ratio of 5462, so 1920 samples in give 160 out.
        std::int32_t n_out = mul32x16_q16(rs.ratio_q16, n_in);
        std::int16_t in_buf[tbl::kRsMaxBatchIn], out_buf[tbl::kRsMaxBatchIn];
        const std::int16_t* core_in = in;
        if (pre) {
            if (pre == 2) {
                resample_down4(rs.pre_state, in_buf, in, n_in);
            } else {
                resample_down2(rs.pre_state, in_buf, in, n_in);
            }
            core_in = in_buf;
        }
        if (post) {
            // The core runs between the two stages: its input count is already divided by the pre
            // factor, and its output is still short of the post factor.
            run_core(rs, out_buf, core_in, n_in >> pre);
            if (post == 2) {
                resample_up4_lq(rs.post_state, out, out_buf, n_out >> post);
            } else {
                resample_up2_lq(rs.post_state, out, out_buf, n_out >> post);
            }
        } else {
            run_core(rs, out, core_in, n_in >> pre);
        }
        in += n_in;
        out += n_out;
        in_samples -= n_in;
    }
    return 0;
}

}  // namespace brisela::speech
