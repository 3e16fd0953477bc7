// The unit catalogue of the voice databases our tools write (build-voice)
// and our host reads (brisela say): where each diphone's units lie in the
// file, their cut points, pitch marks and recorded contexts. The voice reads
// only the names of the diphone index and the name table; everything else
// here is the host's part of the file.
//
// Section 3, diphone index: 20 bytes per diphone, sorted by name as plain bytes
//   0   12  name "left-right", NUL-terminated and NUL-padded (at most 11 characters)
//   12   4  u32 number of units of the diphone (consecutive in section 4)
//   16   4  u32 number of the diphone's first unit
// Section 4, unit table: 36 bytes per unit, by unit number
//   0    4  u32 block offset from the start of section 1
//   4    4  u32 block length, bytes
//   8    4  u32 skip: decoded samples before the stored audio (the coding's delay)
//   12   4  u32 stored samples: the unit with a margin of audio beyond each cut point
//   16   4  u32 start: where the unit begins in the stored audio (its left phone's middle)
//   20   4  u32 boundary: where its left phone ends
//   24   4  u32 end: where the unit ends (its right phone's middle)
//   28   4  u32 first pitch mark (index into section 5)
//   32   4  u32 pitch mark count
// Section 5, pitch marks: 4 bytes each, ascending within a unit
//   bits 0-23  sample of the stored audio; bit 31 set: a glottal-cycle mark (voiced),
//   clear: a mark at a fixed hop in unvoiced audio; bits 24-30 zero
// Section 6, unit contexts: 20 bytes per unit, by unit number
//   0    6  u8 phones of the recording around the unit: ll, l, left, right, r, rr
//           (section 7 entries; a recording's edge reads as "pau")
//   6    1  u8 flags: bit 0 the left phone's syllable is stressed, bit 1 the right phone's
//   7    1  u8 syllable positions: bits 0-3 the left phone's, bits 4-7 the right phone's
//           (0 pause, 1 onset, 2 nucleus, 3 coda)
//   8    2  u16 RMS level of the left half (from start to boundary)
//   10   2  u16 RMS level of the right half
//   12   2  u16 pitch of the left half, Hz x 16 (0: unvoiced)
//   14   2  u16 pitch of the right half, Hz x 16
//   16   2  u16 the recording the unit was cut from
//   18   2  u16 the left phone's position in that recording
// Section 7, names: 32-byte entries: entry 0 the tag "brisela-units 1", then
//   the phone names (at most 254), then "content"
// Section 11, flags: u32, 1 when pitch marks are to be found on the fly
//   (section 5 may then be empty)
// Section 1 holds the unit blocks of the database's coding back to back
// (codecs 2 and 8: parts cut at skip + {start, boundary, end, stored}), and
// section 2 the coding's set-up; sections 8 to 10 are not written: the
// voice brings its own duration model.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "boundary/voxdb.h"
#include "tools/voxdb/encode_units.h"
#include "tools/voxdb/voxdb_writer.h"

namespace brisela::tools {

inline constexpr char kCatalogueTag[] = "brisela-units 1";
inline constexpr std::size_t kCatalogueUnitBytes = 36;
inline constexpr std::size_t kCatalogueContextBytes = 20;
inline constexpr std::size_t kCatalogueMarkBytes = 4;
inline constexpr std::size_t kCatalogueNameBytes = 11;
inline constexpr std::uint32_t kMarkVoicedBit = 0x80000000u;
inline constexpr std::uint32_t kMarkPositionMask = 0x00FFFFFFu;
inline constexpr int kMaxCataloguePhones = 254;

struct PitchMark {
    std::int32_t position;  // sample of the stored audio
    bool is_voiced;
};

// One unit of section 4, read.
struct CatalogueUnit {
    std::uint32_t block_offset;
    std::uint32_t block_bytes;
    std::uint32_t skip_samples;
    std::uint32_t stored_samples;
    std::uint32_t start;
    std::uint32_t boundary;
    std::uint32_t end;
    std::uint32_t first_mark;
    std::uint32_t mark_count;
};

// One unit of section 6, read. Phone indices are section 7 entries.
struct UnitContext {
    std::uint8_t phones[6];  // ll, l, left, right, r, rr
    bool is_stressed[2];     // left, right
    std::uint8_t syllable_position[2];
    std::uint16_t level[2];
    std::uint16_t f0_hz_q4[2];
    std::uint16_t source;
    std::uint16_t source_position;
};

// ---- writing (build-voice) ----

// One unit to store: its stored audio and everything the catalogue says about it.
struct CatalogueInput {
    std::vector<std::int16_t> samples;  // the stored audio, margins included
    std::uint32_t start = 0, boundary = 0, end = 0;
    std::vector<PitchMark> marks;
    std::string phones[6];               // ll, l, left, right, r, rr
    bool is_stressed[2] = {false, false};
    std::uint8_t syllable_position[2] = {0, 0};
    std::uint16_t source = 0, source_position = 0;
};
struct CatalogueOptions {
    std::uint32_t codec = 2;
    std::uint32_t sample_rate = 16000;
    std::uint32_t identity = 0;
    bool marks_on_fly = false;     // section 11 set, no marks stored
    EncodeOptions encode;          // Vorbis quality; for codec 14 the frames of each unit, in input order
    std::uint32_t lead_samples = 0;   // codecs 2, 8, 12: silence stored before each unit's audio
    std::uint32_t delay_samples = 0;  // the coding's delay; skip = lead + delay (codec 14: all of it)
};
// A voice database plan (layout D) holding the units in the options' coding:
// sections 1 to 7 and 11 as above, the diphones sorted, each diphone's units
// in input order. Levels and pitches of section 6 are measured here. False,
// with the reason, for units that do not fit the format.
bool catalogue_plan(const std::vector<CatalogueInput>& units, const CatalogueOptions& options, VoxdbPlan* plan,
                    std::string* error);

// ---- reading (the host) ----

// The catalogue of an opened database, read from its mapping: section
// pointers from the diphonedb, section sizes from the file's own directory.
// Every count and offset is checked against the bytes present once, in read().
class UnitCatalogue {
public:
    // False, with the reason, when the database holds no catalogue of this format.
    bool read(const diphonedb* db, std::string* error);

    std::uint32_t unit_count() const { return unit_count_; }
    std::uint32_t sample_rate() const { return sample_rate_; }
    std::uint32_t phone_count() const { return phone_count_; }
    bool marks_on_fly() const { return marks_on_fly_; }
    CatalogueUnit unit(std::uint32_t n) const;
    UnitContext context(std::uint32_t n) const;
    std::vector<PitchMark> marks(std::uint32_t n) const;
    // The unit's block inside the mapping.
    const std::uint8_t* block(std::uint32_t n) const;
    // Section 7's phone name of an index ("pau" when out of range).
    const char* phone_name(std::uint8_t index) const;
    // The units of a diphone index entry (a pointer into section 3).
    void units_of_entry(const std::uint8_t* entry, std::uint32_t* first, std::uint32_t* count) const;

private:
    const std::uint8_t* index_ = nullptr;
    std::uint32_t diphone_count_ = 0;
    const std::uint8_t* blocks_ = nullptr;
    const std::uint8_t* units_ = nullptr;
    const std::uint8_t* marks_ = nullptr;
    const std::uint8_t* contexts_ = nullptr;
    const std::uint8_t* names_ = nullptr;
    std::uint32_t unit_count_ = 0;
    std::uint32_t mark_count_ = 0;
    std::uint32_t phone_count_ = 0;
    std::uint8_t pause_index_ = 0;
    std::uint32_t sample_rate_ = 0;
    bool marks_on_fly_ = false;
};

}  // namespace brisela::tools
