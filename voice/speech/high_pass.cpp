// Output high-pass: a second-order section per internal rate (Q13 taps),
// transposed direct form II with 32-bit state. Last stage at the internal
// rate, before the output resampler. The plain version of the filter set's
// high_pass (filters.h); in and out may be the same array.
#include "voice/speech/filters.h"
#include "voice/speech/fixed.h"
#include "voice/speech/state.h"

namespace brisela::speech {

void high_pass_plain(const std::int16_t* in, const std::int16_t* ff_q13, const std::int16_t* fb_q13,
                     std::int32_t* state_q13, std::int16_t* out, int length) {
    std::int32_t s0 = state_q13[0], s1 = state_q13[1];
    std::int32_t a0_neg = -fb_q13[0], a1_neg = -fb_q13[1];
    for (int k = 0; k < length; ++k) {
        std::int32_t x = in[k];
        std::int32_t y = mla16x16_wrap(s0, x, ff_q13[0]);
        s0 = mla16x16_wrap(s1, x, ff_q13[1]);
        s0 = add_wrap32(s0, lshift_wrap32(mul32x16_q16(y, a0_neg), 3));
        s1 = lshift_wrap32(mul32x16_q16(y, a1_neg), 3);
        s1 = mla16x16_wrap(s1, x, ff_q13[2]);
        out[k] = static_cast<std::int16_t>(sat16(rshift_round(y, 13) + tbl::kHpOutputBias));
    }
    state_q13[0] = s0;
    state_q13[1] = s1;
}

}  // namespace brisela::speech
