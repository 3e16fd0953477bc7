// Word to segments: the pronunciation of one Word item as a phone list with
// syllable marks and stress. A word found in the language lexicon is taken
// as it stands; otherwise the letter-to-sound rules run over the word padded
// with "#", and the result is syllabified and stressed.
#include <cstdio>
#include <cstring>

#include "core/core.h"
#include "data/letter_rules.h"
#include "phonology/phonology.h"

namespace brisela::phonology {
using namespace core;

namespace {

// The longest output per letter of the table is 4 bytes ("x" -> "k|s|");
// 10 bytes per letter leave ample room, and the padding and terminator get
// their own bytes so that an empty name is safe too.
constexpr std::size_t kOutputBytesPerLetter = 10;
constexpr std::size_t kPaddingBytes = 3;  // "#", "#", NUL

const char* word_name(const item* word) {
    val* v = item_feature(word, "name");
    return value_type(v) == kTypeString ? value_as_string(v) : "";
}

}  // namespace

const rewrite_rule* letter_rules() { return data::kLetterRules; }

val* pronounce_spelling(const char* name) {
    if (!name) name = "";
    std::size_t bytes = kOutputBytesPerLetter * std::strlen(name) + kPaddingBytes;
    char* padded = static_cast<char*>(mem_alloc(static_cast<std::int64_t>(bytes), 1));
    char* output = static_cast<char*>(mem_alloc(static_cast<std::int64_t>(bytes), 1));
    std::snprintf(padded, bytes, "#%s#", name);
    rewrite_rules_apply(padded, data::kLetterRules, output, bytes);
    val* list = phone_list_from_text(output);
    const phoneset* ps = spanish_phoneset();
    list = syllabify(ps, list, spanish_syllable_break);
    list = assign_word_stress(ps, name, list);
    mem_free(padded);
    mem_free(output);
    return list;
}

extern "C" val* wordtosegments_func(item* word) {
    const char* name = word_name(word);
    const lexicon_entries* lex = language_lexicon(path_string(word, "language_code"));
    if (val* found = lexicon_lookup(lex, name, nullptr)) return found;
    return pronounce_spelling(name);
}

}  // namespace brisela::phonology
