// Hand-tuned AVX2 versions of the frame pipeline's loops (filters.h): the
// loops without a sample-to-sample chain take eight lanes at a time; LPC
// synthesis, the high-pass and the excitation, whose blocks wait on each
// other, are the 128-bit bodies of filters_x86.h compiled for AVX2. Each
// function names the plain version it replaces and gives the same samples
// bit for bit (the arithmetic is described in filters_x86.h). Compiled for
// AVX2 function by function; only called when the CPU has it
// (filter_paths.cpp).
#include <cstdint>

#include "voice/speech/filters.h"
#include "voice/speech/fixed.h"
#include "voice/speech/state.h"

#if defined(__x86_64__) || defined(__i386__)
#define BRISELA_FILTER_TARGET __attribute__((target("avx2")))
#include "voice/speech/filters_x86.h"

#define BRISELA_AVX2 BRISELA_FILTER_TARGET

namespace brisela::speech {
namespace {

BRISELA_AVX2 inline __m256i load8(const std::int32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
BRISELA_AVX2 inline void store8(std::int32_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
BRISELA_AVX2 inline __m256i load16x16(const std::int16_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
BRISELA_AVX2 inline void store16x16(std::int16_t* p, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// The eight lanes of (int64)x * c >> 16, wrapped to 32 bits (c broadcast in all lanes).
BRISELA_AVX2 inline __m256i mul_q16(__m256i x, __m256i c) {
    __m256i even = _mm256_srli_epi64(_mm256_mul_epi32(x, c), 16);
    __m256i odd = _mm256_slli_epi64(_mm256_mul_epi32(_mm256_shuffle_epi32(x, 0xF5), c), 16);
    return _mm256_blend_epi32(even, odd, 0xAA);
}

// (a >> (s - 1)) + 1 >> 1 per lane, as rshift_round.
template <int kShift>
BRISELA_AVX2 inline __m256i round_shift(__m256i a) {
    return _mm256_srai_epi32(_mm256_add_epi32(_mm256_srai_epi32(a, kShift - 1), _mm256_set1_epi32(1)), 1);
}

// Signed 32-bit lanes packed to 16 bits with saturation, in lane order.
BRISELA_AVX2 inline __m256i pack16(__m256i lo, __m256i hi) {
    return _mm256_permute4x64_epi64(_mm256_packs_epi32(lo, hi), 0xD8);
}

// Blocks of eight outputs read residuals made before the block only from a lag of 10 on.
constexpr int kLtpBlockMinLag = 8 + kLtpTaps / 2;

}  // namespace

// Replaces excitation_plain (synthesis.cpp). Eight lanes at a time need
// the pulse terms moved across the register's halves, which costs more than
// it saves; the 128-bit blocks are used.
BRISELA_AVX2 void excitation_avx2(std::int32_t* exc_q10, const std::int32_t* pulses, std::int32_t offset_q10,
                                  std::int32_t seed, int length) {
    excitation_blocks(exc_q10, pulses, offset_q10, seed, length);
}

// Replaces ltp_synthesis_plain (synthesis.cpp), as ltp_synthesis_sse41 with
// blocks of eight outputs: even outputs from lanes 0, 2, 4, 6 of window t,
// odd ones from the same lanes of window t-1.
BRISELA_AVX2 void ltp_synthesis_avx2(std::int32_t* res_q10, const std::int32_t* exc_q10, std::int32_t* ltp_q16, int lag,
                                     const std::int16_t* b_q14, int length) {
    if (lag < kLtpBlockMinLag) {
        ltp_synthesis_sse41(res_q10, exc_q10, ltp_q16, lag, b_q14, length);
        return;
    }
    __m256i b[kLtpTaps];
    for (int t = 0; t < kLtpTaps; ++t) b[t] = _mm256_set1_epi32(b_q14[t]);
    const std::int32_t* pred = ltp_q16 - lag + kLtpTaps / 2;
    int i = 0;
    for (; i + 8 <= length; i += 8) {
        __m256i later = load8(pred + i + 1);  // window -1
        __m256i even = _mm256_setzero_si256(), odd = _mm256_setzero_si256();
        for (int t = 0; t < kLtpTaps; ++t) {
            __m256i w = load8(pred + i - t);
            even = _mm256_add_epi64(even, _mm256_srli_epi64(_mm256_mul_epi32(w, b[t]), 16));
            odd = _mm256_add_epi64(odd, _mm256_srli_epi64(_mm256_mul_epi32(later, b[t]), 16));
            later = w;
        }
        __m256i ltp = _mm256_blend_epi32(even, _mm256_slli_epi64(odd, 32), 0xAA);
        __m256i res = _mm256_add_epi32(load8(exc_q10 + i), round_shift<4>(ltp));
        store8(res_q10 + i, res);
        store8(ltp_q16 + i, _mm256_slli_epi32(res, 6));
    }
    if (i < length) ltp_synthesis_sse41(res_q10 + i, exc_q10 + i, ltp_q16 + i, lag, b_q14, length - i);
}

// Replaces lpc_synthesis_plain (synthesis.cpp).
BRISELA_AVX2 void lpc_synthesis_avx2(std::int32_t* vec_q10, const std::int32_t* residual_q10, std::int32_t* memory_q14,
                                     const std::int16_t* a_q12, int order, int length) {
    lpc_synthesis_blocks(vec_q10, residual_q10, memory_q14, a_q12, order, length);
}

// Replaces high_pass_plain (high_pass.cpp).
BRISELA_AVX2 void high_pass_avx2(const std::int16_t* in, const std::int16_t* ff_q13, const std::int16_t* fb_q13,
                                 std::int32_t* state_q13, std::int16_t* out, int length) {
    high_pass_passes(in, ff_q13, fb_q13, state_q13, out, length);
}

// Replaces scale_output_plain (synthesis.cpp).
BRISELA_AVX2 void scale_output_avx2(std::int16_t* out, const std::int32_t* vec_q10, std::int32_t gain_q16, int length) {
    __m256i g = _mm256_set1_epi32(gain_q16);
    int i = 0;
    for (; i + 16 <= length; i += 16) {
        __m256i lo = round_shift<10>(mul_q16(load8(vec_q10 + i), g));
        __m256i hi = round_shift<10>(mul_q16(load8(vec_q10 + i + 8), g));
        store16x16(out + i, pack16(lo, hi));
    }
    if (i < length) scale_output_sse41(out + i, vec_q10 + i, gain_q16, length - i);
}

// Replaces rescale_q16_plain (synthesis.cpp).
BRISELA_AVX2 void rescale_q16_avx2(std::int32_t* values, std::int32_t gain_q16, int length) {
    __m256i g = _mm256_set1_epi32(gain_q16);
    int i = 0;
    for (; i + 8 <= length; i += 8) store8(values + i, mul_q16(load8(values + i), g));
    if (i < length) rescale_q16_sse41(values + i, gain_q16, length - i);
}

// Replaces scale_history_plain (synthesis.cpp).
BRISELA_AVX2 void scale_history_avx2(std::int32_t* out_q16, const std::int16_t* in, std::int32_t inv_gain_q32,
                                     int length) {
    __m256i g = _mm256_set1_epi32(inv_gain_q32);
    int i = 0;
    for (; i + 8 <= length; i += 8) store8(out_q16 + i, mul_q16(_mm256_cvtepi16_epi32(load8x16(in + i)), g));
    if (i < length) scale_history_sse41(out_q16 + i, in + i, inv_gain_q32, length - i);
}

// Replaces whiten_plain (synthesis.cpp), as whiten_sse41 with the sixteen
// taps in one register: one multiply-add per output, eight outputs reduced
// together.
BRISELA_AVX2 void whiten_avx2(const std::int16_t* in, const std::int16_t* a_q12, std::int16_t* out, int length,
                              int order) {
    constexpr int kPad = kMaxLpcOrder;
    alignas(32) std::int16_t taps[kMaxLpcOrder] = {};
    for (int d = 0; d < order; ++d) taps[kMaxLpcOrder - 1 - d] = a_q12[d];
    alignas(32) std::int16_t x[kPad + kMaxFrameSamples + 16] = {};
    for (int k = 0; k < length; ++k) x[kPad + k] = in[k];
    const __m256i t = _mm256_load_si256(reinterpret_cast<const __m256i*>(taps));

    int k = 0;
    for (; k + 16 <= length; k += 16) {
        __m256i r[2];
        for (int half = 0; half < 2; ++half) {
            const std::int16_t* w = x + k + 8 * half;  // window of output k + 8*half
            __m256i d01 = _mm256_hadd_epi32(_mm256_madd_epi16(load16x16(w), t), _mm256_madd_epi16(load16x16(w + 1), t));
            __m256i d23 =
                _mm256_hadd_epi32(_mm256_madd_epi16(load16x16(w + 2), t), _mm256_madd_epi16(load16x16(w + 3), t));
            __m256i d45 =
                _mm256_hadd_epi32(_mm256_madd_epi16(load16x16(w + 4), t), _mm256_madd_epi16(load16x16(w + 5), t));
            __m256i d67 =
                _mm256_hadd_epi32(_mm256_madd_epi16(load16x16(w + 6), t), _mm256_madd_epi16(load16x16(w + 7), t));
            __m256i d0123 = _mm256_hadd_epi32(d01, d23);  // per half: outputs 0-3
            __m256i d4567 = _mm256_hadd_epi32(d45, d67);  // per half: outputs 4-7
            __m256i sum = _mm256_add_epi32(_mm256_permute2x128_si256(d0123, d4567, 0x20),
                                           _mm256_permute2x128_si256(d0123, d4567, 0x31));
            __m256i xs = _mm256_cvtepi16_epi32(load8x16(x + kPad + k + 8 * half));
            r[half] = round_shift<12>(_mm256_sub_epi32(_mm256_slli_epi32(xs, 12), sum));
        }
        store16x16(out + k, pack16(r[0], r[1]));
    }
    // The last outputs one at a time, from the same padded window.
    for (; k < length; ++k) {
        std::int32_t s = 0;
        for (int m = 0; m < kMaxLpcOrder; ++m) s = mla16x16_wrap(s, x[k + m], taps[m]);
        std::int32_t xk = x[kPad + k];
        out[k] = static_cast<std::int16_t>(sat16(rshift_round(sub_wrap32(xk << 12, s), 12)));
    }
}

}  // namespace brisela::speech

#endif  // x86
