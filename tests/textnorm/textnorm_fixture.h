// Shared pieces of the text normalisation tests: a language made by the
// plug-in's own init, an utterance whose "Token" relation is filled the way a
// host fills it, and the call of the installed "tokentowords_func".
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boundary/boundary.h"
#include "core/core.h"
#include "tools/testhost/host_tokens.h"
#include "tools/testhost/testhost.h"

namespace brisela::textnorm_test {

// A case of a table: id, input, expected words, note.
struct Case {
    const char* id;
    const char* input;
    const char* expected;
    const char* note;
};
inline std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.id << " \"" << c.input << "\""; }

// The words of a list joined by single spaces, "" for none; the list is released.
inline std::string join_words(val* list) {
    std::string s;
    for (val* c = list; c; c = core::value_tail(c)) {
        val* w = core::value_head(c);
        EXPECT_EQ(core::value_type(w), kTypeString) << "a word is not a string val";
        EXPECT_NE(w->first.atom.ref_count, -1) << "a word is a constant, not a new val";
        if (!s.empty()) s += ' ';
        s += core::value_as_string(w);
    }
    core::value_release(list);
    return s;
}

// One utterance of one language; tokens are read through the installed function.
class TokenHost {
public:
    explicit TokenHost(const char* language_code = nullptr) : lang_(&boundary::kLanguageData) {
        if (language_code) core::features_set_string(lang_.feats(), "language_code", language_code);
        val* fn = core::features_get(lang_.feats(), "tokentowords_func");
        EXPECT_NE(fn, nullptr) << "\"tokentowords_func\" is not installed";
        if (fn) fn_ = reinterpret_cast<ItemFn>(core::value_as_object(fn, kTypeItemFunc));
    }

    language* lang() { return lang_.record(); }
    utterance* utt() { return utt_.get(); }

    // Appends the tokens of a sentence (ISO-8859-15) and answers them in order.
    std::vector<item*> add(const char* text) {
        relation* r = testhost::relation_of(utt_.get(), "Token");
        item* last = r ? r->tail : nullptr;
        testhost::append_tokens(utt_.get(), text, lang_.record());
        std::vector<item*> added;
        for (item* t = last ? last->next : testhost::relation_of(utt_.get(), "Token")->head; t; t = t->next) {
            added.push_back(t);
        }
        return added;
    }

    // One token with the given name and "punc", appended after the others.
    item* token(const char* name, const char* punc = "") {
        item* t = utt_.token(name, lang_.record());
        core::item_feature_set_string(t, "punc", punc);
        return t;
    }

    std::string words(item* token) { return fn_ ? join_words(fn_(token)) : std::string("<no function>"); }
    val* call(item* token) { return fn_ ? fn_(token) : nullptr; }  // the list itself

    // Every token of the sentence read in order; the words of each token.
    std::vector<std::string> read(const char* text) {
        std::vector<std::string> all;
        for (item* t : add(text)) all.push_back(words(t));
        return all;
    }

    // All words of a sentence, joined.
    std::string read_joined(const char* text) {
        std::string s;
        for (const std::string& w : read(text)) {
            if (w.empty()) continue;
            if (!s.empty()) s += ' ';
            s += w;
        }
        return s;
    }

private:
    testhost::Language lang_;
    testhost::TestUtterance utt_;
    ItemFn fn_ = nullptr;
};

// A feature of an item as text, "<none>" when absent.
inline std::string feature(const item* i, const char* name) {
    return core::item_feature_has(i, name) ? std::string(core::item_feature_string(i, name)) : "<none>";
}

}  // namespace brisela::textnorm_test
