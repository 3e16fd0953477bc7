// Pitch marks: where the overlap-add takes its grains. Voiced audio gets one
// mark per glottal cycle, unvoiced audio marks at a fixed hop. A database
// stores them (section 5 of the catalogue), or the host finds them in the
// decoded samples when the voice says "pitchmarks_on_fly"; voice builders
// find them the same way in recordings that come without marks.
//
// Finding them: frames of 30 ms every 5 ms are voiced when their normalised
// autocorrelation peaks above kVoicedCorrelation at a lag of 70 to 450 Hz and
// their middle is not near silence; the local period is the shortest lag whose
// correlation peak comes within kOctaveShare of the best (so that two periods
// are not taken for one). Through each voiced stretch a mark goes on the
// largest sample of the first period, then on the largest sample between 0.8
// and 1.2 periods after the previous mark, always of the polarity of the
// first mark found, until the peaks fall below a quarter of the previous one.
#include <algorithm>
#include <cmath>

#include "tools/say/say.h"

namespace brisela::say {

namespace {

constexpr double kWindowMs = 30;
constexpr double kHopMs = 5;
constexpr double kMinF0Hz = 70, kMaxF0Hz = 450;
constexpr double kVoicedCorrelation = 0.45;
constexpr double kMinVoicedRms = 100;  // of 32767: about -50 dB
constexpr double kMinLevelShare = 0.05;  // -26 dB
constexpr double kOctaveShare = 0.9;
constexpr double kMinPeakShare = 0.25;  // of the previous mark's peak

}  // namespace

std::vector<PitchMark> complete_marks(const std::vector<std::int32_t>& voiced, std::size_t count, int rate_hz) {
    const double hop = rate_hz * kUnvoicedHopMs / 1000.0;
    std::vector<PitchMark> out;
    auto fill = [&](double from, double to) {  // unvoiced marks strictly between from and to
        for (double p = from + hop; p < to - 0.5 * hop; p += hop) out.push_back({std::int32_t(std::lround(p)), false});
    };
    double previous = -hop;
    double period = hop;
    for (std::int32_t v : voiced) {
        if (v < 0 || std::size_t(v) >= count || v <= previous) continue;
        // A gap longer than 1.8 periods of the voicing around it is unvoiced.
        if (v - previous > 1.8 * std::max(period, hop)) fill(previous, v);
        else if (previous >= 0) period = v - previous;
        out.push_back({v, true});
        previous = v;
    }
    fill(previous, double(count) + hop);
    return out;
}

std::vector<PitchMark> find_pitch_marks(const std::int16_t* x, std::size_t count, int rate_hz) {
    const std::size_t window = std::size_t(rate_hz * kWindowMs / 1000.0);
    const std::size_t hop = std::size_t(rate_hz * kHopMs / 1000.0);
    const int min_lag = int(rate_hz / kMaxF0Hz), max_lag = int(rate_hz / kMinF0Hz);

    // The level of each frame's middle 10 ms: frames quieter than
    // kMinLevelShare of the loudest (or than kMinVoicedRms) are unvoiced, so
    // that a vowel's decay into silence is not taken for voicing.
    std::vector<double> level;
    for (std::size_t at = 0; at < count; at += hop) {
        std::size_t from = at >= hop ? at - hop : 0, to = std::min(count, at + hop);
        double energy = 0;
        for (std::size_t k = from; k < to; ++k) energy += double(x[k]) * x[k];
        level.push_back(to > from ? std::sqrt(energy / double(to - from)) : 0.0);
    }
    const double min_level =
        std::max(kMinVoicedRms, kMinLevelShare * (level.empty() ? 0.0 : *std::max_element(level.begin(), level.end())));

    // Running sums of squares: a window's energy at any lag in one step.
    std::vector<double> squares(count + 1, 0.0);
    for (std::size_t k = 0; k < count; ++k) squares[k + 1] = squares[k] + double(x[k]) * x[k];

    // The period of every frame, 0 when unvoiced.
    std::vector<int> period;
    for (std::size_t at = 0; at < count; at += hop) {
        std::size_t from = at >= window / 2 ? at - window / 2 : 0;
        std::size_t to = std::min(count, from + window);
        int best_lag = 0;
        double best = 0;
        if (to - from > std::size_t(max_lag) && level[at / hop] >= min_level) {
            std::vector<double> r(std::size_t(max_lag + 2), 0.0);
            for (int lag = min_lag; lag <= max_lag + 1; ++lag) {
                const std::size_t end = to - std::size_t(lag);  // products x[k] x[k + lag], k in [from, end)
                double sum = 0;
                for (std::size_t k = from; k < end; ++k) sum += double(x[k]) * x[k + std::size_t(lag)];
                const double e0 = squares[end] - squares[from];
                const double e1 = squares[to] - squares[from + std::size_t(lag)];
                r[std::size_t(lag)] = e0 > 0 && e1 > 0 ? sum / std::sqrt(e0 * e1) : 0;
                if (lag <= max_lag) best = std::max(best, r[std::size_t(lag)]);
            }
            // The shortest lag whose peak comes near the best one: a periodic
            // signal correlates as well at two periods as at one.
            for (int lag = min_lag + 1; lag <= max_lag; ++lag) {
                const double v = r[std::size_t(lag)];
                if (v >= kOctaveShare * best && v >= r[std::size_t(lag - 1)] && v >= r[std::size_t(lag + 1)]) {
                    best_lag = lag;
                    best = v;
                    break;
                }
            }
        }
        period.push_back(best >= kVoicedCorrelation && best_lag > 0 ? best_lag : 0);
    }
    auto period_at = [&](std::size_t sample) { return period[std::min(period.size() - 1, sample / hop)]; };

    std::vector<std::int32_t> voiced;
    if (period.empty()) return complete_marks(voiced, count, rate_hz);
    std::size_t at = 0;
    int sign = 0;  // the polarity of the marks, from the first voiced stretch
    while (at < count) {
        int p = period_at(at);
        if (p == 0) {
            at += hop;
            continue;
        }
        // The first mark of a voiced stretch: the largest sample of its first period.
        std::size_t end = std::min(count, at + std::size_t(p));
        std::size_t mark = at;
        for (std::size_t k = at; k < end; ++k) {
            if (sign == 0 ? std::abs(x[k]) > std::abs(x[mark]) : sign * x[k] > sign * x[mark]) mark = k;
        }
        if (sign == 0) sign = x[mark] < 0 ? -1 : 1;
        voiced.push_back(std::int32_t(mark));
        for (;;) {
            int q = period_at(mark);
            if (q == 0) break;
            std::size_t from = mark + std::size_t(0.8 * q), to = std::min(count, mark + std::size_t(1.2 * q) + 1);
            if (from >= count) break;
            std::size_t next = from;
            for (std::size_t k = from; k < to; ++k)
                if (sign * x[k] > sign * x[next]) next = k;
            // Voicing that dies away, or a peak at the window's edge (no peak
            // where a period should end), ends the stretch.
            if (sign * x[next] < kMinPeakShare * sign * x[mark] || next == from || next + 1 == to) break;
            voiced.push_back(std::int32_t(next));
            mark = next;
        }
        at = mark + hop;
    }
    return complete_marks(voiced, count, rate_hz);
}

}  // namespace brisela::say
