// A rewrite-rule table compiled, at compile time, into the form the hot
// letter-to-sound path runs: the rules grouped by the first byte of their
// letters (table order kept within a group, so the first rule that fits is
// still the first of the table), each context of one-byte alternatives as a
// 256-bit set per position, and each rule's output split into its phones with
// what the syllable and stress rules ask of them. It is the hand-tuned form
// of rewrite_rules_apply + phone_list_from_text (rewrite_rules.cpp,
// phone_lists.cpp) and of the phone-set class tests (core/phoneset.cpp);
// pronounce_spelling compares the two in debug builds. Private to phonology/.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "boundary/pronunciation.h"
#include "data/phones.h"

namespace brisela::phonology::compiled {

// ---- what the syllable and stress rules ask of a phone ----
// Bits of PhoneTraits::bits, each the answer of one class test of
// core/phoneset.h on a cell holding the phone's name.
enum PhoneTrait : std::uint16_t {
    kVowelFeature = 1u << 0,   // cell_feature "vc" is "+" (mark_stress)
    kVowel = 1u << 1,          // is_vowel (also the syllabic "lx", "mx", "nx")
    kFricative = 1u << 2,      // is_fricative (ctype "f")
    kFricativeLike = 1u << 3,  // a fricative, or exactly "ch" or "jj"
    kStop = 1u << 4,           // is_stop (ctype "p")
    kNasal = 1u << 5,          // is_nasal (ctype "n")
    kGlide = 1u << 6,          // is_glide (ctype "g")
    kRhotic = 1u << 7,         // is_rhotic (ctype "r")
    kNameZ = 1u << 8,          // exactly "z"
    kSilence = 1u << 9,        // is_silence: exactly the silence phone
    kStressDigit = 1u << 10,   // the name ends in '1', '2' or '3' (has_stress_mark)
};

// A phone name as a rule emits it: bytes of the output text (not NUL-ended).
struct RulePhone {
    const char* name;
    std::uint8_t name_bytes;
    std::uint16_t traits;
};

inline constexpr std::size_t kContextSets = 2;  // longest context the compiled form holds

inline constexpr std::size_t kMaxSets = 64;  // distinct context sets of a table

struct ByteSet {
    std::uint32_t words[8];
    constexpr bool has(unsigned char b) const { return (words[b >> 5] >> (b & 31)) & 1u; }
    constexpr bool operator==(const ByteSet& o) const {
        for (int k = 0; k < 8; ++k)
            if (words[k] != o.words[k]) return false;
        return true;
    }
};

// A rule as the matcher reads it, stored with the other rules of its group
// so that a group lies in a few cache lines and is read in order. Contexts
// name their sets in the table's set array.
struct Rule {
    const char* letters;
    std::uint8_t letter_bytes;
    bool is_general;  // a context the compiled form does not hold: asked of rule_fits
    std::uint8_t left_count;
    std::uint8_t right_count;
    std::uint8_t left[kContextSets];   // reading order: left[left_count - 1] ends at the letters
    std::uint8_t right[kContextSets];  // right[0] starts right after the letters
    // A set of one byte, kept in the rule as that byte (0: the set is read).
    unsigned char left_byte[kContextSets];
    unsigned char right_byte[kContextSets];
    unsigned char second_letter;       // letters[1], 0 for a rule of one letter
    std::uint8_t row;                  // the rule's row in the source table
    // The bytes the rule needs before and from its position: its left context
    // and its letters with its right context (a general rule: its letters).
    std::uint8_t bytes_before;
    std::uint8_t bytes_from;
};

// What a rule that fits emits.
struct Output {
    std::uint16_t phone_first;
    std::uint8_t phone_count;
    std::uint8_t output_bytes;
};

// ---- compile-time helpers ----

constexpr std::size_t text_bytes(const char* s) {
    std::size_t n = 0;
    while (s[n]) ++n;
    return n;
}

constexpr bool bytes_equal(const char* a, std::size_t a_bytes, const char* b) {
    for (std::size_t k = 0; k < a_bytes; ++k)
        if (b[k] != a[k]) return false;
    return b[a_bytes] == '\0';
}

// The class-test answers for a phone name, from the phone tables the
// language's phone set record points at (data/phones.h).
constexpr std::uint16_t traits_of(const char* name, std::size_t bytes) {
    std::uint16_t t = 0;
    if (bytes > 0 && (name[bytes - 1] == '1' || name[bytes - 1] == '2' || name[bytes - 1] == '3')) t |= kStressDigit;
    if (bytes_equal(name, bytes, "z")) t |= kNameZ;
    if (bytes_equal(name, bytes, data::kSilencePhone)) t |= kSilence;
    // cell_feature strips trailing "1230?" characters; a name longer than a
    // phone name can be has no features.
    std::size_t stem = bytes;
    while (stem > 0 && (name[stem - 1] == '1' || name[stem - 1] == '2' || name[stem - 1] == '3' ||
                        name[stem - 1] == '0' || name[stem - 1] == '?'))
        --stem;
    if (bytes <= 7 && !(bytes == 1 && name[0] == '-')) {
        for (int p = 0; p < data::kPhoneCount; ++p) {
            if (!bytes_equal(name, stem, data::kPhoneNames[p])) continue;
            const std::int32_t* row = data::kPhoneMatrix[p];
            if (row[0] == data::kPlus) t |= kVowelFeature | kVowel;
            switch (row[5]) {
            case data::kF: t |= kFricative | kFricativeLike; break;
            case data::kP: t |= kStop; break;
            case data::kN: t |= kNasal; break;
            case data::kG: t |= kGlide; break;
            case data::kR: t |= kRhotic; break;
            default: break;
            }
        }
    }
    if (bytes >= 2 && (name[0] == 'l' || name[0] == 'm' || name[0] == 'n') && name[1] == 'x') t |= kVowel;
    if (bytes_equal(name, bytes, "ch") || bytes_equal(name, bytes, "jj")) t |= kFricativeLike;
    return t;
}

constexpr bool is_separator(char c) { return c == ' ' || c == '|'; }

// Phones of one output. Outputs are split where the concatenation of all of
// them would be (spaces and "|"), which needs every non-empty output to end
// in a separator and to hold no "-" (a cell of its own in a phone list).
constexpr bool is_splittable(const char* out) {
    const std::size_t n = text_bytes(out);
    for (std::size_t k = 0; k < n; ++k)
        if (out[k] == '-') return false;
    return n == 0 || is_separator(out[n - 1]);
}

constexpr std::size_t phones_in(const char* out) {
    std::size_t count = 0;
    bool in_name = false;
    for (std::size_t k = 0; out[k]; ++k) {
        if (is_separator(out[k])) {
            in_name = false;
        } else if (!in_name) {
            in_name = true;
            ++count;
        }
    }
    return count;
}

template <std::size_t RuleRows>
constexpr std::size_t count_phones(const rewrite_rule (&rules)[RuleRows]) {
    std::size_t n = 0;
    for (std::size_t r = 0; r + 1 < RuleRows; ++r) n += phones_in(rules[r].output);
    return n;
}

constexpr bool is_empty_set(RuleSet set) { return set == nullptr || set[0] == nullptr; }

// A context the compiled form holds: at most kContextSets sets, every
// alternative exactly one byte (no empty alternative, no repeat marker).
// Its sets are added to (or found in) the table's sets.
constexpr bool compile_context(RuleContext ctx, std::uint8_t* indices, std::uint8_t& count, ByteSet* sets,
                               std::size_t& set_count) {
    count = 0;
    if (!ctx) return true;
    for (std::size_t k = 0; !is_empty_set(ctx[k]); ++k) {
        if (k >= kContextSets) return false;
        ByteSet s{};
        for (std::size_t a = 0; ctx[k][a]; ++a) {
            const char* alt = ctx[k][a];
            if (text_bytes(alt) != 1 || alt[0] == '*' || alt[0] == '+') return false;
            const auto b = static_cast<unsigned char>(alt[0]);
            s.words[b >> 5] |= 1u << (b & 31);
        }
        std::size_t at = 0;
        while (at < set_count && !(sets[at] == s)) ++at;
        if (at == set_count) {
            if (set_count == kMaxSets) return false;
            sets[set_count++] = s;
        }
        indices[k] = static_cast<std::uint8_t>(at);
        ++count;
    }
    return true;
}

// The one byte of a set that holds exactly one (never 0), else 0.
constexpr unsigned char only_byte(const ByteSet& s) {
    int found = -1;
    for (int b = 1; b < 256; ++b) {
        if (!s.has(static_cast<unsigned char>(b))) continue;
        if (found >= 0) return 0;
        found = b;
    }
    return found > 0 && !s.has(0) ? static_cast<unsigned char>(found) : 0;
}

// ---- the compiled table ----

template <std::size_t RuleRows, std::size_t PhoneCount>
struct Table {
    static constexpr std::size_t kRuleCount = RuleRows - 1;  // the closing row is not a rule
    const rewrite_rule* source;                              // the table compiled, for rule_fits
    std::array<Rule, kRuleCount> rules;      // by row
    std::array<Output, kRuleCount> outputs;  // by row
    std::array<ByteSet, kMaxSets> sets;
    std::size_t set_count;
    std::array<RulePhone, PhoneCount> phones;
    std::array<std::uint16_t, 257> group_first;  // rules whose letters start with byte b:
    std::array<Rule, kRuleCount> grouped;        // grouped[group_first[b] .. group_first[b + 1]), in row order
    std::size_t max_output_bytes_per_letter;     // rounded up
    bool is_splittable;                          // every output splits where the concatenation does
};

template <std::size_t PhoneCount, std::size_t RuleRows>
constexpr Table<RuleRows, PhoneCount> compile(const rewrite_rule (&rules)[RuleRows]) {
    static_assert(RuleRows - 1 <= 255, "rule indices are one byte");
    Table<RuleRows, PhoneCount> t{};
    t.source = rules;
    t.is_splittable = true;
    std::size_t phone = 0;
    for (std::size_t r = 0; r + 1 < RuleRows; ++r) {
        const rewrite_rule& src = rules[r];
        Rule& c = t.rules[r];
        Output& o = t.outputs[r];
        c.letters = src.letters;
        c.letter_bytes = static_cast<std::uint8_t>(text_bytes(src.letters));
        const bool left_ok = compile_context(src.left, c.left, c.left_count, t.sets.data(), t.set_count);
        const bool right_ok = compile_context(src.right, c.right, c.right_count, t.sets.data(), t.set_count);
        c.is_general = !left_ok || !right_ok;
        if (!c.is_general) {
            for (std::size_t k = 0; k < c.left_count; ++k) c.left_byte[k] = only_byte(t.sets[c.left[k]]);
            for (std::size_t k = 0; k < c.right_count; ++k) c.right_byte[k] = only_byte(t.sets[c.right[k]]);
        }
        c.second_letter = c.letter_bytes >= 2 ? static_cast<unsigned char>(src.letters[1]) : 0;
        c.row = static_cast<std::uint8_t>(r);
        c.bytes_before = c.is_general ? 0 : c.left_count;
        c.bytes_from = static_cast<std::uint8_t>(c.letter_bytes + (c.is_general ? 0 : c.right_count));
        const std::size_t out_bytes = text_bytes(src.output);
        o.output_bytes = static_cast<std::uint8_t>(out_bytes);
        if (c.letter_bytes > 0) {
            const std::size_t per_letter = (out_bytes + c.letter_bytes - 1) / c.letter_bytes;
            if (per_letter > t.max_output_bytes_per_letter) t.max_output_bytes_per_letter = per_letter;
        }
        if (!is_splittable(src.output)) t.is_splittable = false;
        o.phone_first = static_cast<std::uint16_t>(phone);
        const char* out = src.output;
        for (std::size_t k = 0; out[k];) {
            if (is_separator(out[k])) {
                ++k;
                continue;
            }
            std::size_t end = k;
            while (out[end] && !is_separator(out[end])) ++end;
            t.phones[phone++] = {out + k, static_cast<std::uint8_t>(end - k), traits_of(out + k, end - k)};
            k = end;
        }
        o.phone_count = static_cast<std::uint8_t>(phone - o.phone_first);
    }
    // Groups by first byte, in table order.
    std::size_t at = 0;
    for (std::size_t b = 0; b < 256; ++b) {
        t.group_first[b] = static_cast<std::uint16_t>(at);
        for (std::size_t r = 0; r + 1 < RuleRows; ++r)
            if (static_cast<unsigned char>(rules[r].letters[0]) == b) t.grouped[at++] = t.rules[r];
    }
    t.group_first[256] = static_cast<std::uint16_t>(at);
    return t;
}

}  // namespace brisela::phonology::compiled
