// Second-order digital resonators and antiresonators (Klatt 1980): the
// building blocks of the vocal tract cascade and the parallel branch.
//   resonator:      y[n] = A x[n] + B y[n-1] + C y[n-2],
//                   C = -exp(-2 pi bw T), B = 2 exp(-pi bw T) cos(2 pi f T), A = 1 - B - C
//   antiresonator:  y[n] = A' x[n] + B' x[n-1] + C' x[n-2], A' = 1/A, B' = -B/A, C' = -C/A
// (T the sampling period): unity gain at 0 Hz, a peak (a notch) at f of width bw.
#pragma once

#include <cmath>
#include <complex>
#include <numbers>

namespace brisela::formant {

struct Coefficients {
    double a = 1, b = 0, c = 0;
    void set(double hz, double bandwidth_hz, double rate_hz) {
        const double r = std::exp(-std::numbers::pi * bandwidth_hz / rate_hz);
        c = -r * r;
        b = 2 * r * std::cos(2 * std::numbers::pi * hz / rate_hz);
        a = 1 - b - c;
    }
    // |H| of the resonator at hz.
    double gain_at(double hz, double rate_hz) const {
        const std::complex<double> z1 = std::polar(1.0, -2 * std::numbers::pi * hz / rate_hz);
        return a / std::abs(1.0 - b * z1 - c * z1 * z1);
    }
};

class Resonator {
public:
    void set(double hz, double bandwidth_hz, double rate_hz) { k_.set(hz, bandwidth_hz, rate_hz); }
    const Coefficients& coefficients() const { return k_; }
    double step(double x) {
        const double y = k_.a * x + k_.b * y1_ + k_.c * y2_;
        y2_ = y1_;
        y1_ = y;
        return y;
    }

private:
    Coefficients k_;
    double y1_ = 0, y2_ = 0;
};

class AntiResonator {
public:
    void set(double hz, double bandwidth_hz, double rate_hz) { k_.set(hz, bandwidth_hz, rate_hz); }
    double step(double x) {
        const double y = (x - k_.b * x1_ - k_.c * x2_) / k_.a;
        x2_ = x1_;
        x1_ = x;
        return y;
    }

private:
    Coefficients k_;
    double x1_ = 0, x2_ = 0;
};

}  // namespace brisela::formant
