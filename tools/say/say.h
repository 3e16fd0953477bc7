// The host side of speech synthesis, as `brisela say` runs it: a text becomes
// an utterance through the language's installed functions, the voice times
// it, a unit search picks stored diphones from the voice database, the
// database's codec functions decode them and pitch-synchronous overlap-add
// joins them on a pitch contour of the host's own. Everything reaches the
// plug-in through its exports and the function values it installs; this
// folder never calls the plug-in's internals.
//
// The stages, in the order a sentence passes them (synthesize.cpp):
//   build_utterance      tokens, words, classes, phrases, syllables, segments, post-lexical rules, end tones
//   time_utterance       the voice's settings copied into the utterance, "duration_func"
//   read_timeline        the timed utterance as plain data for the signal stages
//   make_pitch_contour   the pitch targets from stress and end tones
//   describe_segments    one segment_desc per segment
//   find_diphones        "diphone_graph_func" (and substitutes for missing diphones)
//   search_units         the unit search (target and join costs, beam, search marks, blacklist)
//   UnitDecoder          the chosen units through the database's codec functions
//   overlap_add          the units stretched, pitch-shifted and joined
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "boundary/graph.h"
#include "boundary/language.h"
#include "boundary/voxdb.h"
#include "tools/voxdb/unit_catalogue.h"

namespace brisela::testhost {
class Plugin;
class Language;
}

namespace brisela::say {

// ---- step 1 and 2: the utterance --------------------------------------------------------

// Builds the utterance of a text (ISO-8859-15) with the language's installed
// functions: Token items cut with the "text_" sets; Word items from
// "tokentowords_func" under their tokens; "gpos" stored on every word;
// "Phrase" and "PhrPun" phrases from punctuation ("BB" after . ? !, "B" after
// , ; :, the last phrase "BB"); per word "wordtosegments_func" and its
// Syllable, Segment and SylStructure items; a "pau" segment at both ends and
// after every phrase that more words follow; "postlex_func"; and
// "phrasesylendtone_func" on every phrase, its tone stored as "endtone" on
// the phrase and on the phrase's last syllable. False, with the reason, when
// the language lacks a function the host needs.
bool build_utterance(utterance* u, const char* latin9_text, language* lang, std::string* error);

// Step 3: the voice's settings that its duration function reads from the
// utterance ("zdur_cart", "dur_cart", "dur_stats", the pause lengths, the
// break-duration model) are copied into the utterance's features, then
// "duration_func" runs. False when the voice has no duration function.
bool time_utterance(utterance* u, const voice* v, std::string* error);

// ---- the timed utterance as data ----------------------------------------------------------

struct Segment {
    std::string name;          // phone name after the post-lexical rules
    double start_s = 0;        // previous segment's "end" (0 for the first)
    double end_s = 0;          // the segment's "end"
    bool is_pause = false;
    bool is_vowel = false;     // phone-set "vc" is "+"
    bool is_voiced = false;    // a vowel, or "cvox" "+"
    int syllable = -1;         // index into Timeline::syllables, -1 for a pause
    int word = -1;             // index into Timeline::words, -1 for a pause
    std::uint8_t syllable_position = 0;  // 0 pause, 1 onset, 2 nucleus, 3 coda
};
struct Syllable {
    int first_segment = 0;
    int segment_count = 0;
    int phrase = 0;            // index into Timeline::phrases
    bool is_stressed = false;  // int "stress" after the post-lexical rules
    std::string endtone;       // "H", "L" or "L*" on the last syllable of a phrase with a tone
};
struct Word {
    std::string name;          // ISO-8859-15
    std::string gpos;
    int phrase = 0;            // index into Timeline::phrases
    int first_syllable = 0;
    int syllable_count = 0;
};
struct Token {
    std::string name;            // ISO-8859-15, as cut from the text
    std::string punc;            // after "tokentowords_func"
    std::string prepunctuation;
    int first_word = 0;
    int word_count = 0;
};
struct Phrase {
    std::string name;          // "BB" or "B"
    std::string endtone;       // "" when the phrase has none
    int first_word = 0;
    int word_count = 0;
    int first_syllable = 0;
    int syllable_count = 0;
};
struct Timeline {
    std::vector<Token> tokens;
    std::vector<Segment> segments;
    std::vector<Syllable> syllables;
    std::vector<Word> words;
    std::vector<Phrase> phrases;
    double duration_s() const { return segments.empty() ? 0.0 : segments.back().end_s; }
};
// Reads the timed utterance: segments in "Segment" order with their phone-set
// features from the phone set ps, syllables, words and phrases in order.
Timeline read_timeline(utterance* u, const phoneset* ps);

// ---- step 4: segment descriptions, the graph and the unit search ------------------------

// The host's segment descriptions of a timeline (field meanings: segment_descs.cpp).
// The strings point into the timeline and the phone set, which must outlive them.
std::vector<segment_desc> describe_segments(const Timeline& t, const phoneset* ps);
// The host's segment number, kept in a field the voice never reads.
int segment_number(const segment_desc& d);
// The description of one half of a stored unit (0 its left phone, 1 its right one).
segment_desc describe_unit_half(const tools::UnitCatalogue& catalogue, std::uint32_t unit, int half,
                                const phoneset* ps);

// The host's join cost functions, installed as the five "conc_cost_*" voice
// features (join_cost_func values whose payload is one of these). The voice's
// graph picks one per candidate from the phone where the diphone joins its
// successor; the search scales the diphone cost of that join by it.
struct JoinClass {
    const char* feature;  // "conc_cost_vowel", ...
    int weight_percent;
};
const JoinClass* join_classes();   // kJoinClassCount rows
inline constexpr int kJoinClassCount = 5;

// The pitch of the target at time t (seconds), Hz; defined over the whole utterance.
class PitchContour {
public:
    PitchContour() = default;
    PitchContour(double frame_s, std::vector<float> f0_hz) : frame_s_(frame_s), f0_hz_(std::move(f0_hz)) {}
    float at(double t_s) const;
    double frame_s() const { return frame_s_; }
    const std::vector<float>& frames() const { return f0_hz_; }

private:
    double frame_s_ = 0.005;
    std::vector<float> f0_hz_;
};
// The host's pitch model (figures and sources in pitch_contour.cpp).
PitchContour make_pitch_contour(const Timeline& t);

inline constexpr std::uint32_t kNoUnit = 0xFFFFFFFFu;

// The unit chosen for the diphone of segments position and position + 1.
struct UnitChoice {
    int position = 0;
    std::string diphone;         // wanted, "a-b"
    std::string stored;          // the stored diphone used (differs for a substitute)
    bool is_substitute = false;
    std::uint32_t unit = kNoUnit;  // kNoUnit: a gap, spoken as silence
    int candidate_count = 0;     // units the search could choose from
    int target_cost = 0;
    int join_cost = 0;           // of the join with the previous chosen unit
    bool is_cut = false;         // the search was cut here (the candidate's search mark)
};
struct SearchResult {
    std::vector<UnitChoice> choices;  // one per position, in order
    int total_cost = 0;
    int gap_count = 0;
};
struct SearchSettings {
    int beam = 50;                               // the voice's "viterbi_beam"
    std::vector<std::uint32_t> blacklist;        // unit numbers never chosen (the voice's "blacklist")
};
// What the voice's graph found for each position (the diphone of segments
// position and position + 1).
struct FoundDiphone {
    const std::uint8_t* entry = nullptr;  // the diphone index entry; none: a gap
    const JoinClass* join = nullptr;      // the join class the graph chose
    bool is_cut = false;                  // the candidate's search mark
    bool is_substitute = false;           // found with substitute phones
};
struct FoundDiphones {
    std::vector<FoundDiphone> positions;
    DiphoneCostFn cost = nullptr;         // the graph's diphone cost
};
// Calls the voice's "diphone_graph_func" on the descriptions; diphones the
// database lacks are looked up again, with the host's substitute phones.
FoundDiphones find_diphones(voice* v, const std::vector<segment_desc>& descs, const phoneset* ps);
// The unit search over the catalogue's units of the found diphones; those
// still missing are gaps.
SearchResult search_units(const FoundDiphones& found, const Timeline& t, const PitchContour& contour,
                          const tools::UnitCatalogue& catalogue, const phoneset* ps, const SearchSettings& settings);

// ---- the search itself, on plain data (unit_search.cpp) ---------------------------------

// One candidate unit at one position, with its target cost.
struct SearchCandidate {
    std::uint32_t unit;
    int target_cost;
};
struct SearchPosition {
    std::vector<SearchCandidate> candidates;  // empty: a gap (the path starts again after it)
    bool is_cut = false;                      // keep only the best path here
};
// join_cost(position, previous unit, unit): the cost of the join between the
// unit chosen at position - 1 and the unit at position.
using JoinCostFn = std::function<int(int position, std::uint32_t previous, std::uint32_t unit)>;
// Dynamic programming over the positions: every path's cost is the sum of its
// target costs and its join costs; at each position only the beam best
// partial paths are kept, and at a cut position only the best one. Answers
// the unit of each position (kNoUnit at a gap) and, per position, the join
// cost of the path found and its total cost.
std::vector<std::uint32_t> viterbi(const std::vector<SearchPosition>& positions, int beam, const JoinCostFn& join_cost,
                                   std::vector<int>* join_costs, int* total_cost);

// ---- step 5: decoding -------------------------------------------------------------------

using tools::PitchMark;
// A decoded unit: its stored audio (with the margins beyond its cut points)
// and where the unit's start, boundary and end lie in it.
struct DecodedUnit {
    std::vector<std::int16_t> samples;
    std::int32_t start = 0;
    std::int32_t boundary = 0;
    std::int32_t end = 0;
    std::vector<PitchMark> marks;
};
// Decodes units through the codec functions of the opened database, one
// codec stream for the decoder's lifetime. Pitch marks come from the
// database, or are found in the decoded samples when the voice says
// "pitchmarks_on_fly".
class UnitDecoder {
public:
    UnitDecoder(diphonedb* db, const tools::UnitCatalogue& catalogue, bool marks_on_fly);
    ~UnitDecoder();
    UnitDecoder(const UnitDecoder&) = delete;
    UnitDecoder& operator=(const UnitDecoder&) = delete;
    bool ok() const { return is_open_; }
    const std::string& error() const { return error_; }
    std::uint32_t codec() const { return codec_; }
    // False, with error(), when the block does not decode.
    bool decode(std::uint32_t unit, DecodedUnit* out);

private:
    diphonedb* db_;
    const tools::UnitCatalogue& catalogue_;
    bool marks_on_fly_;
    std::uint32_t codec_ = 0;
    codec_stream stream_{};
    bool is_open_ = false;
    std::string error_;
    std::unordered_map<std::uint32_t, std::vector<PitchMark>> found_marks_;
};

// Pitch marks found in samples: glottal-cycle marks where the signal is
// periodic, marks at a fixed hop elsewhere (pitch_marks.cpp).
std::vector<PitchMark> find_pitch_marks(const std::int16_t* samples, std::size_t count, int rate_hz);
// The voiced marks (ascending sample positions of glottal cycles) of count
// samples, with unvoiced marks at kUnvoicedHopMs wherever voiced ones leave a gap.
std::vector<PitchMark> complete_marks(const std::vector<std::int32_t>& voiced, std::size_t count, int rate_hz);
inline constexpr double kUnvoicedHopMs = 5.0;

// ---- step 6: concatenation ----------------------------------------------------------------

// A decoded unit placed on the output time line: its start, boundary and end
// map to these output times (seconds).
struct PlacedUnit {
    const DecodedUnit* unit;
    double start_s;
    double boundary_s;
    double end_s;
};
// Pitch-synchronous overlap-add of the placed units (in time order, each
// starting where the previous one ends) into out, which holds the whole
// utterance (its length sets the output's end). Voiced grains are spaced by
// the contour's period; unvoiced ones keep their stored spacing.
void overlap_add(const std::vector<PlacedUnit>& units, const PitchContour& contour, int rate_hz,
                 std::vector<float>* out);

// ---- step 7 and the driver ------------------------------------------------------------------

// Resamples 16-bit audio from one rate to another (windowed-sinc interpolation).
std::vector<std::int16_t> resample(const std::vector<std::int16_t>& in, int from_hz, int to_hz);

// Cuts a long text (ISO-8859-15) into sentences spoken one by one.
std::vector<std::string> split_sentences(const std::string& latin9_text);

// ---- the picture (plot.cpp, spectrogram.cpp) ----

struct PlotSegment {
    std::string name;
    double start_s, end_s;
};
struct PlotInput {
    std::vector<std::int16_t> samples;
    int rate_hz = 16000;
    std::vector<PlotSegment> segments;              // on the samples' time line
    std::vector<std::pair<double, float>> f0_hz;    // the pitch targets (time, Hz) where voiced
    std::string title;                               // UTF-8
};
// Draws the waveform, a spectrogram and the pitch contour with the segment
// labels into a PNG file, through gnuplot. False, with the reason, when
// gnuplot is missing or fails.
bool write_plot(const PlotInput& input, const std::string& png_path, std::string* error);
// Magnitudes in dB of a short-time Fourier transform: one row per hop of
// hop_ms, bin_count bins from 0 Hz to the Nyquist frequency.
std::vector<std::vector<float>> spectrogram(const std::vector<std::int16_t>& samples, int rate_hz, double window_ms,
                                            double hop_ms, int* bin_count);

// Seconds spent in each stage, summed over the sentences spoken.
struct StageTimes {
    double front_end_s = 0;      // steps 1 and 2
    double durations_s = 0;      // step 3
    double graph_s = 0;          // segment descriptions and "diphone_graph_func"
    double search_s = 0;         // target costs, join costs and the search
    double decoding_s = 0;       // step 5
    double concatenation_s = 0;  // the pitch contour and the overlap-add
    double total_s() const {
        return front_end_s + durations_s + graph_s + search_s + decoding_s + concatenation_s;
    }
};

// One spoken sentence.
struct SentenceResult {
    std::string text;            // ISO-8859-15
    Timeline timeline;
    PitchContour contour;
    SearchResult search;
    std::vector<std::int16_t> samples;  // at the database's sample rate
};

// The voice as a host holds it: the plug-in's language record, the registered
// voice with the host's join cost functions and search-mark distance, the unit
// catalogue and a codec stream.
class Synthesizer {
public:
    // Registers the voice of the database path (a file or a directory).
    Synthesizer(const testhost::Plugin& plugin, const std::string& voice_path, const std::string& language_code);
    ~Synthesizer();
    Synthesizer(const Synthesizer&) = delete;
    Synthesizer& operator=(const Synthesizer&) = delete;
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    int sample_rate() const { return sample_rate_; }
    std::uint32_t codec() const;
    bool has_marks_on_fly() const { return marks_on_fly_; }
    const tools::UnitCatalogue& catalogue() const { return catalogue_; }
    // The search's settings, read from the voice ("viterbi_beam", "blacklist"); a host may change them.
    SearchSettings& search_settings() { return search_settings_; }

    // Speaks one sentence (ISO-8859-15). False, with error(), when a stage fails.
    bool speak(const std::string& latin9_text, SentenceResult* out);
    const StageTimes& times() const { return times_; }

private:
    const testhost::Plugin& plugin_;
    std::unique_ptr<testhost::Language> language_;
    voice* voice_ = nullptr;
    const phoneset* phoneset_ = nullptr;
    tools::UnitCatalogue catalogue_;
    std::unique_ptr<UnitDecoder> decoder_;
    SearchSettings search_settings_;
    int sample_rate_ = 0;
    bool marks_on_fly_ = false;
    std::string error_;
    StageTimes times_;
};

}  // namespace brisela::say
