// The test host's tokenizer: whitespace, pre-punctuation and post-punctuation
// from the language's "text_" sets, as a host cuts text before it asks for
// each token's words.
#include "tools/testhost/host_tokens.h"

#include <cstring>
#include <string>

#include "core/core.h"
#include "tools/testhost/testhost.h"

namespace brisela::testhost {
using namespace core;

namespace {

// A null language, or one without a feature set, gets the fallback, so append_tokens also works
// with no language at all.
const char* language_set(const language* lang, const char* name, const char* fallback) {
    return lang && lang->feats ? features_get_string_or(lang->feats, name, fallback) : fallback;
}

// strchr also finds the closing NUL of the set. Without the first test the end of the text would
// count as whitespace and the skipping loop would run past it.
bool in_set(const char* set, char c) { return c != '\0' && std::strchr(set, c) != nullptr; }

}  // namespace

int append_tokens(utterance* u, const char* text, language* lang) {
    const char* whitespace = language_set(lang, "text_whitespace", " \t\n\r");
    const char* pre = language_set(lang, "text_prepunctuation", "");
    const char* post = language_set(lang, "text_postpunctuation", "");
    relation* tokens = relation_of(u, "Token");
    if (!tokens) tokens = relation_new(u, "Token");
    int count = 0;
    const char* p = text;
    for (;;) {
        while (in_set(whitespace, *p)) ++p;
        if (!*p) break;
        const char* end = p;
        while (*end && !in_set(whitespace, *end)) ++end;
        // With "(" as pre-punctuation and ")" and "," as post-punctuation, "(hola)," gives
        // prepunctuation "(", name "hola" and punc "),".
        const char* name_start = p;
        while (end - name_start > 1 && in_set(pre, *name_start)) ++name_start;
        // Trimming starts from what the prefix loop left and stops at one character, so the name
        // is never empty.
        const char* name_end = end;
        while (name_end - name_start > 1 && in_set(post, name_end[-1])) --name_end;

        item* t = relation_append(tokens);
        item_feature_set_string(t, "name", std::string(name_start, name_end).c_str());
        item_feature_set_string(t, "punc", std::string(name_end, end).c_str());
        if (name_start > p) item_feature_set_string(t, "prepunctuation", std::string(p, name_start).c_str());
        if (lang) item_feature_set(t, "lang_dat_core_data", value_from_object(kTypeLangDatCoreData, lang));
        ++count;
        p = end;
    }
    return count;
}

}  // namespace brisela::testhost
