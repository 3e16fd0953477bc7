// The host's pitch targets: a contour of one value every 5 ms over the
// utterance, made from the phrases, the stressed syllables and the end tones
// the language gave ("H", "L", "L*").
//
// The model, for a female Castilian voice. The shapes follow the usual
// descriptions of Castilian intonation (Navarro Tomás, Manual de entonación
// española, 1944; Quilis, Tratado de fonología y fonética españolas, 1993;
// Sosa, La entonación del español, 1999; the Sp_ToBI account of Castilian by
// Estebas-Vilaplana and Prieto, Estudios de Fonética Experimental 18, 2009):
// late prenuclear peaks, a low boundary for statements, L* H% for yes/no
// questions. The figures are this model's own round values:
//
//   register     a sentence's first phrase starts at kSentenceTopHz (215 Hz);
//                each later phrase of the sentence starts at kPhraseReset (0.96) of
//                the previous phrase's start: a partial reset after a minor break.
//   declination  within a phrase the base line falls by kDeclinationPerS (5 %) of
//                the phrase's start per second, never below kFloorShare (0.82) of it.
//   prenuclear   every stressed syllable before the phrase's last one carries a
//   accents      rise of kAccentRise (+10 %) over the base: rising from the syllable's
//                start to the end of its vowel (Spanish prenuclear peaks are late,
//                often reached in the post-tonic syllable), falling back over
//                kAccentFallS (150 ms).
//   nucleus      the phrase's last stressed syllable (its last syllable when none is
//                stressed) and everything after it follow the phrase's end tone:
//     "L"        statements and question-word questions: a peak of +6 % at the
//                stressed vowel's start, then a fall to 0.80 of the phrase's start at
//                its end (the low boundary).
//     "H"        yes/no questions: the stressed vowel low (-6 % at its middle: L*),
//                then a rise to 1.40 of the base at the phrase's end (H%).
//     "L*"       minor phrases: a low nuclear accent (-5 % at the vowel's middle)
//                without the final fall of "L", held level (+3 %) to the break:
//                the phrase is heard as unfinished.
//     none       a peak of +4 % at the vowel's start, back to the base at the end.
//   pauses       hold or join the neighbouring phrases' values.
// The contour is finally smoothed over 25 ms.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/say/say.h"

namespace brisela::say {

namespace {

constexpr double kFrameS = 0.005;
constexpr double kSentenceTopHz = 215;
constexpr double kPhraseReset = 0.96;
constexpr double kDeclinationPerS = 0.05;
constexpr double kFloorShare = 0.82;
constexpr double kAccentRise = 0.10;
constexpr double kAccentFallS = 0.150;
constexpr int kSmoothingFrames = 5;

struct Point {
    double t_s;
    double hz;
};

// Linear interpolation through points sorted by time, held flat outside them.
double through(const std::vector<Point>& p, double t) {
    if (t <= p.front().t_s) return p.front().hz;
    for (std::size_t k = 1; k < p.size(); ++k) {
        if (t <= p[k].t_s) {
            double span = p[k].t_s - p[k - 1].t_s;
            double w = span > 0 ? (t - p[k - 1].t_s) / span : 1.0;
            return p[k - 1].hz + (p[k].hz - p[k - 1].hz) * w;
        }
    }
    return p.back().hz;
}

double syllable_start(const Timeline& t, const Syllable& s) { return t.segments[std::size_t(s.first_segment)].start_s; }
double syllable_end(const Timeline& t, const Syllable& s) {
    return t.segments[std::size_t(s.first_segment + s.segment_count - 1)].end_s;
}
// The start and end of the syllable's first vowel (the syllable itself without one).
void vowel_span(const Timeline& t, const Syllable& s, double* from, double* to) {
    for (int k = s.first_segment; k < s.first_segment + s.segment_count; ++k) {
        if (t.segments[std::size_t(k)].is_vowel) {
            *from = t.segments[std::size_t(k)].start_s;
            *to = t.segments[std::size_t(k)].end_s;
            return;
        }
    }
    *from = syllable_start(t, s);
    *to = syllable_end(t, s);
}

// The contour of one phrase at time x, given its start value.
class PhraseShape {
public:
    PhraseShape(const Timeline& t, const Phrase& p, double start_hz) : start_hz_(start_hz) {
        const Syllable& first = t.syllables[std::size_t(p.first_syllable)];
        const Syllable& last = t.syllables[std::size_t(p.first_syllable + p.syllable_count - 1)];
        start_s_ = syllable_start(t, first);
        end_s_ = syllable_end(t, last);
        int nucleus = p.first_syllable + p.syllable_count - 1;
        for (int k = nucleus; k >= p.first_syllable; --k) {
            if (t.syllables[std::size_t(k)].is_stressed) {
                nucleus = k;
                break;
            }
        }
        for (int k = p.first_syllable; k < nucleus; ++k) {
            const Syllable& s = t.syllables[std::size_t(k)];
            if (!s.is_stressed) continue;
            double v0, v1;
            vowel_span(t, s, &v0, &v1);
            accents_.push_back({syllable_start(t, s), v1});
        }
        const Syllable& n = t.syllables[std::size_t(nucleus)];
        nucleus_s_ = syllable_start(t, n);
        double v0, v1;
        vowel_span(t, n, &v0, &v1);
        const double mid = 0.5 * (v0 + v1);
        const std::string& tone = p.endtone;
        if (tone == "L") {
            nuclear_ = {{nucleus_s_, base(nucleus_s_)}, {v0, 1.06 * base(v0)}, {end_s_, 0.80 * start_hz_}};
        } else if (tone == "H") {
            nuclear_ = {{nucleus_s_, base(nucleus_s_)}, {mid, 0.94 * base(mid)}, {end_s_, 1.40 * base(end_s_)}};
        } else if (tone == "L*") {
            nuclear_ = {{nucleus_s_, base(nucleus_s_)}, {mid, 0.95 * base(mid)}, {end_s_, 0.95 * 1.03 * base(mid)}};
        } else {
            nuclear_ = {{nucleus_s_, base(nucleus_s_)}, {v0, 1.04 * base(v0)}, {end_s_, base(end_s_)}};
        }
    }
    double start_s() const { return start_s_; }
    double end_s() const { return end_s_; }
    double at(double x) const {
        if (x >= nucleus_s_) return through(nuclear_, x);
        double rise = 0;
        for (const Accent& a : accents_) {
            if (x < a.start_s) continue;
            double w;
            if (x <= a.peak_s) w = a.peak_s > a.start_s ? (x - a.start_s) / (a.peak_s - a.start_s) : 1.0;
            else w = 1.0 - (x - a.peak_s) / kAccentFallS;
            w = std::clamp(w, 0.0, 1.0);
            rise = std::max(rise, kAccentRise * 0.5 * (1 - std::cos(std::numbers::pi * w)));
        }
        return base(x) * (1 + rise);
    }

private:
    struct Accent {
        double start_s, peak_s;
    };
    double base(double x) const {
        double share = 1 - kDeclinationPerS * std::max(0.0, x - start_s_);
        return start_hz_ * std::max(kFloorShare, share);
    }
    double start_hz_;
    double start_s_ = 0, end_s_ = 0, nucleus_s_ = 0;
    std::vector<Accent> accents_;
    std::vector<Point> nuclear_;
};

}  // namespace

float PitchContour::at(double t_s) const {
    if (f0_hz_.empty()) return float(kSentenceTopHz);
    double x = t_s / frame_s_;
    if (x <= 0) return f0_hz_.front();
    std::size_t k = std::size_t(x);
    if (k + 1 >= f0_hz_.size()) return f0_hz_.back();
    double w = x - double(k);
    return float(f0_hz_[k] + (f0_hz_[k + 1] - f0_hz_[k]) * w);
}

PitchContour make_pitch_contour(const Timeline& t) {
    const std::size_t frames = std::size_t(std::ceil(t.duration_s() / kFrameS)) + 1;
    std::vector<PhraseShape> shapes;
    double start_hz = kSentenceTopHz;
    for (const Phrase& p : t.phrases) {
        if (p.syllable_count == 0) continue;
        shapes.emplace_back(t, p, start_hz);
        start_hz = p.name == "BB" ? kSentenceTopHz : start_hz * kPhraseReset;
    }
    std::vector<float> f0(frames, float(kSentenceTopHz));
    if (!shapes.empty()) {
        std::size_t k = 0;
        for (std::size_t i = 0; i < frames; ++i) {
            const double x = double(i) * kFrameS;
            while (k + 1 < shapes.size() && x >= shapes[k + 1].start_s()) ++k;
            double hz;
            if (x < shapes[k].start_s()) {
                hz = shapes[k].at(shapes[k].start_s());  // before the first phrase
            } else if (x > shapes[k].end_s() && k + 1 < shapes.size()) {
                // A pause between phrases joins the two.
                const PhraseShape& a = shapes[k];
                const PhraseShape& b = shapes[k + 1];
                double span = b.start_s() - a.end_s();
                double w = span > 0 ? (x - a.end_s()) / span : 1.0;
                hz = a.at(a.end_s()) + (b.at(b.start_s()) - a.at(a.end_s())) * w;
            } else {
                hz = shapes[k].at(std::min(x, shapes[k].end_s()));
            }
            f0[i] = float(hz);
        }
    }
    std::vector<float> smooth(f0.size());
    for (std::size_t i = 0; i < f0.size(); ++i) {
        double sum = 0;
        int n = 0;
        for (int d = -kSmoothingFrames / 2; d <= kSmoothingFrames / 2; ++d) {
            long j = long(i) + d;
            if (j < 0 || j >= long(f0.size())) continue;
            sum += f0[std::size_t(j)];
            ++n;
        }
        smooth[i] = float(sum / n);
    }
    return PitchContour(kFrameS, std::move(smooth));
}

}  // namespace brisela::say
