// Decoder state and per-frame parameters of the speech frame decoder, and the
// declarations of the pipeline stages. Private to voice/speech: other folders
// see only speech_decoder.h and an opaque block of silk_decoder_size bytes.
#pragma once

#include <cstdint>

#include "data/silk_tables.h"

namespace brisela::speech {

namespace tbl = brisela::data::silk;

inline constexpr int kMaxFrameSamples = tbl::kMaxFrameSamples;              // 480, 20 ms at 24 kHz
inline constexpr int kMaxSubframeSamples = kMaxFrameSamples / tbl::kSubframesPerFrame;
inline constexpr int kSubframes = tbl::kSubframesPerFrame;
inline constexpr int kMaxLpcOrder = tbl::kLpcOrderWide;
inline constexpr int kLtpTaps = tbl::kLtpTaps;
inline constexpr int kMaxPayloadBytes = tbl::kMaxPayloadBytes;
inline constexpr int kHistorySamples = tbl::kHistoryLen;                    // two frames at 24 kHz
inline constexpr int kMaxNlsfStages = tbl::kNlsfMaxStages;
inline constexpr int kSignalVoiced = tbl::kSignalTypeVoiced;
inline constexpr int kSignalUnvoiced = tbl::kSignalTypeUnvoiced;

// Range decoder over one payload. Invariants: 0 <= payload_bytes <= 1024;
// range_q16 != 0 while error == 0; read_index counts bytes taken after the
// first four (it may run up to payload_bytes; bytes past the payload read as
// 0, except that the base is always the buffer's first four bytes, which for a
// payload shorter than that still hold earlier payloads' bytes, zeros after a
// reset).
struct RangeDecoder {
    std::uint8_t buffer[kMaxPayloadBytes];  // copy of the payload, earlier payloads' bytes after it
    std::int32_t payload_bytes;
    std::int32_t read_index;
    std::uint32_t base_q32;
    std::uint32_t range_q16;
    std::int32_t error;                     // 0, or the first rc_err_* code met
#ifndef NDEBUG
    const char* error_file;                 // where the first error was detected
    int error_line;
#endif
};

// One multi-stage NLSF codebook (order 10 or 16, voiced or unvoiced).
struct NlsfCodebook {
    int order;
    int stage_count;
    const std::int32_t* stage_sizes;        // vectors per stage
    const std::uint16_t* cdf;               // stage CDFs back to back
    const std::int32_t* cdf_offsets;        // start of each stage CDF in cdf
    const std::int32_t* search_start;       // symbol-search start per stage
    const std::int16_t* stages_q15[kMaxNlsfStages];  // stage s: stage_sizes[s] x order
    const std::int32_t* min_spacing_q15;    // order + 1 entries
};

// Concealment state, updated from every good frame and used for lost ones.
struct PlcState {
    std::int32_t pitch_lag_q8;
    std::int16_t ltp_taps_q14[kLtpTaps];
    std::int16_t prev_lpc_q12[kMaxLpcOrder];
    std::int32_t prev_ltp_scale_q14;
    std::int32_t prev_gain_q16[kSubframes];
    std::int32_t rand_seed;
    std::int32_t rand_scale_q14;
    std::int32_t conc_energy;               // energy of the last concealed frame >> conc_energy_shift
    std::int32_t conc_energy_shift;
    std::int32_t last_frame_lost;
    std::int32_t rate_khz;                  // rate the state was set up for
};

// Comfort-noise state.
struct CngState {
    std::int32_t exc_buf_q10[kMaxFrameSamples];
    std::int32_t smooth_nlsf_q15[kMaxLpcOrder];
    std::int32_t synth_state_q14[kMaxLpcOrder];
    std::int32_t smooth_gain_q16;
    std::int32_t rand_seed;
    std::int32_t rate_khz;                  // rate the state was set up for
};

enum class ResampleMethod : std::int32_t { copy, up2_hq, iir_fir, down_fir };
enum class PrePostStage : std::int32_t { none, by2, by4 };

// Output resampler state. Valid only while ready_marker == tbl::kRsReadyMarker.
struct ResamplerState {
    std::int32_t iir_state[tbl::kRsMaxIirState];
    std::int32_t fir_state[tbl::kRsMaxFirState];   // filtered history of the down FIR (Q8)
    std::int16_t interp_history[tbl::kRsInterpFirOrder];  // last interpolator inputs of the IIR/FIR path
    std::int32_t down2_state[2];
    std::int32_t pre_state[2];
    std::int32_t post_state[2];
    ResampleMethod method;
    PrePostStage pre_stage;                 // decimation before the core method (input above 48 kHz)
    PrePostStage post_stage;                // interpolation after it (output above 48 kHz)
    std::int32_t is_up2_hq;                 // IIR/FIR path: 1 = high-quality 2x interpolator
    std::int32_t input_2x;                  // IIR/FIR: input interpolated by 2; down FIR: decimated by 2
    std::int32_t batch_samples;             // input samples per core batch
    std::int32_t batch_pre_post_samples;    // input samples per batch around the pre/post stages
    std::int32_t ratio_q16;                 // output / input rate (pre/post path)
    std::int32_t inv_ratio_q16;             // input / output rate of the core method
    std::int32_t fir_fracs;                 // polyphase phases of the down FIR
    const std::int16_t* coefs;              // pre-filter and FIR taps, or ARMA taps (44.1 kHz family)
    std::int32_t ready_marker;
};

struct FilterSet;  // filters.h

// Decoder state: one block per stream, zeroed by silk_decoder_reset.
// Invariants: filters is a set this CPU runs; rate_khz in {8, 12, 16, 24};
// frame_samples = 20 * rate_khz; subframe_samples = 5 * rate_khz; lpc_order
// 10 at 8 kHz else 16; 0 <= frames_decoded <= 5; prev_inv_gain_q16 > 0.
struct DecoderState {
    const FilterSet* filters;               // the per-sample loops, set by reset (filters.h)
    RangeDecoder rc;
    std::int32_t rate_khz;
    std::int32_t frame_samples;
    std::int32_t subframe_samples;
    std::int32_t lpc_order;
    const NlsfCodebook* nlsf_books[2];      // by signal type
    const std::int16_t* hp_ff_q13;          // high-pass b0 b1 b2 of the rate
    const std::int16_t* hp_fb_q13;          // high-pass a1 a2 of the rate

    std::int32_t frames_decoded;
    std::int32_t bytes_left;
    std::int32_t more_frames;
    std::int32_t frames_in_packet;
    std::int32_t frame_termination;
    std::int32_t redundancy_offset;
    std::int32_t no_redundancy_count;
    std::int32_t prev_api_rate_hz;
    ResamplerState resampler;

    std::int32_t loss_count;
    std::int32_t prev_pitch_lag;            // samples
    std::int32_t first_frame_after_reset;
    std::int32_t prev_signal_type;
    std::int32_t type_offset_prev;          // joint signal-type/offset symbol of the last frame
    std::int32_t last_gain_index;
    std::int32_t vad_flag;
    std::int32_t prev_inv_gain_q16;

    std::int32_t lpc_state_q14[kMaxLpcOrder + kMaxSubframeSamples];  // short-term synthesis memory first
    // Re-whitened, gain-normalised LPC residual history. The padding keeps the
    // reads of a concealment right after a reset (lag of 0 or 1 sample, all
    // taps zero) inside the block.
    std::int32_t ltp_state_q16[kHistorySamples + kLtpTaps];
    std::int16_t out_history[kHistorySamples];                       // previous frame, then this one
    std::int32_t excitation_q10[kMaxFrameSamples];
    std::int32_t residual_q10[kMaxFrameSamples];
    std::int32_t prev_nlsf_q15[kMaxLpcOrder];
    std::int32_t hp_state_q13[2];
    PlcState plc;
    CngState cng;
};

// Parameters of one frame, as decoded from the payload (or set by concealment).
struct FrameParams {
    std::int32_t signal_type;               // kSignalVoiced or kSignalUnvoiced
    std::int32_t offset_type;               // quantisation offset 0 or 1
    std::int32_t gains_q16[kSubframes];
    std::int32_t nlsf_interp_q2;            // 4 = no interpolation
    std::int16_t lpc_q12[2][kMaxLpcOrder];  // first and second half of the frame
    std::int32_t pitch_lags[kSubframes];    // samples, 0 for unvoiced frames
    std::int32_t periodicity;
    std::int16_t ltp_taps_q14[kSubframes * kLtpTaps];
    std::int32_t ltp_scale_q14;
    std::int32_t seed;
    std::int32_t rate_level;
};

// ---- stages (one file each) ----

// range_decoder.cpp
void range_decoder_init(RangeDecoder& rc, const std::uint8_t* payload, std::int32_t payload_bytes);
int range_decode(RangeDecoder& rc, const std::uint16_t* cdf, int start);
void range_decoder_check_end(RangeDecoder& rc, DecoderState& dec);

// decoder_api.cpp
void set_internal_rate(DecoderState& dec, int rate_khz);

// decode_indices.cpp: frame header up to the excitation seed (reads after a
// rate change the new rate; leaves params unspecified on a range error).
void decode_indices(DecoderState& dec, FrameParams& params);
void decode_frame_end(DecoderState& dec);

// decode_pulses.cpp
void decode_pulses(RangeDecoder& rc, FrameParams& params, std::int32_t* pulses, int frame_samples);

// gains.cpp
std::int32_t log2lin(std::int32_t in_log_q7);
void dequantise_gains(const int* indices, std::int32_t* gains_q16, std::int32_t& prev_index, bool is_conditional);

// nlsf.cpp
const NlsfCodebook& nlsf_codebook(int order, int signal_type);
void decode_nlsf_vector(const NlsfCodebook& book, const int* indices, std::int32_t* nlsf_q15);
void stabilise_nlsf(std::int32_t* nlsf_q15, const std::int32_t* min_spacing_q15, int order);

// lpc.cpp
void nlsf_to_lpc(const std::int32_t* nlsf_q15, int order, std::int16_t* lpc_q12);
void nlsf_to_lpc_stable(const std::int32_t* nlsf_q15, int order, std::int16_t* lpc_q12);
void bandwidth_expand(std::int16_t* lpc_q12, int order, std::int32_t chirp_q16);
bool lpc_is_unstable(const std::int16_t* lpc_q12, int order, std::int32_t& inv_gain_q30);

// synthesis.cpp
void synthesise_frame(DecoderState& dec, FrameParams& params, const std::int32_t* pulses, std::int16_t* out);

// plc.cpp
void plc_update(DecoderState& dec, const FrameParams& params);
void plc_conceal(DecoderState& dec, FrameParams& params, std::int16_t* out, int length);
void plc_reset(DecoderState& dec);
void plc_glue_frames(DecoderState& dec, std::int16_t* signal, int length);
void sum_squares_shift(const std::int16_t* x, int length, std::int32_t& energy, std::int32_t& shift);

// cng.cpp
void cng_reset(DecoderState& dec);
void cng_process(DecoderState& dec, const FrameParams& params, std::int16_t* signal, int length);

// high_pass.cpp: high_pass_plain (filters.h)

// decode_frame.cpp: one 20 ms frame at the internal rate; answers 0, -11 or -12.
int decode_frame(DecoderState& dec, std::int16_t* out, int& out_samples, const std::uint8_t* payload,
                 std::int32_t payload_bytes, bool is_lost, bool& used_payload);

// resampler.cpp
int resampler_init(ResamplerState& rs, std::int32_t in_rate_hz, std::int32_t out_rate_hz);
int resample(ResamplerState& rs, std::int16_t* out, const std::int16_t* in, std::int32_t in_samples);

// resampler_filters.cpp: the all-pass and low-order sections (state in Q10 or Q8)
void resample_down2(std::int32_t* state, std::int16_t* out, const std::int16_t* in, std::int32_t in_samples);
void resample_down4(std::int32_t* state, std::int16_t* out, const std::int16_t* in, std::int32_t in_samples);
void resample_up2_lq(std::int32_t* state, std::int16_t* out, const std::int16_t* in, std::int32_t in_samples);
void resample_up4_lq(std::int32_t* state, std::int16_t* out, const std::int16_t* in, std::int32_t in_samples);
void resample_up2_hq(std::int32_t* state, std::int16_t* out, const std::int16_t* in, std::int32_t in_samples);
void resample_ar2(std::int32_t* state, std::int32_t* out_q8, const std::int16_t* in, const std::int16_t* a_q14,
                  std::int32_t in_samples);
void resample_arma4(std::int32_t* state, std::int16_t* out, const std::int16_t* in, const std::int16_t* coefs,
                    std::int32_t in_samples);

// resampler_fir.cpp: the two core methods with fractional positions
void resample_iir_fir(ResamplerState& rs, std::int16_t* out, const std::int16_t* in, std::int32_t in_samples);
void resample_down_fir(ResamplerState& rs, std::int16_t* out, const std::int16_t* in, std::int32_t in_samples);

}  // namespace brisela::speech
