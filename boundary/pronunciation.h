// Records of the pronunciation data the host receives: the lexicon record and
// its entry table (the voice's "vox_lexicon", type 27), the context-sensitive
// rewrite rules (the "xquenz_to_xsampa_rules" table) and the stress
// information records ("xquenz_stress_info"). All of them are constant data.
#pragma once

#include "boundary/values.h"

namespace brisela {

extern "C" {

// A rule context is a none-terminated array (or one ended by an empty set) of
// sets in reading order; a set is a none-terminated array of alternative texts.
using RuleSet = const char* const*;
using RuleContext = const RuleSet*;

// Rewrite rule, four pointer-sized fields. A table ends with a rule whose
// left context is none; "no context" is a context whose first set is none.
//   0 / 0    left context
//   8 / 4    letters: the text the rule consumes, never empty
//  16 / 8    right context
//  24 / 12   output: phones each followed by "|", or empty
struct rewrite_rule {
    RuleContext left;
    const char* letters;
    RuleContext right;
    const char* output;
};
static_assert(std::is_standard_layout_v<rewrite_rule> && std::is_trivially_copyable_v<rewrite_rule>);
static_assert(sizeof(rewrite_rule) == (k64 ? 32 : 16) && offsetof(rewrite_rule, left) == 0 &&
              offsetof(rewrite_rule, letters) == (k64 ? 8 : 4) &&
              offsetof(rewrite_rule, right) == (k64 ? 16 : 8) &&
              offsetof(rewrite_rule, output) == (k64 ? 24 : 12));

// Lexicon entry: the word, then bytes: one part-of-speech byte, the phone codes
// (indices into the table's phone names), and 255 after the last code.
//   0 / 0    word
//   8 / 4    part of speech, phone codes, 255 (kLexiconEntryBytes bytes reserved)
inline constexpr int kLexiconEntryBytes = 24;
inline constexpr std::uint8_t kLexiconEnd = 255;
struct lexicon_entry {
    const char* word;
    std::uint8_t bytes[kLexiconEntryBytes];
};
static_assert(std::is_standard_layout_v<lexicon_entry> && std::is_trivially_copyable_v<lexicon_entry>);
static_assert(offsetof(lexicon_entry, word) == 0 && offsetof(lexicon_entry, bytes) == (k64 ? 8 : 4));

// Lexicon entry table.
//   0 / 0    entry count (32-bit, padded in the 64-bit build)
//   8 / 4    entries: array of pointers sorted by word (unsigned bytes); equal words adjacent
//  16 / 8    phone names indexed by phone code
struct lexicon_entries {
    std::int32_t count;
    const lexicon_entry* const* entries;
    const char* const* phone_names;
};
static_assert(std::is_standard_layout_v<lexicon_entries> && std::is_trivially_copyable_v<lexicon_entries>);
static_assert(sizeof(lexicon_entries) == (k64 ? 24 : 12) && offsetof(lexicon_entries, count) == 0 &&
              offsetof(lexicon_entries, entries) == (k64 ? 8 : 4) &&
              offsetof(lexicon_entries, phone_names) == (k64 ? 16 : 8));

// Lexicon record (type "lexicon", 27), nine pointer-sized fields; static, never freed.
//   0 / 0    name (the voice name)
//   8..40 / 4..20   fields 2 to 6: none
//  48 / 24   entry table
//  56 / 28   none
//  64 / 32   none
struct lexicon {
    const char* name;
    void* unused2;
    void* unused3;
    void* unused4;
    void* unused5;
    void* unused6;
    const lexicon_entries* entries;
    void* unused8;
    void* unused9;
};
static_assert(std::is_standard_layout_v<lexicon> && std::is_trivially_copyable_v<lexicon>);
static_assert(sizeof(lexicon) == (k64 ? 72 : 36) && offsetof(lexicon, name) == 0 &&
              offsetof(lexicon, unused2) == (k64 ? 8 : 4) && offsetof(lexicon, unused6) == (k64 ? 40 : 20) &&
              offsetof(lexicon, entries) == (k64 ? 48 : 24) &&
              offsetof(lexicon, unused8) == (k64 ? 56 : 28) && offsetof(lexicon, unused9) == (k64 ? 64 : 32));

// Stress information record: four 32-bit ints; a list ends with a record whose level is 0.
//   0   level: its decimal digit marks stress in phone names
//   4   not read by the plug-in
//   8   not read by the plug-in
//  12   tone mask
struct stress_info {
    std::int32_t level;
    std::int32_t field2;
    std::int32_t field3;
    std::int32_t tone_mask;
};
static_assert(std::is_standard_layout_v<stress_info> && std::is_trivially_copyable_v<stress_info>);
static_assert(sizeof(stress_info) == 16 && offsetof(stress_info, level) == 0 &&
              offsetof(stress_info, field2) == 4 && offsetof(stress_info, field3) == 8 &&
              offsetof(stress_info, tone_mask) == 12);

}  // extern "C"
}  // namespace brisela
