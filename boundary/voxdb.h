// Records of the opened voice database that the host reads directly, as
// declared in the contract header: the file mapping, the voxdb_file with its
// section pointers and codec functions, the diphonedb catalogue, the codec
// stream and the blacklist blocks; and the library's own blacklist record.
#pragma once

#include "boundary/utterance.h"

namespace brisela {

using ::blacklist_block;
using ::codec_stream;
using ::diphonedb;
using ::mapped_file;
using ::voxdb_file;

// Codec functions installed in a voxdb_file by codec id.
using CodecOpenFn = ::codec_open_fn;
using CodecCloseFn = ::codec_close_fn;
using DecodeUnitPartsFn = ::decode_unit_parts_fn;
using DecodeUnitSamplesFn = ::decode_unit_samples_fn;

inline constexpr int kDiphoneEntryBytes = BRISELA_DIPHONE_ENTRY_BYTES;
inline constexpr int kNameEntryBytes = BRISELA_NAME_ENTRY_BYTES;

static_assert(std::is_standard_layout_v<mapped_file> && std::is_trivially_copyable_v<mapped_file>);
static_assert(std::is_standard_layout_v<voxdb_file> && std::is_trivially_copyable_v<voxdb_file>);
static_assert(std::is_standard_layout_v<diphonedb> && std::is_trivially_copyable_v<diphonedb>);
static_assert(std::is_standard_layout_v<codec_stream> && std::is_trivially_copyable_v<codec_stream>);

// A built-in blacklist record (not seen by the host): its block applies to the
// database of that name and identity.
struct blacklist_record {
    const char* database_name;
    std::uint32_t identity;
    const blacklist_block* block;
};

}  // namespace brisela
