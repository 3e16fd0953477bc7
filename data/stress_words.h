// Word lists of the Spanish stress rules: the function words that receive no
// lexical stress, and the stems that, followed by "mente", are not adverbs.
// Both are searched linearly by exact spelling (ISO-8859-15).
#pragma once

#include <iterator>

namespace brisela::data {

inline constexpr int kUnstressedWordCount = 36;
inline constexpr int kMenteExceptionCount = 62;

// Articles, clitic pronouns, possessives, prepositions and conjunctions.
inline constexpr const char* kUnstressedWords[] = {
    "el", "la", "los", "las", "me", "te", "lo", "nos", "os", "le", "les", "se",
    "mi", "tu", "su", "mis", "tus", "sus", "a", "al", "con", "de", "del", "en",
    "por", "sin", "tras", "y", "e", "ni", "u", "o", "si", "mas", "pues", "que",
    nullptr,
};
static_assert(std::size(kUnstressedWords) == kUnstressedWordCount + 1);

// Stems x such that x + "mente" is an ordinary word, not an adverb ("comente",
// "demente", "semente"): such words take the ordinary stress rule.
inline constexpr const char* kMenteExceptions[] = {
    "aci", "ador", "ali", "a", "argu", "ator", "aug", "au", "basti", "casa",
    "ce", "ci", "cle", "co", "comparti", "comple", "condi", "conjura", "cumpli", "de",
    "decre", "depri", "desci", "docu", "ele", "e", "empara", "ensar", "esbati", "escar",
    "escre", "excre", "exi", "experi", "fer", "fo", "frag", "funda", "imple", "incle",
    "incre", "instru", "jura", "la", "orna", "para", "parla", "pavi", "pig", "puli",
    "reali", "regi", "regla", "sacra", "salpi", "salsa", "sar", "sedi", "seg", "se",
    "sobreali", "tor",
    nullptr,
};
static_assert(std::size(kMenteExceptions) == kMenteExceptionCount + 1);

}  // namespace brisela::data
