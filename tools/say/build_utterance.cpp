// Steps 1 to 3 of a synthesis request, the host's side: a text becomes an
// utterance (tokens, words, word classes, phrases, syllables and segments,
// post-lexical rules, end tones) through the language's installed
// functions, and the voice's duration function times it.
#include <cstring>
#include <string>

#include "core/core.h"
#include "tools/say/say.h"
#include "tools/testhost/host_tokens.h"
#include "tools/testhost/host_utterance.h"
#include "tools/testhost/testhost.h"

namespace brisela::say {
using namespace core;

namespace {

template <class Fn>
Fn language_function(const language* lang, const char* name, int type_id) {
    val* v = lang && lang->feats ? features_get(lang->feats, name) : nullptr;
    return value_type(v) == type_id ? reinterpret_cast<Fn>(v->second.object) : nullptr;
}

relation* ensure_relation(utterance* u, const char* name) {
    relation* r = testhost::relation_of(u, name);
    return r ? r : testhost::relation_new(u, name);
}

}  // namespace

bool build_utterance(utterance* u, const char* latin9_text, language* lang, std::string* error) {
    auto to_words = language_function<ItemFn>(lang, "tokentowords_func", kTypeItemFunc);
    auto to_segments = language_function<ItemFn>(lang, "wordtosegments_func", kTypeItemFunc);
    auto postlex = language_function<UttFn>(lang, "postlex_func", kTypeUttFunc);
    auto end_tone = language_function<ItemFn>(lang, "phrasesylendtone_func", kTypeItemFunc);
    val* gpos_val = lang && lang->ffuncs ? features_get(lang->ffuncs, "gpos") : nullptr;
    auto gpos = value_type(gpos_val) == kTypeFFunc ? reinterpret_cast<FeatureFn>(gpos_val->second.object) : nullptr;
    if (!to_words || !to_segments || !postlex || !end_tone || !gpos) {
        *error = "the language lacks one of tokentowords_func, wordtosegments_func, postlex_func, "
                 "phrasesylendtone_func and the feature function gpos";
        return false;
    }
    // Pauses and phrases reach no language record: the utterance carries the
    // phone set and the language code for them.
    for (const char* name : {"phoneset", "language_code"})
        if (val* v = features_get(lang->feats, name)) features_set(u->feats, name, v);

    // Step 1: tokens cut with the language's "text_" sets, each token's words under it.
    testhost::append_tokens(u, latin9_text, lang);
    relation* tokens = ensure_relation(u, "Token");
    relation* words = ensure_relation(u, "Word");
    relation* structure = ensure_relation(u, "SylStructure");
    for (item* t = tokens->head; t; t = t->next) {
        val* list = to_words(t);
        for (const val* c = list; c; c = c->second.tail) {
            if (value_type(c->first.head) != kTypeString) continue;
            item* w = testhost::relation_append(words);
            item_feature_set_string(w, "name", value_as_string(c->first.head));
            testhost::item_append_daughter(t, w);
            testhost::relation_append(structure, w);
        }
        value_release(list);
    }

    // Step 2: word classes; phrases from punctuation, in "Phrase" and "PhrPun".
    for (item* w = words->head; w; w = w->next) {
        val* v = gpos(w);
        item_feature_set_string(w, "gpos", value_type(v) == kTypeString ? value_as_string(v) : "content");
    }
    testhost::group_phrases(u);
    relation* phrases = testhost::relation_of(u, "Phrase");

    // Syllables and segments from each word's phone list, a pause at both
    // ends and after every phrase that more words follow.
    ensure_relation(u, "Syllable");
    testhost::append_pause(u);
    for (item* p = phrases->head; p; p = p->next) {
        for (item* w = item_down(p); w; w = w->next) {
            val* phones = to_segments(w);
            testhost::append_syllables(u, w, phones);
            value_release(phones);
        }
        testhost::append_pause(u);
    }
    if (!phrases->head) testhost::append_pause(u);

    postlex(u);
    testhost::assign_end_tones(u, lang);
    return true;
}

bool time_utterance(utterance* u, const voice* v, std::string* error) {
    val* fn = features_get(v->feats, "duration_func");
    if (value_type(fn) != kTypeUttFunc) {
        *error = "the voice has no duration_func";
        return false;
    }
    for (const char* name : {"zdur_cart", "dur_cart", "dur_stats", "pause_start_len", "pause_end_len",
                             "pause_base_len", "break_dur_model", "break_dur_cart"}) {
        if (val* s = features_get(v->feats, name)) features_set(u->feats, name, s);
    }
    reinterpret_cast<UttFn>(fn->second.object)(u);
    return true;
}

}  // namespace brisela::say
