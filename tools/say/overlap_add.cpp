// Step 6 of a synthesis request: pitch-synchronous overlap-add. Output marks
// are laid down one after the other through the whole utterance; each one
// maps to a time in the unit that covers it (each half of a unit is
// stretched or shrunk linearly onto its half of the target segments) and
// takes a grain from there:
//   voiced    the grain of the nearest voiced analysis mark, a Hann window
//             reaching to the neighbouring marks; the next output mark follows
//             after one period of the target pitch contour.
//   unvoiced  a grain centred on the mapped time itself, a Hann window of the
//             unvoiced hop either side; the next output mark one hop later.
//             Centring on the mapped time rather than on the nearest mark keeps
//             a stretched noise from repeating one grain (which would buzz).
// Hann windows at their own spacing sum to one, so a unit played at its own
// length and pitch comes out as it went in. At a join the last grain of one
// unit and the first of the next overlap: the crossfade is one period long,
// using the audio each unit stores beyond its cut points.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "tools/say/say.h"

namespace brisela::say {

namespace {

constexpr double kMinPeriodMs = 1.6;   // grains no narrower (625 Hz)
constexpr double kMaxPeriodMs = 20.0;  // nor wider (50 Hz)
constexpr int kWindowSteps = 1024;

// Half a Hann window, from 1 at its centre to 0 at its edge.
const std::array<float, kWindowSteps + 1>& half_window() {
    static const std::array<float, kWindowSteps + 1> w = [] {
        std::array<float, kWindowSteps + 1> t{};
        for (int k = 0; k <= kWindowSteps; ++k)
            t[std::size_t(k)] = float(0.5 * (1 + std::cos(std::numbers::pi * k / kWindowSteps)));
        return t;
    }();
    return w;
}

// Adds x[centre - left, centre + right) windowed at out[at - left, at + right).
void add_grain(const DecodedUnit& u, long centre, long at, long left, long right, std::vector<float>* out) {
    const auto& w = half_window();
    const long n = long(u.samples.size());
    const long size = long(out->size());
    for (long s = -left + 1; s < right; ++s) {
        long i = centre + s, o = at + s;
        if (i < 0 || i >= n || o < 0 || o >= size) continue;
        long span = s < 0 ? left : right;
        float weight = w[std::size_t(std::labs(s) * kWindowSteps / span)];
        (*out)[std::size_t(o)] += weight * float(u.samples[std::size_t(i)]);
    }
}

}  // namespace

void overlap_add(const std::vector<PlacedUnit>& units, const PitchContour& contour, int rate_hz,
                 std::vector<float>* out) {
    if (units.empty()) return;
    const double rate = rate_hz;
    const double hop = rate * kUnvoicedHopMs / 1000.0;
    const long min_period = long(rate * kMinPeriodMs / 1000.0), max_period = long(rate * kMaxPeriodMs / 1000.0);
    auto clamp_period = [&](long p) { return std::clamp(p, min_period, max_period); };

    // The analysis time of output time t in unit p, and back.
    auto analysis_time = [&](const PlacedUnit& p, double t) {
        const DecodedUnit& u = *p.unit;
        const double ts = p.start_s * rate, tb = p.boundary_s * rate, te = p.end_s * rate;
        if (t < tb) return u.start + (tb > ts ? (t - ts) * double(u.boundary - u.start) / (tb - ts) : 0.0);
        return u.boundary + (te > tb ? (t - tb) * double(u.end - u.boundary) / (te - tb) : 0.0);
    };
    auto output_time = [&](const PlacedUnit& p, double a) {
        const DecodedUnit& u = *p.unit;
        const double ts = p.start_s * rate, tb = p.boundary_s * rate, te = p.end_s * rate;
        if (a < u.boundary)
            return ts + (u.boundary > u.start ? (a - u.start) * (tb - ts) / double(u.boundary - u.start) : 0.0);
        return tb + (u.end > u.boundary ? (a - u.boundary) * (te - tb) / double(u.end - u.boundary) : 0.0);
    };
    // A run of units starts on the output time of the first mark of its first
    // unit, so that a unit at its own length and pitch is not shifted.
    auto first_mark_time = [&](const PlacedUnit& p) {
        const double t = p.start_s * rate;
        for (const PitchMark& m : p.unit->marks)
            if (m.position >= p.unit->start) return std::max(t, output_time(p, m.position));
        return t;
    };

    double t = first_mark_time(units.front());
    std::size_t i = 0;
    while (i < units.size()) {
        const PlacedUnit& p = units[i];
        if (t >= p.end_s * rate) {
            // The next unit starts where this one ends, or later after a gap (silence).
            if (++i < units.size() && t < units[i].start_s * rate) t = first_mark_time(units[i]);
            continue;
        }
        const DecodedUnit& u = *p.unit;
        const double a = analysis_time(p, t);

        // The nearest analysis mark.
        const std::vector<PitchMark>& m = u.marks;
        auto after = std::lower_bound(m.begin(), m.end(), a,
                                      [](const PitchMark& mark, double x) { return double(mark.position) < x; });
        std::size_t k = after == m.end() ? m.size() : std::size_t(after - m.begin());
        if (k > 0 && (k == m.size() || a - m[k - 1].position < m[k].position - a)) --k;

        double step = hop;
        if (k < m.size() && m[k].is_voiced) {
            long left = k > 0 ? m[k].position - m[k - 1].position
                              : (k + 1 < m.size() ? m[k + 1].position - m[k].position : long(hop));
            long right = k + 1 < m.size() ? m[k + 1].position - m[k].position : left;
            add_grain(u, m[k].position, std::lround(t), clamp_period(left), clamp_period(right), out);
            step = rate / std::max(50.0f, contour.at(t / rate));
        } else {
            add_grain(u, std::lround(a), std::lround(t), long(hop), long(hop), out);
        }
        t += step;
    }
}

}  // namespace brisela::say
