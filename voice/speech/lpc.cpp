// LPC filters from NLSFs: the cosine table and the symmetric/antisymmetric
// polynomials, coefficient-magnitude limiting, bandwidth expansion and the
// stability test by reflection coefficients. Part of the parameter stage;
// its output feeds synthesis.cpp, plc.cpp and cng.cpp.
#include "voice/speech/fixed.h"
#include "voice/speech/state.h"

namespace brisela::speech {
namespace {

// Polynomial from every second 2*cos(NLSF) value, in Q20:
// out(z) = prod (1 - c_k z^-1 + z^-2).
void nlsf_polynomial(const std::int32_t* cos_q20, int half_order, std::int32_t* out) {
    // The polynomial is symmetric, so only its first half_order + 1 coefficients are kept and the
    // rest is implied.
    out[0] = 1 << 20;
    out[1] = -cos_q20[0];
    for (int k = 1; k < half_order; ++k) {
        std::int32_t c = cos_q20[2 * k];
        // The new middle coefficient needs the old out[k + 1], which by symmetry equals out[k -
        // 1], hence the doubling. For two factors it comes to 2 + c0 * c1.
        out[k + 1] = lshift_wrap32(out[k - 1], 1) -
                     static_cast<std::int32_t>(rshift_round64(std::int64_t{c} * out[k], 20));
        // Runs downwards because each step needs out[n - 1] and out[n - 2] as they were before
        // this factor.
        for (int n = k; n > 1; --n) {
            out[n] += out[n - 2] - static_cast<std::int32_t>(rshift_round64(std::int64_t{c} * out[n - 1], 20));
        }
        out[1] -= c;
    }
}

// Bandwidth expansion of 32-bit coefficients: a[i] *= chirp^(i+1), Q16.
void bandwidth_expand32(std::int32_t* a, int order, std::int32_t chirp_q16) {
    std::int32_t c = chirp_q16;
    for (int i = 0; i < order - 1; ++i) {
        a[i] = mul32x32_q16(a[i], c);
        c = mul32x32_q16(chirp_q16, c);
    }
    a[order - 1] = mul32x32_q16(a[order - 1], c);
}

constexpr int kQa = 16;  // Q format of the coefficients inside the stability test

}  // namespace

// The order must be even and at most kMaxLpcOrder, and each NLSF must lie in 0..32767 so that
// f_int + 1 goes no further than table entry 128.
void nlsf_to_lpc(const std::int32_t* nlsf_q15, int order, std::int16_t* lpc_q12) {
    std::int32_t cos_q20[kMaxLpcOrder];
    for (int k = 0; k < order; ++k) {
        // The low 8 bits interpolate between table entries: 1000 gives f_int 3 and f_frac 232, so
        // 232/256 of the way from entry 3 to entry 4.
        std::int32_t f_int = nlsf_q15[k] >> 8;
        std::int32_t f_frac = nlsf_q15[k] - (f_int << 8);
        std::int32_t cos_val = tbl::kLsfCos_q12[f_int];
        std::int32_t delta = tbl::kLsfCos_q12[f_int + 1] - cos_val;
        cos_q20[k] = (cos_val << 8) + delta * f_frac;
    }
    int half = order >> 1;
    std::int32_t p[kMaxLpcOrder / 2 + 1], q[kMaxLpcOrder / 2 + 1];
    nlsf_polynomial(cos_q20, half, p);
    nlsf_polynomial(cos_q20 + 1, half, q);

    std::int32_t a_q12[kMaxLpcOrder];
    for (int k = 0; k < half; ++k) {
        // These sums multiply p by (1 + z^-1) and q by (1 - z^-1). One product is symmetric and
        // the other antisymmetric, so each k yields two coefficients, one from either end.
        std::int32_t p_sum = p[k + 1] + p[k];
        std::int32_t q_diff = q[k + 1] - q[k];
        // The shift of 9 is 8 bits from Q20 to Q12 plus one for halving the sum of both
        // polynomials.
        a_q12[k] = -rshift_round(p_sum + q_diff, 9);
        a_q12[order - k - 1] = rshift_round(q_diff - p_sum, 9);
    }

    // Limit the largest magnitude to 16 bits by chirping, up to 10 passes.
    int pass = 0;
    for (; pass < tbl::kLpcClipMaxPasses; ++pass) {
        std::int32_t max_abs = 0;
        int max_index = 0;
        for (int k = 0; k < order; ++k) {
            std::int32_t v = abs32(a_q12[k]);
            if (v > max_abs) {
                max_abs = v;
                max_index = k;
            }
        }
        if (max_abs <= kInt16Max) break;
        if (max_abs > tbl::kLpcClipAbsCap) max_abs = tbl::kLpcClipAbsCap;
        // The reduction grows with the excess over 32767 and shrinks with the index, where the
        // chirp acts to the power max_index + 1. A peak of 40000 lowers the chirp by about 18% of
        // its base at index 0, but by 4.5% at index 3.
        std::int32_t chirp_q16 =
            tbl::kLpcClipChirpBase_q16 - div32(mul32(tbl::kLpcClipChirpBase_q16 >> 2, max_abs - kInt16Max),
                                                rshift32(mul32(max_abs, max_index + 1), 2));
        bandwidth_expand32(a_q12, order, chirp_q16);
    }
    // The last pass chirps without measuring again, so the values are clamped here before the
    // narrowing below.
    if (pass == tbl::kLpcClipMaxPasses) {
        for (int k = 0; k < order; ++k) a_q12[k] = sat16(a_q12[k]);
    }
    for (int k = 0; k < order; ++k) lpc_q12[k] = static_cast<std::int16_t>(a_q12[k]);
}

void nlsf_to_lpc_stable(const std::int32_t* nlsf_q15, int order, std::int16_t* lpc_q12) {
    nlsf_to_lpc(nlsf_q15, order, lpc_q12);
    int pass = 0;
    std::int32_t inv_gain_q30 = 0;
    for (; pass < tbl::kLpcStableMaxPasses; ++pass) {
        if (!lpc_is_unstable(lpc_q12, order, inv_gain_q30)) break;
        // The reduction is zero on pass 0 and grows with each pass; it acts on coefficients that
        // earlier passes have already shrunk.
        bandwidth_expand(lpc_q12, order, 65536 - (tbl::kLpcStableChirpStep + pass) * pass);
    }
    // No test follows the last expansion, so the filter is replaced by all zeros, which has no
    // feedback and is stable.
    if (pass == tbl::kLpcStableMaxPasses) {
        for (int k = 0; k < order; ++k) lpc_q12[k] = 0;
    }
}

// a[i] *= chirp^(i+1) with rounding; the chirp itself is updated in 32 bits.
void bandwidth_expand(std::int16_t* lpc_q12, int order, std::int32_t chirp_q16) {
    std::int32_t chirp_minus_one_q16 = chirp_q16 - 65536;
    for (int i = 0; i < order - 1; ++i) {
        lpc_q12[i] = static_cast<std::int16_t>(rshift_round(mul32(chirp_q16, lpc_q12[i]), 16));
        // Squares the chirp as c + c * (c - 1), since c * c in Q16 would overflow 32 bits near
        // 1.0. From 58982 (0.9) the next value is 53083 (0.81).
        chirp_q16 += rshift_round(mul32(chirp_q16, chirp_minus_one_q16), 16);
    }
    lpc_q12[order - 1] = static_cast<std::int16_t>(rshift_round(mul32(chirp_q16, lpc_q12[order - 1]), 16));
}

// Step-down recursion to reflection coefficients; unstable when any exceeds
// 0.99975 in magnitude. Also yields the inverse prediction gain in Q30.
bool lpc_is_unstable(const std::int16_t* lpc_q12, int order, std::int32_t& inv_gain_q30) {
    constexpr std::int32_t kLimit = tbl::kLpcReflectionLimit_q16;
    std::int32_t buf[2][kMaxLpcOrder];
    // The two rows alternate with the parity of k, so the first step writes to the row not filled
    // here.
    std::int32_t* a_new = buf[order & 1];
    for (int k = 0; k < order; ++k) a_new[k] = std::int32_t{lpc_q12[k]} << (kQa - 12);

    inv_gain_q30 = 1 << 30;
    for (int k = order - 1; k > 0; --k) {
        // Must precede the shift to Q31, which fits only for magnitudes below 1.0. On this early
        // return inv_gain_q30 holds just a partial product.
        if (a_new[k] > kLimit || a_new[k] < -kLimit) return true;
        std::int32_t rc_q31 = -lshift32(a_new[k], 31 - kQa);
        std::int32_t rc_mult1_q30 = (kInt32Max >> 1) - mul32x32_q32(rc_q31, rc_q31);
        // Q46 over Q30 leaves 1 / (1 - rc^2) in Q16; a reflection of 0.5 gives 0.75 above and
        // about 1.333 here.
        std::int32_t rc_mult2_q16 = inverse32_varq(rc_mult1_q30, 46);
        inv_gain_q30 = lshift32(mul32x32_q32(inv_gain_q30, rc_mult1_q30), 2);

        std::int32_t* a_old = a_new;
        a_new = buf[k & 1];
        // Normalising keeps precision in the high-word product below, and the shift by 16 -
        // headroom undoes it. A multiplier of 65536 has headroom 14, so the product is shifted
        // left by 2.
        int headroom = clz32(static_cast<std::uint32_t>(rc_mult2_q16)) - 1;
        rc_mult2_q16 = lshift32(rc_mult2_q16, headroom);
        for (int n = 0; n < k; ++n) {
            // Combines each coefficient with its mirror image, which is why the old row must stay
            // intact while the new one is written.
            std::int32_t tmp = a_old[n] - lshift_wrap32(mul32x32_q32(a_old[k - n - 1], rc_q31), 1);
            a_new[n] = lshift_wrap32(mul32x32_q32(tmp, rc_mult2_q16), 16 - headroom);
        }
    }
    // Order one has nothing left to step down to, so only the test and the gain update remain.
    if (a_new[0] > kLimit || a_new[0] < -kLimit) return true;
    std::int32_t rc_q31 = -lshift32(a_new[0], 31 - kQa);
    std::int32_t rc_mult1_q30 = (kInt32Max >> 1) - mul32x32_q32(rc_q31, rc_q31);
    inv_gain_q30 = lshift32(mul32x32_q32(inv_gain_q30, rc_mult1_q30), 2);
    return false;
}

}  // namespace brisela::speech
