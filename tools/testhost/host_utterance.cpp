// The test host's utterance builder: relations and items as a host makes them
// from a text and the language's installed functions.
#include "tools/testhost/host_utterance.h"

#include <cstring>
#include <string>

#include "core/core.h"
#include "tools/testhost/host_tokens.h"
#include "tools/testhost/testhost.h"

namespace brisela::testhost {
using namespace core;

namespace {

relation* ensure_relation(utterance* u, const char* name) {
    relation* r = relation_of(u, name);
    return r ? r : relation_new(u, name);
}

// Looks up an installed function among the language's features. A value of another type answers
// nullptr just as a missing one does, because casting its object to Fn would make a call through
// the wrong pointer.
template <class Fn>
Fn language_function(language* lang, const char* name, int type_id) {
    val* v = lang && lang->feats ? features_get(lang->feats, name) : nullptr;
    if (!v || value_type(v) != type_id) return nullptr;
    return reinterpret_cast<Fn>(v->second.object);
}

const char* string_feature(const item* i, const char* name) {
    val* v = item_feature(i, name);
    return value_type(v) == kTypeString ? value_as_string(v) : "";
}

// The break a token's punctuation makes: "BB", "B" or none.
const char* break_of(const char* punc) {
    // The strong marks are tested first, so punctuation holding both kinds, such as "?,", makes
    // "BB".
    if (std::strpbrk(punc, ".?!")) return "BB";
    if (std::strpbrk(punc, ",;:")) return "B";
    return nullptr;
}

// A word item under the token, in "Word" and "SylStructure", without
// syllables; `last_in_token` is the token's last word when the caller knows it.
item* append_word(utterance* u, item* token, const char* name, item* last_in_token = nullptr) {
    // The "Word" item is made first and passed as same_as for the other two, so all three share
    // one contents record and a feature set on one shows on each.
    item* w = relation_append(ensure_relation(u, "Word"));
    item_feature_set_string(w, "name", name);
    if (last_in_token) {
        item_append_after(last_in_token, w);
    } else if (token) {
        item_append_daughter(token, w);
    }
    relation_append(ensure_relation(u, "SylStructure"), w);
    return w;
}

}  // namespace

// The word needs its "SylStructure" item already, as append_word makes it. The list "o", "-", "l",
// "a1" gives two syllables: "o" with stress 0, then "l" and "a" with stress 1.
void append_syllables(utterance* u, item* word, const val* phones) {
    item* ws = item_in(word, "SylStructure");
    relation* syllables = ensure_relation(u, "Syllable");
    relation* segments = ensure_relation(u, "Segment");
    // The last syllable of the word and the last segment of the syllable,
    // so that each is appended without walking its siblings.
    item* syl = nullptr;
    // Starting from the daughters already there lets a second call add syllables after them.
    item* last_syl = item_down_last(ws);
    item* last_seg = nullptr;
    for (const val* c = phones; c; c = c->second.tail) {
        if (value_type(c->first.head) != kTypeString) continue;
        std::string phone = value_as_string(c->first.head);
        if (phone == "-") {
            // A separator only forgets the current syllable; the next phone opens a new one.
            // Leading, doubled or trailing "-" cells therefore make no empty syllable.
            syl = nullptr;
            continue;
        }
        if (!syl) {
            syl = relation_append(syllables);
            item_feature_set_string(syl, "name", "syl");
            item_feature_set_int(syl, "stress", 0);
            // last_syl is the "SylStructure" item and syl the "Syllable" item. They share
            // contents, so the stress set on syl below shows in both relations.
            last_syl = last_syl ? item_append_after(last_syl, syl) : item_append_daughter(ws, syl);
            last_seg = nullptr;
        }
        bool stressed = false;
        // Strips trailing digits; one other than 0 marks stress. "a1" becomes a stressed "a", "a0"
        // a plain "a". The size test keeps a phone that is a lone digit from losing its whole
        // name.
        while (phone.size() > 1 && phone.back() >= '0' && phone.back() <= '9') {
            stressed = stressed || phone.back() != '0';
            phone.pop_back();
        }
        if (stressed) item_feature_set_int(syl, "stress", 1);
        item* seg = relation_append(segments);
        item_feature_set_string(seg, "name", phone.c_str());
        last_seg = last_seg ? item_append_after(last_seg, seg) : item_append_daughter(item_in(syl, "SylStructure"), seg);
    }
}

item* append_word_with_phones(utterance* u, item* token, const char* name, const val* phones) {
    item* w = append_word(u, token, name);
    append_syllables(u, w, phones);
    return w;
}

item* append_pause(utterance* u) {
    item* seg = relation_append(ensure_relation(u, "Segment"));
    item_feature_set_string(seg, "name", "pau");
    return seg;
}

// Reaches words through the tokens' daughters, so a word without a token joins no phrase. For
// "hola, mundo", with the comma cut into punc, it makes a "B" phrase of one word and a "BB" phrase
// of one word. It appends without clearing, so it runs once, after the words exist.
void group_phrases(utterance* u) {
    relation* tokens = relation_of(u, "Token");
    relation* phrases = ensure_relation(u, "Phrase");
    relation* phr_pun = ensure_relation(u, "PhrPun");
    item* phrase = nullptr;
    item* pun = nullptr;
    item* last_in_phrase = nullptr;  // the phrases' last daughters
    item* last_in_pun = nullptr;
    int count = 0;
    // Does nothing when no phrase is open, so punctuation on a token without words makes no empty
    // phrase. Clearing the four pointers makes the next word open a new one.
    auto close = [&](const char* name) {
        if (!phrase) return;
        item_feature_set_string(phrase, "name", name);
        item_feature_set_int(phrase, "phrase_num_words", count);
        phrase = pun = last_in_phrase = last_in_pun = nullptr;
        count = 0;
    };
    for (item* t = tokens ? tokens->head : nullptr; t; t = t->next) {
        for (item* w = item_down(t); w; w = w->next) {
            if (!phrase) {
                phrase = relation_append(phrases);
                // Shares the phrase's contents, so the name and word count that close sets on
                // phrase also show in "PhrPun".
                pun = relation_append(phr_pun, phrase);
            }
            item* word = item_in(w, "Word");
            last_in_phrase = last_in_phrase ? item_append_after(last_in_phrase, word) : item_append_daughter(phrase, word);
            last_in_pun = last_in_pun ? item_append_after(last_in_pun, word) : item_append_daughter(pun, word);
            ++count;
        }
        // Tested after all the token's words, so a break falls behind the last of them even when
        // one token expands to several words.
        if (const char* b = break_of(string_feature(t, "punc"))) close(b);
    }
    // Closes what is left when the text ends without a strong mark; after a final "." nothing is
    // open and this has no effect.
    close("BB");
}

// Needs the phrases in place, so it runs after group_phrases. Without the function or the "Phrase"
// relation it leaves the utterance as it is.
void assign_end_tones(utterance* u, language* lang) {
    auto end_tone = language_function<ItemFn>(lang, "phrasesylendtone_func", kTypeItemFunc);
    relation* phrases = relation_of(u, "Phrase");
    if (!end_tone || !phrases) return;
    for (item* p = phrases->head; p; p = p->next) {
        val* tone = end_tone(p);
        if (value_type(tone) == kTypeString) {
            item_feature_set_string(p, "endtone", value_as_string(tone));
            item* last_word = item_down_last(p);
            // Crosses from the word in the phrase to the same word in "SylStructure", where its
            // daughters are syllables. A word without syllables leaves the tone on the phrase
            // alone.
            item* syl = item_down_last(item_in(last_word, "SylStructure"));
            if (syl) item_feature_set_string(syl, "endtone", value_as_string(tone));
        }
        value_release(tone);
    }
}

bool build_host_utterance(utterance* u, const char* text, language* lang, bool run_rules) {
    // Checked before anything is added, so a false answer leaves the utterance untouched. A null
    // language also ends here, which is why lang is used below without a test.
    auto to_segments = language_function<ItemFn>(lang, "wordtosegments_func", kTypeItemFunc);
    if (!to_segments) return false;
    auto to_words = language_function<ItemFn>(lang, "tokentowords_func", kTypeItemFunc);
    // A val of the utterance's own for the language's phone set: sharing the
    // language's val would count references to it from every thread that
    // builds an utterance at the same time.
    if (val* ps = lang->feats ? features_get(lang->feats, "phoneset") : nullptr)
        features_set(u->feats, "phoneset", value_from_object(kTypePhoneset, value_as_phoneset(ps)));

    append_tokens(u, text, lang);
    relation* tokens = relation_of(u, "Token");
    // Made up front so that these relations exist even for an empty text, which ends up with two
    // pauses and no phrases.
    ensure_relation(u, "Word");
    ensure_relation(u, "SylStructure");
    ensure_relation(u, "Syllable");
    append_pause(u);
    // All tokens exist before the first word is made, so the language's functions can look ahead
    // to later tokens, but not to later words.
    for (item* t = tokens ? tokens->head : nullptr; t; t = t->next) {
        // Without "tokentowords_func" the token's name becomes a list of one cell, so the loop and
        // the release below serve both cases.
        val* words = to_words ? to_words(t) : value_pair(value_from_string(string_feature(t, "name")), nullptr);
        item* last_in_token = item_down_last(t);
        for (const val* c = words; c; c = c->second.tail) {
            // The word item exists before its pronunciation is asked for, as in a host.
            item* w = append_word(u, t, value_as_string(c->first.head), last_in_token);
            // append_word answers the "Word" item, but the next word must be linked after its
            // "Token" counterpart.
            last_in_token = item_in(w, "Token");
            val* phones = to_segments(w);
            append_syllables(u, w, phones);
            value_release(phones);
        }
        value_release(words);
    }
    append_pause(u);
    group_phrases(u);
    if (run_rules) {
        // Runs once phrases and both pauses are in place, and before the end tones, which go to
        // the last syllables as these rules leave them.
        if (auto postlex = language_function<UttFn>(lang, "postlex_func", kTypeUttFunc)) postlex(u);
        assign_end_tones(u, lang);
    }
    return true;
}

}  // namespace brisela::testhost
