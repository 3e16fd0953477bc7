// Compiled-in lexicons: the two language lexicons (both empty, so every word
// goes to the letter-to-sound rules), the voice lexicon record handed to the
// host as "vox_lexicon", and the lookup of a word in an entry table.
#include <cstring>

#include "core/core.h"
#include "data/voice_lexicon.h"
#include "phonology/phonology.h"

namespace brisela::phonology {
using namespace core;

namespace {

// With a count of 0, lexicon_lookup returns before it touches the null arrays.
constexpr lexicon_entries kLexiconEsUs = {0, nullptr, nullptr};
constexpr lexicon_entries kLexiconOther = {0, nullptr, nullptr};

constexpr lexicon_entries kVoiceLexiconTable = {
    data::kVoiceLexiconEntryCount, data::kVoiceLexiconEntries, data::kVoiceLexiconPhones};

constexpr lexicon kVoiceLexicon = {
    "vox_es_brisela", nullptr, nullptr, nullptr, nullptr, nullptr, &kVoiceLexiconTable, nullptr, nullptr};

// The binary search in lexicon_lookup relies on this order: a table sorted any other way would
// make it miss words that are present.
int compare_bytes(const char* a, const char* b) {
    return std::strcmp(a, b);  // strcmp compares as unsigned char
}

// Only the first character counts, so a request for "content" matches an entry marked 'c'. An
// entry marked '*' fits every request.
bool accepts(const lexicon_entry* e, const char* part_of_speech) {
    char wanted = (part_of_speech && *part_of_speech) ? part_of_speech[0] : '0';
    char have = static_cast<char>(e->bytes[0]);
    return wanted == '0' || have == '*' || have == wanted;
}

}  // namespace

// The match is exact and case-sensitive: "es-us" or a null code gets kLexiconOther, so the result
// is never null.
const lexicon_entries* language_lexicon(const char* language_code) {
    if (language_code && std::strcmp(language_code, "es-US") == 0) return &kLexiconEsUs;
    return &kLexiconOther;
}

const lexicon* voice_lexicon() { return &kVoiceLexicon; }

val* lexicon_lookup(const lexicon_entries* table, const char* word, const char* part_of_speech) {
    if (!table || !word || table->count <= 0 || !table->entries) return nullptr;
    int lo = 0;
    int hi = table->count - 1;
    int found = -1;
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        int c = compare_bytes(word, table->entries[mid]->word);
        if (c == 0) {
            found = mid;
            break;
        }
        if (c < 0) {
            hi = mid - 1;
        } else {
            lo = mid + 1;
        }
    }
    if (found < 0) return nullptr;
    while (found > 0 && compare_bytes(word, table->entries[found - 1]->word) == 0) --found;
    // The search may hit any of several entries for one word, so found has been moved back to the
    // first: with equal entries at 4 to 6, a hit on 5 becomes 4. Table order then decides which
    // accepted entry wins.
    for (int i = found; i < table->count && compare_bytes(word, table->entries[i]->word) == 0; ++i) {
        const lexicon_entry* e = table->entries[i];
        if (!accepts(e, part_of_speech)) continue;
        val* head = nullptr;
        val* last = nullptr;
        // Byte 0 holds the part of speech, so phones start at 1. An entry that fills all
        // kLexiconEntryBytes needs no end byte.
        for (int b = 1; b < kLexiconEntryBytes && e->bytes[b] != kLexiconEnd; ++b) {
            val* cell = value_pair(value_from_string(table->phone_names[e->bytes[b]]), nullptr);
            if (last) {
                last->second.tail = cell;
            } else {
                head = cell;
            }
            last = cell;
        }
        // An accepted entry with no phones also gives null, which callers can't tell from a
        // missing word.
        return head;
    }
    return nullptr;
}

}  // namespace brisela::phonology
