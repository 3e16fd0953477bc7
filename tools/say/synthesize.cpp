// One synthesis request from the host's side, stage by stage: the table of
// contents of `brisela say`. The voice is registered once; every sentence
// then passes the stages below, each timed for the stage split of the
// benchmark.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/core.h"
#include "tools/say/say.h"
#include "tools/testhost/testhost.h"

namespace brisela::say {

namespace {

// Candidates of the graph are search marks (where the search may be cut) no
// closer than this many positions to each other and to the utterance's end.
constexpr int kSearchMarkDistance = 8;

using Clock = std::chrono::steady_clock;
double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

}  // namespace

Synthesizer::Synthesizer(const testhost::Plugin& plugin, const std::string& voice_path,
                         const std::string& language_code)
    : plugin_(plugin) {
    language_ = std::make_unique<testhost::Language>(plugin.language_data());
    core::features_set_string(language_->feats(), "language_code", language_code.c_str());
    val* psv = core::features_get(language_->feats(), "phoneset");
    if (core::value_type(psv) != kTypePhoneset) {
        error_ = "the language has no phone set";
        return;
    }
    phoneset_ = core::value_as_phoneset(psv);

    voice_ = plugin.register_voice(voice_path.c_str());  // the loader prints why it fails
    if (!voice_) {
        error_ = "cannot use the voice database " + voice_path;
        return;
    }
    features* vf = voice_->feats;
    // The host's part of the voice: its join cost functions and search-mark distance.
    for (int k = 0; k < kJoinClassCount; ++k)
        core::features_set(vf, join_classes()[k].feature,
                           core::value_from_object(kTypeJoinCostFunc, &join_classes()[k]));
    core::features_set_int(vf, "tb_min_distance", kSearchMarkDistance);
    sample_rate_ = core::features_get_int_or(vf, "sample_rate", 0);
    marks_on_fly_ = core::features_get_int_or(vf, "pitchmarks_on_fly", 0) != 0;
    search_settings_.beam = core::features_get_int_or(vf, "viterbi_beam", 50);
    for (const val* c = core::features_get(vf, "blacklist"); core::is_list_cell(c); c = c->second.tail) {
        if (core::value_type(c->first.head) != kTypeBlacklist) continue;
        const auto* block = static_cast<const blacklist_block*>(c->first.head->second.object);
        for (std::int32_t k = 0; k < block->count; ++k)
            search_settings_.blacklist.push_back(static_cast<std::uint32_t>(block->units[k]));
    }
    diphonedb* db = core::value_as_diphonedb(core::features_get(vf, "diphonedb"));
    if (!catalogue_.read(db, &error_)) return;
    decoder_ = std::make_unique<UnitDecoder>(db, catalogue_, marks_on_fly_);
    if (!decoder_->ok()) {
        error_ = decoder_->error();
        return;
    }
    if (decoder_->codec() == 14 && sample_rate_ == 22050) {
        error_ = "a SILK database at 22050 Hz decodes at 24000 Hz, which its catalogue does not describe";
        return;
    }
}

Synthesizer::~Synthesizer() {
    decoder_.reset();  // the codec stream closes before the database goes
    if (voice_) plugin_.unregister_voice(voice_);
}

std::uint32_t Synthesizer::codec() const { return decoder_ ? decoder_->codec() : 0; }

bool Synthesizer::speak(const std::string& latin9_text, SentenceResult* out) {
    out->text = latin9_text;
    testhost::TestUtterance utt;

    // Steps 1 and 2: tokens, words, classes, phrases, syllables, segments, post-lexical rules, end tones.
    Clock::time_point t0 = Clock::now();
    if (!build_utterance(utt.get(), latin9_text.c_str(), language_->record(), &error_)) return false;
    times_.front_end_s += seconds_since(t0);

    // Step 3: the voice's settings in the utterance, then its durations.
    t0 = Clock::now();
    if (!time_utterance(utt.get(), voice_, &error_)) return false;
    out->timeline = read_timeline(utt.get(), phoneset_);
    times_.durations_s += seconds_since(t0);
    const Timeline& t = out->timeline;

    // The pitch targets (part of the concatenation; the search reads them too).
    t0 = Clock::now();
    out->contour = make_pitch_contour(t);
    times_.concatenation_s += seconds_since(t0);

    // Step 4: segment descriptions, the diphone graph, the unit search.
    t0 = Clock::now();
    std::vector<segment_desc> descs = describe_segments(t, phoneset_);
    FoundDiphones found = find_diphones(voice_, descs, phoneset_);
    times_.graph_s += seconds_since(t0);
    t0 = Clock::now();
    out->search = search_units(found, t, out->contour, catalogue_, phoneset_, search_settings_);
    times_.search_s += seconds_since(t0);

    // Step 5: the chosen units through the database's codec functions.
    t0 = Clock::now();
    const std::vector<UnitChoice>& choices = out->search.choices;
    std::vector<DecodedUnit> decoded(choices.size());
    for (std::size_t k = 0; k < choices.size(); ++k) {
        if (choices[k].unit == kNoUnit) continue;
        if (!decoder_->decode(choices[k].unit, &decoded[k])) {
            error_ = decoder_->error();
            return false;
        }
    }
    times_.decoding_s += seconds_since(t0);

    // Step 6: each unit from the middle of its left segment to the middle of
    // its right one, joined by overlap-add on the contour; gaps stay silent.
    t0 = Clock::now();
    std::vector<PlacedUnit> placed;
    for (std::size_t k = 0; k < choices.size(); ++k) {
        if (choices[k].unit == kNoUnit) continue;
        const Segment& a = t.segments[k];
        const Segment& b = t.segments[k + 1];
        placed.push_back({&decoded[k], 0.5 * (a.start_s + a.end_s), a.end_s, 0.5 * (b.start_s + b.end_s)});
    }
    std::vector<float> signal(static_cast<std::size_t>(std::lround(t.duration_s() * sample_rate_)), 0.0f);
    overlap_add(placed, out->contour, sample_rate_, &signal);
    out->samples.resize(signal.size());
    for (std::size_t k = 0; k < signal.size(); ++k)
        out->samples[k] = static_cast<std::int16_t>(std::clamp(std::lround(signal[k]), -32768l, 32767l));
    times_.concatenation_s += seconds_since(t0);
    return true;
}

}  // namespace brisela::say
