// The voice database writer: builds voice database files in layout C or D from
// a list of sections, with helpers for the sections the plug-in reads (sorted
// diphone index, name table, duration model, flag block, section 12 byte) and
// switches that damage the result on purpose for the loader's tests. Used by
// the voxdb command, the build (default voice database) and the tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brisela::tools {

enum class VoxdbLayout { C, D };

inline constexpr std::uint32_t kVoxdbMagicC = 0x56584443u;  // "CDXV"
inline constexpr std::uint32_t kVoxdbMagicD = 0x56584444u;  // "DDXV"
inline constexpr std::size_t kVoxdbHeaderBytes = 104;
inline constexpr std::size_t kVoxdbEntryBytes = 12;

// One section of the file. The writer places its bytes after the header and
// directory, in list order; offset/size, when given, are written to the
// directory instead of the real ones (an offset of 0 marks an absent section,
// a size beyond the file makes a file shorter than its sections).
struct VoxdbSection {
    std::uint32_t id = 0;
    std::vector<std::uint8_t> bytes;
    std::optional<std::uint32_t> offset;
    std::optional<std::uint32_t> size;
};

// Deliberate damage, for tests of the loader.
struct VoxdbFaults {
    std::optional<std::uint32_t> magic;          // replaces the layout's magic
    std::optional<std::uint32_t> version;        // layout D version word (normally 1)
    std::optional<std::uint32_t> section_count;  // layout D count written instead of the real one
    std::optional<std::size_t> truncate_bytes;   // the file is cut to this many bytes
};

struct VoxdbPlan {
    VoxdbLayout layout = VoxdbLayout::D;
    std::string name;  // written into the 32-byte name field; 32 or more bytes fill it with no NUL
    std::uint32_t sample_rate = 22050;
    std::uint32_t codec = 2;
    std::uint32_t identity = 0;
    std::vector<VoxdbSection> sections;
    VoxdbFaults faults;

    VoxdbPlan& add(std::uint32_t id, std::vector<std::uint8_t> bytes);
    VoxdbSection* find(std::uint32_t id);  // first section with that id, or none
    VoxdbPlan& remove(std::uint32_t id);   // drops every section with that id
};

// ---- section builders ----

// Section 3: the names sorted as plain byte strings, one 20-byte entry each:
// NUL-terminated name, zero padding, and the entry's unit number (its position)
// as a u32 in the last 4 bytes. Names must be at most 15 bytes.
std::vector<std::uint8_t> diphone_index_section(std::vector<std::string> names);
// Section 7: one 32-byte entry per name (at most 31 bytes), in the given order.
std::vector<std::uint8_t> name_table_section(const std::vector<std::string>& names);

// A compact duration model: the strings, the phone statistics (name_index into
// the strings) and the tree nodes (question 255 marks a leaf whose branch is
// the signed leaf value).
struct DurationStat {
    std::uint8_t name_index;
    std::int16_t mean_ms;
    std::int16_t stddev_ms;
};
struct DurationNode {
    std::uint8_t question;
    std::uint8_t value;
    std::uint16_t branch;
};
struct DurationModel {
    std::vector<std::string> strings;
    std::vector<DurationStat> stats;
    std::vector<DurationNode> nodes;
};
// Section 8: 64-byte NUL-padded strings.
std::vector<std::uint8_t> duration_strings_section(const DurationModel& m);
// Section 9: 6-byte statistics entries, then the terminator 255 and five zeros.
std::vector<std::uint8_t> duration_stats_section(const DurationModel& m);
// Section 10: 4-byte nodes.
std::vector<std::uint8_t> duration_nodes_section(const DurationModel& m);
// Adds sections 8, 9 and 10 of the model.
void add_duration_model(VoxdbPlan& plan, const DurationModel& m);

// Section 11: the flag block, its first u32.
std::vector<std::uint8_t> flag_block_section(std::uint32_t flags);
// Section 12: one signed byte.
std::vector<std::uint8_t> section12_byte(std::int8_t value);

// ---- whole databases ----

// The smallest database the voice loads: sections 1, 2 (size 0), 3 with the
// given diphones, 4 to 6, 7 with "content", and no duration model.
VoxdbPlan minimal_voice_plan(const std::string& name, std::uint32_t identity,
                             const std::vector<std::string>& diphones);
// A tiny voice database without audio, the fixture of the loader's tests:
// layout D, pcm16, 22050 Hz, identity 1461204773, a handful of diphones and a
// tiny duration model. (The brisela command's default voice is the demo voice
// of tools/build-voice.)
VoxdbPlan default_voice_plan();
// Where `voxdb default DIR` writes it: DIR/vox_es_brisela/1461204773/vox_es_brisela22v.
std::string default_voice_path(const std::string& dir);

// The file's bytes; throws std::invalid_argument for a plan that cannot be
// written (a section other than 1..7 in layout C, a section over 4 GiB).
std::vector<std::uint8_t> write_voxdb(const VoxdbPlan& plan);
// Writes the file, creating its parent directories; false on any failure.
bool write_voxdb_file(const std::string& path, const VoxdbPlan& plan);

}  // namespace brisela::tools
