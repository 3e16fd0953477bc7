// The language record that the plug-in exports and the host copies, the voice
// record that register_voice returns, and the phone set record the host may
// read through the "phoneset" language feature, as declared in the contract header.
#pragma once

#include "boundary/values.h"

namespace brisela {

using ::phoneset;
using ::voice;

using LanguageInitFn = ::language_init_fn;
using NoopFn = ::noop_fn;

static_assert(std::is_standard_layout_v<language> && std::is_trivially_copyable_v<language>);
static_assert(std::is_standard_layout_v<voice> && std::is_trivially_copyable_v<voice>);
static_assert(std::is_standard_layout_v<phoneset> && std::is_trivially_copyable_v<phoneset>);

}  // namespace brisela
