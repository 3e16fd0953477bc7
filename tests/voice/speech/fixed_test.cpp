// Fixed-point helpers at their edges: 16- and 32-bit extremes, a shift of 0
// or 1 and the largest legal shift, rounding direction, wrap-around where it
// is intended and saturation where it is promised.
#include <gtest/gtest.h>

#include <cstdint>

#include "voice/speech/fixed.h"

namespace brisela::speech {
namespace {

// Pins the fixed-point helpers to exact results at the ends of their ranges, where a wrong
// intermediate width, rounding or clamp would show. The wrapping, saturating and plain variants
// get separate expectations, so one cannot quietly stand in for another. The approximate
// reciprocals and roots are mostly checked within a tolerance, but exactly where they saturate or
// return zero.
constexpr std::int32_t kMin32 = INT32_MIN;
constexpr std::int32_t kMax32 = INT32_MAX;

TEST(Fixed, ConversionsAndSaturation) {
    EXPECT_EQ(wrap16(32768), -32768);
    // -32769 is 0xFFFF7FFF, and its low 16 bits, 0x7FFF, read as 32767.
    EXPECT_EQ(wrap16(-32769), 32767);
    EXPECT_EQ(wrap16(0x12345678), 0x5678);
    EXPECT_EQ(wrap32(std::int64_t{1} << 32), 0);
    EXPECT_EQ(wrap32(std::int64_t{kMax32} + 1), kMin32);
    EXPECT_EQ(sat16(kMax32), 32767);
    EXPECT_EQ(sat16(kMin32), -32768);
    EXPECT_EQ(sat16(-32768), -32768);
    EXPECT_EQ(sat16(32767), 32767);
    EXPECT_EQ(add_sat32(kMax32, 1), kMax32);
    EXPECT_EQ(add_sat32(kMin32, -1), kMin32);
    // Opposite extremes sum to -1, which fits, so no clamp may take place.
    EXPECT_EQ(add_sat32(kMax32, kMin32), -1);
    EXPECT_EQ(add_wrap32(kMax32, 1), kMin32);
    EXPECT_EQ(sub_wrap32(kMin32, 1), kMax32);
    EXPECT_EQ(add32(kMax32, 0), kMax32);
    EXPECT_EQ(sub32(kMin32, 0), kMin32);
    EXPECT_EQ(q_const(0.25, 15), 8192);
    EXPECT_EQ(q_const(-0.5, 16), -32768);
    // 0.99975 * 65536 is 65519.616, so the constant is rounded to nearest; truncation would give
    // 65519.
    EXPECT_EQ(q_const(0.99975, 16), 65520);
}

TEST(Fixed, Shifts) {
    EXPECT_EQ(lshift32(1, 0), 1);
    EXPECT_EQ(lshift32(1, 30), 1 << 30);
    EXPECT_EQ(lshift32(-1, 31), kMin32);
    EXPECT_EQ(lshift_wrap32(kMax32, 1), -2);
    // 3 shifted by 31 is 0x180000000; only the low 32 bits stay, leaving the sign bit alone.
    EXPECT_EQ(lshift_wrap32(3, 31), kMin32);
    EXPECT_EQ(lshift_sat32(kMax32, 0), kMax32);
    // The clamp is to 0x3FFFFFFF, so the result is 0x7FFFFFFE and not kMax32.
    EXPECT_EQ(lshift_sat32(0x40000000, 1), (kMax32 >> 1) << 1);  // clamped before the shift
    EXPECT_EQ(lshift_sat32(kMin32, 31), kMin32);
    EXPECT_EQ(lshift_sat32(-3, 4), -48);
    EXPECT_EQ(rshift32(kMin32, 31), -1);
    EXPECT_EQ(rshift32(kMax32, 0), kMax32);
    EXPECT_EQ(rshift32(-1, 5), -1);  // rounds towards minus infinity
}

TEST(Fixed, RoundingShift) {
    EXPECT_EQ(rshift_round(3, 1), 2);
    EXPECT_EQ(rshift_round(-3, 1), -1);  // halves round up
    // Adding the rounding half first would overflow 32 bits here: kMax32 + 1 does not fit.
    EXPECT_EQ(rshift_round(kMax32, 1), 1 << 30);
    EXPECT_EQ(rshift_round(kMin32, 1), -(1 << 30));
    EXPECT_EQ(rshift_round(kMax32, 31), 1);
    EXPECT_EQ(rshift_round(kMin32, 31), -1);
    // 512 / 1024 is exactly a half and goes up to 1; the next line, just below a half, goes to 0.
    EXPECT_EQ(rshift_round(1 << 9, 10), 1);
    EXPECT_EQ(rshift_round((1 << 9) - 1, 10), 0);
    // Adding 2^62 to INT64_MAX would overflow, so the rounding has to avoid that sum.
    EXPECT_EQ(rshift_round64(INT64_MAX, 63), 1);
    EXPECT_EQ(rshift_round64(-(std::int64_t{1} << 40), 20), -(1 << 20));
}

TEST(Fixed, Multiplies) {
    EXPECT_EQ(mul16x16(-32768, -32768), 1 << 30);
    EXPECT_EQ(mul16x16(32767, -32768), -1073709056);
    EXPECT_EQ(mla16x16(1, 32767, 32767), 1073676290);
    EXPECT_EQ(mla16x16_wrap(kMax32, 1, 1), kMin32);
    // The exact quotient is just under 1073709055.5 and is floored; the product needs more than 32
    // bits.
    EXPECT_EQ(mul32x16_q16(kMax32, 32767), 1073709055);
    EXPECT_EQ(mul32x16_q16(kMin32, -32768), 1 << 30);
    EXPECT_EQ(mul32x16_q16(-1, 1), -1);  // rounds towards minus infinity
    EXPECT_EQ(mul32x16_q16(65536, -32768), -32768);
    // 65536 * 7 >> 16 is 7, and -5 + 7 is 2.
    EXPECT_EQ(mla32x16_q16(-5, 65536, 7), 2);
    EXPECT_EQ(mla32x16_q16_wrap(kMax32, 65536, 1), kMin32);
    EXPECT_EQ(mul32x32_q16(kMax32, 65536), kMax32);
    EXPECT_EQ(mul32x32_q16(kMin32, 65536), kMin32);
    EXPECT_EQ(mul32x32_q16(-1, -1), 0);
    EXPECT_EQ(mul32x32_q16_wrap(kMax32, 131072), -2);
    EXPECT_EQ(mla32x32_q16(1, 1 << 20, 1 << 20), 1 + (1 << 24));
    EXPECT_EQ(mul32x32_q32(kMin32, kMin32), 1 << 30);
    // The product is 2^62 - 2^32 + 1, so its upper half is 2^30 - 1.
    EXPECT_EQ(mul32x32_q32(kMax32, kMax32), 1073741823);
    EXPECT_EQ(mul32x32_q32(-1, 1), -1);
    // 46340 is the largest integer whose square fits in a signed 32-bit value.
    EXPECT_EQ(mul32(46340, 46340), 2147395600);
    EXPECT_EQ(mul_wrap32(kMax32, 2), -2);
    EXPECT_EQ(div32(kMin32, 1), kMin32);
    EXPECT_EQ(div32(-7, 2), -3);  // truncates towards zero
}

TEST(Fixed, BitsAndGenerator) {
    // Zero has its own expectation because common count-leading-zeros builtins leave it undefined.
    EXPECT_EQ(clz32(0), 32);
    EXPECT_EQ(clz32(1), 31);
    EXPECT_EQ(clz32(0x80000000u), 0);
    EXPECT_EQ(clz32(0xFFFEu), 16);
    EXPECT_EQ(abs32(kMax32), kMax32);
    // kMin32 + 1 is the lowest value whose magnitude fits in 32 signed bits.
    EXPECT_EQ(abs32(kMin32 + 1), kMax32);
    EXPECT_EQ(limit32(5, 0, 3), 3);
    EXPECT_EQ(limit32(5, 3, 0), 3);  // limits may come in either order
    EXPECT_EQ(limit32(-5, 3, 0), 0);
    // A rotation by 0 must not turn into a shift by 32, which C++ leaves undefined.
    EXPECT_EQ(ror32(0x12345678, 0), 0x12345678);
    EXPECT_EQ(ror32(0x12345678, 8), 0x78123456);
    // A negative count rotates left, so the top byte 0x12 moves to the bottom.
    EXPECT_EQ(ror32(0x12345678, -8), 0x34567812);
    EXPECT_EQ(ror32(1, 31), 2);
    // An input of 0 shows the additive constant. Inputs 1 and -1 lie 196314165 above and below it,
    // which fixes the multiplier too.
    EXPECT_EQ(rand_next(0), 907633515);
    EXPECT_EQ(rand_next(1), 1103947680);
    EXPECT_EQ(rand_next(-1), 711319350);
}

TEST(Fixed, ReciprocalsAndRoots) {
    EXPECT_NEAR(inverse32_varq(65536, 32), 65536, 1);             // 1.0 in Q16
    // The result approximates 2^q divided by the first argument: 65536 / 3 is 21845.33.
    EXPECT_NEAR(inverse32_varq(3, 16), 21845, 1);
    EXPECT_NEAR(inverse32_varq(1 << 30, 46), 65536, 1);
    EXPECT_EQ(inverse32_varq(1, 32), (kMax32 >> 1) << 1);          // 2^32 saturates (clamped, then shifted)
    EXPECT_NEAR(inverse32_varq(-65536, 32), -65536, 1);
    EXPECT_NEAR(div32_varq(1, 3, 16), 21845, 1);
    EXPECT_NEAR(div32_varq(kMax32, kMax32, 16), 65536, 1);
    // -100 * 1024 / 7 is about -14628.6; the tolerance of 2 allows for the approximation.
    EXPECT_NEAR(div32_varq(-100, 7, 10), -14629, 2);
    // kMax32 >> 17 is 16383, and shifting it back gives 2147352576, so the saturated result lies
    // 131071 below kMax32.
    EXPECT_EQ(div32_varq(kMax32, 1, 16), (kMax32 >> 17) << 17);    // saturates (clamped, then shifted by 17)
    EXPECT_EQ(sqrt_approx(0), 0);
    EXPECT_EQ(sqrt_approx(-5), 0);
    // The tolerances for these larger roots are about one percent of the result.
    EXPECT_NEAR(sqrt_approx(1 << 24), 4096, 40);                   // sqrt(1.0 in Q24) in Q12
    EXPECT_NEAR(sqrt_approx(1 << 22), 2048, 20);
    EXPECT_NEAR(sqrt_approx(kMax32), 46341, 500);
    EXPECT_EQ(sqrt_approx(1), 1);
}

}  // namespace
}  // namespace brisela::speech
