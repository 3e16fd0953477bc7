// The language's feature functions: questions that trees and rules ask about
// an item's context by name ("word_num_syls", "ssyl_in", "ph_vc", ...). Path
// evaluation finds them in the language's feature-function set before the
// item's stored features.
//
// Every answer is a constant val (counts "0".."19", yes/no "1"/"0", the few
// words below) or a val held by an item, so a question allocates nothing and
// the caller never owns the answer. The one exception is "segment_duration",
// whose difference of two times has no constant: see segment_duration.
#include <cstring>
#include <iterator>

#include "core/core.h"
#include "phonology/phonology.h"

namespace brisela::phonology {
namespace {
using namespace core;

// Answer words, constant cells that callers may share and release harmlessly.
constinit val kEmpty = make_const_string_cell("");
constinit val kOnset = make_const_string_cell("onset");
constinit val kCoda = make_const_string_cell("coda");
constinit val kSingle = make_const_string_cell("single");
constinit val kInitial = make_const_string_cell("initial");
constinit val kMid = make_const_string_cell("mid");
constinit val kFinal = make_const_string_cell("final");

// Counts saturate here; walking further cannot change the answer.
constexpr int kCountCap = 19;

val* yes_no(bool yes) { return const_string_value(yes ? 1 : 0); }
val* count_value(int n) { return const_string_value(n); }

// The text of a string feature, none when absent or not a string.
const char* string_feature(const item* i, const char* name) {
    const val* v = item_feature(i, name);
    return value_type(v) == kTypeString ? v->second.string_value : nullptr;
}

bool feature_is(const item* i, const char* name, const char* text) {
    const char* s = string_feature(i, name);
    return s && std::strcmp(s, text) == 0;
}

// Stressed: int feature "stress" above 0 (missing reads as unstressed).
bool is_stressed(const item* syl) {
    const val* v = item_feature(syl, "stress");
    return v && value_as_int(v) > 0;
}

// A label other than "NONE" under "accent" or "endtone".
bool has_label(const item* syl, const char* name) {
    const val* v = item_feature(syl, name);
    if (!v) return false;
    return !(value_type(v) == kTypeString && v->second.string_value &&
             std::strcmp(v->second.string_value, "NONE") == 0);
}
bool is_accented(const item* syl) { return has_label(syl, "accent") || has_label(syl, "endtone"); }

int count_daughters(const item* parent) {
    int n = 0;
    for (const item* d = item_down(parent); d && n < kCountCap; d = item_following(d)) ++n;
    return n;
}

int count_preceding(const item* i) {
    int n = 0;
    for (const item* p = item_preceding(i); p && n < kCountCap; p = item_preceding(p)) ++n;
    return n;
}

// Counts the items after `from` (forwards or backwards), up to and including
// the bound `to`, that pass `test` (all when test is none); `from` itself is
// never counted, and from == to counts nothing. Items are compared as things,
// so a bound in another relation works. A bound that is never met (for
// example none, when its path failed) lets the walk run to the end.
int count_towards(const item* from, const item* to, bool forwards, bool (*test)(const item*)) {
    int n = 0;
    for (const item* p = from; p && !item_same_thing(p, to) && n < kCountCap;) {
        p = forwards ? item_following(p) : item_preceding(p);
        if (p && (!test || test(p))) ++n;
    }
    return n;
}

// ---- the phone set and phone features of segments ----

const char* raw_name(const item* seg) { return string_feature(seg, "name"); }

// Phone features read the raw "name": "e1" is no phone and answers "0".
val* segment_phone_feature(const phoneset* ps, const item* seg, const char* feature) {
    const char* name = raw_name(seg);
    return name ? phone_feature(ps, name, feature) : value_default_zero();
}

bool segment_feature_is(const phoneset* ps, const item* seg, const char* feature, const char* text) {
    return std::strcmp(value_as_string(segment_phone_feature(ps, seg, feature)), text) == 0;
}
bool segment_is_vowel(const phoneset* ps, const item* seg) { return segment_feature_is(ps, seg, "vc", "+"); }

val* phone_feature_of(item* seg, const char* feature, PathMemo* memo) {
    if (!seg) return nullptr;
    return segment_phone_feature(phoneset_of_item(seg, memo), seg, feature);
}

// ---- syllable structure ----

item* syllable_structure(const item* i) { return item_in(i, "SylStructure"); }
// The syllable (in "SylStructure") above a segment.
item* syllable_of_segment(const item* seg, PathMemo* memo) { return item_up(syllable_structure(seg), memo); }

// Onset: the syllable's segments from the first forwards, up to its first vowel.
bool onset_has_ctype(const item* syl, const item* asker, const char* ctype, PathMemo* memo) {
    const item* seg = item_down(syl);
    if (!seg) return false;
    const phoneset* ps = phoneset_of_item(asker, memo);
    for (; seg && !segment_is_vowel(ps, seg); seg = item_following(seg))
        if (segment_feature_is(ps, seg, "ctype", ctype)) return true;
    return false;
}

// Coda: the syllable's segments from the last backwards, down to its last vowel.
bool coda_has_ctype(const item* syl, const item* asker, const char* ctype, PathMemo* memo) {
    const item* seg = item_down_last(syl);
    if (!seg) return false;
    const phoneset* ps = phoneset_of_item(asker, memo);
    for (; seg && !segment_is_vowel(ps, seg); seg = item_preceding(seg))
        if (segment_feature_is(ps, seg, "ctype", ctype)) return true;
    return false;
}

// ---- phrases ----

// "1" unless the word is the last of a "B" ("3") or "BB" ("4") phrase.
val* word_break_of(const item* word) {
    const item* in_phrase = item_in(word, "Phrase");
    if (!in_phrase || item_following(in_phrase)) return const_string_value(1);
    const item* phrase = item_up(in_phrase);
    if (feature_is(phrase, "name", "BB")) return const_string_value(4);
    if (feature_is(phrase, "name", "B")) return const_string_value(3);
    return const_string_value(1);
}

// Syllables counted from S towards the phrase's first or last syllable.
val* phrase_syllable_count(item* i, const char* bound_path, bool forwards, bool (*test)(const item*)) {
    const item* s = item_in(i, "Syllable");
    const item* bound = path_item(i, bound_path);
    return count_value(count_towards(s, bound, forwards, test));
}

constexpr char kPhraseFirstSyl[] = "R:SylStructure.parent.R:Phrase.parent.daughter.R:SylStructure.daughter";
constexpr char kPhraseLastSyl[] = "R:SylStructure.parent.R:Phrase.parent.daughtern.R:SylStructure.daughtern";
constexpr char kPuncFirstSyl[] = "R:SylStructure.parent.R:PhrPun.parent.daughter.R:SylStructure.daughter";
constexpr char kPuncLastSyl[] = "R:SylStructure.parent.R:PhrPun.parent.daughtern.R:SylStructure.daughtern";

int phrase_syllables(const item* phrase) {
    int n = 0;
    for (const item* w = item_down(phrase); w && n < kCountCap; w = item_following(w))
        n += count_daughters(syllable_structure(w));
    return n;
}

// Distance to the nearest syllable before or after S that passes `test`,
// or -1 when there is none.
int distance_to(const item* i, bool forwards, bool (*test)(const item*)) {
    int d = 0;
    for (const item* p = item_in(i, "Syllable"); p;) {
        p = forwards ? item_following(p) : item_preceding(p);
        ++d;
        if (p && test(p)) return d;
    }
    return -1;
}

// Syllables between S and the nearest one before or after it that passes
// `test`; all of them up to the end when none does.
int syllables_before_hit(const item* i, bool forwards, bool (*test)(const item*)) {
    int n = 0;
    const item* s = item_in(i, "Syllable");
    for (const item* p = s ? (forwards ? item_following(s) : item_preceding(s)) : nullptr;
         p && !test(p) && n < kCountCap; p = forwards ? item_following(p) : item_preceding(p))
        ++n;
    return n;
}

}  // namespace

extern "C" {

// A function that finds the phone set or the language record, or evaluates a
// path, has a form that takes the memo of the evaluation asking it
// (kMemoFeatures below); its entry point, which a host calls, passes none.

// ---- 1-8, 57: phone features of a segment's raw name ----
static val* ph_vc_in(item* i, PathMemo* m) { return phone_feature_of(i, "vc", m); }
static val* ph_vlng_in(item* i, PathMemo* m) { return phone_feature_of(i, "vlng", m); }
static val* ph_vheight_in(item* i, PathMemo* m) { return phone_feature_of(i, "vheight", m); }
static val* ph_vfront_in(item* i, PathMemo* m) { return phone_feature_of(i, "vfront", m); }
static val* ph_vrnd_in(item* i, PathMemo* m) { return phone_feature_of(i, "vrnd", m); }
static val* ph_ctype_in(item* i, PathMemo* m) { return phone_feature_of(i, "ctype", m); }
static val* ph_cplace_in(item* i, PathMemo* m) { return phone_feature_of(i, "cplace", m); }
static val* ph_cvox_in(item* i, PathMemo* m) { return phone_feature_of(i, "cvox", m); }
static val* ph_vcar_in(item* i, PathMemo* m) { return phone_feature_of(i, "vcar", m); }
static val* ph_vc(item* i) { return ph_vc_in(i, nullptr); }
static val* ph_vlng(item* i) { return ph_vlng_in(i, nullptr); }
static val* ph_vheight(item* i) { return ph_vheight_in(i, nullptr); }
static val* ph_vfront(item* i) { return ph_vfront_in(i, nullptr); }
static val* ph_vrnd(item* i) { return ph_vrnd_in(i, nullptr); }
static val* ph_ctype(item* i) { return ph_ctype_in(i, nullptr); }
static val* ph_cplace(item* i) { return ph_cplace_in(i, nullptr); }
static val* ph_cvox(item* i) { return ph_cvox_in(i, nullptr); }
val* ph_vcar(item* i) { return ph_vcar_in(i, nullptr); }

// ---- 9-11: words ----
static val* word_num_syls(item* i) { return count_value(count_daughters(syllable_structure(i))); }

static val* word_break(item* i) { return word_break_of(i); }

// The token's "punc" val for the token's last word (held by the token).
static val* word_punc_in(item* i, PathMemo* m) {
    const item* in_token = item_in(i, "Token");
    if (!in_token) return value_default_zero();
    if (item_following(in_token)) return &kEmpty;
    return path_value(item_up(in_token, m), "punc", m);
}
static val* word_punc(item* i) { return word_punc_in(i, nullptr); }

// ---- 12-19: syllables counted within the phrase and the punctuation phrase ----
static val* ssyl_in(item* i) { return phrase_syllable_count(i, kPhraseFirstSyl, false, is_stressed); }
static val* ssyl_out(item* i) { return phrase_syllable_count(i, kPhraseLastSyl, true, is_stressed); }
static val* syl_in(item* i) { return phrase_syllable_count(i, kPhraseFirstSyl, false, nullptr); }
static val* syl_out(item* i) { return phrase_syllable_count(i, kPhraseLastSyl, true, nullptr); }
static val* ssyl_in_punc(item* i) { return phrase_syllable_count(i, kPuncFirstSyl, false, is_stressed); }
static val* ssyl_out_punc(item* i) { return phrase_syllable_count(i, kPuncLastSyl, true, is_stressed); }
static val* syl_in_punc(item* i) { return phrase_syllable_count(i, kPuncFirstSyl, false, nullptr); }
static val* syl_out_punc(item* i) { return phrase_syllable_count(i, kPuncLastSyl, true, nullptr); }

// ---- 20-25: syllable shape and accents ----
static val* syl_break(item* i) {
    const item* s = syllable_structure(i);
    if (s && item_following(s)) return const_string_value(0);
    const item* word = item_up(s);
    return word ? word_break_of(word) : const_string_value(1);
}

static val* syl_onsetsize_in(item* i, PathMemo* m) {
    const item* seg = item_down(syllable_structure(i));
    if (!seg) return count_value(0);
    const phoneset* ps = phoneset_of_item(i, m);
    int n = 0;
    for (; seg && !segment_is_vowel(ps, seg) && n < kCountCap; seg = item_following(seg)) ++n;
    return count_value(n);
}
static val* syl_onsetsize(item* i) { return syl_onsetsize_in(i, nullptr); }

static val* syl_codasize_in(item* i, PathMemo* m) {
    const item* seg = item_down_last(syllable_structure(i));
    if (!seg) return count_value(0);
    const phoneset* ps = phoneset_of_item(i, m);
    int n = 0;
    for (; seg && !segment_is_vowel(ps, seg) && n < kCountCap; seg = item_preceding(seg)) ++n;
    return count_value(n);
}
static val* syl_codasize(item* i) { return syl_codasize_in(i, nullptr); }

static val* accented(item* i) { return yes_no(is_accented(i)); }

// S being the phrase's first (last) syllable answers "0" by itself: the walk
// starts on its bound.
static val* asyl_in(item* i) { return phrase_syllable_count(i, kPhraseFirstSyl, false, is_accented); }
static val* asyl_out(item* i) { return phrase_syllable_count(i, kPhraseLastSyl, true, is_accented); }

// ---- 26-35: a segment's place in its syllable ----
static val* seg_coda_fric_in(item* i, PathMemo* m) {
    return yes_no(coda_has_ctype(syllable_of_segment(i, m), i, "f", m));
}
static val* seg_onset_fric_in(item* i, PathMemo* m) {
    return yes_no(onset_has_ctype(syllable_of_segment(i, m), i, "f", m));
}
// Ctype "s" belongs to no phone of this set: the two stop questions answer "0".
static val* seg_coda_stop_in(item* i, PathMemo* m) {
    return yes_no(coda_has_ctype(syllable_of_segment(i, m), i, "s", m));
}
static val* seg_onset_stop_in(item* i, PathMemo* m) {
    return yes_no(onset_has_ctype(syllable_of_segment(i, m), i, "s", m));
}
static val* seg_coda_nasal_in(item* i, PathMemo* m) {
    return yes_no(coda_has_ctype(syllable_of_segment(i, m), i, "n", m));
}
static val* seg_onset_nasal_in(item* i, PathMemo* m) {
    return yes_no(onset_has_ctype(syllable_of_segment(i, m), i, "n", m));
}
// The glide questions answer for rhotics, then laterals.
static val* seg_coda_glide_in(item* i, PathMemo* m) {
    const item* syl = syllable_of_segment(i, m);
    return yes_no(coda_has_ctype(syl, i, "r", m) || coda_has_ctype(syl, i, "l", m));
}
static val* seg_onset_glide_in(item* i, PathMemo* m) {
    const item* syl = syllable_of_segment(i, m);
    return yes_no(onset_has_ctype(syl, i, "r", m) || onset_has_ctype(syl, i, "l", m));
}

static val* seg_onsetcoda_in(item* i, PathMemo* m) {
    const item* s = syllable_structure(i);
    if (!s) return &kCoda;
    const phoneset* ps = phoneset_of_item(i, m);
    for (const item* p = item_following(s); p; p = item_following(p))
        if (segment_is_vowel(ps, p)) return &kOnset;
    return &kCoda;
}
static val* seg_coda_fric(item* i) { return seg_coda_fric_in(i, nullptr); }
static val* seg_onset_fric(item* i) { return seg_onset_fric_in(i, nullptr); }
static val* seg_coda_stop(item* i) { return seg_coda_stop_in(i, nullptr); }
static val* seg_onset_stop(item* i) { return seg_onset_stop_in(i, nullptr); }
static val* seg_coda_nasal(item* i) { return seg_coda_nasal_in(i, nullptr); }
static val* seg_onset_nasal(item* i) { return seg_onset_nasal_in(i, nullptr); }
static val* seg_coda_glide(item* i) { return seg_coda_glide_in(i, nullptr); }
static val* seg_onset_glide(item* i) { return seg_onset_glide_in(i, nullptr); }
static val* seg_onsetcoda(item* i) { return seg_onsetcoda_in(i, nullptr); }

static val* pos_in_syl(item* i) { return count_value(count_preceding(syllable_structure(i))); }

// ---- 36-43: syllables in words and in the utterance ----
static val* position_type(item* i) {
    const item* s = syllable_structure(i);
    if (!s) return &kSingle;
    bool has_prev = item_preceding(s) != nullptr, has_next = item_following(s) != nullptr;
    if (has_prev && has_next) return &kMid;
    if (has_next) return &kInitial;
    if (has_prev) return &kFinal;
    return &kSingle;
}

static val* sub_phrases(item* i) {
    int n = 0;
    for (const item* p = path_item(i, "R:SylStructure.parent.R:Phrase.parent.p"); p && n < kCountCap;
         p = item_preceding(p))
        ++n;
    return count_value(n);
}

static val* last_accent(item* i) { return count_value(syllables_before_hit(i, false, is_accented)); }
static val* next_accent(item* i) { return count_value(syllables_before_hit(i, true, is_accented)); }

static val* syl_final(item* i) {
    const item* s = syllable_structure(i);
    return yes_no(!s || !item_following(s));
}

// The "name" val of the syllable's first vowel, held by that segment.
static val* syl_vowel_in(item* i, PathMemo* m) {
    const item* seg = item_down(syllable_structure(i));
    if (!seg) return value_default_zero();
    const phoneset* ps = phoneset_of_item(i, m);
    for (; seg; seg = item_following(seg))
        if (segment_is_vowel(ps, seg)) return item_feature(seg, "name");
    return value_default_zero();
}
static val* syl_vowel(item* i) { return syl_vowel_in(i, nullptr); }

// The difference of two times is no constant and lives nowhere, so it is kept
// on the segment itself under the question's own name: the function shadows
// that stored feature in every path, the segment holds the val's reference
// (it goes with the utterance), and asking again returns the same val without
// allocating: with unchanged times as it is, with new times updated in place
// when only the segment holds it. Only the first question of a segment
// allocates (the val and its place among the segment's features), because no
// constant val holds an arbitrary time and nothing else lives as long as the
// segment. A caller therefore never owns the answer, whether it comes through
// a tree's answer cache or through path_value. The first segment answers with
// its own "end" val.
static val* segment_duration(item* i) {
    item* seg = item_in(i, "Segment");
    if (!seg) return value_default_zero();
    val* end = item_feature(seg, "end");
    const item* prev = item_preceding(seg);
    if (!prev) return end;
    val* prev_end = item_feature(prev, "end");
    if (!end || !prev_end) return value_default_zero();
    float duration = value_as_float(end) - value_as_float(prev_end);
    val* held = item_feature(seg, "segment_duration");
    if (value_type(held) == kTypeFloat && held->second.float_value == duration) return held;
    if (value_type(held) == kTypeFloat && held->first.atom.ref_count == 1) {
        held->second.float_value = duration;
        return held;
    }
    item_feature_set_float(seg, "segment_duration", duration);
    return item_feature(seg, "segment_duration");
}

static val* syl_num_phones(item* i) { return const_int_value(count_daughters(syllable_structure(i))); }

// ---- 44-52: phrases (a word answers for its own "Phrase" item) ----
static val* phrase_num_words(item* i) { return count_value(count_daughters(item_in(i, "Phrase"))); }
static val* punc_phrase_num_words(item* i) { return count_value(count_daughters(item_in(i, "PhrPun"))); }
static val* phrase_num_syls(item* i) { return count_value(phrase_syllables(item_in(i, "Phrase"))); }
static val* punc_phrase_num_syls(item* i) { return count_value(phrase_syllables(item_in(i, "PhrPun"))); }

static val* num_phrases(item* i) {
    const item* p = item_in(i, "Phrase");
    if (!p) return count_value(0);
    return count_value(1 + count_preceding(p) + count_towards(p, nullptr, true, nullptr));
}

static val* pos_in_word_in(item* i, PathMemo* m) {
    const item* s = syllable_structure(i);
    int n = 0;
    // The path "parent.daughter", step by step.
    for (const item* p = item_down(item_up(s, m)); p && !item_same_thing(p, s) && n < kCountCap; p = item_following(p))
        ++n;
    return count_value(n);
}
static val* pos_in_word(item* i) { return pos_in_word_in(i, nullptr); }

static val* pos_in_phrase(item* i) { return count_value(count_preceding(item_in(i, "Phrase"))); }
static val* punc_pos_in_phrase(item* i) { return count_value(count_preceding(item_in(i, "PhrPun"))); }
static val* pos_in_utt(item* i) { return count_value(count_preceding(item_in(i, "Phrase"))); }

// ---- 53-55 ----
static val* ssyl_from(item* i) {
    int d = distance_to(i, false, is_stressed);
    return count_value(d < 0 ? 0 : d);
}
static val* ssyl_to(item* i) {
    int d = distance_to(i, true, is_stressed);
    return count_value(d < 0 ? 0 : d);
}

// The stored val of the language's, else the utterance's, "language_code".
static val* language_code_in(item* i, PathMemo* m) {
    val* v = nullptr;
    if (const language* lang = m ? m->language_of(i) : lang_dat_core_data_of(i)) v = features_get(lang->feats, "language_code");
    if (!v) {
        if (const utterance* u = item_owner_utterance(i)) v = features_get(u->feats, "language_code");
    }
    return v ? v : value_default_zero();
}
static val* language_code(item* i) { return language_code_in(i, nullptr); }

}  // extern "C"

namespace {

struct FeatureFunctionRow {
    const char* name;
    FeatureFn fn;
};

// Registration order; "gpos" and "ph_vcar" follow, registered by the language init.
constexpr FeatureFunctionRow kFeatureFunctions[] = {
    {"ph_vc", ph_vc},                                   /*  1 */
    {"ph_vlng", ph_vlng},                               /*  2 */
    {"ph_vheight", ph_vheight},                         /*  3 */
    {"ph_vfront", ph_vfront},                           /*  4 */
    {"ph_vrnd", ph_vrnd},                               /*  5 */
    {"ph_ctype", ph_ctype},                             /*  6 */
    {"ph_cplace", ph_cplace},                           /*  7 */
    {"ph_cvox", ph_cvox},                               /*  8 */
    {"word_num_syls", word_num_syls},                   /*  9 */
    {"word_break", word_break},                         /* 10 */
    {"word_punc", word_punc},                           /* 11 */
    {"ssyl_in", ssyl_in},                               /* 12 */
    {"ssyl_out", ssyl_out},                             /* 13 */
    {"syl_in", syl_in},                                 /* 14 */
    {"syl_out", syl_out},                               /* 15 */
    {"ssyl_in_punc", ssyl_in_punc},                     /* 16 */
    {"ssyl_out_punc", ssyl_out_punc},                   /* 17 */
    {"syl_in_punc", syl_in_punc},                       /* 18 */
    {"syl_out_punc", syl_out_punc},                     /* 19 */
    {"syl_break", syl_break},                           /* 20 */
    {"syl_onsetsize", syl_onsetsize},                   /* 21 */
    {"syl_codasize", syl_codasize},                     /* 22 */
    {"accented", accented},                             /* 23 */
    {"asyl_in", asyl_in},                               /* 24 */
    {"asyl_out", asyl_out},                             /* 25 */
    {"seg_coda_fric", seg_coda_fric},                   /* 26 */
    {"seg_onset_fric", seg_onset_fric},                 /* 27 */
    {"seg_coda_stop", seg_coda_stop},                   /* 28 */
    {"seg_onset_stop", seg_onset_stop},                 /* 29 */
    {"seg_coda_nasal", seg_coda_nasal},                 /* 30 */
    {"seg_onset_nasal", seg_onset_nasal},               /* 31 */
    {"seg_coda_glide", seg_coda_glide},                 /* 32 */
    {"seg_onset_glide", seg_onset_glide},               /* 33 */
    {"seg_onsetcoda", seg_onsetcoda},                   /* 34 */
    {"pos_in_syl", pos_in_syl},                         /* 35 */
    {"position_type", position_type},                   /* 36 */
    {"sub_phrases", sub_phrases},                       /* 37 */
    {"last_accent", last_accent},                       /* 38 */
    {"next_accent", next_accent},                       /* 39 */
    {"syl_final", syl_final},                           /* 40 */
    {"syl_vowel", syl_vowel},                           /* 41 */
    {"segment_duration", segment_duration},             /* 42 */
    {"syl_num_phones", syl_num_phones},                 /* 43 */
    {"phrase_num_words", phrase_num_words},             /* 44 */
    {"punc_phrase_num_words", punc_phrase_num_words},   /* 45 */
    {"phrase_num_syls", phrase_num_syls},               /* 46 */
    {"punc_phrase_num_syls", punc_phrase_num_syls},     /* 47 */
    {"num_phrases", num_phrases},                       /* 48 */
    {"pos_in_word", pos_in_word},                       /* 49 */
    {"pos_in_phrase", pos_in_phrase},                   /* 50 */
    {"punc_pos_in_phrase", punc_pos_in_phrase},         /* 51 */
    {"pos_in_utt", pos_in_utt},                         /* 52 */
    {"ssyl_from", ssyl_from},                           /* 53 */
    {"ssyl_to", ssyl_to},                               /* 54 */
    {"language_code", language_code},                   /* 55 */
};
static_assert(std::size(kFeatureFunctions) == 55);

// Every function of the language, with its memo form (none: the entry point
// serves) and whether its answer stays the same while only "end" times
// change: all but "segment_duration", whose answer is a difference of them.
// A memo finds a function's row by a scan from the top, so "language_code",
// which the item functions ask once per call, each with a new memo, comes
// first; the others follow in registration order.
constexpr MemoFeature kMemoFeatures[] = {
    {language_code, language_code_in, true},
    {ph_vc, ph_vc_in, true},
    {ph_vlng, ph_vlng_in, true},
    {ph_vheight, ph_vheight_in, true},
    {ph_vfront, ph_vfront_in, true},
    {ph_vrnd, ph_vrnd_in, true},
    {ph_ctype, ph_ctype_in, true},
    {ph_cplace, ph_cplace_in, true},
    {ph_cvox, ph_cvox_in, true},
    {word_num_syls, nullptr, true},
    {word_break, nullptr, true},
    {word_punc, word_punc_in, true},
    {ssyl_in, nullptr, true},
    {ssyl_out, nullptr, true},
    {syl_in, nullptr, true},
    {syl_out, nullptr, true},
    {ssyl_in_punc, nullptr, true},
    {ssyl_out_punc, nullptr, true},
    {syl_in_punc, nullptr, true},
    {syl_out_punc, nullptr, true},
    {syl_break, nullptr, true},
    {syl_onsetsize, syl_onsetsize_in, true},
    {syl_codasize, syl_codasize_in, true},
    {accented, nullptr, true},
    {asyl_in, nullptr, true},
    {asyl_out, nullptr, true},
    {seg_coda_fric, seg_coda_fric_in, true},
    {seg_onset_fric, seg_onset_fric_in, true},
    {seg_coda_stop, seg_coda_stop_in, true},
    {seg_onset_stop, seg_onset_stop_in, true},
    {seg_coda_nasal, seg_coda_nasal_in, true},
    {seg_onset_nasal, seg_onset_nasal_in, true},
    {seg_coda_glide, seg_coda_glide_in, true},
    {seg_onset_glide, seg_onset_glide_in, true},
    {seg_onsetcoda, seg_onsetcoda_in, true},
    {pos_in_syl, nullptr, true},
    {position_type, nullptr, true},
    {sub_phrases, nullptr, true},
    {last_accent, nullptr, true},
    {next_accent, nullptr, true},
    {syl_final, nullptr, true},
    {syl_vowel, syl_vowel_in, true},
    {segment_duration, nullptr, false},
    {syl_num_phones, nullptr, true},
    {phrase_num_words, nullptr, true},
    {punc_phrase_num_words, nullptr, true},
    {phrase_num_syls, nullptr, true},
    {punc_phrase_num_syls, nullptr, true},
    {num_phrases, nullptr, true},
    {pos_in_word, pos_in_word_in, true},
    {pos_in_phrase, nullptr, true},
    {punc_pos_in_phrase, nullptr, true},
    {pos_in_utt, nullptr, true},
    {ssyl_from, nullptr, true},
    {ssyl_to, nullptr, true},
    {gpos, nullptr, true},
    {ph_vcar, ph_vcar_in, true},
};
static_assert(std::size(kMemoFeatures) == std::size(kFeatureFunctions) + 2);

// "segment_duration" keeps its answer on the segment under its own name.
constexpr const char* kWrittenNames[] = {"segment_duration", nullptr};

}  // namespace

MemoFeatures memo_feature_functions() { return {kMemoFeatures, std::size(kMemoFeatures), kWrittenNames}; }

void register_language_feature_functions(features* ffuncs) {
    for (const FeatureFunctionRow& row : kFeatureFunctions) features_set_ffunc(ffuncs, row.name, row.fn);
}

}  // namespace brisela::phonology
