// Shared bodies of filters_sse41.cpp and filters_avx2.cpp: helpers on
// 128-bit lanes and the loops whose work goes from block to block, so that
// wider vectors do not help: LPC synthesis and the output high-pass, which
// are recursive, and the excitation, whose generator is. The AVX2 file
// compiles the same code for its own instruction set (three-operand forms,
// fewer register copies). The including file defines BRISELA_FILTER_TARGET,
// the function attribute of its instruction set, and includes this header
// once; everything here has internal linkage, so the two compilations never
// meet.
//
// Arithmetic, as in the plain loops it replaces:
//  - (a * b) >> 16 of 32-bit lanes: the signed 64-bit products of lanes 0
//    and 2 (pmuldq), shifted down by 16; the low 32 bits are the plain
//    result, and sums of them taken in 64-bit lanes keep those bits right.
//  - The sums wrap modulo 2^32 like the plain "wrap" helpers, so adding the
//    same products in another order changes nothing.
//  - A recursive filter takes each block of four outputs in two parts: the
//    terms that only need earlier outputs (vector) and a short scalar fix-up
//    for the terms that need outputs of the same block.
#pragma once

#ifndef BRISELA_FILTER_TARGET
#error "define BRISELA_FILTER_TARGET before including filters_x86.h"
#endif

#include <immintrin.h>

#include <cstdint>

#include "voice/speech/filters.h"
#include "voice/speech/fixed.h"
#include "voice/speech/state.h"

namespace brisela::speech {
namespace {

// ---- lane helpers ----

BRISELA_FILTER_TARGET inline __m128i load4(const std::int32_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
BRISELA_FILTER_TARGET inline void store4(std::int32_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
BRISELA_FILTER_TARGET inline __m128i load8x16(const std::int16_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
BRISELA_FILTER_TARGET inline void store8x16(std::int16_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// The four lanes of (int64)x * c >> 16, wrapped to 32 bits (c broadcast in all lanes).
BRISELA_FILTER_TARGET inline __m128i mul_q16(__m128i x, __m128i c) {
    __m128i even = _mm_srli_epi64(_mm_mul_epi32(x, c), 16);
    __m128i odd = _mm_slli_epi64(_mm_mul_epi32(_mm_shuffle_epi32(x, 0xF5), c), 16);
    return _mm_blend_epi16(even, odd, 0xCC);
}

// (a >> (s - 1)) + 1 >> 1 per lane, as rshift_round.
template <int kShift>
BRISELA_FILTER_TARGET inline __m128i round_shift(__m128i a) {
    return _mm_srai_epi32(_mm_add_epi32(_mm_srai_epi32(a, kShift - 1), _mm_set1_epi32(1)), 1);
}

// Sixteen 16-bit products of the window at w with the taps, summed in pairs: four 32-bit partial sums.
BRISELA_FILTER_TARGET inline __m128i dot16(const std::int16_t* w, __m128i taps_lo, __m128i taps_hi) {
    return _mm_add_epi32(_mm_madd_epi16(load8x16(w), taps_lo), _mm_madd_epi16(load8x16(w + 8), taps_hi));
}

// ---- LPC synthesis ----

// Window j of a block of four outputs starting at i: memory[i-1-j .. i+2-j],
// taken from the last sixteen outputs h[0] = [i-4, i-1], h[1] = [i-8, i-5],
// ... Lanes at or after i are outputs of the block itself; they read as 0
// where the shift fills them, and the products that would use them are
// never taken from the other lanes.
template <int kJ>
BRISELA_FILTER_TARGET inline __m128i lpc_window(const __m128i* h) {
    constexpr int q = kJ / 4, r = kJ % 4;
    if constexpr (r == 3) {
        return h[q];
    } else if constexpr (q == 0) {
        return _mm_srli_si128(h[0], 12 - 4 * r);
    } else {
        return _mm_alignr_epi8(h[q - 1], h[q], 12 - 4 * r);
    }
}

// Pins an accumulator at this point of the sum. The sums wrap, so the
// compiler may regroup them freely; left alone it keeps every product of a
// block alive at once and spills them. Summing tap by tap keeps the block in
// registers.
#define BRISELA_KEEP(v) __asm__("" : "+x"(v))
#define BRISELA_KEEP_SCALAR(v) __asm__("" : "+r"(v))

// Products of window kJ: the even term holds outputs i and i+2 (lanes 0 and
// 2 of window j times tap j), the odd term outputs i+1 and i+3 (the same
// lanes times tap j+1: one sample later, window j is window j+1 of those
// outputs). Terms of outputs of the block itself are zero here and come from
// the fix-up.
template <int kJ, int kOrder>
BRISELA_FILTER_TARGET inline void lpc_products(const __m128i* h, const __m128i* coef, __m128i& even, __m128i& odd) {
    __m128i w = lpc_window<kJ>(h);
    even = _mm_srli_epi64(_mm_mul_epi32(w, coef[kJ]), 16);
    if constexpr (kJ + 1 < kOrder) {
        odd = _mm_srli_epi64(_mm_mul_epi32(w, coef[kJ + 1]), 16);
    } else {
        odd = _mm_setzero_si128();
    }
}

// Adds the products of windows kJ down to kLast one after the other. These
// windows do not touch the block just made, so they are summed while its
// fix-up runs.
template <int kJ, int kLast, int kOrder>
BRISELA_FILTER_TARGET inline void lpc_older_taps(__m128i& even, __m128i& odd, const __m128i* h, const __m128i* coef) {
    if constexpr (kJ >= kLast) {
        __m128i e, o;
        lpc_products<kJ, kOrder>(h, coef, e, o);
        even = _mm_add_epi64(even, e);
        odd = _mm_add_epi64(odd, o);
        BRISELA_KEEP(even);
        BRISELA_KEEP(odd);
        lpc_older_taps<kJ - 1, kLast, kOrder>(even, odd, h, coef);
    }
}

// The sum of the products of windows kJ to kJ + kCount - 1 as a tree, so
// that the windows of the block just made cost a few adds of latency.
template <int kJ, int kCount, int kOrder>
BRISELA_FILTER_TARGET inline void lpc_recent_taps(__m128i& even, __m128i& odd, const __m128i* h, const __m128i* coef) {
    if constexpr (kCount == 1) {
        lpc_products<kJ, kOrder>(h, coef, even, odd);
    } else {
        __m128i e1, o1, e2, o2;
        lpc_recent_taps<kJ, kCount / 2, kOrder>(e1, o1, h, coef);
        lpc_recent_taps<kJ + kCount / 2, kCount - kCount / 2, kOrder>(e2, o2, h, coef);
        even = _mm_add_epi64(e1, e2);
        odd = _mm_add_epi64(o1, o2);
    }
}

template <int kOrder>
BRISELA_FILTER_TARGET void lpc_synthesis_order(std::int32_t* vec_q10, const std::int32_t* residual_q10,
                                               std::int32_t* memory_q14, const std::int16_t* a_q12, int length) {
    static_assert(kOrder <= kMaxLpcOrder && kOrder > 7);
    __m128i coef[kOrder];
    for (int j = 0; j < kOrder; ++j) coef[j] = _mm_set1_epi32(a_q12[j]);
    const std::int32_t a0 = a_q12[0], a1 = a_q12[1], a2 = a_q12[2];
    std::int32_t* out_q14 = memory_q14 + kMaxLpcOrder;
    constexpr int kHistoryVectors = (kOrder + 3) / 4;
    __m128i h[4];
    for (int q = 0; q < 4; ++q) h[q] = q < kHistoryVectors ? load4(out_q14 - 4 * (q + 1)) : _mm_setzero_si128();

    int i = 0;
    for (; i + 4 <= length; i += 4) {
        // Windows 7 and up use outputs before the block just made (h[1] on).
        constexpr int kRecent = 7;
        __m128i even = _mm_setzero_si128(), odd = _mm_setzero_si128();
        lpc_older_taps<kOrder - 1, kRecent, kOrder>(even, odd, h, coef);
        __m128i known = _mm_blend_epi16(even, _mm_slli_epi64(odd, 32), 0xCC);
        known = _mm_add_epi32(known, load4(residual_q10 + i));  // before vec is written: they may alias
        __m128i recent_even, recent_odd;
        lpc_recent_taps<0, kRecent, kOrder>(recent_even, recent_odd, h, coef);
        known = _mm_add_epi32(known, _mm_blend_epi16(recent_even, _mm_slli_epi64(recent_odd, 32), 0xCC));

        // Fix-up, in order: each output adds the terms of the block's earlier outputs.
        std::int32_t v0 = _mm_cvtsi128_si32(known);
        std::int32_t m0 = lshift_wrap32(v0, 4);
        std::int32_t v1 = mla32x16_q16_wrap(_mm_extract_epi32(known, 1), m0, a0);
        std::int32_t m1 = lshift_wrap32(v1, 4);
        std::int32_t v2 = mla32x16_q16_wrap(mla32x16_q16_wrap(_mm_extract_epi32(known, 2), m0, a1), m1, a0);
        std::int32_t m2 = lshift_wrap32(v2, 4);
        std::int32_t v3 = mla32x16_q16_wrap(
            mla32x16_q16_wrap(mla32x16_q16_wrap(_mm_extract_epi32(known, 3), m0, a2), m1, a1), m2, a0);
        __m128i v = _mm_set_epi32(v3, v2, v1, v0);
        __m128i m = _mm_slli_epi32(v, 4);
        store4(vec_q10 + i, v);
        store4(out_q14 + i, m);
        h[3] = h[2];
        h[2] = h[1];
        h[1] = h[0];
        h[0] = m;
    }
    if (i < length) {
        lpc_synthesis_plain(vec_q10 + i, residual_q10 + i, memory_q14 + i, a_q12, kOrder, length - i);
    }
}

// LPC synthesis by blocks of four for the two orders the decoder uses (lpc_synthesis_sse41, lpc_synthesis_avx2).
BRISELA_FILTER_TARGET inline void lpc_synthesis_blocks(std::int32_t* vec_q10, const std::int32_t* residual_q10,
                                                       std::int32_t* memory_q14, const std::int16_t* a_q12, int order,
                                                       int length) {
    if (order == tbl::kLpcOrderWide) {
        lpc_synthesis_order<tbl::kLpcOrderWide>(vec_q10, residual_q10, memory_q14, a_q12, length);
    } else if (order == tbl::kLpcOrderNarrow) {
        lpc_synthesis_order<tbl::kLpcOrderNarrow>(vec_q10, residual_q10, memory_q14, a_q12, length);
    } else {
        lpc_synthesis_plain(vec_q10, residual_q10, memory_q14, a_q12, order, length);
    }
}

// High-pass in three passes (high_pass_sse41, high_pass_avx2). Unrolling the state gives
//   y_k = b0 x_k + b1 x_(k-1) + b2 x_(k-2) + F(a0, y_(k-1)) + F(a1, y_(k-2)),
// F(a, y) = ((y * -a) >> 16) << 3, all modulo 2^32: the feed-forward sums are
// made eight at a time, the recursion is two multiplies per sample, and the
// outputs are rounded eight at a time.
BRISELA_FILTER_TARGET inline void high_pass_passes(const std::int16_t* in, const std::int16_t* ff_q13,
                                                   const std::int16_t* fb_q13, std::int32_t* state_q13,
                                                   std::int16_t* out, int length) {
    if (length < 8) {
        high_pass_plain(in, ff_q13, fb_q13, state_q13, out, length);
        return;
    }
    const std::int32_t b0 = ff_q13[0], b1 = ff_q13[1], b2 = ff_q13[2];
    const std::int32_t a0_neg = wrap16(-fb_q13[0]), a1_neg = wrap16(-fb_q13[1]);
    // ((y * -a) >> 16) << 3, the feedback term of an output.
    auto feedback = [](std::int32_t y, std::int32_t a_neg) { return lshift_wrap32(mul32x16_q16(y, a_neg), 3); };
    // y holds the feed-forward sums first, then the outputs (Q13).
    alignas(16) std::int32_t y[kMaxFrameSamples];
    const __m128i pair01 = _mm_set1_epi32(
        static_cast<std::int32_t>(static_cast<std::uint32_t>(b0 & 0xFFFF) | (static_cast<std::uint32_t>(b1) << 16)));
    const __m128i pair2 = _mm_set1_epi32(b2 & 0xFFFF);
    int k = 2;
    for (; k + 8 <= length; k += 8) {
        __m128i x0 = load8x16(in + k), x1 = load8x16(in + k - 1), x2 = load8x16(in + k - 2);
        __m128i zero = _mm_setzero_si128();
        __m128i lo = _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(x0, x1), pair01),
                                   _mm_madd_epi16(_mm_unpacklo_epi16(x2, zero), pair2));
        __m128i hi = _mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(x0, x1), pair01),
                                   _mm_madd_epi16(_mm_unpackhi_epi16(x2, zero), pair2));
        store4(y + k, lo);
        store4(y + k + 4, hi);
    }
    for (; k < length; ++k) y[k] = mla16x16_wrap(mla16x16_wrap(mul16x16(b0, in[k]), b1, in[k - 1]), b2, in[k - 2]);

    const std::int32_t x_last = in[length - 1], x_before_last = in[length - 2];
    std::int32_t y0 = mla16x16_wrap(state_q13[0], in[0], b0);
    std::int32_t y1 = mla16x16_wrap(add_wrap32(mla16x16_wrap(state_q13[1], in[0], b1), feedback(y0, a0_neg)), in[1], b0);
    y[0] = y0;
    y[1] = y1;
    std::int32_t older = y0, newer = y1;
    for (k = 2; k < length; ++k) {
        // The older output's term first: only the newest one waits for the previous sample.
        std::int32_t rest = add_wrap32(y[k], feedback(older, a1_neg));
        BRISELA_KEEP_SCALAR(rest);
        std::int32_t yk = add_wrap32(rest, feedback(newer, a0_neg));
        y[k] = yk;
        older = newer;
        newer = yk;
    }
    state_q13[0] = add_wrap32(mla16x16_wrap(mla16x16_wrap(feedback(older, a1_neg), x_before_last, b2), x_last, b1),
                              feedback(newer, a0_neg));
    state_q13[1] = mla16x16_wrap(feedback(newer, a1_neg), x_last, b2);

    const __m128i bias = _mm_set1_epi32(tbl::kHpOutputBias);
    for (k = 0; k + 8 <= length; k += 8) {
        __m128i lo = _mm_add_epi32(round_shift<13>(load4(y + k)), bias);
        __m128i hi = _mm_add_epi32(round_shift<13>(load4(y + k + 4)), bias);
        store8x16(out + k, _mm_packs_epi32(lo, hi));
    }
    for (; k < length; ++k) out[k] = static_cast<std::int16_t>(sat16(rshift_round(y[k], 13) + tbl::kHpOutputBias));
}

// Excitation by blocks of four (excitation_sse41, excitation_avx2). With A and C the generator's
// multiplier and increment and s the seed before sample i, the generator
// values of samples i..i+3 are
//   u_k = A^(k+1) s + C (1 + A + ... + A^k) + sum_{m<k} A^(k-m) p_m,
// and the seed before sample i+4 is u_3 + p_3: one scalar multiply-add per
// four samples instead of a multiply per sample on the critical path.
BRISELA_FILTER_TARGET inline void excitation_blocks(std::int32_t* exc_q10, const std::int32_t* pulses,
                                                    std::int32_t offset_q10, std::int32_t seed, int length) {
    constexpr std::uint32_t a1 = kRandMultiplier, a2 = a1 * a1, a3 = a2 * a1, a4 = a3 * a1;
    constexpr std::uint32_t c0 = kRandIncrement, c1 = c0 + a1 * c0, c2 = c1 + a2 * c0, c3 = c2 + a3 * c0;
    const __m128i powers = _mm_set_epi32(static_cast<std::int32_t>(a4), static_cast<std::int32_t>(a3),
                                         static_cast<std::int32_t>(a2), static_cast<std::int32_t>(a1));
    const __m128i sums = _mm_set_epi32(static_cast<std::int32_t>(c3), static_cast<std::int32_t>(c2),
                                       static_cast<std::int32_t>(c1), static_cast<std::int32_t>(c0));
    const __m128i mul1 = _mm_set1_epi32(static_cast<std::int32_t>(a1));
    const __m128i mul2 = _mm_set1_epi32(static_cast<std::int32_t>(a2));
    const __m128i mul3 = _mm_set1_epi32(static_cast<std::int32_t>(a3));
    const __m128i offset = _mm_set1_epi32(offset_q10);
    std::uint32_t s = static_cast<std::uint32_t>(seed);
    int i = 0;
    for (; i + 4 <= length; i += 4) {
        __m128i p = load4(pulses + i);
        __m128i fed = _mm_add_epi32(
            _mm_add_epi32(_mm_mullo_epi32(_mm_slli_si128(p, 4), mul1), _mm_mullo_epi32(_mm_slli_si128(p, 8), mul2)),
            _mm_mullo_epi32(_mm_slli_si128(p, 12), mul3));
        std::uint32_t carry = static_cast<std::uint32_t>(_mm_extract_epi32(_mm_add_epi32(fed, p), 3));
        __m128i u = _mm_add_epi32(
            _mm_add_epi32(_mm_mullo_epi32(_mm_set1_epi32(static_cast<std::int32_t>(s)), powers), sums), fed);
        __m128i dither = _mm_srai_epi32(u, 31);
        __m128i e = _mm_add_epi32(_mm_slli_epi32(p, 10), offset);
        store4(exc_q10 + i, _mm_sub_epi32(_mm_xor_si128(e, dither), dither));
        s = a4 * s + (c3 + carry);
    }
    if (i < length) excitation_plain(exc_q10 + i, pulses + i, offset_q10, static_cast<std::int32_t>(s), length - i);
}

}  // namespace
}  // namespace brisela::speech
