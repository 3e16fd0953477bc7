// Audio decoding of stored units, installed in a voxdb_file by codec id.
#pragma once

#include <cstdint>

#include "boundary/voxdb.h"

namespace brisela::vox {

enum CodecId : std::uint32_t { kCodecPcm16 = 2, kCodecVorbis = 8, kCodecVorbisXor = 12, kCodecSilkXor = 14 };

// Installs the codec functions of codec_id in the file's four slots; false
// (slots untouched) for an id that is not a known codec.
bool select_codec(std::uint32_t codec_id, voxdb_file* file);

}  // namespace brisela::vox
