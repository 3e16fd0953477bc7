// Frame parameters in stream order, from the internal rate to the excitation
// seed, and the two symbols after the excitation (voice activity and frame
// termination). Second stage of the pipeline, right after the range decoder
// is set up; decode_pulses.cpp reads what lies between the two parts.
//
// Stream order of one frame:
//   internal rate (first frame of a payload only)
//   signal type + quantisation offset (joint symbol)
//   gain of subframe 0 (absolute, or delta in later frames), gain deltas 1..3
//   NLSF stage indices, NLSF interpolation factor
//   voiced only: pitch lag, pitch contour, periodicity, 4 LTP indices, LTP scale
//   excitation seed
//   [excitation: rate level, pulse counts, shell splits, LSBs, signs]
//   voice-activity flag, frame termination code
#include "voice/speech/fixed.h"
#include "voice/speech/range_cursor.h"
#include "voice/speech/state.h"

namespace brisela::speech {
namespace {

const std::uint16_t* pitch_lag_cdf(int rate_khz, int& start) {
    switch (rate_khz) {
        case 8: start = tbl::kStartPitchLag8k; return tbl::kCdfPitchLag8k;
        case 12: start = tbl::kStartPitchLag12k; return tbl::kCdfPitchLag12k;
        case 16: start = tbl::kStartPitchLag16k; return tbl::kCdfPitchLag16k;
        default: start = tbl::kStartPitchLag24k; return tbl::kCdfPitchLag24k;
    }
}

void decode_pitch(RangeCursor& rc, int rate_khz, std::int32_t* pitch_lags) {
    int start = 0;
    const std::uint16_t* lag_cdf = pitch_lag_cdf(rate_khz, start);
    int lag_index = cursor_decode(rc, lag_cdf, start);
    std::int32_t base_lag = tbl::kPitchMinLagMs * rate_khz + lag_index;
    if (rate_khz == 8) {
        int contour = cursor_decode(rc, tbl::kCdfPitchContour8k, tbl::kStartPitchContour8k);
        for (int k = 0; k < kSubframes; ++k) pitch_lags[k] = base_lag + tbl::kPitchContour8k[k][contour];
    } else {
        int contour = cursor_decode(rc, tbl::kCdfPitchContourWide, tbl::kStartPitchContourWide);
        for (int k = 0; k < kSubframes; ++k) pitch_lags[k] = base_lag + tbl::kPitchContourWide[k][contour];
    }
}

const std::uint16_t* const kLtpGainCdf[tbl::kLtpCodebookCount] = {tbl::kCdfLtpGainP0, tbl::kCdfLtpGainP1,
                                                                 tbl::kCdfLtpGainP2};
const std::int16_t* const kLtpCodebook_q14[tbl::kLtpCodebookCount] = {
    tbl::kLtpTapsP0_q14[0], tbl::kLtpTapsP1_q14[0], tbl::kLtpTapsP2_q14[0]};

void decode_ltp(RangeCursor& rc, FrameParams& params) {
    params.periodicity = cursor_decode(rc, tbl::kCdfLtpPeriodicity, tbl::kStartLtpPeriodicity);
    const std::int16_t* codebook_q14 = kLtpCodebook_q14[params.periodicity];
    for (int k = 0; k < kSubframes; ++k) {
        int index = cursor_decode(rc, kLtpGainCdf[params.periodicity], tbl::kLtpGainSearchStart[params.periodicity]);
        for (int i = 0; i < kLtpTaps; ++i) params.ltp_taps_q14[k * kLtpTaps + i] = codebook_q14[index * kLtpTaps + i];
    }
    int scale = cursor_decode(rc, tbl::kCdfLtpScale, tbl::kStartLtpScale);
    params.ltp_scale_q14 = tbl::kLtpScale_q14[scale];
}

}  // namespace

void decode_indices(DecoderState& dec, FrameParams& params) {
    // The header's symbols are read on a cursor (range_cursor.h), stored back once at the end.
    RangeCursor rc = load_cursor(dec.rc);
    bool is_first_in_payload = dec.frames_decoded == 0;

    if (is_first_in_payload) {
        int rate_index = cursor_decode(rc, tbl::kCdfInternalRate, tbl::kStartInternalRate);
        if (rate_index < 0 || rate_index > 3) {
            rc.error = tbl::kRcErrBadRate;
            store_cursor(dec.rc, rc);
            return;
        }
        set_internal_rate(dec, tbl::kInternalRateKhz[rate_index]);
    }

    int type_offset = is_first_in_payload
                          ? cursor_decode(rc, tbl::kCdfTypeOffsetFirst, tbl::kStartTypeOffset)
                          : cursor_decode(rc, tbl::kCdfTypeOffsetLater[dec.type_offset_prev], tbl::kStartTypeOffset);
    params.signal_type = type_offset >> 1;
    params.offset_type = type_offset & 1;
    dec.type_offset_prev = type_offset;

    int gain_indices[kSubframes];
    gain_indices[0] = is_first_in_payload
                          ? cursor_decode(rc, tbl::kCdfGainFirst[params.signal_type], tbl::kStartGainFirst)
                          : cursor_decode(rc, tbl::kCdfGainDelta, tbl::kStartGainDelta);
    for (int k = 1; k < kSubframes; ++k) gain_indices[k] = cursor_decode(rc, tbl::kCdfGainDelta, tbl::kStartGainDelta);
    dequantise_gains(gain_indices, params.gains_q16, dec.last_gain_index, !is_first_in_payload);

    const NlsfCodebook& book = *dec.nlsf_books[params.signal_type];
    int nlsf_indices[kMaxNlsfStages];
    for (int s = 0; s < book.stage_count; ++s) {
        nlsf_indices[s] = cursor_decode(rc, book.cdf + book.cdf_offsets[s], book.search_start[s]);
    }
    std::int32_t nlsf_q15[kMaxLpcOrder];
    decode_nlsf_vector(book, nlsf_indices, nlsf_q15);

    params.nlsf_interp_q2 = cursor_decode(rc, tbl::kCdfNlsfInterp, tbl::kStartNlsfInterp);
    // Right after a reset or a rate change there is no previous set to interpolate from.
    if (dec.first_frame_after_reset) params.nlsf_interp_q2 = tbl::kNlsfInterpNone_q2;

    // LPC of the second half from this frame's NLSFs; the first half from the
    // interpolation between the previous and this frame's NLSFs.
    int order = dec.lpc_order;
    nlsf_to_lpc_stable(nlsf_q15, order, params.lpc_q12[1]);
    if (params.nlsf_interp_q2 < tbl::kNlsfInterpNone_q2) {
        std::int32_t nlsf0_q15[kMaxLpcOrder];
        for (int i = 0; i < order; ++i) {
            nlsf0_q15[i] = dec.prev_nlsf_q15[i] +
                           rshift32(mul32(params.nlsf_interp_q2, nlsf_q15[i] - dec.prev_nlsf_q15[i]), 2);
        }
        nlsf_to_lpc_stable(nlsf0_q15, order, params.lpc_q12[0]);
    } else {
        for (int i = 0; i < order; ++i) params.lpc_q12[0][i] = params.lpc_q12[1][i];
    }
    for (int i = 0; i < order; ++i) dec.prev_nlsf_q15[i] = nlsf_q15[i];

    // After lost frames, soften both filters so the restart does not ring.
    if (dec.loss_count) {
        bandwidth_expand(params.lpc_q12[0], order, tbl::kBweAfterLoss_q16);
        bandwidth_expand(params.lpc_q12[1], order, tbl::kBweAfterLoss_q16);
    }

    if (params.signal_type == kSignalVoiced) {
        decode_pitch(rc, dec.rate_khz, params.pitch_lags);
        decode_ltp(rc, params);
    } else {
        for (int k = 0; k < kSubframes; ++k) params.pitch_lags[k] = 0;
        for (auto& tap : params.ltp_taps_q14) tap = 0;
        params.periodicity = 0;
        params.ltp_scale_q14 = 0;
    }

    params.seed = cursor_decode(rc, tbl::kCdfExcitationSeed, tbl::kStartExcitationSeed);
    store_cursor(dec.rc, rc);
}

void decode_frame_end(DecoderState& dec) {
    dec.vad_flag = range_decode(dec.rc, tbl::kCdfVoiceActivity, tbl::kStartVoiceActivity);
    dec.frame_termination = range_decode(dec.rc, tbl::kCdfFrameEnd, tbl::kStartFrameEnd);
    range_decoder_check_end(dec.rc, dec);
}

}  // namespace brisela::speech
