// The JSON of a spoken sentence, from its timeline and its search.
#include "tools/say/say_json.h"

#include <cmath>

#include "tools/brisela/latin9.h"

namespace brisela::say {

using nlohmann::ordered_json;

// Tokens and phrases hold ranges into t.words, words into t.syllables and syllables into
// t.segments, each as a first index and a count. The loops follow these ranges without checking
// them, so they must lie inside the vectors; a count of 0 gives an empty array. ordered_json keeps
// insertion order, so the order of the assignments is the order of the keys in the output.
nlohmann::ordered_json sentence_json(const SentenceResult& s, double offset_s) {
    const Timeline& t = s.timeline;
    // Text must be converted before it enters the JSON: by default the library throws on dumping a
    // string that is not valid UTF-8, and a lone Latin-9 accent byte is not.
    auto utf8 = [](const std::string& latin9) { return tools::latin9_to_utf8(latin9); };
    ordered_json j;
    // Times in milliseconds, to the microsecond, as every command's JSON gives them.
    auto ms = [](double seconds) { return std::round(seconds * 1e6) / 1e3; };
    j["text"] = utf8(s.text);
    // For example, 0.0123456 s is rounded to 12346 microseconds and written as 12.346.
    j["offset_ms"] = ms(offset_s);
    j["duration_ms"] = ms(t.duration_s());

    ordered_json tokens = ordered_json::array();
    for (const Token& tok : t.tokens) {
        ordered_json words = ordered_json::array();
        for (int w = tok.first_word; w < tok.first_word + tok.word_count; ++w)
            words.push_back(utf8(t.words[std::size_t(w)].name));
        tokens.push_back({{"name", utf8(tok.name)}, {"punc", utf8(tok.punc)},
                          {"prepunctuation", utf8(tok.prepunctuation)}, {"words", words}});
    }
    j["tokens"] = tokens;

    ordered_json phrases = ordered_json::array();
    for (const Phrase& p : t.phrases) {
        ordered_json words = ordered_json::array();
        for (int w = p.first_word; w < p.first_word + p.word_count; ++w)
            words.push_back(utf8(t.words[std::size_t(w)].name));
        // Phrase names and end tones go in unconverted, so they must already be valid UTF-8.
        phrases.push_back({{"name", p.name}, {"endtone", p.endtone}, {"words", words}});
    }
    j["phrases"] = phrases;

    ordered_json words = ordered_json::array();
    for (const Word& w : t.words) {
        ordered_json syllables = ordered_json::array();
        for (int k = w.first_syllable; k < w.first_syllable + w.syllable_count; ++k) {
            const Syllable& syl = t.syllables[std::size_t(k)];
            ordered_json segs = ordered_json::array();
            for (int g = syl.first_segment; g < syl.first_segment + syl.segment_count; ++g)
                segs.push_back(t.segments[std::size_t(g)].name);
            syllables.push_back({{"stress", syl.is_stressed ? 1 : 0}, {"endtone", syl.endtone}, {"segments", segs}});
        }
        words.push_back({{"name", utf8(w.name)}, {"gpos", w.gpos}, {"phrase", w.phrase}, {"syllables", syllables}});
    }
    j["words"] = words;

    ordered_json segments = ordered_json::array();
    // This flat list runs over t.segments itself, so it also holds segments that belong to no
    // syllable.
    for (const Segment& g : t.segments) {
        // Pitch is read once, at the segment's midpoint: 0.120 to 0.200 s is sampled at 0.160 s. A
        // value of 118.26 Hz is written as 118.3, and an unvoiced segment gets null.
        double mid = 0.5 * (g.start_s + g.end_s);
        segments.push_back(
            {{"name", g.name},
             {"start_ms", ms(g.start_s)},
             {"end_ms", ms(g.end_s)},
             {"duration_ms", ms(g.end_s - g.start_s)},
             {"f0_hz", g.is_voiced ? ordered_json(std::round(s.contour.at(mid) * 10) / 10) : ordered_json(nullptr)}});
    }
    j["segments"] = segments;

    ordered_json units = ordered_json::array();
    // Entry k covers the join from segment k to segment k + 1. Where no unit was found, "stored"
    // and "unit" are null, so that kNoUnit is not read as a unit number.
    for (const UnitChoice& c : s.search.choices) {
        units.push_back({{"diphone", c.diphone},
                         {"stored", c.unit == kNoUnit ? ordered_json(nullptr) : ordered_json(c.stored)},
                         {"unit", c.unit == kNoUnit ? ordered_json(nullptr) : ordered_json(c.unit)},
                         {"substitute", c.is_substitute},
                         {"candidate_count", c.candidate_count},
                         {"target_cost", c.target_cost},
                         {"join_cost", c.join_cost},
                         {"cut", c.is_cut}});
    }
    j["units"] = units;
    j["total_cost"] = s.search.total_cost;
    j["gap_count"] = s.search.gap_count;
    return j;
}

}  // namespace brisela::say
