// Stored audio units for the voice database writer: the blocks of the four
// codings (raw 16-bit parts, Vorbis parts, scrambled Vorbis packets,
// scrambled SILK frames), the codec set-up section, Vorbis encoding and the
// float reference decode through the vorbisref helper process, and SILK
// frames read from a stand-alone SILK stream.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/voxdb/voxdb_writer.h"

namespace brisela::tools {

using Bytes = std::vector<std::uint8_t>;

// One unit of PCM input. ends: cumulative part ends for the part-cut codings
// (2 and 8); empty means one part holding every sample.
struct PcmUnit {
    std::vector<std::int16_t> samples;
    std::vector<std::uint16_t> ends;
};

// ---- blocks, as the decoders read them ----
Bytes pcm16_block(const PcmUnit& unit);
// u16 n; n ends; 4 bytes not read; packets {u16 size; bytes}.
Bytes vorbis_block(const std::vector<std::uint16_t>& ends, const std::vector<Bytes>& packets);
// Packets {u8 size; scrambled bytes}; throws std::invalid_argument for a packet above 255 bytes.
Bytes vorbis_xor_block(const std::vector<Bytes>& packets, std::uint32_t identity);
// Frames {u16 size; scrambled bytes}; throws std::invalid_argument for a frame above 5120 bytes.
Bytes silk_xor_block(const std::vector<Bytes>& frames, std::uint32_t identity);
// Section 2: the three header packets {u16 size; bytes}, scrambled as one block when identity is given.
Bytes vorbis_setup_section(const std::vector<Bytes>& headers);
Bytes vorbis_xor_setup_section(const std::vector<Bytes>& headers, std::uint32_t identity);

// ---- Vorbis through the helper process ----
struct VorbisStreams {
    std::vector<Bytes> headers;               // identification, comment, set-up
    std::vector<std::vector<Bytes>> packets;  // audio packets per unit
};
// Path of the helper: $BRISELA_VORBISREF, else vorbisref beside the running executable.
std::string vorbisref_path();
// Encodes each unit's samples (followed by 2048 zeros, so that the decoders
// produce at least the unit's length) as a stream of its own.
bool vorbis_encode(const std::vector<PcmUnit>& units, std::uint32_t sample_rate, float quality,
                   VorbisStreams* out, std::string* error);
// The float decoder's samples for each stream, handed the packets as the plug-in hands them.
bool vorbis_reference_decode(const VorbisStreams& streams, std::vector<std::vector<std::int16_t>>* out,
                             std::string* error);

// ---- SILK ----
// The frames of a stand-alone SILK stream (optional 0x02 byte, "#!SILK_V3",
// then {i16 size; bytes} frames, a negative size ending the stream).
bool read_silk_stream(const Bytes& stream, std::vector<Bytes>* frames, std::string* error);

// ---- whole unit sets ----
struct StoredUnit {
    std::uint32_t offset;        // in the blocks area (section 1)
    std::uint32_t length_bytes;
    std::uint32_t sample_count;  // samples of the PCM input (0 for SILK units)
};
struct EncodedUnits {
    Bytes setup;   // section 2
    Bytes blocks;  // section 1: the unit blocks back to back
    std::vector<StoredUnit> units;
};
struct EncodeOptions {
    float vorbis_quality = 0.0f;
    std::vector<std::vector<Bytes>> silk_units;  // codec 14: the frames of each unit
};
// Encodes the units in the coding of codec (2, 8, 12 or 14; for 14 the frames
// come from options.silk_units and pcm is not read).
bool encode_units(std::uint32_t codec, std::uint32_t sample_rate, std::uint32_t identity,
                  const std::vector<PcmUnit>& pcm, const EncodeOptions& options, EncodedUnits* out,
                  std::string* error);
// Stores the blocks as section 1 and the set-up as section 2 (replacing those of the plan).
void add_units(VoxdbPlan& plan, const EncodedUnits& units);

}  // namespace brisela::tools
