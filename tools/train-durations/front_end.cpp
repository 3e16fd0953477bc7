// The training front end: tokens, words, phrases, syllables and segments of a
// sentence, built through the language's installed functions in the order a
// host calls them.
#include "tools/train-durations/front_end.h"

#include <cstring>
#include <vector>

#include "boundary/boundary.h"
#include "core/core.h"
#include "tools/testhost/host_tokens.h"

namespace brisela::train {
using namespace core;

namespace {

template <class Fn>
Fn installed(const features* f, const char* name) {
    val* v = features_get(f, name);
    return v ? reinterpret_cast<Fn>(v->second.object) : nullptr;
}

item* append_pause(testhost::TestUtterance& u) {
    item* p = testhost::relation_append(u.rel("Segment"));
    item_feature_set_string(p, "name", "pau");
    return p;
}

bool has_any(const char* text, const char* set) {
    for (const char* c = text; *c; ++c)
        if (std::strchr(set, *c)) return true;
    return false;
}

// A phone cell's stress digit (1 to 3), 0 when it has none.
int stress_digit(const char* cell) {
    std::size_t n = std::strlen(cell);
    return n > 1 && cell[n - 1] >= '1' && cell[n - 1] <= '3' ? cell[n - 1] - '0' : 0;
}

}  // namespace

FrontEnd::FrontEnd() : lang_(&boundary::kLanguageData) {
    const features* f = lang_.feats();
    token_to_words_ = installed<ItemFn>(f, "tokentowords_func");
    word_to_segments_ = installed<ItemFn>(f, "wordtosegments_func");
    phrase_tone_ = installed<ItemFn>(f, "phrasesylendtone_func");
    postlex_ = installed<UttFn>(f, "postlex_func");
}

std::string FrontEnd::describe() const {
    std::string s;
    s += token_to_words_ ? "tokentowords_func" : "(no tokentowords_func: token names as words)";
    s += word_to_segments_ ? ", wordtosegments_func" : ", (no wordtosegments_func)";
    s += phrase_tone_ ? ", phrasesylendtone_func" : ", (no phrasesylendtone_func)";
    s += postlex_ ? ", postlex_func" : ", (no postlex_func)";
    return s;
}

int FrontEnd::build(testhost::TestUtterance& u, const std::string& text) {
    if (!word_to_segments_) return 0;
    testhost::append_tokens(u.get(), text.c_str(), lang_.record());
    relation* tokens = testhost::relation_of(u.get(), "Token");
    if (!tokens) return 0;

    // Words, and the break after each word.
    std::vector<item*> words;
    std::vector<const char*> breaks;
    for (item* t = tokens->head; t; t = item_following(t)) {
        std::size_t first = words.size();
        if (token_to_words_) {
            val* list = token_to_words_(t);
            for (val* c = list; c; c = value_tail(c)) {
                val* w = value_head(c);
                if (value_type(w) == kTypeString && value_as_string(w)[0]) words.push_back(u.word(t, value_as_string(w)));
            }
            value_release(list);
        } else {
            words.push_back(u.word(t, item_feature_string(t, "name")));
        }
        if (words.size() == first) continue;
        breaks.resize(words.size(), nullptr);
        const char* punc = path_string(t, "punc");
        if (has_any(punc, ".!?")) breaks.back() = "BB";
        else if (has_any(punc, ",;:")) breaks.back() = "B";
    }
    if (words.empty()) return 0;
    breaks.back() = "BB";

    // Phrases, in "Phrase" and "PhrPun".
    std::vector<item*> phrases;
    item* phrase = nullptr;
    item* punc_phrase = nullptr;
    for (std::size_t n = 0; n < words.size(); ++n) {
        if (!phrase) {
            std::size_t end = n;
            while (!breaks[end]) ++end;
            phrase = u.phrase(breaks[end]);
            punc_phrase = u.phrase(breaks[end], "PhrPun");
            phrases.push_back(phrase);
        }
        u.phrase_add(phrase, words[n]);
        u.phrase_add(punc_phrase, words[n]);
        if (breaks[n]) phrase = nullptr;
    }

    // Syllables and segments, with the pauses.
    int count = 0;
    append_pause(u);
    for (std::size_t n = 0; n < words.size(); ++n) {
        item* w = words[n];
        val* phones = word_to_segments_(w);
        bool content = std::strcmp(path_string(w, "gpos"), "content") == 0;
        item* syl = nullptr;
        for (val* c = phones; c; c = value_tail(c)) {
            const char* cell = value_as_string(value_head(c));
            if (std::strcmp(cell, "-") == 0) {
                syl = nullptr;
                continue;
            }
            if (!syl) {
                // The syllable's stress comes from its cells; look ahead to the next mark.
                int stress = 0;
                for (val* d = c; d && std::strcmp(value_as_string(value_head(d)), "-") != 0; d = value_tail(d))
                    if (int s = stress_digit(value_as_string(value_head(d)))) stress = s;
                syl = u.syllable(w, stress);
                if (stress > 0 && content) item_feature_set_string(syl, "accent", "H*");
            }
            std::string name(cell);
            if (stress_digit(cell)) name.pop_back();
            u.segment(syl, name.c_str());
            ++count;
        }
        value_release(phones);
        if (breaks[n]) append_pause(u);
    }

    // End tones on each phrase's last syllable, then the post-lexical rules.
    if (phrase_tone_) {
        for (item* p : phrases) {
            val* tone = phrase_tone_(p);
            item* last_syl = path_item(p, "daughtern.R:SylStructure.daughtern");
            if (tone && last_syl) item_feature_set(last_syl, "endtone", tone);
            else if (tone) value_release(tone);
        }
    }
    if (postlex_) postlex_(u.get());
    return count;
}

}  // namespace brisela::train
