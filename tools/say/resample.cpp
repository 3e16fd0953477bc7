// Output at another sample rate (`brisela say --rate`): band-limited
// interpolation with a Kaiser-windowed sinc of kHalfTaps zero crossings a
// side, cut off at 0.95 of the lower Nyquist frequency.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/say/say.h"

namespace brisela::say {

namespace {

constexpr int kHalfTaps = 16;
constexpr double kKaiserBeta = 8.0;
constexpr double kCutoffShare = 0.95;

// The zeroth-order modified Bessel function of the first kind (its series).
double bessel_i0(double x) {
    double sum = 1, term = 1;
    for (int k = 1; k < 30; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
    }
    return sum;
}

}  // namespace

std::vector<std::int16_t> resample(const std::vector<std::int16_t>& in, int from_hz, int to_hz) {
    if (from_hz == to_hz || in.empty()) return in;
    const double ratio = double(to_hz) / double(from_hz);
    const double cutoff = kCutoffShare * std::min(1.0, ratio);  // of the input's Nyquist frequency
    const double half_width = kHalfTaps / cutoff;               // input samples either side
    // The kernel at kSteps points per input sample, read with linear interpolation.
    constexpr int kSteps = 256;
    const double i0_beta = bessel_i0(kKaiserBeta);
    std::vector<double> kernel(std::size_t(std::ceil(half_width * kSteps)) + 2);
    for (std::size_t j = 0; j < kernel.size(); ++j) {
        const double d = double(j) / kSteps;
        const double w = d / half_width;
        if (w >= 1) continue;
        const double arg = std::numbers::pi * cutoff * d;
        const double sinc = d == 0 ? 1.0 : std::sin(arg) / arg;
        kernel[j] = cutoff * sinc * bessel_i0(kKaiserBeta * std::sqrt(1 - w * w)) / i0_beta;
    }
    const std::size_t out_count = static_cast<std::size_t>(std::floor(double(in.size()) * ratio));
    std::vector<std::int16_t> out(out_count);
    for (std::size_t n = 0; n < out_count; ++n) {
        const double x = double(n) / ratio;
        const long first = long(std::ceil(x - half_width)), last = long(std::floor(x + half_width));
        double sum = 0;
        for (long k = std::max(0l, first); k <= last && k < long(in.size()); ++k) {
            const double pos = std::abs(x - double(k)) * kSteps;
            const std::size_t j = std::size_t(pos);
            if (j + 1 >= kernel.size()) continue;
            const double frac = pos - double(j);
            sum += in[std::size_t(k)] * (kernel[j] + (kernel[j + 1] - kernel[j]) * frac);
        }
        out[n] = static_cast<std::int16_t>(std::clamp(std::lround(sum), -32768l, 32767l));
    }
    return out;
}

}  // namespace brisela::say
