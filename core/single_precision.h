// Single-precision results on every build. On the x87 floating-point unit
// (32-bit builds without SSE maths) intermediate results carry extended
// precision; computations defined on single-precision results pass each step
// through to_single, which forces a float store there and is free elsewhere.
#pragma once

namespace brisela::core {

inline float to_single(float x) {
#if defined(__i386__) && !defined(__SSE2_MATH__)
    volatile float v = x;
    return v;
#else
    return x;
#endif
}

}  // namespace brisela::core
