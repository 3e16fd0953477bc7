// The stages of brisela say that have a contract of their own, on plain
// data: the unit search, the overlap-add, the pitch marks, the sentence
// splitter and the pitch contour.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>

#include "boundary/boundary.h"
#include "core/core.h"
#include "tools/formant/formant.h"
#include "tools/say/say.h"
#include "tools/testhost/testhost.h"

namespace brisela {
namespace {

// Checks each stage against values worked out by hand or signals made here. The search and the
// splitter run from tables of cases; the overlap-add and the pitch marks run on synthetic sound
// whose period is known, so results can be compared in samples (200 Hz at this rate is 80
// samples). The contour tests are the exception: they take real text through build_utterance,
// time_utterance and read_timeline, in that order, and share one language and one voice for the
// whole suite. Failure messages carry the case id and its note.
constexpr int kRate = 16000;
// What the search is expected to return at a position that has no candidates.
constexpr std::uint32_t kGap = say::kNoUnit;

// ---- the search ----

struct ViterbiCase {
    const char* id;
    std::vector<std::vector<int>> targets;  // per position, its candidates' target costs; unit = 10 x position + k
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> joins;  // unlisted joins cost 10
    // How far the search may stray from the best: cases 2 and 3 differ in this alone, and 50 finds
    // the path of cost 5 where 1 ends at 100.
    int beam;
    // Indices of the positions that get is_cut.
    std::vector<int> cuts;
    // One unit per position, with kGap holding the place of an empty one, so its length equals
    // that of targets.
    std::vector<std::uint32_t> expected;
    // The target costs plus the join costs along the expected path.
    int total;
    const char* note;
};

// In viterbi.2 unit 1 costs 5 but joins 10 for nothing, total 5, while unit 0 costs nothing and
// pays 100 for either join. In viterbi.7 units 10 and 11 both stand at 1 by way of unit 1; going
// on to 20 costs 30 more from 10 and nothing from 11, so the path is 1, 11, 20 although unit 0 was
// the cheapest at its own position. Where two paths tie, as in viterbi.3 and viterbi.4 (0 to 10
// and 0 to 11, both 100), the earlier candidate is expected.
const ViterbiCase kViterbi[] = {
    {"viterbi.1", {{3, 1, 2}}, {}, 50, {}, {1}, 1, "one position: the cheapest target"},
    {"viterbi.2", {{0, 5}, {0, 0}}, {{{0, 10}, 100}, {{0, 11}, 100}, {{1, 10}, 0}, {{1, 11}, 100}}, 50, {}, {1, 10}, 5,
     "a dearer unit is worth a cheap join"},
    {"viterbi.3", {{0, 5}, {0, 0}}, {{{0, 10}, 100}, {{0, 11}, 100}, {{1, 10}, 0}, {{1, 11}, 100}}, 1, {}, {0, 10}, 100,
     "a beam of one keeps only the cheaper first unit"},
    {"viterbi.4", {{0, 5}, {0, 0}}, {{{0, 10}, 100}, {{0, 11}, 100}, {{1, 10}, 0}, {{1, 11}, 100}}, 50, {0}, {0, 10},
     100, "a search mark cuts the search to the best path there"},
    {"viterbi.5", {{2}, {}, {4}}, {}, 50, {}, {0, kGap, 20}, 6, "a gap: no join across it, the path goes on"},
    {"viterbi.6", {{}, {1, 0}}, {}, 50, {}, {kGap, 11}, 0, "a gap first"},
    {"viterbi.7", {{0, 1}, {0, 0}, {0}},
     {{{0, 10}, 50}, {{0, 11}, 50}, {{1, 10}, 0}, {{1, 11}, 0}, {{10, 20}, 30}, {{11, 20}, 0}}, 50, {}, {1, 11, 20}, 1,
     "the back pointers follow the path, not each position's best"},
};

class Viterbi : public testing::TestWithParam<ViterbiCase> {};

TEST_P(Viterbi, FindsTheCheapestPathWithinTheBeam) {
    const ViterbiCase& c = GetParam();
    // Positions without targets keep an empty candidate list, which is how a gap is put to the
    // search.
    std::vector<say::SearchPosition> positions(c.targets.size());
    for (std::size_t i = 0; i < c.targets.size(); ++i)
        for (std::size_t k = 0; k < c.targets[i].size(); ++k)
            positions[i].candidates.push_back({std::uint32_t(10 * i + k), c.targets[i][k]});
    for (int i : c.cuts) positions[std::size_t(i)].is_cut = true;
    int calls_across_gaps = 0;
    // The position passed is that of the right-hand unit. Unit numbers give away their position:
    // join(1, 1, 10) is proper because 1 / 10 + 1 and 10 / 10 are both 1, while joining 0 to 20
    // over the gap of viterbi.5 would be counted, since 0 / 10 + 1 is not 2.
    say::JoinCostFn join = [&](int position, std::uint32_t a, std::uint32_t b) {
        if (a / 10 + 1 != std::uint32_t(position) || b / 10 != std::uint32_t(position)) ++calls_across_gaps;
        auto it = c.joins.find({a, b});
        return it == c.joins.end() ? 10 : it->second;
    };
    std::vector<int> joins;
    // No case expects -1, so a search that leaves the total unset fails.
    int total = -1;
    EXPECT_EQ(say::viterbi(positions, c.beam, join, &joins, &total), c.expected) << c.id << ": " << c.note;
    EXPECT_EQ(total, c.total) << c.id;
    EXPECT_EQ(calls_across_gaps, 0) << c.id << ": joins are asked only between neighbours";
}

// gtest allows only letters, digits and underscores in these names, so the part up to the dot is
// dropped: "viterbi.3" becomes "3". The ids within one table must therefore differ after the dot.
INSTANTIATE_TEST_SUITE_P(Table, Viterbi, testing::ValuesIn(kViterbi), [](const auto& p) {
    std::string id = p.param.id;
    return id.substr(id.find('.') + 1);
});

// ---- overlap-add ----

// A voiced unit: a decaying 700 Hz response every period samples, marked at each pulse.
say::DecodedUnit pulse_unit(int period, int count) {
    say::DecodedUnit u;
    u.samples.assign(std::size_t(count), 0);
    std::vector<std::int32_t> pulses;
    // Responses are added, not assigned, because each runs on for four periods under the next
    // ones. With a period of 80 the envelope has fallen to about a thousandth when the next pulse
    // comes.
    for (int p = 20; p < count; p += period) {
        pulses.push_back(p);
        for (int k = 0; k < 4 * period && p + k < count; ++k)
            u.samples[std::size_t(p + k)] += std::int16_t(8000 * std::exp(-k / 12.0) *
                                                          std::sin(2 * std::numbers::pi * 700.0 * k / kRate));
    }
    u.marks = say::complete_marks(pulses, u.samples.size(), kRate);
    // Two halves of 1200 samples, 0.075 s each at kRate, which is where the times given to
    // overlap_add below come from. With a count of 4000, 800 samples remain on either side for
    // grains that reach past the unit.
    u.start = 800;
    u.boundary = 2000;
    u.end = 3200;
    return u;
}

// The lag of the autocorrelation's peak over [min_lag, max_lag] in samples [from, to).
int period_of(const std::vector<float>& x, int from, int to, int min_lag, int max_lag) {
    int best_lag = 0;
    // Lower than any sum the samples can give, so the first lag is taken; later ones must be
    // strictly better, so a tie keeps the shorter lag.
    double best = -1e300;
    for (int lag = min_lag; lag <= max_lag; ++lag) {
        double sum = 0;
        for (int k = from; k + lag < to; ++k) sum += double(x[std::size_t(k)]) * x[std::size_t(k + lag)];
        if (sum > best) {
            best = sum;
            best_lag = lag;
        }
    }
    return best_lag;
}

// Nothing should change here: 0.15 s is the unit's own 2400 samples, and 200 Hz is its own period
// of 80.
TEST(OverlapAdd, AUnitAtItsOwnLengthAndPitchComesOutAsItWentIn) {
    say::DecodedUnit u = pulse_unit(80, 4000);
    say::PitchContour flat(0.005, std::vector<float>(100, 200.0f));
    std::vector<float> out(2400, 0.0f);
    say::overlap_add({{&u, 0.0, 0.075, 0.15}}, flat, kRate, &out);
    // Output marks start at the unit's start, a mark here; compare away from the edges.
    double dot = 0, e_in = 0, e_out = 0;
    // Two periods are left out at each end.
    for (int k = 160; k < 2240; ++k) {
        double a = u.samples[std::size_t(u.start + k)], b = out[std::size_t(k)];
        dot += a * b;
        e_in += a * a;
        e_out += b * b;
    }
    // The correlation is normalised and so blind to loudness; the ratio of the two levels is
    // checked separately on the next line, which also holds the output to the scale of the 16-bit
    // input.
    EXPECT_GT(dot / std::sqrt(e_in * e_out), 0.99);
    EXPECT_NEAR(std::sqrt(e_out / e_in), 1.0, 0.05);
}

TEST(OverlapAdd, VoicedGrainsFollowTheContourWhateverTheStretch) {
    // The unit has a period of 80 samples and the contour asks for 16000 / 250 = 64. Both lie in
    // the lags searched, 40 to 120, so a unit left at its own pitch would show up as 80; twice the
    // wanted period, 128, lies outside and cannot be mistaken for it.
    say::DecodedUnit u = pulse_unit(80, 4000);
    for (double stretch : {0.7, 1.0, 1.6}) {
        say::PitchContour high(0.005, std::vector<float>(200, 250.0f));
        // Both halves are stretched alike: 0.7 gives about 1680 samples of output, 1.6 about 3840.
        const double half = 0.075 * stretch;
        std::vector<float> out(std::size_t(2 * half * kRate), 0.0f);
        say::overlap_add({{&u, 0.0, half, 2 * half}}, high, kRate, &out);
        EXPECT_NEAR(period_of(out, 200, int(out.size()) - 200, 40, 120), kRate / 250, 1) << "stretch " << stretch;
    }
}

TEST(OverlapAdd, AGapBetweenUnitsStaysSilent) {
    say::DecodedUnit u = pulse_unit(80, 4000);
    say::PitchContour flat(0.005, std::vector<float>(200, 200.0f));
    std::vector<float> out(std::size_t(0.5 * kRate), 0.0f);
    say::overlap_add({{&u, 0.0, 0.075, 0.15}, {&u, 0.30, 0.375, 0.45}}, flat, kRate, &out);
    float loudest = 0;
    // The window keeps 20 ms clear of both units, whose facing edges are at 0.15 and 0.30 s.
    // Inside it the zeros the buffer started with must be untouched, hence the exact comparison.
    for (int k = int(0.17 * kRate); k < int(0.28 * kRate); ++k)
        loudest = std::max(loudest, std::abs(out[std::size_t(k)]));
    EXPECT_EQ(loudest, 0.0f);
    // Without this the test would pass if nothing were written at all. Two samples are added up so
    // that a single zero crossing does not fail it.
    EXPECT_GT(std::abs(out[std::size_t(0.35 * kRate)]) + std::abs(out[std::size_t(0.35 * kRate) + 7]), 0.0f);
}

// ---- pitch marks ----

TEST(PitchMarks, FoundOnceAPeriodInAVowelAndAtTheHopElsewhere) {
    formant::RenderOptions o;
    o.f0_hz = 200;
    formant::Rendering r;
    std::string error;
    ASSERT_TRUE(formant::render_phones({{"pau", 60}, {"a", 150}, {"pau", 60}}, o, &r, &error)) << error;
    std::vector<say::PitchMark> marks = say::find_pitch_marks(r.samples.data(), r.samples.size(), kRate);
    // The phone ends are sample positions: the first pause ends where the vowel starts.
    const int vowel_from = r.phone_ends[0], vowel_to = r.phone_ends[1];
    int inside = 0;
    for (std::size_t k = 0; k < marks.size(); ++k) {
        const int at = marks[k].position;
        if (k > 0) {
            EXPECT_GT(at, marks[k - 1].position);
        }
        // Around the vowel's edges either kind of mark is accepted: up to 80 samples before it and
        // 480 (30 ms) after it.
        if (at < vowel_from - 80 || at > vowel_to + kRate * 30 / 1000) {
            EXPECT_FALSE(marks[k].is_voiced) << "a voiced mark in silence at " << at;
        }
        if (at < vowel_from + 80 || at > vowel_to - 80) continue;  // the vowel's inside
        EXPECT_TRUE(marks[k].is_voiced) << "an unvoiced mark inside the vowel at " << at;
        ++inside;
        // The spacing is checked only when the previous mark is inside as well, as the one before
        // the first inside mark may be an unvoiced one at another distance.
        if (marks[k - 1].position >= vowel_from + 80) {
            EXPECT_NEAR(at - marks[k - 1].position, 80, 3) << "one mark per period, at " << at;
        }
    }
    // A count of the marks, so that the checks above cannot pass by never being reached. One
    // period is taken off each end: a vowel of 2400 samples would give (2400 - 160) / 80 = 28.
    EXPECT_NEAR(inside, (vowel_to - vowel_from - 160) / 80, 2);
}

// ---- sentences ----

struct SentenceCase {
    const char* id;
    const char* text;  // ISO-8859-15
    std::vector<std::string> expected;
    const char* note;
};

// Some literals are written in two pieces because a hex escape takes in every hex digit that
// follows: in one piece, the "a" after \xED would become part of the escape. The expected pieces
// carry no white space at their ends.
const SentenceCase kSentences[] = {
    {"sentences.1", "Hola. \xBFQu\xE9 tal?", {"Hola.", "\xBFQu\xE9 tal?"}, "a question after a statement"},
    {"sentences.2", "El Sr. Garc\xED" "a lleg\xF3. Luego se fue.", {"El Sr. Garc\xED" "a lleg\xF3.", "Luego se fue."},
     "a capitalised word of three letters or fewer before '.' is an abbreviation"},
    {"sentences.3", "Uno, dos y tres", {"Uno, dos y tres"}, "no end mark"},
    {"sentences.4", "Vale. y luego", {"Vale. y luego"}, "a small letter does not start a sentence"},
    {"sentences.5", "Fin.\n\nOtro p\xE1rrafo\n\nY otro", {"Fin.", "Otro p\xE1rrafo", "Y otro"},
     "blank lines end sentences"},
    {"sentences.6", " \n\t ", {}, "nothing to speak"},
    {"sentences.7", "\xA1Ya! \"Basta.\" Adi\xF3s", {"\xA1Ya!", "\"Basta.\"", "Adi\xF3s"}, "closing quotes"},
};

// The table's tests are registered under "Table/Sentences", so the plain TEST further down can use
// the name Sentences as well.
class Sentences : public testing::TestWithParam<SentenceCase> {};

TEST_P(Sentences, Split) {
    const SentenceCase& c = GetParam();
    EXPECT_EQ(say::split_sentences(c.text), c.expected) << c.id << ": " << c.note;
}

INSTANTIATE_TEST_SUITE_P(Table, Sentences, testing::ValuesIn(kSentences), [](const auto& p) {
    std::string id = p.param.id;
    return id.substr(id.find('.') + 1);
});

TEST(Sentences, ALongSentenceIsCutAfterACommaWithinTheLimit) {
    // Thirty times 20 characters and the last 4 make 604, which cannot fit into one piece of 400.
    std::string text;
    for (int k = 0; k < 30; ++k) text += "una palabra y otra, ";
    text += "fin.";
    std::vector<std::string> pieces = say::split_sentences(text);
    ASSERT_GE(pieces.size(), 2u);
    std::string joined;
    for (const std::string& p : pieces) {
        EXPECT_LE(p.size(), 400u);
        // A cut swallows the space after its comma, so one space between the pieces restores the
        // text.
        joined += (joined.empty() ? "" : " ") + p;
    }
    EXPECT_EQ(pieces[0].back(), ',');
    // Both sides are the whole text with a space added: nothing may be lost, repeated or reordered
    // by the cuts.
    EXPECT_EQ(joined + " ", text.substr(0, text.size() - 4) + "fin. ");
}

// ---- the pitch contour of real utterances ----

class Contour : public testing::Test {
protected:
    // Runs once for the suite; both tests read the same language and voice.
    static void SetUpTestSuite() {
        lang_ = new testhost::Language(&boundary::kLanguageData);
        voice_ = boundary::build_voice((std::string(BRISELA_BUILD_DIR) + "/voices").c_str());
    }
    static void TearDownTestSuite() {
        boundary::destroy_voice(voice_);
        delete lang_;
    }
    // Expectations are used instead of assertions because gtest's fatal assertions cannot stand in
    // a function that returns a value. The utterance ends with this call, and the timeline is used
    // after it.
    say::Timeline timeline(const char* text) {
        testhost::TestUtterance u;
        std::string error;
        EXPECT_TRUE(say::build_utterance(u.get(), text, lang_->record(), &error)) << error;
        EXPECT_TRUE(say::time_utterance(u.get(), voice_, &error)) << error;
        const phoneset* ps = core::value_as_phoneset(core::features_get(lang_->feats(), "phoneset"));
        return say::read_timeline(u.get(), ps);
    }
    static testhost::Language* lang_;
    static voice* voice_;
};
testhost::Language* Contour::lang_ = nullptr;
voice* Contour::voice_ = nullptr;

// The middle of the vowel of the phrase's last stressed syllable, and the phrase's end.
void nucleus_and_end(const say::Timeline& t, const say::Phrase& p, double* nucleus_s, double* end_s) {
    // A phrase without a stressed syllable falls back to its last one. The search runs backwards,
    // so the first stressed syllable met is the nucleus.
    const say::Syllable* nucleus = &t.syllables[std::size_t(p.first_syllable + p.syllable_count - 1)];
    for (int k = p.first_syllable + p.syllable_count - 1; k >= p.first_syllable; --k)
        if (t.syllables[std::size_t(k)].is_stressed) {
            nucleus = &t.syllables[std::size_t(k)];
            break;
        }
    // If the syllable has several vowels the last one counts; if it has none, *nucleus_s keeps the
    // caller's value.
    for (int k = nucleus->first_segment; k < nucleus->first_segment + nucleus->segment_count; ++k)
        if (t.segments[std::size_t(k)].is_vowel)
            *nucleus_s = 0.5 * (t.segments[std::size_t(k)].start_s + t.segments[std::size_t(k)].end_s);
    const say::Syllable& last = t.syllables[std::size_t(p.first_syllable + p.syllable_count - 1)];
    *end_s = t.segments[std::size_t(last.first_segment + last.segment_count - 1)].end_s;
}

TEST_F(Contour, EndTonesShapeTheEndsOfPhrases) {
    struct Case {
        const char* id;
        const char* text;
        const char* tone;      // of the first phrase
        // A ratio makes the bounds independent of the voice's pitch: 180 Hz at the nucleus and 240
        // at the end give 1.33, a rise that contour.1 accepts.
        double end_over_nucleus_min, end_over_nucleus_max;  // f0 at the phrase's end over f0 at its nucleus
        const char* note;
    };
    const Case cases[] = {
        {"contour.1", "\xBFVienes?", "H", 1.25, 1.8, "a yes/no question rises from a low nucleus"},
        {"contour.2", "Vienes.", "L", 0.6, 0.88, "a statement falls to a low boundary"},
        {"contour.3", "Si vienes, te quedas.", "L*", 0.95, 1.12, "a minor phrase holds its low nucleus"},
    };
    for (const Case& c : cases) {
        say::Timeline t = timeline(c.text);
        ASSERT_FALSE(t.phrases.empty()) << c.id;
        // Stops here on a wrong tone, since the bounds of the case mean nothing for another one.
        ASSERT_EQ(t.phrases[0].endtone, c.tone) << c.id;
        say::PitchContour f0 = say::make_pitch_contour(t);
        double nucleus = 0, end = 0;
        nucleus_and_end(t, t.phrases[0], &nucleus, &end);
        // Read 10 ms before the end, to stay within the phrase.
        double ratio = f0.at(end - 0.01) / f0.at(nucleus);
        EXPECT_GE(ratio, c.end_over_nucleus_min) << c.id << ": " << c.note;
        EXPECT_LE(ratio, c.end_over_nucleus_max) << c.id << ": " << c.note;
    }
}

TEST_F(Contour, PrenuclearPeaksDecline) {
    say::Timeline t = timeline("La casa de mi madre tiene una ventana muy grande.");
    say::PitchContour f0 = say::make_pitch_contour(t);
    // The highest value during each stressed syllable before the last one.
    std::vector<float> peaks;
    // The last stressed syllable carries the nucleus and is left out of the comparison. If none is
    // stressed, -1 leaves the list of peaks empty and the size check below fails.
    int last_stressed = -1;
    for (int k = 0; k < int(t.syllables.size()); ++k)
        if (t.syllables[std::size_t(k)].is_stressed) last_stressed = k;
    for (int k = 0; k < last_stressed; ++k) {
        const say::Syllable& s = t.syllables[std::size_t(k)];
        if (!s.is_stressed) continue;
        double from = t.segments[std::size_t(s.first_segment)].start_s;
        // The window runs 50 ms past the syllable, so a peak reached just after its end still
        // counts.
        double to = t.segments[std::size_t(s.first_segment + s.segment_count - 1)].end_s + 0.05;
        float peak = 0;
        for (double x = from; x < to; x += 0.005) peak = std::max(peak, f0.at(x));
        peaks.push_back(peak);
    }
    // Three peaks give two comparisons at least, and peaks.front() needs one to exist.
    ASSERT_GE(peaks.size(), 3u);
    for (std::size_t k = 1; k < peaks.size(); ++k) EXPECT_LT(peaks[k], peaks[k - 1]) << "accent " << k;
    EXPECT_GT(peaks.front(), 215.0f) << "an accent rises above the phrase's start";
}

}  // namespace
}  // namespace brisela
