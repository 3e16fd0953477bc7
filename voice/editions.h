// The voice database editions this voice accepts. Each identity appears in the
// voice's "checksum" feature and in one built-in blacklist record.
#pragma once

#include <cstdint>

namespace brisela::vox {

inline constexpr char kVoiceName[] = "vox_es_brisela";
inline constexpr std::uint32_t kEditionIdentities[2] = {1461204773u, 1506418391u};
// "checksum": the identities above in decimal, joined by ';'.
inline constexpr char kChecksumText[] = "1461204773;1506418391";

}  // namespace brisela::vox
