// The synthesizer proper: control frames become samples. Structure after
// Klatt (1980), with the glottal flow pulse of Klatt and Klatt (1990):
//
//   voicing (flow pulses) + aspiration noise -> nasal pole -> nasal zero -> F1 -> F2 -> F3 -> F4 -> F5 --+
//   frication noise -> two parallel resonators + a flat bypass ------------------------------------------+
//                                                                       sum -> radiation (first difference)
//
// Resonator coefficients change once per frame; amplitudes are interpolated
// sample by sample between frames.
#include <cmath>

#include "tools/formant/formant.h"
#include "tools/formant/resonator.h"

namespace brisela::formant {

namespace {

// Open quotient of the glottal pulse: the open phase's share of the period
// (female voices run open longer than male ones; Klatt and Klatt 1990).
constexpr double kOpenQuotient = 0.6;
// The fifth formant, fixed, and the nasal pole.
constexpr double kF5Hz = 4900, kB5Hz = 300;
constexpr double kNasalPoleHz = 280, kNasalBandwidthHz = 100;
// A closure is recorded for a period whose voicing is at least this loud, dB.
constexpr double kClosureMinDb = 30;
// Levels of the three paths into the radiation stage, set so that a vowel
// peaks near a third of full scale and /s/ lies about 12 dB below /a/.
constexpr double kVoicingGain = 0.55;
constexpr double kAspirationGain = 0.02;
constexpr double kFricationGain = 0.08;
constexpr double kOutputGain = 56000;

double amplitude(double db) { return db <= 0 ? 0.0 : std::pow(10.0, (db - 60.0) / 20.0); }

// A seeded linear congruential generator: uniform noise in [-1, 1).
class Noise {
public:
    explicit Noise(std::uint32_t seed) : s_(seed) {}
    double next() {
        s_ = s_ * 1664525u + 1013904223u;
        return double(s_) / 2147483648.0 - 1.0;
    }

private:
    std::uint32_t s_;
};

}  // namespace

std::vector<float> synthesize(const std::vector<Frame>& frames, int rate_hz, std::uint32_t seed,
                              std::vector<std::int32_t>* closures) {
    const double rate = rate_hz;
    const std::size_t per_frame = static_cast<std::size_t>(std::lround(rate * kFrameMs / 1000.0));
    std::vector<float> out(frames.size() * per_frame);

    Resonator nasal_pole, formants[4], f5, noise_peak[2];
    AntiResonator nasal_zero;
    f5.set(kF5Hz, kB5Hz, rate);
    nasal_pole.set(kNasalPoleHz, kNasalBandwidthHz, rate);
    const bool has_f5 = kF5Hz < rate / 2 - kB5Hz;
    Noise noise(seed);
    double noise_lp = 0, previous = 0;

    // The glottal source: a period starts at period_start and lasts period samples.
    double period = rate / 200.0, period_start = 0, pulse_a = 0, open = 0;

    for (std::size_t i = 0; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        const Frame& g = i + 1 < frames.size() ? frames[i + 1] : f;
        for (int k = 0; k < 4; ++k) formants[k].set(f.formant_hz[k], f.bandwidth_hz[k], rate);
        nasal_zero.set(f.nasal_zero_hz, kNasalBandwidthHz, rate);
        double peak_gain[2] = {0, 0};
        for (int k = 0; k < 2; ++k) {
            if (f.noise[k].db == 0) continue;
            noise_peak[k].set(f.noise[k].hz, f.noise[k].bandwidth_hz, rate);
            peak_gain[k] = amplitude(f.noise[k].db) / noise_peak[k].coefficients().gain_at(f.noise[k].hz, rate);
        }
        const double av0 = amplitude(f.voicing_db), av1 = amplitude(g.voicing_db);
        const double ah0 = amplitude(f.aspiration_db), ah1 = amplitude(g.aspiration_db);
        const double flat = amplitude(f.flat_db);

        for (std::size_t s = 0; s < per_frame; ++s) {
            const std::size_t n = i * per_frame + s;
            const double w = double(s) / double(per_frame);
            const double av = av0 + (av1 - av0) * w;
            const double ah = ah0 + (ah1 - ah0) * w;

            // Glottal flow: U(t) = a t^2 - (a / Te) t^3 over the open phase
            // Te = OQ x period, then closed; the closure ends the open phase.
            if (double(n) - period_start >= period) {
                period_start += period;
                period = rate / std::max(40.0, f.f0_hz);
                open = kOpenQuotient * period;
                pulse_a = 27.0 / (4.0 * open * open);  // a peak flow of 1
                if (closures && f.voicing_db >= kClosureMinDb)
                    closures->push_back(static_cast<std::int32_t>(std::lround(period_start + open)));
            }
            // The pulse follows the voicing amplitude as it changes, so that
            // voicing fades with its frames rather than a period later.
            const double t = double(n) - period_start;
            const double flow = t < open ? av * (pulse_a * t * t - pulse_a / open * t * t * t) : 0.0;

            // Noise, low-passed so that the radiation stage leaves it about flat.
            noise_lp = noise.next() + 0.75 * noise_lp;

            double x = kVoicingGain * flow + kAspirationGain * ah * noise_lp;
            x = nasal_zero.step(nasal_pole.step(x));
            for (Resonator& r : formants) x = r.step(x);
            if (has_f5) x = f5.step(x);

            double fric = flat * noise_lp;
            for (int k = 0; k < 2; ++k)
                if (peak_gain[k] > 0) fric += peak_gain[k] * noise_peak[k].step(noise_lp);

            const double sum = x + kFricationGain * fric;
            out[n] = static_cast<float>(kOutputGain * (sum - previous));
            previous = sum;
        }
    }
    return out;
}

}  // namespace brisela::formant
