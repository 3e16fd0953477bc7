// Word to segments: the pronunciation of one Word item as a phone list with
// syllable marks and stress. A word found in the language lexicon is taken
// as it stands; otherwise the letter-to-sound rules run over the word padded
// with "#", and the result is syllabified and stressed.
//
// Two forms of the same steps. pronounce_spelling_plain runs them as written:
// rewrite_rules_apply into a text buffer, phone_list_from_text, syllabify and
// assign_word_stress on the list. pronounce_spelling, the hand-tuned form,
// runs the compiled letter rules (compiled_rules.h) over a stack copy of the
// word, keeps the phones, syllable marks and stress digits in a fixed-size
// array and builds the returned list once, so that it allocates exactly the
// list's cells, vals and texts; words too long for its arrays take the plain
// form. Debug builds compare the two on every word.
#include <cassert>
#include <cstdio>
#include <cstring>

#include "core/core.h"
#include "data/letter_rules.h"
#include "data/stress_words.h"
#include "phonology/compiled_rules.h"
#include "phonology/phonology.h"

namespace brisela::phonology {
using namespace core;

namespace {

// The longest output per letter of the table is 4 bytes ("x" -> "k|s|");
// 10 bytes per letter leave ample room, and the padding and terminator get
// their own bytes so that an empty name is safe too.
constexpr std::size_t kOutputBytesPerLetter = 10;
constexpr std::size_t kPaddingBytes = 3;  // "#", "#", NUL

constexpr std::size_t kLetterPhoneCount = compiled::count_phones(data::kLetterRules);
constexpr auto kCompiledLetterRules = compiled::compile<kLetterPhoneCount>(data::kLetterRules);
static_assert(kCompiledLetterRules.is_splittable, "the phones of each output are those of the whole output text");
static_assert(kCompiledLetterRules.max_output_bytes_per_letter <= kOutputBytesPerLetter);

// The fixed arrays of the hand-tuned form.
constexpr std::size_t kFastNameBytes = 120;  // longer names take the plain form
constexpr std::size_t kFastPhones = 2 * kFastNameBytes;

const char* word_name(const item* word) {
    val* v = item_feature(word, "name");
    return value_type(v) == kTypeString ? value_as_string(v) : "";
}

// ---- the hand-tuned form ----

using compiled::RulePhone;

struct Cell {
    const RulePhone* phone;
    char stressed[kCellNameMax + 1];  // the name with its stress digit, when it has one
    std::uint8_t stressed_bytes;      // 0: the name as emitted
    bool is_break_after;              // a syllable mark follows
    bool has(std::uint16_t trait) const { return (phone->traits & trait) != 0; }
};

// Whether a context set holds a byte: the set's one byte when it has only one.
template <class Table>
bool context_has(const Table& t, std::uint8_t set, unsigned char only, char c) {
    return only ? static_cast<unsigned char>(c) == only : t.sets[set].has(static_cast<unsigned char>(c));
}

// Phones of the compiled rules over the padded word, as rewrite_rules_apply
// and phone_list_from_text give them; false when they do not fit the cells or
// would not have fitted the plain form's output buffer.
bool apply_letter_rules(const char* text, std::size_t n, std::size_t out_bytes, Cell* cells, std::size_t& count) {
    const auto& t = kCompiledLetterRules;
    std::size_t written = 0;
    count = 0;
    std::size_t p = 0;
    while (p < n) {
        const auto b = static_cast<unsigned char>(text[p]);
        const compiled::Rule* hit = nullptr;
        const compiled::Output* out = nullptr;
        const compiled::Rule* end = t.grouped.data() + t.group_first[b + 1u];
        for (const compiled::Rule* rule = t.grouped.data() + t.group_first[b]; rule < end; ++rule) {
            const compiled::Rule& r = *rule;
            if (r.bytes_before > p || r.bytes_from > n - p) continue;
            // The letters' second byte, held in the rule, rules out most rules of a group.
            if (r.second_letter && text[p + 1] != static_cast<char>(r.second_letter)) continue;
            if (r.is_general) {
                if (!rule_fits(t.source[r.row], text, n, p)) continue;
                hit = &r;
                out = &t.outputs[r.row];
                break;
            }
            // The three tests of rule_fits, cheapest first: the left context
            // (one byte per set), the letters (the first two bytes are known
            // to fit), the right context.
            bool fits = true;
            for (std::size_t k = 0; fits && k < r.left_count; ++k)
                fits = context_has(t, r.left[k], r.left_byte[k], text[p - r.left_count + k]);
            for (std::size_t k = 2; fits && k < r.letter_bytes; ++k) fits = text[p + k] == r.letters[k];
            for (std::size_t k = 0; fits && k < r.right_count; ++k)
                fits = context_has(t, r.right[k], r.right_byte[k], text[p + r.letter_bytes + k]);
            if (!fits) continue;
            hit = &r;
            out = &t.outputs[r.row];
            break;
        }
        if (!hit) {
            ++p;
            continue;
        }
        if (written + out->output_bytes + 1 > out_bytes) return false;  // the plain form truncates here
        written += out->output_bytes;
        if (count + out->phone_count > kFastPhones) return false;
        for (std::size_t k = 0; k < out->phone_count; ++k) {
            Cell& c = cells[count++];
            c.phone = &t.phones[out->phone_first + k];
            c.stressed_bytes = 0;
            c.is_break_after = false;
        }
        p += hit->letter_bytes;
    }
    return true;
}

// spanish_syllable_break on cells: a break after cells[i] (cells[i + 2] exists).
bool is_syllable_break(const Cell* cells, std::size_t count, std::size_t i) {
    using namespace compiled;
    const Cell& p = cells[i];
    const Cell& n1 = cells[i + 1];
    const Cell& n2 = cells[i + 2];
    const Cell* n3 = i + 3 < count ? &cells[i + 3] : nullptr;
    if (p.has(kVowel)) {
        if (n2.has(kVowel)) return true;
        if (n2.has(kFricativeLike | kNasal | kStop)) return false;
        if (n1.has(kFricativeLike)) return n3 && n3->has(kVowel) && !n1.has(kNameZ);
        if (n1.has(kStop)) return true;
        if (n1.has(kGlide)) return false;
        if (n2.has(kGlide)) return true;
        return false;
    }
    if (n1.has(kFricativeLike)) return !n2.has(kFricativeLike | kStop);
    if (p.has(kGlide) && n1.has(kNasal) && n2.has(kStop)) return false;
    return true;
}

// syllabify on cells without syllable marks: the walk of syllables.cpp, whose
// marks all land behind the cell it looks at.
int mark_syllables(Cell* cells, std::size_t count) {
    using namespace compiled;
    if (count < 2) return count == 0 ? 0 : 1;
    bool vowel_after[kFastPhones + 1];  // a vowel at or after the cell
    vowel_after[count] = false;
    for (std::size_t i = count; i-- > 0;) vowel_after[i] = vowel_after[i + 1] || cells[i].has(kVowel);
    int syllables = 1;
    bool vowel_seen = false;
    for (std::size_t i = 0; i + 1 < count; ++i) {
        if (cells[i].has(kVowel)) vowel_seen = true;
        const Cell& n1 = cells[i + 1];
        bool is_break;
        if (n1.has(kSilence)) {
            is_break = true;
        } else if (!vowel_after[i + 1] || !vowel_seen) {
            is_break = false;
        } else if (n1.has(kVowel)) {
            is_break = true;
        } else if (i + 2 == count) {
            is_break = false;
        } else {
            is_break = is_syllable_break(cells, count, i);
        }
        if (is_break) {
            cells[i].is_break_after = true;
            vowel_seen = false;
            ++syllables;
        }
    }
    return syllables;
}

// mark_stress on cells: the digit 1 on every vowel of the syllable.
void mark_cells_stress(Cell* cells, std::size_t count, int syllable_index) {
    if (syllable_index < 0) return;
    int index = 0;
    for (std::size_t i = 0; i < count && index <= syllable_index; ++i) {
        Cell& c = cells[i];
        if (index == syllable_index && c.has(compiled::kVowelFeature)) {
            // append_stress_digit: at most kCellNameMax characters are kept.
            if (c.stressed_bytes == 0) {
                const std::size_t n = c.phone->name_bytes < kCellNameMax ? c.phone->name_bytes : kCellNameMax;
                std::memcpy(c.stressed, c.phone->name, n);
                c.stressed_bytes = static_cast<std::uint8_t>(n);
            }
            if (c.stressed_bytes < kCellNameMax) c.stressed[c.stressed_bytes++] = '1';
        }
        if (c.is_break_after) ++index;
    }
}

bool is_unstressed_word(const char* word, std::size_t n) {
    constexpr std::size_t kLongest = [] {
        std::size_t m = 0;
        for (const char* const* w = data::kUnstressedWords; *w; ++w) m = compiled::text_bytes(*w) > m ? compiled::text_bytes(*w) : m;
        return m;
    }();
    return n <= kLongest && string_in_list(word, data::kUnstressedWords);
}

bool is_mente_exception(const char* stem, std::size_t stem_bytes) {
    for (const char* const* e = data::kMenteExceptions; *e; ++e)
        if (std::strlen(*e) == stem_bytes && std::memcmp(*e, stem, stem_bytes) == 0) return true;
    return false;
}

// assign_word_stress on cells.
void stress_cells(const char* word, std::size_t n, Cell* cells, std::size_t count, int syllables) {
    if (is_unstressed_word(word, n)) return;
    bool stressed = false;
    for (std::size_t i = 0; i < count && !stressed; ++i) stressed = cells[i].has(compiled::kStressDigit);
    constexpr std::size_t kSuffixBytes = 5;  // "mente"
    if (syllables > 2 && n > kSuffixBytes && std::memcmp(word + n - kSuffixBytes, "mente", kSuffixBytes) == 0) {
        const std::size_t stem_bytes = n - kSuffixBytes;
        if (!is_mente_exception(word, stem_bytes)) {
            if (!stressed) {
                const int stem_syllables = syllables - 2;
                const char last = word[stem_bytes - 1];
                const int from_end = stem_syllables == 1 ? 1 : (last != '\0' && std::strchr("aeiouysn", last) ? 2 : 1);
                mark_cells_stress(cells, count, stem_syllables - from_end);
            }
            mark_cells_stress(cells, count, syllables - 2);
            return;
        }
    }
    if (stressed) return;
    mark_cells_stress(cells, count, syllables - syllables_from_end(word, syllables));
}

// A string val of n bytes as the head of a new list cell.
val* phone_cell(const char* bytes, std::size_t n) {
    auto* text = static_cast<char*>(mem_alloc(static_cast<std::int64_t>(n) + 1, 1));
    std::memcpy(text, bytes, n);
    return value_pair(value_adopt_string(text), nullptr);
}

val* cells_to_list(const Cell* cells, std::size_t count) {
    val* head = nullptr;
    val** link = &head;
    for (std::size_t i = 0; i < count; ++i) {
        const Cell& c = cells[i];
        *link = c.stressed_bytes ? phone_cell(c.stressed, c.stressed_bytes) : phone_cell(c.phone->name, c.phone->name_bytes);
        link = &(*link)->second.tail;
        if (c.is_break_after) {
            *link = phone_cell("-", 1);
            link = &(*link)->second.tail;
        }
    }
    return head;
}

// The hand-tuned form; false when the word does not fit its arrays.
bool pronounce_in_cells(const char* name, val*& list) {
    const std::size_t n = std::strlen(name);
    if (n > kFastNameBytes) return false;
    char padded[kFastNameBytes + kPaddingBytes];
    padded[0] = '#';
    std::memcpy(padded + 1, name, n);
    padded[n + 1] = '#';
    padded[n + 2] = '\0';
    Cell cells[kFastPhones];
    std::size_t count = 0;
    if (!apply_letter_rules(padded, n + 2, kOutputBytesPerLetter * n + kPaddingBytes, cells, count)) return false;
    const int syllables = mark_syllables(cells, count);
    stress_cells(name, n, cells, count, syllables);
    list = cells_to_list(cells, count);
    return true;
}

[[maybe_unused]] bool same_phone_lists(const val* a, const val* b) {
    for (; a && b; a = a->second.tail, b = b->second.tail)
        if (std::strcmp(value_as_string(a->first.head), value_as_string(b->first.head)) != 0) return false;
    return a == b;
}

}  // namespace

const rewrite_rule* letter_rules() { return data::kLetterRules; }

val* pronounce_spelling_plain(const char* name) {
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

val* pronounce_spelling(const char* name) {
    if (!name) name = "";
    val* list = nullptr;
    if (!pronounce_in_cells(name, list)) return pronounce_spelling_plain(name);
#ifndef NDEBUG
    val* plain = pronounce_spelling_plain(name);
    assert(same_phone_lists(list, plain));
    value_release(plain);
#endif
    return list;
}

extern "C" val* wordtosegments_func(item* word) {
    const char* name = word_name(word);
    // The path and the language's "language_code" function both look for the
    // word's language record: the memo finds it once.
    PathMemo memo(memo_feature_functions());
    const lexicon_entries* lex = language_lexicon(path_string(word, "language_code", &memo));
    if (val* found = lexicon_lookup(lex, name, nullptr)) return found;
    return pronounce_spelling(name);
}

}  // namespace brisela::phonology
