// One 20 ms frame at the internal rate: the pipeline's table of contents.
// A good frame is read from the payload and reconstructed; a lost or damaged
// one is concealed; every frame then passes the loss glue, comfort noise and
// the output high-pass. decoder_api.cpp wraps this with payload bookkeeping
// and the output resampler.
#include <cstring>

#include "voice/speech/filters.h"
#include "voice/speech/fixed.h"
#include "voice/speech/state.h"

namespace brisela::speech {

int decode_frame(DecoderState& dec, std::int16_t* out, int& out_samples, const std::uint8_t* payload,
                 std::int32_t payload_bytes, bool is_lost, bool& used_payload) {
    FrameParams params{};
    std::int32_t pulses[kMaxFrameSamples];
    int answer = 0;
    int length = dec.frame_samples;
    used_payload = false;

    if (!is_lost) {
        // ---- range decoder: set up on the first frame of a payload ----
        int rate_before = dec.rate_khz;
        if (dec.frames_decoded == 0) range_decoder_init(dec.rc, payload, payload_bytes);

        // ---- parameters, excitation, frame end, in stream order ----
        // After a range error the remaining symbols read as 0 but are still
        // taken, as the flags they set feed the payload bookkeeping.
        decode_indices(dec, params);
        if (dec.rc.error != tbl::kRcErrBadRate) {
            decode_pulses(dec.rc, params, pulses, dec.frame_samples);
            decode_frame_end(dec);
        }

        if (dec.rc.error) {
            // ---- damaged payload: drop the rest of it and conceal ----
            dec.bytes_left = 0;
            is_lost = true;
            set_internal_rate(dec, rate_before);
            used_payload = true;
            answer = dec.rc.error == tbl::kRcErrTooLong ? -11 : -12;
        } else {
            used_payload = true;
            ++dec.frames_decoded;
            length = dec.frame_samples;

            // ---- reconstruction: excitation, LTP and LPC synthesis ----
            synthesise_frame(dec, params, pulses, out);

            // ---- concealment state from the good frame ----
            if (dec.rate_khz != dec.plc.rate_khz) {
                plc_reset(dec);
                dec.plc.rate_khz = dec.rate_khz;
            }
            plc_update(dec, params);
            dec.loss_count = 0;
            dec.prev_signal_type = params.signal_type;
            dec.first_frame_after_reset = 0;
        }
    }

    if (is_lost) {
        // ---- concealment: extrapolate from the last good frame ----
        if (dec.rate_khz != dec.plc.rate_khz) {
            plc_reset(dec);
            dec.plc.rate_khz = dec.rate_khz;
        }
        plc_conceal(dec, params, out, length);
        ++dec.loss_count;
    }

    // ---- output history (before glue, noise and high-pass) ----
    std::memcpy(dec.out_history, out, sizeof(std::int16_t) * static_cast<std::size_t>(length));

    // ---- fade-in of the first good frame after a loss ----
    plc_glue_frames(dec, out, length);

    // ---- comfort noise: track inactive frames, fill concealed ones ----
    cng_process(dec, params, out, length);

    // ---- output high-pass ----
    dec.filters->high_pass(out, dec.hp_ff_q13, dec.hp_fb_q13, dec.hp_state_q13, out, length);

    out_samples = length;
    dec.prev_pitch_lag = params.pitch_lags[kSubframes - 1];
    return answer;
}

}  // namespace brisela::speech
