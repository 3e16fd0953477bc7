// The rule model of Spanish segment duration that stands in for recordings:
// a segment's duration is its phone's mean duration scaled by factors for
// stress, phrase-final and pre-pausal lengthening, position in the word and
// syllable complexity. The factors and their sources are listed in README.md
// beside this file; the figures live here, in kRuleFactors.
#pragma once

#include "boundary/utterance.h"

namespace brisela::train {

struct RuleFactors {
    double stressed_vowel;           // vowel of a stressed syllable
    double stressed_onset;           // consonant before the vowel of a stressed syllable
    double final_vowel;              // vowel of a phrase's last syllable
    double final_consonant;          // consonant of a phrase's last syllable
    double sentence_final_extra;     // further, when the phrase is "BB"
    double penult_vowel;             // vowel of a phrase's last but one syllable
    double prepausal;                // the segment right before a pause
    double word_initial_onset;       // consonant before the vowel of a word's first syllable
    double closed_syllable_vowel;    // vowel of a syllable with a coda
    double per_extra_segment;        // every segment, per segment of its syllable beyond two
    double second_onset_consonant;   // second consonant of a two-consonant onset (tr, bl, ...)
    double per_extra_word_syllable;  // subtracted per syllable of the word beyond one ...
    double polysyllabic_floor;       // ... down to this factor
    double function_word;            // segment of an unstressed function word
    double vowel_before_voiced;      // vowel followed by a voiced consonant
    double vowel_before_voiceless;   // vowel followed by a voiceless consonant
    double min_of_mean;              // result clamped into [min_of_mean, max_of_mean] x mean
    double max_of_mean;
};
extern const RuleFactors kRuleFactors;

// Target duration in milliseconds of an ordinary (non-pause) segment of an
// utterance built by the front end, from its phone's mean.
double rule_duration_ms(const item* segment, double mean_ms);

}  // namespace brisela::train
