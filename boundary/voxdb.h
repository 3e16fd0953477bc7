// Records of the opened voice database that the host reads directly: the file
// mapping, the voxdb_file with its section pointers and codec functions, the
// diphonedb catalogue, the codec stream and the blacklist records.
#pragma once

#include "boundary/utterance.h"

namespace brisela {

struct codec_stream;

extern "C" {

// Codec functions installed in a voxdb_file by codec id.
using CodecOpenFn = int (*)(codec_stream*);
using CodecCloseFn = void (*)(codec_stream*);
using DecodeUnitPartsFn = track* (*)(codec_stream*, const std::uint8_t* block, std::int32_t length_bytes);
using DecodeUnitSamplesFn = int (*)(codec_stream*, const std::uint8_t* block, std::int32_t length_bytes,
                                    std::int32_t skip_samples, std::int16_t* out,
                                    std::int32_t count_samples);

// Read-only mapping of a file's first bytes.
//   0 / 0    view: first mapped byte
//   8 / 4    file handle (a descriptor on this platform)
//  16 / 8    mapped length, bytes
//  24 / 12   mapping handle (the mapping's base on this platform)
struct mapped_file {
    const std::uint8_t* view;
    std::intptr_t file;
    std::size_t length_bytes;
    void* mapping;
};
static_assert(std::is_standard_layout_v<mapped_file> && std::is_trivially_copyable_v<mapped_file>);
static_assert(sizeof(mapped_file) == (k64 ? 32 : 16) && offsetof(mapped_file, view) == 0 &&
              offsetof(mapped_file, file) == (k64 ? 8 : 4) &&
              offsetof(mapped_file, length_bytes) == (k64 ? 16 : 8) &&
              offsetof(mapped_file, mapping) == (k64 ? 24 : 12));

// The opened voice database; all section pointers point into the mapping.
// Fields 16 to 18 (sections 9, 8, 10) are contiguous: they are handed out as a zdur_cart.
struct voxdb_file {
    char* path;                          //  1   0 / 0   owned copy of the opened path
    char* name;                          //  2   8 / 4   owned copy of the header name
    mapped_file* mapping;                //  3  16 / 8
    std::uint32_t sample_rate;           //  4  24 / 12  Hz
    std::uint32_t identity;              //  5  28 / 16
    const std::uint8_t* section11;       //  6  32 / 20  flag block
    const std::uint8_t* section1;        //  7  40 / 24
    std::uint32_t section1_size;         //  8  48 / 28  bytes
    const std::uint8_t* section6;        //  9  56 / 32
    const std::uint8_t* section5;        // 10  64 / 36
    const std::uint8_t* section4;        // 11  72 / 40
    const std::uint8_t* section3;        // 12  80 / 44  diphone index
    std::size_t diphone_count;           // 13  88 / 48  section 3 size / 20
    const std::uint8_t* section7;        // 14  96 / 52  name table
    std::size_t name_count;              // 15 104 / 56  section 7 size / 32
    const std::uint8_t* section9;        // 16 112 / 60  duration statistics
    const std::uint8_t* section8;        // 17 120 / 64  duration strings
    const std::uint8_t* section10;       // 18 128 / 68  duration nodes
    CodecOpenFn codec_open;              // 19 136 / 72
    CodecCloseFn codec_close;            // 20 144 / 76
    DecodeUnitPartsFn decode_unit_parts; // 21 152 / 80
    DecodeUnitSamplesFn decode_unit_samples;  // 22 160 / 84
    void* reserved;                      // 23 168 / 88  stays zero
    const std::uint8_t* section2;        // 24 176 / 92  codec set-up, none when its size is 0
    std::size_t section2_size;           // 25 184 / 96  bytes
    std::int32_t section12_value;        // 26 192 / 100 signed byte, widened
};
static_assert(std::is_standard_layout_v<voxdb_file> && std::is_trivially_copyable_v<voxdb_file>);
static_assert(sizeof(voxdb_file) == (k64 ? 200 : 104));
static_assert(offsetof(voxdb_file, path) == 0 && offsetof(voxdb_file, name) == (k64 ? 8 : 4) &&
              offsetof(voxdb_file, mapping) == (k64 ? 16 : 8) &&
              offsetof(voxdb_file, sample_rate) == (k64 ? 24 : 12) &&
              offsetof(voxdb_file, identity) == (k64 ? 28 : 16) &&
              offsetof(voxdb_file, section11) == (k64 ? 32 : 20) &&
              offsetof(voxdb_file, section1) == (k64 ? 40 : 24) &&
              offsetof(voxdb_file, section1_size) == (k64 ? 48 : 28) &&
              offsetof(voxdb_file, section6) == (k64 ? 56 : 32) &&
              offsetof(voxdb_file, section5) == (k64 ? 64 : 36) &&
              offsetof(voxdb_file, section4) == (k64 ? 72 : 40) &&
              offsetof(voxdb_file, section3) == (k64 ? 80 : 44) &&
              offsetof(voxdb_file, diphone_count) == (k64 ? 88 : 48) &&
              offsetof(voxdb_file, section7) == (k64 ? 96 : 52) &&
              offsetof(voxdb_file, name_count) == (k64 ? 104 : 56) &&
              offsetof(voxdb_file, section9) == (k64 ? 112 : 60) &&
              offsetof(voxdb_file, section8) == (k64 ? 120 : 64) &&
              offsetof(voxdb_file, section10) == (k64 ? 128 : 68) &&
              offsetof(voxdb_file, codec_open) == (k64 ? 136 : 72) &&
              offsetof(voxdb_file, codec_close) == (k64 ? 144 : 76) &&
              offsetof(voxdb_file, decode_unit_parts) == (k64 ? 152 : 80) &&
              offsetof(voxdb_file, decode_unit_samples) == (k64 ? 160 : 84) &&
              offsetof(voxdb_file, reserved) == (k64 ? 168 : 88) &&
              offsetof(voxdb_file, section2) == (k64 ? 176 : 92) &&
              offsetof(voxdb_file, section2_size) == (k64 ? 184 : 96) &&
              offsetof(voxdb_file, section12_value) == (k64 ? 192 : 100));

// The unit catalogue (type "diphonedb", 31), read directly by the host.
struct diphonedb {
    const char* name;                //  1   0 / 0   owned by the voxdb_file
    std::uint32_t identity;          //  2   8 / 4
    std::int32_t diphone_count;      //  3  12 / 8
    const std::uint8_t* index;       //  4  16 / 12  section 3: 20-byte entries sorted by name
    const std::uint8_t* section4;    //  5  24 / 16
    const std::uint8_t* section5;    //  6  32 / 20
    const std::uint8_t* section6;    //  7  40 / 24
    const std::uint8_t* name_table;  //  8  48 / 28  section 7: 32-byte entries
    voxdb_file* file;                //  9  56 / 32  owned
    std::size_t name_count;          // 10  64 / 36
    std::int32_t content_index;      // 11  72 / 40  entry "content" of section 7, or -1
    std::int32_t section12_value;    // 12  76 / 44
};
static_assert(std::is_standard_layout_v<diphonedb> && std::is_trivially_copyable_v<diphonedb>);
static_assert(sizeof(diphonedb) == (k64 ? 80 : 48) && offsetof(diphonedb, name) == 0 &&
              offsetof(diphonedb, identity) == (k64 ? 8 : 4) &&
              offsetof(diphonedb, diphone_count) == (k64 ? 12 : 8) &&
              offsetof(diphonedb, index) == (k64 ? 16 : 12) &&
              offsetof(diphonedb, section4) == (k64 ? 24 : 16) &&
              offsetof(diphonedb, section5) == (k64 ? 32 : 20) &&
              offsetof(diphonedb, section6) == (k64 ? 40 : 24) &&
              offsetof(diphonedb, name_table) == (k64 ? 48 : 28) &&
              offsetof(diphonedb, file) == (k64 ? 56 : 32) &&
              offsetof(diphonedb, name_count) == (k64 ? 64 : 36) &&
              offsetof(diphonedb, content_index) == (k64 ? 72 : 40) &&
              offsetof(diphonedb, section12_value) == (k64 ? 76 : 44));

inline constexpr int kDiphoneEntryBytes = 20;
inline constexpr int kNameEntryBytes = 32;

// Codec stream, created by the host and kept in its wavesynth.
//   0 / 0   the voxdb_file
//   8 / 4   file handle owned by the stream, may be none
//  16 / 8   decoder state, none until codec_open
struct codec_stream {
    voxdb_file* file;
    void* file_handle;
    void* decoder;
};
static_assert(std::is_standard_layout_v<codec_stream> && std::is_trivially_copyable_v<codec_stream>);
static_assert(sizeof(codec_stream) == (k64 ? 24 : 12) && offsetof(codec_stream, file) == 0 &&
              offsetof(codec_stream, file_handle) == (k64 ? 8 : 4) &&
              offsetof(codec_stream, decoder) == (k64 ? 16 : 8));

// Unit blacklist block: a count, then that many unit numbers (interpreted by the host).
struct blacklist_block {
    std::int32_t count;
    std::int32_t units[2];
};
static_assert(sizeof(blacklist_block) == 12 && offsetof(blacklist_block, units) == 4);

// A built-in blacklist record: applies to the database of that name and identity.
struct blacklist_record {
    const char* database_name;
    std::uint32_t identity;
    const blacklist_block* block;
};

}  // extern "C"
}  // namespace brisela
