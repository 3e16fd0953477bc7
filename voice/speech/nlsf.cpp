// NLSF vectors: the four multi-stage codebooks, the sum of one vector per
// stage, and the stabiliser that enforces the minimum spacing. Part of the
// parameter stage; lpc.cpp turns the result into filter coefficients.
#include <iterator>

#include "voice/speech/fixed.h"
#include "voice/speech/state.h"

namespace brisela::speech {
namespace {

// Fills the fields by position, so the argument order must match the declaration of NlsfCodebook.
// The empty braces stand for the stage pointers, which the make functions set afterwards.
#define NLSF_BOOK(o, t)                                                                                         \
    NlsfCodebook {                                                                                              \
        tbl::kNlsf##o##t##Order, tbl::kNlsf##o##t##StageCount, tbl::kNlsf##o##t##StageSizes, tbl::kCdfNlsf##o##t, \
            tbl::kNlsf##o##t##CdfOffsets, tbl::kNlsf##o##t##SearchStart, {}, tbl::kNlsf##o##t##MinSpacing_q15     \
    }

NlsfCodebook make_o10_voiced() {
    NlsfCodebook b = NLSF_BOOK(O10, Voiced);
    // Taking row 0 of each table gives a plain pointer to its first element, so stages with
    // different vector counts fit one array. The list must follow stage order, because decoding
    // pairs entry i with index i.
    const std::int16_t* s[] = {tbl::kNlsfO10VoicedStage0_q15[0], tbl::kNlsfO10VoicedStage1_q15[0],
                               tbl::kNlsfO10VoicedStage2_q15[0], tbl::kNlsfO10VoicedStage3_q15[0],
                               tbl::kNlsfO10VoicedStage4_q15[0], tbl::kNlsfO10VoicedStage5_q15[0]};
    for (std::size_t i = 0; i < std::size(s); ++i) b.stages_q15[i] = s[i];
    return b;
}
NlsfCodebook make_o10_unvoiced() {
    NlsfCodebook b = NLSF_BOOK(O10, Unvoiced);
    const std::int16_t* s[] = {tbl::kNlsfO10UnvoicedStage0_q15[0], tbl::kNlsfO10UnvoicedStage1_q15[0],
                               tbl::kNlsfO10UnvoicedStage2_q15[0], tbl::kNlsfO10UnvoicedStage3_q15[0],
                               tbl::kNlsfO10UnvoicedStage4_q15[0], tbl::kNlsfO10UnvoicedStage5_q15[0]};
    for (std::size_t i = 0; i < std::size(s); ++i) b.stages_q15[i] = s[i];
    return b;
}
NlsfCodebook make_o16_voiced() {
    NlsfCodebook b = NLSF_BOOK(O16, Voiced);
    const std::int16_t* s[] = {tbl::kNlsfO16VoicedStage0_q15[0], tbl::kNlsfO16VoicedStage1_q15[0],
                               tbl::kNlsfO16VoicedStage2_q15[0], tbl::kNlsfO16VoicedStage3_q15[0],
                               tbl::kNlsfO16VoicedStage4_q15[0], tbl::kNlsfO16VoicedStage5_q15[0],
                               tbl::kNlsfO16VoicedStage6_q15[0], tbl::kNlsfO16VoicedStage7_q15[0],
                               tbl::kNlsfO16VoicedStage8_q15[0], tbl::kNlsfO16VoicedStage9_q15[0]};
    for (std::size_t i = 0; i < std::size(s); ++i) b.stages_q15[i] = s[i];
    return b;
}
NlsfCodebook make_o16_unvoiced() {
    NlsfCodebook b = NLSF_BOOK(O16, Unvoiced);
    const std::int16_t* s[] = {tbl::kNlsfO16UnvoicedStage0_q15[0], tbl::kNlsfO16UnvoicedStage1_q15[0],
                               tbl::kNlsfO16UnvoicedStage2_q15[0], tbl::kNlsfO16UnvoicedStage3_q15[0],
                               tbl::kNlsfO16UnvoicedStage4_q15[0], tbl::kNlsfO16UnvoicedStage5_q15[0],
                               tbl::kNlsfO16UnvoicedStage6_q15[0], tbl::kNlsfO16UnvoicedStage7_q15[0],
                               tbl::kNlsfO16UnvoicedStage8_q15[0], tbl::kNlsfO16UnvoicedStage9_q15[0]};
    for (std::size_t i = 0; i < std::size(s); ++i) b.stages_q15[i] = s[i];
    return b;
}
#undef NLSF_BOOK

// Built once at namespace scope, so initialisers of globals in other source files must not count
// on these being filled yet.
const NlsfCodebook kO10Voiced = make_o10_voiced();
const NlsfCodebook kO10Unvoiced = make_o10_unvoiced();
const NlsfCodebook kO16Voiced = make_o16_voiced();
const NlsfCodebook kO16Unvoiced = make_o16_unvoiced();

}  // namespace

// Any order other than the narrow one selects the order-16 books, and any signal type other than
// voiced selects the unvoiced book. The reference stays valid for the rest of the program.
const NlsfCodebook& nlsf_codebook(int order, int signal_type) {
    if (order == tbl::kLpcOrderNarrow) return signal_type == kSignalVoiced ? kO10Voiced : kO10Unvoiced;
    return signal_type == kSignalVoiced ? kO16Voiced : kO16Unvoiced;
}

// Stage 0 gives an absolute vector, every later stage adds a residual vector.
void decode_nlsf_vector(const NlsfCodebook& book, const int* indices, std::int32_t* nlsf_q15) {
    int order = book.order;
    // Vectors lie back to back, so with order 10 index 3 starts at element 30. indices needs one
    // entry per stage, each below that stage's vector count.
    const std::int16_t* v = book.stages_q15[0] + indices[0] * order;
    for (int i = 0; i < order; ++i) nlsf_q15[i] = v[i];
    for (int s = 1; s < book.stage_count; ++s) {
        v = book.stages_q15[s] + indices[s] * order;
        for (int i = 0; i < order; ++i) nlsf_q15[i] += v[i];
    }
    // Summed residuals can leave neighbours too close or out of order, so the vector is stabilised
    // before anyone uses it.
    stabilise_nlsf(nlsf_q15, book.min_spacing_q15, order);
}

// Moves the pair with the worst spacing violation apart around its centre,
// up to 20 passes; if violations remain, sorts and clamps from both ends.
void stabilise_nlsf(std::int32_t* nlsf_q15, const std::int32_t* min_spacing_q15, int order) {
    constexpr std::int32_t kOne_q15 = 1 << 15;
    int pass = 0;
    for (; pass < tbl::kNlsfStabiliseMaxPasses; ++pass) {
        // min_spacing_q15 has order + 1 entries: the first is the distance from 0, the last the
        // distance from 1.0, and those between are gaps to the previous value. A negative
        // difference means a violation.
        std::int32_t min_diff = nlsf_q15[0] - min_spacing_q15[0];
        int worst = 0;
        for (int i = 1; i < order; ++i) {
            std::int32_t diff = nlsf_q15[i] - (nlsf_q15[i - 1] + min_spacing_q15[i]);
            // The strict comparison keeps the lowest position when several violations are equally
            // large, which decides what moves first and thus affects the result.
            if (diff < min_diff) {
                min_diff = diff;
                worst = i;
            }
        }
        std::int32_t diff = kOne_q15 - (nlsf_q15[order - 1] + min_spacing_q15[order]);
        if (diff < min_diff) {
            min_diff = diff;
            worst = order;
        }
        // The only exit without the fallback. Moving one pair can squeeze its neighbours, so all
        // gaps are measured again on each pass.
        if (min_diff >= 0) return;

        if (worst == 0) {
            nlsf_q15[0] = min_spacing_q15[0];
        } else if (worst == order) {
            nlsf_q15[order - 1] = kOne_q15 - min_spacing_q15[order];
        } else {
            // The centre is confined so that the values below and above the pair still have room
            // for their own minimum gaps.
            std::int32_t min_center = 0;
            for (int k = 0; k < worst; ++k) min_center += min_spacing_q15[k];
            min_center += min_spacing_q15[worst] >> 1;
            std::int32_t max_center = kOne_q15;
            for (int k = order; k > worst; --k) max_center -= min_spacing_q15[k];
            // Subtracts the larger half of an odd spacing, matching the split below: 101 puts 50
            // under the centre and 51 over it.
            max_center -= min_spacing_q15[worst] - (min_spacing_q15[worst] >> 1);
            std::int32_t center = limit32(rshift_round(nlsf_q15[worst - 1] + nlsf_q15[worst], 1), min_center, max_center);
            // With spacing 100 and free limits, the pair 1000 and 1010 has centre 1005 and becomes
            // 955 and 1055.
            nlsf_q15[worst - 1] = center - (min_spacing_q15[worst] >> 1);
            // Derived from the lower value rather than the centre, so the gap is exact for odd
            // spacings too.
            nlsf_q15[worst] = nlsf_q15[worst - 1] + min_spacing_q15[worst];
        }
    }

    // Fallback: insertion sort, then clamp upwards from the first and downwards from the last.
    for (int i = 1; i < order; ++i) {
        std::int32_t v = nlsf_q15[i];
        int j = i - 1;
        // Shifts larger values up until the slot for v is found; equal values stay where they are.
        for (; j >= 0 && v < nlsf_q15[j]; --j) nlsf_q15[j + 1] = nlsf_q15[j];
        nlsf_q15[j + 1] = v;
    }
    // The upward sweep restores every gap but may push the last values past the upper limit.
    if (nlsf_q15[0] < min_spacing_q15[0]) nlsf_q15[0] = min_spacing_q15[0];
    for (int i = 1; i < order; ++i) {
        std::int32_t lo = nlsf_q15[i - 1] + min_spacing_q15[i];
        if (nlsf_q15[i] < lo) nlsf_q15[i] = lo;
    }
    // The downward sweep must come second to pull them back. With all spacings 100, the values
    // 32750 and 32760 first become 32750 and 32850, then 32568 and 32668. Both ends can hold only
    // if the spacings add up to at most 32768.
    std::int32_t hi = kOne_q15 - min_spacing_q15[order];
    if (nlsf_q15[order - 1] > hi) nlsf_q15[order - 1] = hi;
    for (int i = order - 2; i >= 0; --i) {
        std::int32_t lim = nlsf_q15[i + 1] - min_spacing_q15[i + 1];
        if (nlsf_q15[i] > lim) nlsf_q15[i] = lim;
    }
}

}  // namespace brisela::speech
