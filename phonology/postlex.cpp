// Post-lexical rules: the sound changes across word boundaries, run on the
// whole utterance once the host has built it. Four passes in a fixed order
// rename Segment items and clear the stress of Syllable items: nasal place and
// the stop/approximant alternation, voicing of "s", the conjunctions "y" and
// "u" before vowels, and the titles "don" and "san" before a content word.
#include <cstring>
#include <initializer_list>

#include "core/core.h"
#include "phonology/phonology.h"

namespace brisela::phonology {
using namespace core;

namespace {

const char* name_of(const item* i) {
    val* v = item_feature(i, "name");
    return value_type(v) == kTypeString ? value_as_string(v) : "";
}

bool is_one_of(const char* name, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (is_same_text(name, n)) return true;
    return false;
}

bool path_is(const item* i, const char* path, const char* text, PathMemo* memo) {
    val* v = path_value(i, path, memo);
    return value_type(v) == kTypeString && std::strcmp(value_as_string(v), text) == 0;
}

void rename(item* i, const char* name) { item_feature_set_string(i, "name", name); }

// The first item of a relation; none when the utterance lacks the relation
// (a missing relation makes the rules not apply, it is no error here).
item* first_of(utterance* u, const char* relation_name) {
    val* v = u ? features_get(u->relations, relation_name) : nullptr;
    if (value_type(v) != kTypeRelation) return nullptr;
    relation* r = value_as_relation(v);
    return r ? r->head : nullptr;
}

// Whether the segment ends its word: no later segment in its syllable and no
// later syllable in the word (a segment outside "SylStructure" counts as last).
bool is_word_final(const item* seg, PathMemo* memo) {
    const item* s = item_in(seg, "SylStructure");
    if (!s) return true;
    if (item_following(s)) return false;
    const item* syllable = item_up(s, memo);
    return !(syllable && item_following(syllable));
}

}  // namespace

// The passes rename segments and set stress but relink nothing, so that one
// path memo serves a whole pass, or the whole call.
void postlex_consonants(utterance* u) {
    PathMemo memo(memo_feature_functions());
    postlex_consonants(u, &memo);
}
void postlex_s_voicing(utterance* u) {
    PathMemo memo(memo_feature_functions());
    postlex_s_voicing(u, &memo);
}
void postlex_titles(utterance* u) {
    PathMemo memo(memo_feature_functions());
    postlex_titles(u, &memo);
}

void postlex_consonants(utterance* u, PathMemo* memo) {
    for (item* s = first_of(u, "Segment"); s; s = item_following(s)) {
        item* n = item_following(s);
        if (!n) break;
        // Each step sees the renamings of the steps before it: a name is
        // read again after every rename of its segment.
        const char* s_name = name_of(s);
        const char* n_name = name_of(n);
        if (is_same_text(s_name, "n") && is_one_of(n_name, {"b", "bh", "p", "f"})) {
            rename(s, "m");
            s_name = name_of(s);
        } else if (is_one_of(s_name, {"n", "m"}) && is_one_of(n_name, {"g", "gh", "k", "h"})) {
            rename(s, "ng");
            s_name = name_of(s);
        } else if (is_one_of(s_name, {"m", "ng"}) && is_one_of(n_name, {"d", "dh", "t"})) {
            rename(s, "n");
            s_name = name_of(s);
        }

        if (is_same_text(n_name, "ng") && !path_is(s, "ph_vc", "+", memo) && !path_is(s, "ph_ctype", "g", memo)) {
            rename(n, "n");
            n_name = name_of(n);
        }

        if (is_same_text(n_name, "b") && !is_one_of(s_name, {"pau", "m"})) {
            rename(n, "bh");
            n_name = name_of(n);
        } else if (is_same_text(n_name, "bh") && is_one_of(s_name, {"pau", "m"})) {
            rename(n, "b");
            n_name = name_of(n);
        }

        if (is_same_text(n_name, "g") && !is_one_of(s_name, {"pau", "ng"})) {
            rename(n, "gh");
            n_name = name_of(n);
        } else if (is_same_text(n_name, "gh") && is_one_of(s_name, {"pau", "ng"})) {
            rename(n, "g");
            n_name = name_of(n);
        }

        if (is_same_text(n_name, "d") && !is_one_of(s_name, {"pau", "n", "l"})) {
            rename(n, "dh");
        } else if (is_same_text(n_name, "dh") && is_one_of(s_name, {"pau", "n", "l"})) {
            rename(n, "d");
        }
    }
}

void postlex_s_voicing(utterance* u, PathMemo* memo) {
    for (item* s = first_of(u, "Segment"); s; s = item_following(s)) {
        item* n = item_following(s);
        if (!n) break;
        if (std::strcmp(name_of(s), "s") != 0) continue;
        bool voiced_next = path_is(n, "ph_cvox", "+", memo);
        if (is_word_final(s, memo)) {
            if (voiced_next) rename(s, "z");
        } else if (path_is(s, "p.ph_vc", "+", memo) && voiced_next && !path_is(n, "ph_ctype", "g", memo)) {
            rename(s, "z");
        }
    }
}

void postlex_conjunctions(utterance* u) {
    for (item* w = first_of(u, "Word"); w; w = item_following(w)) {
        item* last = path_item(w, "R:SylStructure.daughtern.daughtern.R:Segment");
        if (!last || !item_following(last)) continue;
        const char* next = name_of(item_following(last));
        const char* word = name_of(w);
        if (std::strcmp(word, "u") == 0 && std::strcmp(next, "o") == 0) {
            rename(last, "w");
        } else if (std::strcmp(word, "y") == 0 && std::strchr("aeou", next[0]) != nullptr && next[0] != '\0') {
            rename(last, "j");
        }
    }
}

void postlex_titles(utterance* u, PathMemo* memo) {
    for (item* w = first_of(u, "Word"); w; w = item_following(w)) {
        item* in_phrase = item_in(w, "Phrase");
        if (!in_phrase) continue;
        const char* name = name_of(in_phrase);
        if (std::strcmp(name, "don") != 0 && std::strcmp(name, "san") != 0) continue;
        if (!path_is(in_phrase, "n.gpos", "content", memo)) continue;
        for (item* syl = item_down(item_in(w, "SylStructure")); syl; syl = item_following(syl))
            item_feature_set_int(syl, "stress", 0);
    }
}

extern "C" utterance* postlex_func(utterance* u) {
    if (!u) return u;
    PathMemo memo(memo_feature_functions());
    postlex_consonants(u, &memo);
    postlex_s_voicing(u, &memo);
    postlex_conjunctions(u);
    postlex_titles(u, &memo);
    return u;
}

}  // namespace brisela::phonology
