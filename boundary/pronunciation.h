// Records of the pronunciation data the host receives, as declared in the
// contract header: the lexicon record and its entry table (the voice's
// "vox_lexicon", type 27), the context-sensitive rewrite rules (the
// "xquenz_to_xsampa_rules" table) and the stress information records
// ("xquenz_stress_info"). All of them are constant data.
#pragma once

#include "boundary/values.h"

namespace brisela {

using ::lexicon;
using ::lexicon_entries;
using ::lexicon_entry;
using ::rewrite_rule;
using ::stress_info;

using RuleSet = ::rule_set;
using RuleContext = ::rule_context;

inline constexpr int kLexiconEntryBytes = BRISELA_LEXICON_ENTRY_BYTES;
inline constexpr std::uint8_t kLexiconEnd = BRISELA_LEXICON_END;

static_assert(std::is_standard_layout_v<rewrite_rule> && std::is_trivially_copyable_v<rewrite_rule>);
static_assert(std::is_standard_layout_v<lexicon_entry> && std::is_trivially_copyable_v<lexicon_entry>);
static_assert(std::is_standard_layout_v<lexicon_entries> && std::is_trivially_copyable_v<lexicon_entries>);
static_assert(std::is_standard_layout_v<lexicon> && std::is_trivially_copyable_v<lexicon>);
static_assert(std::is_standard_layout_v<stress_info> && std::is_trivially_copyable_v<stress_info>);

}  // namespace brisela
