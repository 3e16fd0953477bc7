// Lexical stress of a Spanish word: the digit "1" goes on the vowel of the
// stressed syllable, found from the spelling (final or penultimate by the last
// letter). Function words stay unstressed, written accents already placed a
// digit, and adverbs in "-mente" keep the stress of their stem and add one on
// "men".
#include <cstring>

#include "core/core.h"
#include "data/stress_words.h"
#include "phonology/phonology.h"

namespace brisela::phonology {
using namespace core;

namespace {

// Syllables counted from the end to the stressed one, from the spelling's last byte.
int syllables_from_end_by_last(char last, int syllable_count) {
    if (syllable_count == 1) return 1;
    return (last != '\0' && std::strchr("aeiouysn", last) != nullptr) ? 2 : 1;
}

bool is_mente_exception(const char* stem, std::size_t stem_bytes) {
    for (const char* const* e = data::kMenteExceptions; *e; ++e)
        if (std::strlen(*e) == stem_bytes && std::memcmp(*e, stem, stem_bytes) == 0) return true;
    return false;
}

}  // namespace

int syllables_from_end(const char* spelling, int syllable_count) {
    std::size_t n = spelling ? std::strlen(spelling) : 0;
    return syllables_from_end_by_last(n > 0 ? spelling[n - 1] : '\0', syllable_count);
}

val* assign_word_stress(const phoneset* ps, const char* word, val* list) {
    if (!word) word = "";
    if (string_in_list(word, data::kUnstressedWords)) return list;
    int n = count_syllables(list);
    bool stressed = has_stress_mark(list);

    constexpr std::size_t kSuffixBytes = 5;  // "mente"
    std::size_t word_bytes = std::strlen(word);
    if (n > 2 && word_bytes > kSuffixBytes && std::strcmp(word + word_bytes - kSuffixBytes, "mente") == 0) {
        std::size_t stem_bytes = word_bytes - kSuffixBytes;
        if (!is_mente_exception(word, stem_bytes)) {
            // The stem keeps its own stress, counted within the syllables before "men".
            if (!stressed) mark_stress(ps, list, 1, (n - 2) - syllables_from_end_by_last(word[stem_bytes - 1], n - 2));
            mark_stress(ps, list, 1, n - 2);
            return list;
        }
    }
    if (stressed) return list;
    mark_stress(ps, list, 1, n - syllables_from_end(word, n));
    return list;
}

}  // namespace brisela::phonology
