// The formant synthesizer measured as a listener's instruments would: the
// first two formants of rendered vowels (peaks of an LPC envelope) near the
// table's targets, the level of consonants against /a/, and one glottal
// closure per period.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

#include "boundary/boundary.h"
#include "core/core.h"
#include "tools/formant/formant.h"
#include "tools/testhost/testhost.h"

namespace brisela {
namespace {

// At 16000 Hz the 30 ms analysis window is 480 samples, and the 5000 Hz upper limit of the
// envelope scan stays below the 8000 Hz half rate.
constexpr int kRate = 16000;

formant::Rendering render(const std::vector<std::string>& phones, double f0_hz) {
    std::vector<formant::TimedPhone> timed;
    for (const std::string& p : phones) timed.push_back({p, 0});
    formant::RenderOptions o;
    o.rate_hz = kRate;
    o.f0_hz = f0_hz;
    formant::Rendering r;
    std::string error;
    // EXPECT rather than ASSERT, because gtest's fatal assertions can only return from a void
    // function and this one returns the rendering.
    EXPECT_TRUE(formant::render_phones(timed, o, &r, &error)) << error;
    return r;
}

// Peaks of the LPC envelope (order 18, autocorrelation method, pre-emphasis
// 0.97, 30 ms Hamming window) at the middle of samples [from, to), Hz.
std::vector<double> envelope_peaks(const std::vector<std::int16_t>& s, int from, int to) {
    // The window is 480 samples centred on mid. With the one earlier sample that pre-emphasis
    // reads, indices mid - 241 to mid + 239 are touched without a bounds check, so the middle of
    // the phone must lie at least that far inside the buffer.
    const int window = kRate * 30 / 1000, order = 18, mid = (from + to) / 2;
    std::vector<double> x;
    for (int k = 0; k < window; ++k) {
        int i = mid - window / 2 + k;
        // The Hamming weight runs from 0.08 at both ends to nearly 1 in the middle, so the cut
        // edges add little false spectrum.
        double w = 0.54 - 0.46 * std::cos(2 * std::numbers::pi * k / (window - 1));
        x.push_back(w * (s[std::size_t(i)] - 0.97 * s[std::size_t(i - 1)]));
    }
    std::vector<double> r(order + 1, 0), a(order + 1, 0), t;
    // r[k] is the correlation of the windowed signal with itself k samples later; r[0] is its
    // energy, the starting error of the recursion below.
    for (int k = 0; k <= order; ++k)
        for (std::size_t n = std::size_t(k); n < x.size(); ++n) r[std::size_t(k)] += x[n] * x[n - std::size_t(k)];
    a[0] = 1;
    double e = r[0];
    // Each pass raises the predictor from order i - 1 to i, with e as the error energy still
    // unexplained. An all-zero window makes k 0/0, and the NaN then spreads to every envelope
    // point; no comparison on NaN holds, so the peak list comes back empty.
    for (int i = 1; i <= order; ++i) {  // Levinson-Durbin
        double acc = r[std::size_t(i)];
        for (int j = 1; j < i; ++j) acc += a[std::size_t(j)] * r[std::size_t(i - j)];
        double k = -acc / e;
        // The update needs the old coefficients from both ends: at i = 3, a[2] uses the former
        // a[1], which the loop has already overwritten. Hence the copy.
        t = a;
        for (int j = 1; j < i; ++j) a[std::size_t(j)] = t[std::size_t(j)] + k * t[std::size_t(i - j)];
        a[std::size_t(i)] = k;
        e *= 1 - k * k;
    }
    std::vector<double> env;
    for (int hz = 0; hz <= 5000; hz += 5) {
        // z is one step around the unit circle at this frequency (a quarter turn back at 4000 Hz)
        // and zk its running power, so sum is the prediction polynomial evaluated at hz.
        std::complex<double> z = std::polar(1.0, -2 * std::numbers::pi * hz / kRate), sum = 0, zk = 1;
        for (int j = 0; j <= order; ++j, zk *= z) sum += a[std::size_t(j)] * zk;
        // The envelope is the inverse of the polynomial, hence the minus sign. The gain is left
        // out: it would shift all points alike and move no peak.
        env.push_back(-20 * std::log10(std::abs(sum)));
    }
    std::vector<double> peaks;
    // Only strict interior maxima count, and they come out in rising frequency, which lets the
    // caller take the first two as F1 and F2. Index 158 stands for 790 Hz.
    for (std::size_t k = 1; k + 1 < env.size(); ++k)
        if (env[k] > env[k - 1] && env[k] > env[k + 1]) peaks.push_back(double(k) * 5);
    return peaks;
}

double rms(const formant::Rendering& r, std::size_t phone) {
    // phone_ends holds exclusive ends, so a phone begins where the previous one ends and phone 0
    // begins at sample 0. The phone must not be empty, since the sum is divided by its length.
    int from = phone ? r.phone_ends[phone - 1] : 0, to = r.phone_ends[phone];
    double sum = 0;
    for (int k = from; k < to; ++k) sum += double(r.samples[std::size_t(k)]) * r.samples[std::size_t(k)];
    return std::sqrt(sum / (to - from));
}

struct VowelCase {
    const char* id;
    const char* vowel;
    double f1_hz, f2_hz;
    const char* note;
};

const VowelCase kVowels[] = {
    {"vowel.a", "a", 790, 1500, "open central"},
    {"vowel.e", "e", 470, 2150, "mid front"},
    {"vowel.i", "i", 310, 2500, "close front: F1 under the second harmonic of 100 Hz"},
    {"vowel.o", "o", 510, 1000, "mid back rounded"},
    {"vowel.u", "u", 350, 850, "close back rounded"},
};

class Vowels : public testing::TestWithParam<VowelCase> {};

TEST_P(Vowels, FirstTwoFormantsNearTheirTargets) {
    const VowelCase& c = GetParam();
    // A low pitch, so that harmonics sample the envelope densely.
    formant::Rendering r = render({"pau", c.vowel, "pau"}, 100);
    // The vowel is phone 1, between the two pauses, so its samples run from phone_ends[0] to
    // phone_ends[1].
    std::vector<double> peaks = envelope_peaks(r.samples, r.phone_ends[0], r.phone_ends[1]);
    ASSERT_GE(peaks.size(), 2u) << c.id;
    // The fixed 20 Hz keeps the tolerance workable for low targets: 310 Hz is allowed 44.8 Hz
    // either way, 790 Hz is allowed 83.2.
    EXPECT_NEAR(peaks[0], c.f1_hz, 0.08 * c.f1_hz + 20) << c.id;
    EXPECT_NEAR(peaks[1], c.f2_hz, 0.06 * c.f2_hz) << c.id;
}

INSTANTIATE_TEST_SUITE_P(Table, Vowels, testing::ValuesIn(kVowels),
                         [](const auto& p) { return std::string(p.param.vowel); });

struct LevelCase {
    const char* id;
    const char* phone;
    double min_db, max_db;  // level against /a/
    const char* note;
};

const LevelCase kLevels[] = {
    {"level.s", "s", -16, -8, "a sibilant, well below the vowel"},
    {"level.f", "f", -28, -16, "a weak, flat fricative"},
    {"level.m", "m", -14, -3, "nasal murmur"},
    {"level.i", "i", -9, 0, "a close vowel is softer than an open one"},
};

class Levels : public testing::TestWithParam<LevelCase> {};

TEST_P(Levels, AgainstTheOpenVowel) {
    const LevelCase& c = GetParam();
    // Both phones come from one rendering, so a gain common to the whole signal cancels in the
    // ratio. Phone 1 is the /a/ and phone 3 the phone under test.
    formant::Rendering r = render({"pau", "a", "pau", c.phone, "pau"}, 200);
    // An amplitude ratio, hence the factor 20: half the RMS of /a/ is about -6 dB.
    double db = 20 * std::log10(rms(r, 3) / rms(r, 1));
    EXPECT_GE(db, c.min_db) << c.id;
    EXPECT_LE(db, c.max_db) << c.id;
}

INSTANTIATE_TEST_SUITE_P(Table, Levels, testing::ValuesIn(kLevels),
                         [](const auto& p) { return std::string(p.param.phone); });

TEST(Formant, OneGlottalClosurePerVoicedPeriodAndNoneInSilence) {
    formant::Rendering r = render({"pau", "a", "s", "a", "pau"}, 200);
    const int period = kRate / 200;
    int in_s = 0, in_a = 0;
    for (std::int32_t c : r.glottal_closures) {
        // Each comparison adds 0 or 1. The margin of 160 samples is 10 ms at each edge of the "s".
        in_s += c >= r.phone_ends[1] + 160 && c < r.phone_ends[2] - 160;  // away from the transitions
        in_a += c >= r.phone_ends[0] && c < r.phone_ends[1];
    }
    EXPECT_EQ(in_s, 0) << "a voiceless fricative has no voiced periods";
    // A vowel of 1600 samples at 80 samples a period should hold 20 closures; the slack of 2
    // covers partial periods at its edges.
    EXPECT_NEAR(in_a, (r.phone_ends[1] - r.phone_ends[0]) / period, 2);
    for (std::size_t k = 1; k < r.glottal_closures.size(); ++k) {
        int d = r.glottal_closures[k] - r.glottal_closures[k - 1];
        // Distances of two periods or more are taken as unvoiced stretches, such as the "s"
        // between the vowels, and are not judged. Shorter ones must be 79 to 81 samples.
        if (d < 2 * period) {
            EXPECT_NEAR(d, period, 1) << "closure " << k << ": the source has no jitter";
        }
    }
}

TEST(Formant, UnknownPhoneIsRefused) {
    formant::Rendering r;
    std::string error;
    EXPECT_FALSE(formant::render_phones({{"x", 0}}, formant::RenderOptions{}, &r, &error));
    EXPECT_NE(error.find("\"x\""), std::string::npos) << error;
}

TEST(Formant, TargetTableIsSortedAndHoldsEveryPhoneOfThePhoneSet) {
    // Strictly less, so a duplicate name fails as well as a wrong order. The std::string on the
    // left makes this a comparison of text, not of pointers.
    for (std::size_t k = 1; k < formant::kPhoneTargetCount; ++k)
        EXPECT_LT(std::string(formant::kPhoneTargets[k - 1].name), formant::kPhoneTargets[k].name) << k;
    testhost::Language lang(&boundary::kLanguageData);
    const phoneset* ps = core::value_as_phoneset(core::features_get(lang.feats(), "phoneset"));
    // The table's names are distinct, so with equal counts and every phone found below, the table
    // has no row left over for a phone outside the set, provided the set itself repeats none.
    ASSERT_EQ(std::size_t(ps->phone_count), formant::kPhoneTargetCount);
    for (int k = 0; k < ps->phone_count; ++k)
        EXPECT_NE(formant::find_phone_target(ps->phone_names[k]), nullptr) << ps->phone_names[k];
    // A few known rows.
    EXPECT_EQ(formant::find_phone_target("a")->formant_hz[0], 790);
    EXPECT_EQ(formant::find_phone_target("s")->noise[0].hz, 4200);
    EXPECT_EQ(formant::find_phone_target("k")->vot_ms, 26);
    EXPECT_EQ(formant::find_phone_target("b")->vot_ms, -70);
    EXPECT_EQ(formant::find_phone_target("rr")->kind, formant::PhoneKind::trill);
}

}  // namespace
}  // namespace brisela
