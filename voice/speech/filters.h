// The per-sample loops of the frame pipeline, behind one table per
// instruction set. The plain set is portable C++ written with the fixed.h
// helpers; it is the reference. The SSE4.1 and AVX2 sets hold hand-tuned
// versions of the same loops that must give the same samples bit for bit;
// each names the plain function it replaces, and in debug builds every call
// of a tuned loop is checked against its plain version (filter_paths.cpp).
// silk_decoder_reset puts the best set the CPU runs into the decoder state;
// silk_decoder_use_path picks another. Private to voice/speech.
#pragma once

#include <cstdint>

#include "voice/speech/speech_decoder.h"

namespace brisela::speech {

// One entry per loop; the plain version's comment (synthesis.cpp,
// high_pass.cpp) says what it computes.
struct FilterSet {
    SilkPath path;
    void (*excitation)(std::int32_t* exc_q10, const std::int32_t* pulses, std::int32_t offset_q10, std::int32_t seed,
                       int length);
    void (*whiten)(const std::int16_t* in, const std::int16_t* a_q12, std::int16_t* out, int length, int order);
    void (*scale_history)(std::int32_t* out_q16, const std::int16_t* in, std::int32_t inv_gain_q32, int length);
    void (*rescale_q16)(std::int32_t* values, std::int32_t gain_q16, int length);
    void (*ltp_synthesis)(std::int32_t* res_q10, const std::int32_t* exc_q10, std::int32_t* ltp_q16, int lag,
                          const std::int16_t* b_q14, int length);
    void (*lpc_synthesis)(std::int32_t* vec_q10, const std::int32_t* residual_q10, std::int32_t* memory_q14,
                          const std::int16_t* a_q12, int order, int length);
    void (*scale_output)(std::int16_t* out, const std::int32_t* vec_q10, std::int32_t gain_q16, int length);
    void (*high_pass)(const std::int16_t* in, const std::int16_t* ff_q13, const std::int16_t* fb_q13,
                      std::int32_t* state_q13, std::int16_t* out, int length);
};

// The set of a path, or null when this CPU lacks its instructions.
const FilterSet* filter_set(SilkPath path);

// ---- plain loops (synthesis.cpp, high_pass.cpp): the reference ----
void excitation_plain(std::int32_t* exc_q10, const std::int32_t* pulses, std::int32_t offset_q10, std::int32_t seed,
                      int length);
void whiten_plain(const std::int16_t* in, const std::int16_t* a_q12, std::int16_t* out, int length, int order);
void scale_history_plain(std::int32_t* out_q16, const std::int16_t* in, std::int32_t inv_gain_q32, int length);
void rescale_q16_plain(std::int32_t* values, std::int32_t gain_q16, int length);
void ltp_synthesis_plain(std::int32_t* res_q10, const std::int32_t* exc_q10, std::int32_t* ltp_q16, int lag,
                         const std::int16_t* b_q14, int length);
void lpc_synthesis_plain(std::int32_t* vec_q10, const std::int32_t* residual_q10, std::int32_t* memory_q14,
                         const std::int16_t* a_q12, int order, int length);
void scale_output_plain(std::int16_t* out, const std::int32_t* vec_q10, std::int32_t gain_q16, int length);
void high_pass_plain(const std::int16_t* in, const std::int16_t* ff_q13, const std::int16_t* fb_q13,
                     std::int32_t* state_q13, std::int16_t* out, int length);

// ---- hand-tuned loops (filters_sse41.cpp, filters_avx2.cpp) ----
// Only called when the CPU has the instructions (filter_set checks).
void excitation_sse41(std::int32_t* exc_q10, const std::int32_t* pulses, std::int32_t offset_q10, std::int32_t seed,
                      int length);
void whiten_sse41(const std::int16_t* in, const std::int16_t* a_q12, std::int16_t* out, int length, int order);
void scale_history_sse41(std::int32_t* out_q16, const std::int16_t* in, std::int32_t inv_gain_q32, int length);
void rescale_q16_sse41(std::int32_t* values, std::int32_t gain_q16, int length);
void ltp_synthesis_sse41(std::int32_t* res_q10, const std::int32_t* exc_q10, std::int32_t* ltp_q16, int lag,
                         const std::int16_t* b_q14, int length);
void lpc_synthesis_sse41(std::int32_t* vec_q10, const std::int32_t* residual_q10, std::int32_t* memory_q14,
                         const std::int16_t* a_q12, int order, int length);
void scale_output_sse41(std::int16_t* out, const std::int32_t* vec_q10, std::int32_t gain_q16, int length);
void high_pass_sse41(const std::int16_t* in, const std::int16_t* ff_q13, const std::int16_t* fb_q13,
                     std::int32_t* state_q13, std::int16_t* out, int length);

void excitation_avx2(std::int32_t* exc_q10, const std::int32_t* pulses, std::int32_t offset_q10, std::int32_t seed,
                     int length);
void whiten_avx2(const std::int16_t* in, const std::int16_t* a_q12, std::int16_t* out, int length, int order);
void scale_history_avx2(std::int32_t* out_q16, const std::int16_t* in, std::int32_t inv_gain_q32, int length);
void rescale_q16_avx2(std::int32_t* values, std::int32_t gain_q16, int length);
void ltp_synthesis_avx2(std::int32_t* res_q10, const std::int32_t* exc_q10, std::int32_t* ltp_q16, int lag,
                        const std::int16_t* b_q14, int length);
void lpc_synthesis_avx2(std::int32_t* vec_q10, const std::int32_t* residual_q10, std::int32_t* memory_q14,
                        const std::int16_t* a_q12, int order, int length);
void scale_output_avx2(std::int16_t* out, const std::int32_t* vec_q10, std::int32_t gain_q16, int length);
void high_pass_avx2(const std::int16_t* in, const std::int16_t* ff_q13, const std::int16_t* fb_q13,
                    std::int32_t* state_q13, std::int16_t* out, int length);

}  // namespace brisela::speech
