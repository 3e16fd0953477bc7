// The spectrogram of the picture: Hann-windowed frames of a pre-emphasised
// signal (first difference with 0.95, so that formants above 1 kHz show),
// an iterative radix-2 FFT of the next power of two, magnitudes in dB.
#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "tools/say/say.h"

namespace brisela::say {

namespace {

// Transforms in place and without scaling. The size must be a power of two, since both the
// reordering and the doubling of len rely on it.
void fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    // Puts the input in bit-reversed order; j counts like i, but carries from the top bit down.
    // For n = 8, i = 1, 2, 3 gives j = 4, 2, 6. The test i < j swaps each pair once; without it a
    // second swap would undo the first.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2 * std::numbers::pi / double(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> z = 1;
            for (std::size_t k = 0; k < len / 2; ++k) {
                std::complex<double> u = a[i + k], v = a[i + k + len / 2] * z;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                z *= w;
            }
        }
    }
}

}  // namespace

// Returns one row per frame. At 16000 Hz a 5 ms window is 80 samples, zero-padded to 128, which
// gives 65 bins 125 Hz apart. The bin count is set even when there are no samples and so no rows.
std::vector<std::vector<float>> spectrogram(const std::vector<std::int16_t>& samples, int rate_hz, double window_ms,
                                            double hop_ms, int* bin_count) {
    const std::size_t window = std::size_t(rate_hz * window_ms / 1000.0);
    // A hop of 0 would keep the frame loop from advancing.
    const std::size_t hop = std::max<std::size_t>(1, std::size_t(rate_hz * hop_ms / 1000.0));
    std::size_t size = 1;
    while (size < window) size <<= 1;
    *bin_count = int(size / 2 + 1);
    std::vector<std::vector<float>> out;
    std::vector<std::complex<double>> a(size);
    // Later frames must fit whole, but a non-empty signal shorter than the window still gets one
    // zero-padded frame.
    for (std::size_t at = 0; at + window <= samples.size() || (at == 0 && !samples.empty()); at += hop) {
        for (std::size_t k = 0; k < size; ++k) {
            double x = 0;
            if (k < window && at + k < samples.size()) {
                // The difference reaches back before the frame, so only the signal's very first
                // sample is taken against 0.
                double previous = at + k > 0 ? samples[at + k - 1] : 0.0;
                double w = 0.5 * (1 - std::cos(2 * std::numbers::pi * double(k) / double(window - 1)));
                x = w * (samples[at + k] - 0.95 * previous);
            }
            a[k] = x;
        }
        fft(a);
        std::vector<float> row(static_cast<std::size_t>(*bin_count));
        // Adding 1 to the magnitude makes silence 0 dB instead of minus infinity.
        for (int b = 0; b < *bin_count; ++b)
            row[std::size_t(b)] = float(20 * std::log10(std::abs(a[std::size_t(b)]) + 1.0));
        out.push_back(std::move(row));
        if (at + window > samples.size()) break;
    }
    return out;
}

}  // namespace brisela::say
