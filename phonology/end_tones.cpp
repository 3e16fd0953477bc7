// Phrase end tones: "L" at the end of a statement or of a question introduced
// by a question word or offering alternatives, "H" at the end of a yes/no
// question or a one-word tag question, "L*" at a minor break. The host calls
// "phrasesylendtone_func" once per phrase of the "Phrase" relation.
#include <cstring>

#include "core/core.h"
#include "data/end_tone_words.h"
#include "phonology/phonology.h"

namespace brisela::phonology {
using namespace core;

namespace {

constexpr int kWhSearchLimit = 5;  // a question word after five skipped words does not count

// A string feature of the item, or "" when it is missing or not a string.
const char* name_of(const item* i) {
    val* v = item_feature(i, "name");
    return value_type(v) == kTypeString ? value_as_string(v) : "";
}

bool name_is(const item* i, const char* name) { return i && std::strcmp(name_of(i), name) == 0; }

// A path read as text; a value of another type reads as "".
const char* path_text(const item* i, const char* path) {
    val* v = path_value(i, path);
    return value_type(v) == kTypeString ? value_as_string(v) : "";
}

bool final_mark_is(const item* phrase, char mark) {
    char out[2];
    return phrase_final_mark(phrase, out)[0] == mark && mark != '\0';
}

bool class_is(item* word, const char* class_name) {
    val* v = gpos(word);
    return value_type(v) == kTypeString && std::strcmp(value_as_string(v), class_name) == 0;
}

}  // namespace

const char* phrase_final_mark(const item* phrase, char out[2]) {
    out[0] = '\0';
    out[1] = '\0';
    const char* punc = path_text(item_in(phrase, "Phrase"), "daughtern.R:Token.parent.punc");
    std::size_t n = std::strlen(punc);
    if (n > 0) out[0] = punc[n - 1];
    return out;
}

item* sentence_end_phrase(item* phrase) {
    for (item* p = item_in(phrase, "Phrase"); p; p = item_following(p))
        if (name_is(p, "BB")) return p;
    return nullptr;
}

item* sentence_start_phrase(item* phrase) {
    item* p = item_in(phrase, "Phrase");
    while (p) {
        item* previous = item_preceding(p);
        if (!previous || name_is(previous, "BB")) return p;
        if (path_text(p, "daughter.R:Token.parent.prepunctuation")[0] == '\xBF') return p;
        p = previous;
    }
    return nullptr;
}

bool is_alternative_question(item* phrase) {
    item* end = sentence_end_phrase(phrase);
    int passed = 0;
    for (item* p = sentence_start_phrase(phrase); p; p = item_following(p), ++passed) {
        if (end && item_same_thing(p, end)) {
            const char* first = path_text(end, "daughter.name");
            return final_mark_is(end, '?') && (std::strcmp(first, "u") == 0 || std::strcmp(first, "o") == 0) &&
                   passed > 0;
        }
        if (!name_is(p, "B") || !final_mark_is(p, ',')) return false;
    }
    return false;
}

bool is_wh_question(item* phrase) {
    item* start = sentence_start_phrase(phrase);
    item* word = item_down(start);
    if (name_is(word, "si")) word = item_down(sentence_end_phrase(start));
    for (int skipped = 0; word; word = item_following(word), ++skipped) {
        if (class_is(word, "wp") && skipped < kWhSearchLimit) return true;
        bool is_skipped = class_is(word, "cc") || class_is(word, "in") ||
                          string_in_list(name_of(word), data::kWhSkipWords);
        if (!is_skipped) return false;
    }
    return false;
}

extern "C" val* phrasesylendtone_func(item* phrase) {
    if (name_is(phrase, "BB")) {
        if (final_mark_is(phrase, '?')) {
            if (path_int(phrase, "phrase_num_words") == 1 &&
                string_in_list(name_of(item_down(phrase)), data::kQuestionTags))
                return value_from_string("H");
            if (is_alternative_question(phrase) || is_wh_question(phrase)) return value_from_string("L");
            return value_from_string("H");
        }
        return value_from_string("L");
    }
    if (name_is(phrase, "B")) return value_from_string("L*");
    return nullptr;
}

}  // namespace brisela::phonology
