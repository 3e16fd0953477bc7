// Steps 1 to 3 of a synthesis request, the host's side: a text becomes an
// utterance (tokens, words, word classes, phrases, syllables and segments,
// post-lexical rules, end tones) through the language's installed
// functions, and the voice's duration function times it.
#include <cstring>
#include <string>

#include "core/core.h"
#include "tools/say/say.h"
#include "tools/testhost/host_tokens.h"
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

const char* string_feature(const item* i, const char* name) {
    val* v = item_feature(i, name);
    return value_type(v) == kTypeString ? value_as_string(v) : "";
}

// The break after a token, from its punctuation: "BB" at a sentence end, "B"
// at a comma, semicolon or colon, none otherwise.
const char* break_after(const item* token) {
    const char* punc = string_feature(token, "punc");
    if (std::strpbrk(punc, ".?!")) return "BB";
    if (std::strpbrk(punc, ",;:")) return "B";
    return nullptr;
}

item* append_pause(utterance* u) {
    item* s = testhost::relation_append(ensure_relation(u, "Segment"));
    item_feature_set_string(s, "name", "pau");
    return s;
}

// The word's Syllable and Segment items from its phone list: "-" cells start
// a new syllable; a stressed vowel ("a1") gives its syllable int "stress" 1;
// segment names carry no digits.
void append_syllables(utterance* u, item* word, const val* phones) {
    item* in_structure = item_in(word, "SylStructure");
    relation* syllables = ensure_relation(u, "Syllable");
    relation* segments = ensure_relation(u, "Segment");
    item* syllable = nullptr;
    for (const val* c = phones; c; c = c->second.tail) {
        if (value_type(c->first.head) != kTypeString) continue;
        std::string phone = value_as_string(c->first.head);
        if (phone == "-") {
            syllable = nullptr;
            continue;
        }
        if (!syllable) {
            syllable = testhost::relation_append(syllables);
            item_feature_set_string(syllable, "name", "syl");
            item_feature_set_int(syllable, "stress", 0);
            testhost::item_append_daughter(in_structure, syllable);
        }
        bool is_stressed = false;
        while (phone.size() > 1 && phone.back() >= '0' && phone.back() <= '9') {
            is_stressed = is_stressed || phone.back() != '0';
            phone.pop_back();
        }
        if (is_stressed) item_feature_set_int(syllable, "stress", 1);
        item* segment = testhost::relation_append(segments);
        item_feature_set_string(segment, "name", phone.c_str());
        testhost::item_append_daughter(item_in(syllable, "SylStructure"), segment);
    }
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
    relation* phrases = ensure_relation(u, "Phrase");
    relation* punctuation_phrases = ensure_relation(u, "PhrPun");
    item* phrase = nullptr;
    int phrase_words = 0;
    auto close_phrase = [&](const char* name) {
        if (!phrase) return;
        item_feature_set_string(phrase, "name", name);
        item_feature_set_int(phrase, "phrase_num_words", phrase_words);
        phrase = nullptr;
        phrase_words = 0;
    };
    for (item* t = tokens->head; t; t = t->next) {
        for (item* w = item_down(t); w; w = w->next) {
            if (!phrase) {
                phrase = testhost::relation_append(phrases);
                testhost::relation_append(punctuation_phrases, phrase);  // the same thing in both
            }
            item* word = item_in(w, "Word");
            testhost::item_append_daughter(phrase, word);
            testhost::item_append_daughter(item_in(phrase, "PhrPun"), word);
            ++phrase_words;
        }
        if (const char* b = break_after(t)) close_phrase(b);
    }
    close_phrase("BB");

    // Syllables and segments from each word's phone list, a pause at both
    // ends and after every phrase that more words follow.
    ensure_relation(u, "Syllable");
    append_pause(u);
    for (item* p = phrases->head; p; p = p->next) {
        for (item* w = item_down(p); w; w = w->next) {
            val* phones = to_segments(w);
            append_syllables(u, w, phones);
            value_release(phones);
        }
        append_pause(u);
    }
    if (!phrases->head) append_pause(u);

    postlex(u);
    for (item* p = phrases->head; p; p = p->next) {
        val* tone = end_tone(p);
        if (value_type(tone) == kTypeString) {
            item_feature_set_string(p, "endtone", value_as_string(tone));
            item* last_syllable = item_down_last(item_in(item_down_last(p), "SylStructure"));
            if (last_syllable) item_feature_set_string(last_syllable, "endtone", value_as_string(tone));
        }
        value_release(tone);
    }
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
