// The rule model's factors, applied to one segment in its utterance.
#include "tools/train-durations/rule_model.h"

#include <algorithm>
#include <cstring>

#include "core/core.h"

namespace brisela::train {
using namespace core;

// Most entries are multipliers on the phone's mean. per_extra_word_syllable is subtracted per
// syllable instead, polysyllabic_floor bounds that result, and the last two bound the whole
// product.
const RuleFactors kRuleFactors = {
    .stressed_vowel = 1.25,
    .stressed_onset = 1.08,
    .final_vowel = 1.40,
    .final_consonant = 1.20,
    .sentence_final_extra = 1.10,
    .penult_vowel = 1.06,
    .prepausal = 1.15,
    .word_initial_onset = 1.06,
    .closed_syllable_vowel = 0.92,
    .per_extra_segment = 0.96,
    .second_onset_consonant = 0.80,
    .per_extra_word_syllable = 0.03,
    .polysyllabic_floor = 0.85,
    .function_word = 0.90,
    .vowel_before_voiced = 1.05,
    .vowel_before_voiceless = 0.97,
    .min_of_mean = 0.4,
    .max_of_mean = 3.0,
};

namespace {

bool is_vowel(const item* seg) { return std::strcmp(path_string(seg, "ph_vc"), "+") == 0; }
// Accepts null, so the last segment of an utterance can be asked about its missing successor.
bool named(const item* i, const char* name) { return i && std::strcmp(path_string(i, "name"), name) == 0; }

int count_daughters(const item* parent) {
    int n = 0;
    for (item* d = item_down(parent); d; d = item_following(d)) ++n;
    return n;
}

// Whether a syllable (any relation) is the last of its phrase.
bool is_phrase_final(const item* syl) {
    item* s = item_in(syl, "SylStructure");
    // Two conditions: the syllable is the last of its word, and below, the word is the last of its
    // phrase.
    if (!s || item_following(s)) return false;
    item* w = item_in(path_item(s, "parent"), "Phrase");
    return w && !item_following(w);
}

}  // namespace

// Multiplies all factors that apply into f, then clamps once at the end, so the order of the steps
// does not matter beyond rounding.
double rule_duration_ms(const item* segment, double mean_ms) {
    const RuleFactors& k = kRuleFactors;
    item* seg = item_in(segment, "SylStructure");
    item* syl = path_item(seg, "parent");
    double f = 1.0;
    // Without a syllable no rule can be applied, and the plain mean is returned.
    if (!syl) return mean_ms;
    item* word = path_item(syl, "parent");

    // Position of the segment against its syllable's vowels.
    int index = 0, position = -1, first_vowel = -1, last_vowel = -1;
    for (item* d = item_down(syl); d; d = item_following(d), ++index) {
        if (d == seg) position = index;
        if (is_vowel(d)) {
            if (first_vowel < 0) first_vowel = index;
            last_vowel = index;
        }
    }
    // After the loop index has counted all segments of the syllable.
    int size = index;
    bool vowel = is_vowel(seg);
    // A syllable without a vowel counts as all onset. In t-r-e-n first_vowel is 2, so positions 0
    // and 1 are onset and 3 is not.
    bool onset = first_vowel < 0 || position < first_vowel;
    bool stressed = path_int(syl, "stress") > 0;

    if (stressed) f *= vowel ? k.stressed_vowel : (onset ? k.stressed_onset : 1.0);
    if (is_phrase_final(syl)) {
        f *= vowel ? k.final_vowel : k.final_consonant;
        if (std::strcmp(path_string(word, "R:Phrase.parent.name"), "BB") == 0) f *= k.sentence_final_extra;
    } else if (vowel) {
        // The Syllable relation is followed here, so the next syllable may belong to another word.
        item* next_syl = item_following(item_in(syl, "Syllable"));
        if (next_syl && is_phrase_final(next_syl)) f *= k.penult_vowel;
    }
    item* next_seg = item_following(item_in(segment, "Segment"));
    if (named(next_seg, "pau")) f *= k.prepausal;
    if (!vowel && onset && !item_preceding(item_in(syl, "SylStructure"))) f *= k.word_initial_onset;
    if (vowel && last_vowel >= 0 && last_vowel < size - 1) f *= k.closed_syllable_vowel;
    // Two segments are free: a syllable of four gives 0.96 * 0.96 = 0.9216.
    for (int extra = size - 2; extra > 0; --extra) f *= k.per_extra_segment;
    if (!vowel && first_vowel == 2 && position == 1) f *= k.second_onset_consonant;
    int word_syllables = count_daughters(word);
    // Three syllables give 0.94; from six on the floor of 0.85 holds.
    f *= std::max(k.polysyllabic_floor, 1.0 - k.per_extra_word_syllable * (word_syllables - 1));
    if (!stressed && std::strcmp(path_string(word, "gpos"), "content") != 0) f *= k.function_word;
    if (vowel && next_seg && !named(next_seg, "pau") && !is_vowel(next_seg)) {
        f *= std::strcmp(path_string(next_seg, "ph_cvox"), "+") == 0 ? k.vowel_before_voiced : k.vowel_before_voiceless;
    }
    // With a mean of 80 ms the result stays between 32 and 240 ms, however many factors pile up.
    f = std::clamp(f, k.min_of_mean, k.max_of_mean);
    return mean_ms * f;
}

}  // namespace brisela::train
