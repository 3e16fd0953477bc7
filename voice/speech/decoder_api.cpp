// The decoder's three operations: state size, reset, and the per-call decode
// that wraps one frame (decode_frame.cpp) with the payload bookkeeping (more
// frames, frames per packet, in-band redundancy offset), the API-rate check
// and the output resampler.
#include <algorithm>
#include <cstring>

#include "voice/speech/filters.h"
#include "voice/speech/fixed.h"
#include "voice/speech/speech_decoder.h"
#include "voice/speech/state.h"

namespace brisela::speech {

// These tie the public limits and error codes to the internal tables, so a change on one side
// alone stops the build. The output limit is samples per millisecond at the highest API rate times
// the frame length in milliseconds.
static_assert(kSilkMaxPayloadBytes == tbl::kMaxPayloadBytes);
static_assert(kSilkMaxOutSamples == tbl::kMaxApiKhz * tbl::kFrameMs);
static_assert(kSilkErrApiRate == tbl::kDecErrApiRate && kSilkErrTooLarge == tbl::kDecErrTooLarge &&
              kSilkErrDamaged == tbl::kDecErrDamaged);

// Selects frame length, LPC order, codebooks and high-pass of a rate; a
// change of rate clears the histories that do not carry over.
void set_internal_rate(DecoderState& dec, int rate_khz) {
    // An unchanged rate keeps every history, so prediction continues across payloads. A freshly
    // zeroed state holds rate 0, which lets the call from the reset through.
    if (dec.rate_khz == rate_khz) return;
    dec.rate_khz = rate_khz;
    dec.frame_samples = tbl::kFrameMs * rate_khz;
    dec.subframe_samples = tbl::kSubframeMs * rate_khz;
    dec.lpc_order = rate_khz == 8 ? tbl::kLpcOrderNarrow : tbl::kLpcOrderWide;
    dec.nlsf_books[kSignalVoiced] = &nlsf_codebook(dec.lpc_order, kSignalVoiced);
    dec.nlsf_books[kSignalUnvoiced] = &nlsf_codebook(dec.lpc_order, kSignalUnvoiced);
    std::memset(dec.lpc_state_q14, 0, sizeof(std::int32_t) * kMaxLpcOrder);
    std::fill_n(dec.out_history, kMaxFrameSamples, std::int16_t{0});
    std::memset(dec.prev_nlsf_q15, 0, sizeof(dec.prev_nlsf_q15));
    dec.prev_pitch_lag = tbl::kLagAfterRateChange;
    dec.last_gain_index = tbl::kGainIndexAfterRateChange;
    dec.prev_signal_type = 0;
    // With the previous NLSFs zeroed above, this flag makes decode_indices override the
    // transmitted interpolation factor, so no filter is built from the cleared values.
    dec.first_frame_after_reset = 1;
    switch (rate_khz) {
        case 8: dec.hp_ff_q13 = tbl::kHp8kFf_q13; dec.hp_fb_q13 = tbl::kHp8kFb_q13; break;
        case 12: dec.hp_ff_q13 = tbl::kHp12kFf_q13; dec.hp_fb_q13 = tbl::kHp12kFb_q13; break;
        case 16: dec.hp_ff_q13 = tbl::kHp16kFf_q13; dec.hp_fb_q13 = tbl::kHp16kFb_q13; break;
        // Any rate other than 8, 12 or 16 takes the 24 kHz coefficients, matching the default of
        // the pitch-lag tables.
        default: dec.hp_ff_q13 = tbl::kHp24kFf_q13; dec.hp_fb_q13 = tbl::kHp24kFb_q13; break;
    }
}

// The caller provides the memory. It must go through silk_decoder_reset before any other call that
// takes a state.
std::int32_t silk_decoder_size(std::int32_t* size_bytes) {
    *size_bytes = static_cast<std::int32_t>(sizeof(DecoderState));
    return 0;
}

std::int32_t silk_decoder_reset(void* state) {
    DecoderState& dec = *static_cast<DecoderState*>(state);
    // Zeroing must come first: it wipes the filter pointer and leaves rate 0, so set_internal_rate
    // below does its full setup instead of returning early.
    std::memset(&dec, 0, sizeof dec);
    dec.filters = filter_set(silk_best_path());
    set_internal_rate(dec, tbl::kResetInternalKhz);
    dec.first_frame_after_reset = 1;
    dec.prev_inv_gain_q16 = tbl::kInvGainInit_q16;
    cng_reset(dec);
    plc_reset(dec);
    return 0;
}

// Swaps only the filter pointer; histories stay as they are. Call it after a reset, which picks
// the best path again. An unavailable path returns -1 and leaves the current set in place.
std::int32_t silk_decoder_use_path(void* state, SilkPath path) {
    const FilterSet* filters = filter_set(path);
    if (filters == nullptr) return -1;
    static_cast<DecoderState*>(state)->filters = filters;
    return 0;
}

SilkPath silk_decoder_path(const void* state) { return static_cast<const DecoderState*>(state)->filters->path; }

// Reads just the first range-coded symbol on a local decoder, so no decoder state changes. The
// result is in Hz, for example 16000 for a table entry of 16, and 0 stands for unusable input.
std::int32_t silk_payload_rate(const std::uint8_t* payload, std::int32_t payload_bytes) {
    if (payload == nullptr || payload_bytes <= 0 || payload_bytes > kMaxPayloadBytes) return 0;
    RangeDecoder rc{};
    range_decoder_init(rc, payload, payload_bytes);
    int index = range_decode(rc, tbl::kCdfInternalRate, tbl::kStartInternalRate);
    if (rc.error || index < 0 || index > 3) return 0;
    return tbl::kInternalRateKhz[index] * 1000;
}

// Decodes or conceals one frame per call. Error codes are added into the answer while output is
// still produced, except for a bad API rate, which returns its own code with no samples.
std::int32_t silk_decode(void* state, silk_decoder_control* control, std::int32_t is_lost, const std::uint8_t* payload,
                         std::int32_t payload_bytes, std::int16_t* out, std::int32_t* out_count) {
    DecoderState& dec = *static_cast<DecoderState*>(state);
    std::int32_t answer = 0;
    bool lost = is_lost != 0;

    // No pending frames means a new payload starts. The zeroed count makes decode_indices read the
    // rate symbol and an absolute first gain. An oversized payload is concealed as a loss.
    if (dec.more_frames == 0) {
        dec.frames_decoded = 0;
        if (!lost && payload_bytes > kMaxPayloadBytes) {
            lost = true;
            answer += kSilkErrTooLarge;
        }
    }
    // A zero-length payload needs no bytes (an empty vector may hand over a
    // null pointer); it is decoded, fails and is concealed like any damaged one.
    if (!lost && ((payload == nullptr && payload_bytes != 0) || payload_bytes < 0)) {
        lost = true;
        answer += kSilkErrDamaged;
    }

    // Decoding may switch the internal rate, so the old one is kept to tell below whether the
    // resampler needs setting up again.
    int rate_before_khz = dec.rate_khz;
    std::int16_t frame[kMaxFrameSamples];
    int frame_samples = 0;
    bool used_payload = false;
    answer += decode_frame(dec, frame, frame_samples, payload, payload_bytes, lost, used_payload);

    if (used_payload) {
        // All three conditions must hold to continue; the frame limit stops a stream that keeps
        // announcing more.
        if (dec.bytes_left > 0 && dec.frame_termination == tbl::kFrameEndMore &&
            dec.frames_decoded < tbl::kMaxFramesPerPayload) {
            dec.more_frames = 1;
        } else {
            dec.more_frames = 0;
            // Updated only when a payload ends, so earlier frames report the previous packet's
            // count.
            dec.frames_in_packet = dec.frames_decoded;
            if (dec.vad_flag == 1) {
                if (dec.frame_termination == tbl::kFrameEndLast) {
                    // The offset survives kNoRedundancyLimit voice-active payloads without
                    // redundancy and drops to 0 on the next one. Either redundancy code restarts
                    // the count.
                    if (++dec.no_redundancy_count > tbl::kNoRedundancyLimit) dec.redundancy_offset = 0;
                } else if (dec.frame_termination == tbl::kFrameEndRedundancy1) {
                    dec.redundancy_offset = 1;
                    dec.no_redundancy_count = 0;
                } else if (dec.frame_termination == tbl::kFrameEndRedundancy2) {
                    dec.redundancy_offset = 2;
                    dec.no_redundancy_count = 0;
                }
            }
        }
    }

    std::int32_t api_rate = control->api_sample_rate;
    // Checked after decoding, so the decoder has already moved on one frame when this fails. The
    // upper bound also keeps the output within kSilkMaxOutSamples.
    if (api_rate < tbl::kMinApiHz || api_rate > tbl::kMaxApiKhz * 1000) {
        *out_count = 0;
        return kSilkErrApiRate;
    }

    std::int32_t internal_rate = dec.rate_khz * 1000;
    if (internal_rate != api_rate) {
        if (rate_before_khz != dec.rate_khz || dec.prev_api_rate_hz != api_rate) {
            answer += resampler_init(dec.resampler, internal_rate, api_rate);
        }
        // Multiplying first keeps fractional ratios: 240 samples from 12000 to 16000 Hz give 320,
        // whereas dividing first would give 240. A remainder is truncated.
        std::int32_t resampled = frame_samples * api_rate / internal_rate;
        if (dec.resampler.ready_marker == tbl::kRsReadyMarker) {
            std::int16_t buf[kSilkMaxOutSamples + 16] = {};
            resample(dec.resampler, buf, frame, frame_samples);
            std::memcpy(out, buf, sizeof(std::int16_t) * static_cast<std::size_t>(resampled));
        } else {
            // Without a ready resampler the caller gets silence of the usual length, so its timing
            // holds.
            answer += kSilkErrResampler;
            std::memset(out, 0, sizeof(std::int16_t) * static_cast<std::size_t>(resampled));
        }
        *out_count = resampled;
    } else {
        std::memcpy(out, frame, sizeof(std::int16_t) * static_cast<std::size_t>(frame_samples));
        *out_count = frame_samples;
    }

    // Remembered even when no resampling was needed, for the comparison in the next call.
    dec.prev_api_rate_hz = api_rate;
    control->frame_size = api_rate / 50;
    control->frames_per_packet = dec.frames_in_packet;
    control->redundancy_offset = dec.redundancy_offset;
    control->more_frames = dec.more_frames;
    return answer;
}

}  // namespace brisela::speech
