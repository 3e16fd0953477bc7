// Character names and accent folding: spelling a text by the names (or glyph
// names) of its characters, folding a word to the lower-case Spanish letter
// set that the pronunciation stage reads, and the period an abbreviation uses.
#include <cstring>

#include "data/accent_folding.h"
#include "data/character_names.h"
#include "textnorm/textnorm.h"
#include "textnorm/word_list.h"

namespace brisela::textnorm {
using namespace core;

namespace {

// A name of several words gives one word per space-separated part.
void add_name_words(WordList& out, const char* name) {
    while (*name) {
        const char* end = name;
        while (*end && *end != ' ') ++end;
        if (end > name) out.add_bytes(name, static_cast<std::size_t>(end - name));
        name = *end ? end + 1 : end;
    }
}

const data::CharacterName& row_of(char c) { return data::kCharacterNames[static_cast<unsigned char>(c)]; }

// Position of a byte in a set text, or -1.
int position_in(const char* set, char c) {
    for (int k = 0; set[k]; ++k) {
        if (set[k] == c) return k;
    }
    return -1;
}

}  // namespace

void append_spelling(WordList& out, const char* text, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k) {
        if (const char* name = row_of(text[k]).name) add_name_words(out, name);
    }
}

val* spell_characters(const char* text) {
    WordList out;
    if (text) append_spelling(out, text, std::strlen(text));
    return out.take();
}

val* spell_glyphs(const char* text) {
    WordList out;
    for (const char* p = text; p && *p; ++p) {
        const data::CharacterName& row = row_of(*p);
        if (const char* name = row.glyph ? row.glyph : row.name) add_name_words(out, name);
    }
    return out.take();
}

char* fold_characters(const char* text, const char* upper, const char* lower, const char* targets,
                      const char* const* replacements) {
    if (!text) return nullptr;
    const int target_count = static_cast<int>(std::strlen(targets));
    // Only a replacement can make the text longer: measure first.
    std::size_t out_bytes = 0;
    for (const char* p = text; *p; ++p) {
        char c = *p;
        if (static_cast<unsigned char>(c) >= 128) {
            int u = position_in(upper, c);
            if (u >= 0) c = lower[u];
            int l = position_in(lower, c);
            if (l >= target_count) {
                out_bytes += std::strlen(replacements[l - target_count]);
                continue;
            }
        }
        ++out_bytes;
    }
    auto* out = static_cast<char*>(mem_alloc(static_cast<std::int64_t>(out_bytes) + 1, 1));
    std::size_t n = 0;
    for (const char* p = text; *p; ++p) {
        char c = *p;
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        } else if (static_cast<unsigned char>(c) >= 128) {
            int u = position_in(upper, c);
            if (u >= 0) c = lower[u];
            int l = position_in(lower, c);
            if (l >= target_count) {
                const char* r = replacements[l - target_count];
                std::size_t r_count = std::strlen(r);
                std::memcpy(out + n, r, r_count);
                n += r_count;
                continue;
            }
            if (l >= 0) c = targets[l];
        }
        out[n++] = c;
    }
    out[n] = '\0';
    return out;
}

char* fold_accents(const char* text) {
    return fold_characters(text, data::kFoldUpper, data::kFoldLower, data::kFoldTargets,
                           data::kFoldReplacements);
}

void drop_abbreviation_period(item* i) {
    if (!item_feature_has(i, "punc")) return;
    const char* punc = item_feature_string(i, "punc");
    if (punc[0] != '.') return;
    // The rest is copied before the old value goes.
    item_feature_set(i, "punc", value_adopt_string(string_copy(punc + 1)));
}

}  // namespace brisela::textnorm
