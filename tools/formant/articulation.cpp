// Articulation: a phone sequence becomes one control frame per millisecond.
// Formants move from each phone's target to the next one's over transitions
// centred on the boundaries; amplitudes follow the time structure of each
// kind of phone (a stop's closure, burst and voice onset, a tap's closure,
// a trill's three closures, an affricate's closure and frication).
#include <algorithm>
#include <cmath>

#include "tools/formant/formant.h"

namespace brisela::formant {

namespace {

// Transitions take at most this long on each side of a boundary, and at
// most this share of the phone. 30 ms is the usual extent of CV formant
// transitions (Delattre, Liberman and Cooper 1955; Klatt 1980).
constexpr double kTransitionMs = 30;
constexpr double kTransitionShare = 0.45;
// A stop's release burst, ms.
constexpr double kBurstMs = 4;
// Aspiration (AH) of a voiceless stop's voice onset, and the breathy
// component of voiced phones, dB.
constexpr double kOnsetAspirationDb = 50;
constexpr double kBreathDb = 32;
// A voiced closure (voice bar): F1 low, the higher formants damped.
constexpr double kVoiceBarF1Hz = 180;
constexpr double kVoiceBarBandwidthHz = 700;
// Closures of taps and trills lower the voicing by this much, dB.
constexpr double kTapClosureDb = 20;
constexpr double kTrillClosureDb = 18;
// The nasal pole; a closed nasal branch puts its zero on it.
constexpr double kNasalPoleHz = 280;

struct Targets {
    double formant_hz[4];
    double bandwidth_hz[4];
    double nasal_zero_hz;
};

Targets targets_of(const PhoneTarget* row) {
    Targets t{};
    for (int k = 0; k < 4; ++k) {
        t.formant_hz[k] = row->formant_hz[k];
        t.bandwidth_hz[k] = row->bandwidth_hz[k];
    }
    t.nasal_zero_hz = row->nasal_zero_hz ? row->nasal_zero_hz : kNasalPoleHz;
    return t;
}

Targets blend(const Targets& a, const Targets& b, double w) {
    Targets t{};
    for (int k = 0; k < 4; ++k) {
        t.formant_hz[k] = a.formant_hz[k] + (b.formant_hz[k] - a.formant_hz[k]) * w;
        t.bandwidth_hz[k] = a.bandwidth_hz[k] + (b.bandwidth_hz[k] - a.bandwidth_hz[k]) * w;
    }
    t.nasal_zero_hz = a.nasal_zero_hz + (b.nasal_zero_hz - a.nasal_zero_hz) * w;
    return t;
}

// Amplitudes of a phone at time x ms into it (of d ms), from its kind.
void set_amplitudes(const PhoneTarget* row, double x, double d, Frame* f) {
    f->voicing_db = 0;
    f->aspiration_db = 0;
    f->noise[0] = f->noise[1] = NoisePeak{0, 0, 0};
    f->flat_db = 0;
    const double av = row->voicing_db;
    switch (row->kind) {
    case PhoneKind::silence: break;
    case PhoneKind::vowel:
    case PhoneKind::glide:
    case PhoneKind::lateral:
    case PhoneKind::nasal:
    case PhoneKind::approximant:
        f->voicing_db = av;
        f->aspiration_db = kBreathDb;
        break;
    case PhoneKind::tap:
        f->voicing_db = x >= 0.3 * d && x < 0.8 * d ? av - kTapClosureDb : av;
        break;
    case PhoneKind::trill: {
        double cycle = d / 3;
        double in_cycle = std::fmod(x, cycle);
        f->voicing_db = in_cycle >= 0.5 * cycle ? av - kTrillClosureDb : av;
        break;
    }
    case PhoneKind::fricative:
        f->voicing_db = av;
        f->noise[0] = row->noise[0];
        f->noise[1] = row->noise[1];
        f->flat_db = row->flat_db;
        break;
    case PhoneKind::affricate:
        if (x >= 0.45 * d) {
            f->noise[0] = row->noise[0];
            f->noise[1] = row->noise[1];
            f->flat_db = row->flat_db;
        }
        break;
    case PhoneKind::stop: {
        const bool is_voiced = row->vot_ms < 0;
        const double onset = is_voiced ? 0 : std::min<double>(row->vot_ms, 0.4 * d);
        const double burst_end = d - onset;
        const double burst_start = burst_end - kBurstMs;
        if (is_voiced) f->voicing_db = av;  // the voice bar runs through the closure
        if (x >= burst_start && x < burst_end) {
            f->noise[0] = row->noise[0];
            f->noise[1] = row->noise[1];
            f->flat_db = row->flat_db;
        } else if (x >= burst_end) {
            f->aspiration_db = kOnsetAspirationDb;
        }
        break;
    }
    }
}

}  // namespace

std::vector<Frame> articulate(const std::vector<TimedPhone>& phones, const std::vector<const PhoneTarget*>& rows,
                              double f0_hz) {
    const std::size_t n = phones.size();
    std::vector<double> start(n + 1, 0);
    for (std::size_t k = 0; k < n; ++k) start[k + 1] = start[k] + phones[k].duration_ms;

    // Targets; a pause takes its neighbour's (the previous phone's, else the
    // next one's), so that no transition runs into silence.
    std::vector<Targets> target(n);
    for (std::size_t k = 0; k < n; ++k) target[k] = targets_of(rows[k]);
    for (std::size_t k = 0; k < n; ++k) {
        if (rows[k]->kind != PhoneKind::silence) continue;
        std::size_t from = k;
        while (from > 0 && rows[from]->kind == PhoneKind::silence) --from;
        if (rows[from]->kind == PhoneKind::silence) {
            from = k;
            while (from + 1 < n && rows[from]->kind == PhoneKind::silence) ++from;
        }
        target[k] = targets_of(rows[from]);
    }

    const std::size_t frame_count = static_cast<std::size_t>(std::ceil(start[n] / kFrameMs));
    std::vector<Frame> frames(frame_count);
    std::size_t k = 0;
    for (std::size_t i = 0; i < frame_count; ++i) {
        const double t = (double(i) + 0.5) * kFrameMs;
        while (k + 1 < n && t >= start[k + 1]) ++k;
        const double d = phones[k].duration_ms;
        const double x = t - start[k];
        const double tau = std::min(kTransitionMs, kTransitionShare * d);
        Targets v = target[k];
        if (k > 0 && x < tau) {
            v = blend(blend(target[k - 1], target[k], 0.5), target[k], x / tau);
        } else if (k + 1 < n && d - x < tau) {
            v = blend(target[k], blend(target[k], target[k + 1], 0.5), (x - (d - tau)) / tau);
        }
        Frame& f = frames[i];
        f.f0_hz = f0_hz;
        for (int j = 0; j < 4; ++j) {
            f.formant_hz[j] = v.formant_hz[j];
            f.bandwidth_hz[j] = v.bandwidth_hz[j];
        }
        f.nasal_zero_hz = v.nasal_zero_hz;
        set_amplitudes(rows[k], x, d, &f);
        if (rows[k]->kind == PhoneKind::stop && rows[k]->vot_ms < 0 && f.noise[0].db == 0) {
            f.formant_hz[0] = kVoiceBarF1Hz;
            for (int j = 1; j < 4; ++j) f.bandwidth_hz[j] = kVoiceBarBandwidthHz;
        }
    }
    return frames;
}

}  // namespace brisela::formant
