// Fixed sections of the output resampler: 2x and 4x decimators and
// interpolators built from first-order all-pass pairs, the high-quality 2x
// interpolator with its notch, and the AR2 / ARMA4 pre-filters of the
// fractional methods. resampler.cpp and resampler_fir.cpp chain them.
#include "voice/speech/fixed.h"
#include "voice/speech/state.h"

namespace brisela::speech {
namespace {

// Even-branch all-pass coefficients stored wrapped: the true value is c + 1.0,
// applied as y + y * c.
constexpr std::int32_t kDown2Odd = tbl::kRsDown2Allpass[0];
constexpr std::int32_t kDown2Even = tbl::kRsDown2Allpass[1];
constexpr std::int32_t kUp2LqEven = tbl::kRsUp2LqAllpass[0];
constexpr std::int32_t kUp2LqOdd = tbl::kRsUp2LqAllpass[1];

// One output of the 2x decimator from an even and an odd input, both Q10:
// the two all-pass branches, summed and rounded back to 16 bits.
std::int16_t down2_allpass_pair(std::int32_t* s, std::int32_t even_q10, std::int32_t odd_q10) {
    std::int32_t y = sub_wrap32(even_q10, s[0]);
    std::int32_t x = mla32x16_q16_wrap(y, y, kDown2Even);
    std::int32_t out32 = add_wrap32(s[0], x);
    s[0] = add_wrap32(even_q10, x);

    y = sub_wrap32(odd_q10, s[1]);
    x = mul32x16_q16(y, kDown2Odd);
    out32 = add_wrap32(add_wrap32(out32, s[1]), x);
    s[1] = add_wrap32(odd_q10, x);
    return static_cast<std::int16_t>(sat16(rshift_round(out32, 11)));
}

}  // namespace

// Two all-pass branches on even and odd input samples, summed; Q10 state.
void resample_down2(std::int32_t* s, std::int16_t* out, const std::int16_t* in, std::int32_t in_samples) {
    for (std::int32_t k = 0; k < in_samples / 2; ++k) {
        out[k] = down2_allpass_pair(s, std::int32_t{in[2 * k]} << 10, std::int32_t{in[2 * k + 1]} << 10);
    }
}

// As resample_down2 on the sums of neighbouring input pairs.
void resample_down4(std::int32_t* s, std::int16_t* out, const std::int16_t* in, std::int32_t in_samples) {
    for (std::int32_t k = 0; k < in_samples / 4; ++k) {
        out[k] = down2_allpass_pair(s, (std::int32_t{in[4 * k]} + in[4 * k + 1]) << 9,
                                    (std::int32_t{in[4 * k + 2]} + in[4 * k + 3]) << 9);
    }
}

// Low-quality 2x interpolator: one all-pass per output phase; Q10 state.
void resample_up2_lq(std::int32_t* s, std::int16_t* out, const std::int16_t* in, std::int32_t in_samples) {
    for (std::int32_t k = 0; k < in_samples; ++k) {
        std::int32_t in32 = std::int32_t{in[k]} << 10;
        std::int32_t y = sub_wrap32(in32, s[0]);
        std::int32_t x = mul32x16_q16(y, kUp2LqEven);
        std::int32_t out32 = add_wrap32(s[0], x);
        s[0] = add_wrap32(in32, x);
        out[2 * k] = static_cast<std::int16_t>(sat16(rshift_round(out32, 10)));

        y = sub_wrap32(in32, s[1]);
        x = mla32x16_q16_wrap(y, y, kUp2LqOdd);
        out32 = add_wrap32(s[1], x);
        s[1] = add_wrap32(in32, x);
        out[2 * k + 1] = static_cast<std::int16_t>(sat16(rshift_round(out32, 10)));
    }
}

// As resample_up2_lq with every output sample repeated.
void resample_up4_lq(std::int32_t* s, std::int16_t* out, const std::int16_t* in, std::int32_t in_samples) {
    for (std::int32_t k = 0; k < in_samples; ++k) {
        std::int32_t in32 = std::int32_t{in[k]} << 10;
        std::int32_t y = sub_wrap32(in32, s[0]);
        std::int32_t x = mul32x16_q16(y, kUp2LqEven);
        std::int32_t out32 = add_wrap32(s[0], x);
        s[0] = add_wrap32(in32, x);
        auto v = static_cast<std::int16_t>(sat16(rshift_round(out32, 10)));
        out[4 * k] = v;
        out[4 * k + 1] = v;

        y = sub_wrap32(in32, s[1]);
        x = mla32x16_q16_wrap(y, y, kUp2LqOdd);
        out32 = add_wrap32(s[1], x);
        s[1] = add_wrap32(in32, x);
        v = static_cast<std::int16_t>(sat16(rshift_round(out32, 10)));
        out[4 * k + 2] = v;
        out[4 * k + 3] = v;
    }
}

// High-quality 2x interpolator: two all-pass sections per output phase, then
// a notch shared by both phases and an output gain; state s[0..5] in Q10.
void resample_up2_hq(std::int32_t* s, std::int16_t* out, const std::int16_t* in, std::int32_t in_samples) {
    const std::int16_t* even = tbl::kRsUp2HqEven;
    const std::int16_t* odd = tbl::kRsUp2HqOdd;
    const std::int16_t* notch = tbl::kRsUp2HqNotch;
    for (std::int32_t k = 0; k < in_samples; ++k) {
        std::int32_t in32 = std::int32_t{in[k]} << 10;

        std::int32_t y = sub_wrap32(in32, s[0]);
        std::int32_t x = mul32x16_q16(y, even[0]);
        std::int32_t out1 = add_wrap32(s[0], x);
        s[0] = add_wrap32(in32, x);
        y = sub_wrap32(out1, s[1]);
        x = mla32x16_q16_wrap(y, y, even[1]);
        std::int32_t out2 = add_wrap32(s[1], x);
        s[1] = add_wrap32(out1, x);
        out2 = mla32x16_q16_wrap(out2, s[5], notch[2]);
        out2 = mla32x16_q16_wrap(out2, s[4], notch[1]);
        out1 = mla32x16_q16_wrap(out2, s[4], notch[0]);
        s[5] = sub_wrap32(out2, s[5]);
        out[2 * k] = static_cast<std::int16_t>(sat16(mla32x16_q16_wrap(256, out1, notch[3]) >> 9));

        y = sub_wrap32(in32, s[2]);
        x = mul32x16_q16(y, odd[0]);
        out1 = add_wrap32(s[2], x);
        s[2] = add_wrap32(in32, x);
        y = sub_wrap32(out1, s[3]);
        x = mla32x16_q16_wrap(y, y, odd[1]);
        out2 = add_wrap32(s[3], x);
        s[3] = add_wrap32(out1, x);
        out2 = mla32x16_q16_wrap(out2, s[4], notch[2]);
        out2 = mla32x16_q16_wrap(out2, s[5], notch[1]);
        out1 = mla32x16_q16_wrap(out2, s[5], notch[0]);
        s[4] = sub_wrap32(out2, s[4]);
        out[2 * k + 1] = static_cast<std::int16_t>(sat16(mla32x16_q16_wrap(256, out1, notch[3]) >> 9));
    }
}

// Second-order all-pole pre-filter of the down FIR; output in Q8.
void resample_ar2(std::int32_t* s, std::int32_t* out_q8, const std::int16_t* in, const std::int16_t* a_q14,
                  std::int32_t in_samples) {
    for (std::int32_t k = 0; k < in_samples; ++k) {
        std::int32_t out32 = add_wrap32(s[0], std::int32_t{in[k]} << 8);
        out_q8[k] = out32;
        out32 = lshift_wrap32(out32, 2);
        s[0] = mla32x16_q16_wrap(s[1], out32, a_q14[0]);
        s[1] = mul32x16_q16(out32, a_q14[1]);
    }
}

// Fourth-order ARMA pre-filter (two biquads, outer numerator taps 1.0) of
// the 44.1 kHz family, then a Q16 gain; state in Q6.
void resample_arma4(std::int32_t* s, std::int16_t* out, const std::int16_t* in, const std::int16_t* c,
                    std::int32_t in_samples) {
    for (std::int32_t k = 0; k < in_samples; ++k) {
        std::int32_t in_q8 = std::int32_t{in[k]} << 8;
        std::int32_t out1_q8 = add_wrap32(in_q8, lshift_wrap32(s[0], 2));
        std::int32_t out2_q8 = add_wrap32(out1_q8, lshift_wrap32(s[2], 2));

        std::int32_t x = mla32x16_q16_wrap(s[1], in_q8, c[0]);
        s[0] = mla32x16_q16_wrap(x, out1_q8, c[2]);
        x = mla32x16_q16_wrap(s[3], out1_q8, c[1]);
        s[2] = mla32x16_q16_wrap(x, out2_q8, c[4]);
        s[1] = mla32x16_q16_wrap(in_q8 >> 2, out1_q8, c[3]);
        s[3] = mla32x16_q16_wrap(out1_q8 >> 2, out2_q8, c[5]);

        out[k] = static_cast<std::int16_t>(sat16(mla32x16_q16_wrap(128, out2_q8, c[6]) >> 8));
    }
}

}  // namespace brisela::speech
