// Hand-tuned SSE4.1 versions of the frame pipeline's loops (filters.h).
// Each function names the plain version it replaces and gives the same
// samples bit for bit (the arithmetic is described in filters_x86.h).
// Compiled for SSE4.1 function by function; only called when the CPU has it
// (filter_paths.cpp).
#include <cstdint>

#include "voice/speech/filters.h"
#include "voice/speech/fixed.h"
#include "voice/speech/state.h"

#if defined(__x86_64__) || defined(__i386__)
#define BRISELA_FILTER_TARGET __attribute__((target("sse4.1")))
#include "voice/speech/filters_x86.h"

namespace brisela::speech {
namespace {

// ---- LTP synthesis ----

// Long-term prediction of four outputs at once; needs a lag of at least 6
// so that the block reads only residuals made before it.
constexpr int kLtpBlockMinLag = 4 + kLtpTaps / 2 + 1;

}  // namespace

// Replaces lpc_synthesis_plain (synthesis.cpp).
BRISELA_FILTER_TARGET void lpc_synthesis_sse41(std::int32_t* vec_q10, const std::int32_t* residual_q10,
                                               std::int32_t* memory_q14, const std::int16_t* a_q12, int order,
                                               int length) {
    lpc_synthesis_blocks(vec_q10, residual_q10, memory_q14, a_q12, order, length);
}

// Replaces high_pass_plain (high_pass.cpp).
BRISELA_FILTER_TARGET void high_pass_sse41(const std::int16_t* in, const std::int16_t* ff_q13,
                                           const std::int16_t* fb_q13, std::int32_t* state_q13, std::int16_t* out,
                                           int length) {
    high_pass_passes(in, ff_q13, fb_q13, state_q13, out, length);
}

// Replaces ltp_synthesis_plain (synthesis.cpp). Window t of a block starting
// at i is the history at i - lag + 2 - t; outputs i and i+2 take lanes 0 and
// 2 of window t, outputs i+1 and i+3 lanes 0 and 2 of window t-1.
BRISELA_FILTER_TARGET void ltp_synthesis_sse41(std::int32_t* res_q10, const std::int32_t* exc_q10,
                                               std::int32_t* ltp_q16, int lag, const std::int16_t* b_q14, int length) {
    if (lag < kLtpBlockMinLag) {
        ltp_synthesis_plain(res_q10, exc_q10, ltp_q16, lag, b_q14, length);
        return;
    }
    __m128i b[kLtpTaps];
    for (int t = 0; t < kLtpTaps; ++t) b[t] = _mm_set1_epi32(b_q14[t]);
    const std::int32_t* pred = ltp_q16 - lag + kLtpTaps / 2;
    int i = 0;
    for (; i + 4 <= length; i += 4) {
        __m128i later = load4(pred + i + 1);  // window -1
        __m128i even = _mm_setzero_si128(), odd = _mm_setzero_si128();
        for (int t = 0; t < kLtpTaps; ++t) {
            __m128i w = load4(pred + i - t);
            even = _mm_add_epi64(even, _mm_srli_epi64(_mm_mul_epi32(w, b[t]), 16));
            odd = _mm_add_epi64(odd, _mm_srli_epi64(_mm_mul_epi32(later, b[t]), 16));
            later = w;
        }
        __m128i ltp = _mm_blend_epi16(even, _mm_slli_epi64(odd, 32), 0xCC);
        __m128i res = _mm_add_epi32(load4(exc_q10 + i), round_shift<4>(ltp));
        store4(res_q10 + i, res);
        store4(ltp_q16 + i, _mm_slli_epi32(res, 6));
    }
    if (i < length) ltp_synthesis_plain(res_q10 + i, exc_q10 + i, ltp_q16 + i, lag, b_q14, length - i);
}

// Replaces scale_output_plain (synthesis.cpp).
BRISELA_FILTER_TARGET void scale_output_sse41(std::int16_t* out, const std::int32_t* vec_q10, std::int32_t gain_q16,
                                              int length) {
    __m128i g = _mm_set1_epi32(gain_q16);
    int i = 0;
    for (; i + 8 <= length; i += 8) {
        __m128i lo = round_shift<10>(mul_q16(load4(vec_q10 + i), g));
        __m128i hi = round_shift<10>(mul_q16(load4(vec_q10 + i + 4), g));
        store8x16(out + i, _mm_packs_epi32(lo, hi));
    }
    if (i < length) scale_output_plain(out + i, vec_q10 + i, gain_q16, length - i);
}

// Replaces rescale_q16_plain (synthesis.cpp).
BRISELA_FILTER_TARGET void rescale_q16_sse41(std::int32_t* values, std::int32_t gain_q16, int length) {
    __m128i g = _mm_set1_epi32(gain_q16);
    int i = 0;
    for (; i + 4 <= length; i += 4) store4(values + i, mul_q16(load4(values + i), g));
    if (i < length) rescale_q16_plain(values + i, gain_q16, length - i);
}

// Replaces scale_history_plain (synthesis.cpp).
BRISELA_FILTER_TARGET void scale_history_sse41(std::int32_t* out_q16, const std::int16_t* in, std::int32_t inv_gain_q32,
                                               int length) {
    __m128i g = _mm_set1_epi32(inv_gain_q32);
    int i = 0;
    for (; i + 8 <= length; i += 8) {
        __m128i x = load8x16(in + i);
        store4(out_q16 + i, mul_q16(_mm_cvtepi16_epi32(x), g));
        store4(out_q16 + i + 4, mul_q16(_mm_cvtepi16_epi32(_mm_srli_si128(x, 8)), g));
    }
    if (i < length) scale_history_plain(out_q16 + i, in + i, inv_gain_q32, length - i);
}

// Replaces whiten_plain (synthesis.cpp). The sum of output k is a dot
// product of the sixteen inputs before it with the taps reversed (zero taps
// above the order, zero inputs before the first); four outputs are reduced
// together with horizontal adds.
BRISELA_FILTER_TARGET void whiten_sse41(const std::int16_t* in, const std::int16_t* a_q12, std::int16_t* out,
                                        int length, int order) {
    constexpr int kPad = kMaxLpcOrder;
    alignas(16) std::int16_t taps[kMaxLpcOrder] = {};
    for (int d = 0; d < order; ++d) taps[kMaxLpcOrder - 1 - d] = a_q12[d];
    alignas(16) std::int16_t x[kPad + kMaxFrameSamples] = {};
    for (int k = 0; k < length; ++k) x[kPad + k] = in[k];
    __m128i taps_lo = _mm_load_si128(reinterpret_cast<const __m128i*>(taps));
    __m128i taps_hi = _mm_load_si128(reinterpret_cast<const __m128i*>(taps + 8));

    int k = 0;
    for (; k + 8 <= length; k += 8) {
        __m128i r[2];
        for (int half = 0; half < 2; ++half) {
            const std::int16_t* w = x + k + 4 * half;  // the sixteen inputs before output k + 4 * half
            __m128i s01 = _mm_hadd_epi32(dot16(w, taps_lo, taps_hi), dot16(w + 1, taps_lo, taps_hi));
            __m128i s23 = _mm_hadd_epi32(dot16(w + 2, taps_lo, taps_hi), dot16(w + 3, taps_lo, taps_hi));
            __m128i sum = _mm_hadd_epi32(s01, s23);
            __m128i xs = _mm_cvtepi16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(x + kPad + k + 4 * half)));
            r[half] = round_shift<12>(_mm_sub_epi32(_mm_slli_epi32(xs, 12), sum));
        }
        store8x16(out + k, _mm_packs_epi32(r[0], r[1]));
    }
    for (; k < length; ++k) {
        std::int32_t sum = 0;
        for (int m = 0; m < kMaxLpcOrder; ++m) sum = mla16x16_wrap(sum, x[k + m], taps[m]);
        std::int32_t xk = x[kPad + k];
        out[k] = static_cast<std::int16_t>(sat16(rshift_round(sub_wrap32(xk << 12, sum), 12)));
    }
}

// Replaces excitation_plain (synthesis.cpp).
BRISELA_FILTER_TARGET void excitation_sse41(std::int32_t* exc_q10, const std::int32_t* pulses, std::int32_t offset_q10,
                                            std::int32_t seed, int length) {
    excitation_blocks(exc_q10, pulses, offset_q10, seed, length);
}

}  // namespace brisela::speech

#endif  // x86
