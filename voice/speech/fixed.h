// Fixed-point arithmetic of the speech frame decoder. Every Q-format operation
// of voice/speech goes through these helpers, so the rounding and overflow
// behaviour of the whole decoder is written down here once.
//
// Names give operand widths and the shift: mul32x16_q16(a, b) multiplies a
// 32-bit by a 16-bit value and drops 16 bits. "wrap" helpers wrap around
// modulo 2^32 on purpose (the decoder's bit-exact behaviour relies on it);
// "sat" helpers saturate; all others must not overflow. In the checking
// build (BRISELA_CHECK_FIXED=1) every helper traps, with file and line of the
// caller, on an overflow it does not allow or on a bad shift count.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

#if BRISELA_CHECK_FIXED
#include <source_location>
#define BRISELA_FIXED_LOC , std::source_location loc = std::source_location::current()
#define BRISELA_FIXED_CHECK(ok, what) ::brisela::speech::fixed_check((ok), (what), loc)
#else
#define BRISELA_FIXED_LOC
#define BRISELA_FIXED_CHECK(ok, what) ((void)0)
#endif

namespace brisela::speech {

inline constexpr std::int32_t kInt16Min = std::numeric_limits<std::int16_t>::min();
inline constexpr std::int32_t kInt16Max = std::numeric_limits<std::int16_t>::max();
inline constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();
inline constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();

#if BRISELA_CHECK_FIXED
[[noreturn]] inline void fixed_trap(const char* what, const std::source_location& loc) {
    std::fprintf(stderr, "%s:%u: fixed-point check failed: %s\n", loc.file_name(),
                 static_cast<unsigned>(loc.line()), what);
    std::abort();
}
constexpr void fixed_check(bool ok, const char* what, const std::source_location& loc) {
    if (!ok) fixed_trap(what, loc);
}
#endif

constexpr bool fits16(std::int64_t v) { return v >= kInt16Min && v <= kInt16Max; }
constexpr bool fits32(std::int64_t v) { return v >= kInt32Min && v <= kInt32Max; }

// round(x * 2^q) for a readable decimal constant, at compile time; 0 <= q < 31.
consteval std::int32_t q_const(double x, int q) {
    double v = x * static_cast<double>(std::int64_t{1} << q);
    return static_cast<std::int32_t>(v < 0 ? v - 0.5 : v + 0.5);
}

// (int16)a: the low 16 bits of a as a signed value; wraps by design.
constexpr std::int16_t wrap16(std::int32_t a) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(a) & 0xFFFFu));
}

// (int32)a for a 64-bit a: the low 32 bits; wraps by design.
constexpr std::int32_t wrap32(std::int64_t a) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(a)));
}

// a clamped to [-32768, 32767]; saturates.
constexpr std::int32_t sat16(std::int32_t a) {
    return a > kInt16Max ? kInt16Max : (a < kInt16Min ? kInt16Min : a);
}

// a + b; must not overflow.
constexpr std::int32_t add32(std::int32_t a, std::int32_t b BRISELA_FIXED_LOC) {
    BRISELA_FIXED_CHECK(fits32(std::int64_t{a} + b), "add32 overflow");
    return wrap32(std::int64_t{a} + b);
}

// a - b; must not overflow.
constexpr std::int32_t sub32(std::int32_t a, std::int32_t b BRISELA_FIXED_LOC) {
    BRISELA_FIXED_CHECK(fits32(std::int64_t{a} - b), "sub32 overflow");
    return wrap32(std::int64_t{a} - b);
}

// a + b modulo 2^32; wraps by design.
constexpr std::int32_t add_wrap32(std::int32_t a, std::int32_t b) { return wrap32(std::int64_t{a} + b); }

// a - b modulo 2^32; wraps by design.
constexpr std::int32_t sub_wrap32(std::int32_t a, std::int32_t b) { return wrap32(std::int64_t{a} - b); }

// a + b clamped to the int32 range; saturates.
constexpr std::int32_t add_sat32(std::int32_t a, std::int32_t b) {
    std::int64_t s = std::int64_t{a} + b;
    return s > kInt32Max ? kInt32Max : (s < kInt32Min ? kInt32Min : static_cast<std::int32_t>(s));
}

// a << s; 0 <= s < 32; must not overflow.
constexpr std::int32_t lshift32(std::int32_t a, int s BRISELA_FIXED_LOC) {
    BRISELA_FIXED_CHECK(s >= 0 && s < 32, "lshift32 shift out of range");
    BRISELA_FIXED_CHECK(fits32(std::int64_t{a} * (std::int64_t{1} << (s & 31))), "lshift32 overflow");
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) << (s & 31));
}

// a << s modulo 2^32; 0 <= s < 32; wraps by design.
constexpr std::int32_t lshift_wrap32(std::int32_t a, int s BRISELA_FIXED_LOC) {
    BRISELA_FIXED_CHECK(s >= 0 && s < 32, "lshift_wrap32 shift out of range");
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) << (s & 31));
}

// a clamped to [INT32_MIN >> s, INT32_MAX >> s], then shifted left by s; 0 <= s < 32;
// saturates (the top end is (INT32_MAX >> s) << s).
constexpr std::int32_t lshift_sat32(std::int32_t a, int s BRISELA_FIXED_LOC) {
    BRISELA_FIXED_CHECK(s >= 0 && s < 32, "lshift_sat32 shift out of range");
    std::int32_t lo = kInt32Min >> s, hi = kInt32Max >> s;
    std::int32_t c = a < lo ? lo : (a > hi ? hi : a);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(c) << (s & 31));
}

// a >> s, arithmetic (rounds towards minus infinity); 0 <= s < 32; cannot overflow.
constexpr std::int32_t rshift32(std::int32_t a, int s BRISELA_FIXED_LOC) {
    BRISELA_FIXED_CHECK(s >= 0 && s < 32, "rshift32 shift out of range");
    return a >> (s & 31);
}

// (a >> (s - 1)) + 1 >> 1: a / 2^s rounded half up; 1 <= s < 32; cannot overflow.
constexpr std::int32_t rshift_round(std::int32_t a, int s BRISELA_FIXED_LOC) {
    BRISELA_FIXED_CHECK(s >= 1 && s < 32, "rshift_round shift out of range");
    return static_cast<std::int32_t>(((std::int64_t{a} >> ((s - 1) & 31)) + 1) >> 1);
}

// 64-bit a / 2^s rounded half up, as a 64-bit value; 1 <= s < 64; cannot overflow.
constexpr std::int64_t rshift_round64(std::int64_t a, int s BRISELA_FIXED_LOC) {
    BRISELA_FIXED_CHECK(s >= 1 && s < 64, "rshift_round64 shift out of range");
    return ((a >> ((s - 1) & 63)) + 1) >> 1;
}

// (int16)a * (int16)b; both operands must fit 16 bits; cannot overflow.
constexpr std::int32_t mul16x16(std::int32_t a, std::int32_t b BRISELA_FIXED_LOC) {
    BRISELA_FIXED_CHECK(fits16(a) && fits16(b), "mul16x16 operand exceeds 16 bits");
    return std::int32_t{wrap16(a)} * std::int32_t{wrap16(b)};
}

// acc + (int16)a * (int16)b; operands must fit 16 bits; the sum must not overflow.
constexpr std::int32_t mla16x16(std::int32_t acc, std::int32_t a, std::int32_t b BRISELA_FIXED_LOC) {
    BRISELA_FIXED_CHECK(fits16(a) && fits16(b), "mla16x16 operand exceeds 16 bits");
    std::int64_t s = std::int64_t{acc} + std::int32_t{wrap16(a)} * std::int32_t{wrap16(b)};
    BRISELA_FIXED_CHECK(fits32(s), "mla16x16 overflow");
    return wrap32(s);
}

// acc + (int16)a * (int16)b modulo 2^32; operands must fit 16 bits; the sum wraps by design.
constexpr std::int32_t mla16x16_wrap(std::int32_t acc, std::int32_t a, std::int32_t b BRISELA_FIXED_LOC) {
    BRISELA_FIXED_CHECK(fits16(a) && fits16(b), "mla16x16_wrap operand exceeds 16 bits");
    return wrap32(std::int64_t{acc} + std::int32_t{wrap16(a)} * std::int32_t{wrap16(b)});
}

// (a * (int16)b) >> 16 with a 64-bit product, rounding down; b must fit 16 bits; cannot overflow.
constexpr std::int32_t mul32x16_q16(std::int32_t a, std::int32_t b BRISELA_FIXED_LOC) {
    BRISELA_FIXED_CHECK(fits16(b), "mul32x16_q16 operand exceeds 16 bits");
    return static_cast<std::int32_t>((std::int64_t{a} * wrap16(b)) >> 16);
}

// acc + ((a * (int16)b) >> 16); b must fit 16 bits; the sum must not overflow.
constexpr std::int32_t mla32x16_q16(std::int32_t acc, std::int32_t a, std::int32_t b BRISELA_FIXED_LOC) {
    BRISELA_FIXED_CHECK(fits16(b), "mla32x16_q16 operand exceeds 16 bits");
    std::int64_t s = std::int64_t{acc} + ((std::int64_t{a} * wrap16(b)) >> 16);
    BRISELA_FIXED_CHECK(fits32(s), "mla32x16_q16 overflow");
    return wrap32(s);
}

// acc + ((a * (int16)b) >> 16) modulo 2^32; b must fit 16 bits; the sum wraps by design.
constexpr std::int32_t mla32x16_q16_wrap(std::int32_t acc, std::int32_t a, std::int32_t b BRISELA_FIXED_LOC) {
    BRISELA_FIXED_CHECK(fits16(b), "mla32x16_q16_wrap operand exceeds 16 bits");
    return wrap32(std::int64_t{acc} + ((std::int64_t{a} * wrap16(b)) >> 16));
}

// (a * b) >> 16 with a 64-bit product, rounding down; the result must fit 32 bits.
constexpr std::int32_t mul32x32_q16(std::int32_t a, std::int32_t b BRISELA_FIXED_LOC) {
    std::int64_t p = (std::int64_t{a} * b) >> 16;
    BRISELA_FIXED_CHECK(fits32(p), "mul32x32_q16 overflow");
    return wrap32(p);
}

// (a * b) >> 16 modulo 2^32; wraps by design.
constexpr std::int32_t mul32x32_q16_wrap(std::int32_t a, std::int32_t b) {
    return wrap32((std::int64_t{a} * b) >> 16);
}

// acc + ((a * b) >> 16); the product and the sum must fit 32 bits.
constexpr std::int32_t mla32x32_q16(std::int32_t acc, std::int32_t a, std::int32_t b BRISELA_FIXED_LOC) {
    std::int64_t p = (std::int64_t{a} * b) >> 16;
    BRISELA_FIXED_CHECK(fits32(p) && fits32(acc + p), "mla32x32_q16 overflow");
    return wrap32(acc + p);
}

// (a * b) >> 32 with a 64-bit product, rounding down; cannot overflow.
constexpr std::int32_t mul32x32_q32(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>((std::int64_t{a} * b) >> 32);
}

// a * b in 32 bits; must not overflow.
constexpr std::int32_t mul32(std::int32_t a, std::int32_t b BRISELA_FIXED_LOC) {
    BRISELA_FIXED_CHECK(fits32(std::int64_t{a} * b), "mul32 overflow");
    return wrap32(std::int64_t{a} * b);
}

// a * b modulo 2^32; wraps by design.
constexpr std::int32_t mul_wrap32(std::int32_t a, std::int32_t b) { return wrap32(std::int64_t{a} * b); }

// a / b, truncating towards zero; b != 0 and not INT32_MIN / -1.
constexpr std::int32_t div32(std::int32_t a, std::int32_t b BRISELA_FIXED_LOC) {
    BRISELA_FIXED_CHECK(b != 0 && !(a == kInt32Min && b == -1), "div32 bad divisor");
    return b == 0 ? 0 : static_cast<std::int32_t>(std::int64_t{a} / b);
}

// Leading zero bits of a 32-bit pattern; 32 for zero.
constexpr int clz32(std::uint32_t a) { return std::countl_zero(a); }

// |a|; a != INT32_MIN (which the callers never pass); cannot overflow otherwise.
constexpr std::int32_t abs32(std::int32_t a BRISELA_FIXED_LOC) {
    BRISELA_FIXED_CHECK(a != kInt32Min, "abs32 of INT32_MIN");
    return a < 0 ? wrap32(-std::int64_t{a}) : a;
}

// a limited to the range between l1 and l2, whichever of them is larger.
constexpr std::int32_t limit32(std::int32_t a, std::int32_t l1, std::int32_t l2) {
    if (l1 > l2) return a > l1 ? l1 : (a < l2 ? l2 : a);
    return a > l2 ? l2 : (a < l1 ? l1 : a);
}

// a rotated right by s bits (left by -s when s is negative); -32 < s < 32.
constexpr std::int32_t ror32(std::int32_t a, int s) {
    std::uint32_t x = static_cast<std::uint32_t>(a);
    unsigned r = static_cast<unsigned>(s < 0 ? 32 + s : s) & 31u;
    return static_cast<std::int32_t>(r == 0 ? x : (x >> r) | (x << (32 - r)));
}

// Multiplier and increment of the decoder's 32-bit linear congruential generator.
inline constexpr std::uint32_t kRandMultiplier = 196314165u;
inline constexpr std::uint32_t kRandIncrement = 907633515u;

// Next state of the 32-bit linear congruential generator: seed * 196314165 + 907633515, wrapping.
constexpr std::int32_t rand_next(std::int32_t seed) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(seed) * kRandMultiplier + kRandIncrement);
}

// Approximation of 2^qres / b: 14-bit reciprocal plus one refinement step;
// b != 0, 0 < qres; the result saturates when it does not fit 32 bits.
constexpr std::int32_t inverse32_varq(std::int32_t b, int qres BRISELA_FIXED_LOC) {
    BRISELA_FIXED_CHECK(b != 0 && qres > 0, "inverse32_varq bad argument");
    int b_headroom = clz32(static_cast<std::uint32_t>(b < 0 ? -static_cast<std::int64_t>(b) : b)) - 1;
    std::int32_t b_norm = static_cast<std::int32_t>(static_cast<std::uint32_t>(b) << b_headroom);
    std::int32_t b_inv = (kInt32Max >> 2) / (b_norm >> 16);                     // Q(45 - headroom)
    std::int32_t result = static_cast<std::int32_t>(static_cast<std::uint32_t>(b_inv) << 16);
    std::int32_t err_q32 = lshift_wrap32(wrap32(-std::int64_t{mul32x16_q16(b_norm, wrap16(b_inv))}), 3);
    result = wrap32(result + ((std::int64_t{err_q32} * b_inv) >> 16));         // Q(61 - headroom)
    int lshift = 61 - b_headroom - qres;
    if (lshift <= 0) return lshift_sat32(result, -lshift);
    return lshift < 32 ? result >> lshift : 0;
}

// Approximation of (a << qres) / b: reciprocal of b plus one refinement;
// b != 0, qres >= 0; the result saturates when it does not fit 32 bits.
constexpr std::int32_t div32_varq(std::int32_t a, std::int32_t b, int qres BRISELA_FIXED_LOC) {
    BRISELA_FIXED_CHECK(b != 0 && qres >= 0, "div32_varq bad argument");
    int a_headroom = clz32(static_cast<std::uint32_t>(a < 0 ? -static_cast<std::int64_t>(a) : a)) - 1;
    std::int32_t a_norm = static_cast<std::int32_t>(static_cast<std::uint32_t>(a) << a_headroom);
    int b_headroom = clz32(static_cast<std::uint32_t>(b < 0 ? -static_cast<std::int64_t>(b) : b)) - 1;
    std::int32_t b_norm = static_cast<std::int32_t>(static_cast<std::uint32_t>(b) << b_headroom);
    std::int32_t b_inv = (kInt32Max >> 2) / (b_norm >> 16);                     // Q(45 - b_headroom)
    std::int32_t result = mul32x16_q16(a_norm, wrap16(b_inv));                  // Q(29 + a_hr - b_hr)
    a_norm = sub_wrap32(a_norm, lshift_wrap32(mul32x32_q32(b_norm, result), 3));
    result = wrap32(result + ((std::int64_t{a_norm} * wrap16(b_inv)) >> 16));
    int lshift = 29 + a_headroom - b_headroom - qres;
    if (lshift <= 0) return lshift_sat32(result, -lshift);
    return lshift < 32 ? result >> lshift : 0;
}

// Square root approximation in Q(s/2) for x in Q(s): sqrt(2^lz) start and a
// linear correction from the 7 bits below the leading one; 0 for x <= 0.
constexpr std::int32_t sqrt_approx(std::int32_t x) {
    if (x <= 0) return 0;
    int lz = clz32(static_cast<std::uint32_t>(x));
    std::int32_t frac_q7 = ror32(x, 24 - lz) & 0x7F;
    std::int32_t y = (lz & 1) ? 32768 : 46214;  // 46214 = sqrt(2) in Q15
    y >>= lz >> 1;
    return y + static_cast<std::int32_t>((std::int64_t{y} * wrap16(213 * frac_q7)) >> 16);
}

}  // namespace brisela::speech
