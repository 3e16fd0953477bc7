// The voice database writer: lays out header, directory and sections of a
// voice database file in the byte order the plug-in's reader walks them.
//
// Layout written (all integers little-endian):
//   0     104            header: magic, name[32], sample_rate, codec, identity,
//                        layout C: seven {offset, size} pairs of sections 1..7
//                        layout D: version 1, section_count, 48 zero bytes
//   104   12 * count     layout D only: {id, offset, size} per section, in list order
//   ...                  section bytes in list order, each starting on a 4-byte boundary
#include "tools/voxdb/voxdb_writer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <stdexcept>

namespace brisela::tools {
namespace {

// Builds a database file in memory from a plan, which is an ordered list of sections plus header
// values. The builder functions turn names, durations and flags into section bytes, and add
// appends those to the plan. write_voxdb then reserves the header and directory, appends the
// sections, and fills in each directory place as the section's offset becomes known. Inputs that
// do not fit their fields are mostly reported as std::invalid_argument; write_voxdb_file turns
// exceptions into a false result and puts the bytes on disk.
constexpr std::size_t kDiphoneEntryBytes = 20;
constexpr std::size_t kDiphoneNameMaxBytes = 15;  // the unit number takes bytes 16..19
constexpr std::size_t kNameEntryBytes = 32;
constexpr std::size_t kNameFieldBytes = 32;
constexpr std::size_t kDurationStringBytes = 64;
// Seven pairs of 8 bytes starting at byte 48 end at byte 104, exactly the end of the header.
constexpr int kLayoutCPairs = 7;

// Overwrites four bytes that must already exist; the vector is not grown. 0x56584444 is stored as
// 44 44 58 56.
void put_u32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
    out[at + 2] = static_cast<std::uint8_t>(v >> 16);
    out[at + 3] = static_cast<std::uint8_t>(v >> 24);
}

void append_u16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Guards the narrowing to the file's 32-bit fields: 4294967295 passes, 4294967296 throws with the
// given text.
std::uint32_t checked_u32(std::size_t n, const char* what) {
    if (n > std::numeric_limits<std::uint32_t>::max()) throw std::invalid_argument(what);
    return static_cast<std::uint32_t>(n);
}

}  // namespace

// The order of calls is the order in the file. Ids are not checked for repeats; returning the plan
// allows chained calls.
VoxdbPlan& VoxdbPlan::add(std::uint32_t id, std::vector<std::uint8_t> bytes) {
    VoxdbSection s;
    s.id = id;
    s.bytes = std::move(bytes);
    sections.push_back(std::move(s));
    return *this;
}

// The pointer goes into the sections vector, so a later add or remove can invalidate it.
VoxdbSection* VoxdbPlan::find(std::uint32_t id) {
    for (VoxdbSection& s : sections) {
        if (s.id == id) return &s;
    }
    return nullptr;
}

VoxdbPlan& VoxdbPlan::remove(std::uint32_t id) {
    std::erase_if(sections, [id](const VoxdbSection& s) { return s.id == id; });
    return *this;
}

// ---- section builders ----

std::vector<std::uint8_t> diphone_index_section(std::vector<std::string> names) {
    // std::string compares as unsigned bytes (char_traits<char>::lt works on unsigned char).
    std::sort(names.begin(), names.end());
    // The zero fill supplies both the terminating NUL and the padding, so only the name and its
    // number are written below.
    std::vector<std::uint8_t> out(names.size() * kDiphoneEntryBytes, 0);
    for (std::size_t k = 0; k < names.size(); ++k) {
        if (names[k].size() > kDiphoneNameMaxBytes) throw std::invalid_argument("diphone name too long: " + names[k]);
        std::size_t at = k * kDiphoneEntryBytes;
        std::copy(names[k].begin(), names[k].end(), out.begin() + static_cast<std::ptrdiff_t>(at));
        // The number is the position after sorting, not the caller's. For pau-a, a-pau, o-l, l-a,
        // a-s the order becomes a-pau, a-s, l-a, o-l, pau-a, so a-s starts at byte 20 and its
        // number 1 is at byte 36. Repeated names keep separate entries.
        put_u32(out, at + 16, static_cast<std::uint32_t>(k));
    }
    return out;
}

std::vector<std::uint8_t> name_table_section(const std::vector<std::string>& names) {
    std::vector<std::uint8_t> out(names.size() * kNameEntryBytes, 0);
    for (std::size_t k = 0; k < names.size(); ++k) {
        // A name of exactly 32 bytes is refused too, because the last byte of the entry must
        // remain NUL.
        if (names[k].size() >= kNameEntryBytes) throw std::invalid_argument("name table entry too long: " + names[k]);
        std::copy(names[k].begin(), names[k].end(), out.begin() + static_cast<std::ptrdiff_t>(k * kNameEntryBytes));
    }
    return out;
}

std::vector<std::uint8_t> duration_strings_section(const DurationModel& m) {
    std::vector<std::uint8_t> out(m.strings.size() * kDurationStringBytes, 0);
    for (std::size_t k = 0; k < m.strings.size(); ++k) {
        if (m.strings[k].size() >= kDurationStringBytes) throw std::invalid_argument("duration string too long");
        std::copy(m.strings[k].begin(), m.strings[k].end(),
                  out.begin() + static_cast<std::ptrdiff_t>(k * kDurationStringBytes));
    }
    return out;
}

std::vector<std::uint8_t> duration_stats_section(const DurationModel& m) {
    std::vector<std::uint8_t> out;
    for (const DurationStat& s : m.stats) {
        // 255 is reserved as the first byte of the terminator, so an entry with that index would
        // look like the end of the table.
        if (s.name_index == 255 || s.name_index >= m.strings.size()) {
            throw std::invalid_argument("duration statistics entry names no string");
        }
        out.push_back(s.name_index);
        // A zero byte that brings the two 16-bit values to even offsets: {2, 82, 31} is stored as
        // 02 00 52 00 1F 00.
        out.push_back(0);
        append_u16(out, static_cast<std::uint16_t>(s.mean_ms));
        append_u16(out, static_cast<std::uint16_t>(s.stddev_ms));
    }
    // Written even when there are no statistics, so the section is at least 6 bytes long.
    out.insert(out.end(), {255, 0, 0, 0, 0, 0});
    return out;
}

std::vector<std::uint8_t> duration_nodes_section(const DurationModel& m) {
    std::vector<std::uint8_t> out;
    for (const DurationNode& n : m.nodes) {
        out.push_back(n.question);
        out.push_back(n.value);
        // Holds a node number or a signed leaf value in the same two bytes; a leaf of -250 is
        // 65286 and is stored as 06 FF. Branch targets are not checked against the number of
        // nodes.
        append_u16(out, n.branch);
    }
    return out;
}

void add_duration_model(VoxdbPlan& plan, const DurationModel& m) {
    plan.add(8, duration_strings_section(m));
    plan.add(9, duration_stats_section(m));
    plan.add(10, duration_nodes_section(m));
}

std::vector<std::uint8_t> flag_block_section(std::uint32_t flags) {
    std::vector<std::uint8_t> out(4, 0);
    put_u32(out, 0, flags);
    return out;
}

std::vector<std::uint8_t> section12_byte(std::int8_t value) { return {static_cast<std::uint8_t>(value)}; }

// ---- whole databases ----

VoxdbPlan minimal_voice_plan(const std::string& name, std::uint32_t identity,
                             const std::vector<std::string>& diphones) {
    VoxdbPlan plan;
    plan.name = name;
    plan.identity = identity;
    // Sections 1, 4, 5 and 6 are read only by the host; a few recognisable bytes each.
    plan.add(1, {'s', '1', 0, 0});
    // An empty section still gets a directory entry; its offset equals that of the section after
    // it, as no bytes lie between them.
    plan.add(2, {});
    plan.add(3, diphone_index_section(diphones));
    plan.add(4, {'s', '4', 0, 0});
    plan.add(5, {'s', '5', 0, 0});
    plan.add(6, {'s', '6', 0, 0});
    plan.add(7, name_table_section({"units", "content"}));
    return plan;
}

VoxdbPlan default_voice_plan() {
    // The name and the identity also appear in default_voice_path and have to be changed in both
    // places.
    VoxdbPlan plan = minimal_voice_plan("vox_es_brisela", 1461204773u, {"pau-a", "a-pau", "o-l", "l-a", "a-s"});
    // A tiny duration tree: pauses at their mean, "a" 0.5 deviations long,
    // every other phone 0.25 deviations short.
    DurationModel m;
    m.strings = {"=name", "pau", "a", "o", "l", "s"};
    // The first number indexes m.strings, so the rows are a, o, l, s and pau in that order, each
    // with its mean and deviation in ms.
    m.stats = {{2, 82, 31}, {3, 81, 41}, {4, 70, 26}, {5, 113, 36}, {1, 320, 79}};
    // A true answer goes on to the next node and a false one jumps to the branch. For "o", node 0
    // leads to 2, node 2 to 4, and the leaf -250 means a quarter deviation less: 81 - 0.25 * 41 =
    // 70.75 ms.
    m.nodes = {
        {0, 1, 2},                                   // name = "pau"? false: node 2
        {255, 0, 0},                                 // leaf 0
        {0, 2, 4},                                   // name = "a"? false: node 4
        {255, 0, 500},                               // leaf 500
        {255, 0, static_cast<std::uint16_t>(-250)},  // leaf -250
    };
    add_duration_model(plan, m);
    return plan;
}

std::string default_voice_path(const std::string& dir) {
    return dir + "/vox_es_brisela/1461204773/vox_es_brisela22v";
}

std::vector<std::uint8_t> write_voxdb(const VoxdbPlan& plan) {
    const bool layout_d = plan.layout == VoxdbLayout::D;
    if (!layout_d) {
        // Checked before anything is written, because the id gives the position of the pair: id 8
        // would land at byte 104, just past the header.
        for (const VoxdbSection& s : plan.sections) {
            if (s.id < 1 || s.id > kLayoutCPairs) throw std::invalid_argument("layout C holds sections 1 to 7 only");
        }
    }
    std::size_t directory_bytes = layout_d ? plan.sections.size() * kVoxdbEntryBytes : 0;
    // The directory's size must be fixed now, since section offsets are counted from its end. With
    // ten sections the first starts at 104 + 120 = 224. The zeros also stand for ids that a layout
    // C plan leaves out.
    std::vector<std::uint8_t> out(kVoxdbHeaderBytes + directory_bytes, 0);

    put_u32(out, 0, plan.faults.magic.value_or(layout_d ? kVoxdbMagicD : kVoxdbMagicC));
    std::copy_n(plan.name.begin(), std::min(plan.name.size(), kNameFieldBytes), out.begin() + 4);
    put_u32(out, 36, plan.sample_rate);
    put_u32(out, 40, plan.codec);
    put_u32(out, 44, plan.identity);
    // Layout C has no version or count; bytes 48 to 55 belong to the pair of section 1 there.
    if (layout_d) {
        put_u32(out, 48, plan.faults.version.value_or(1));
        put_u32(out, 52, plan.faults.section_count.value_or(checked_u32(plan.sections.size(), "too many sections")));
    }

    for (std::size_t k = 0; k < plan.sections.size(); ++k) {
        const VoxdbSection& s = plan.sections[k];
        while (out.size() % 4 != 0) out.push_back(0);
        // Taken after the padding and before the bytes are appended, so it is the section's true
        // start. A given offset or size changes only the directory; the bytes are still stored in
        // full.
        std::uint32_t offset = s.offset.value_or(checked_u32(out.size(), "file over 4 GiB"));
        std::uint32_t size = s.size.value_or(checked_u32(s.bytes.size(), "section over 4 GiB"));
        out.insert(out.end(), s.bytes.begin(), s.bytes.end());
        if (layout_d) {
            std::size_t at = kVoxdbHeaderBytes + k * kVoxdbEntryBytes;
            put_u32(out, at, s.id);
            put_u32(out, at + 4, offset);
            put_u32(out, at + 8, size);
        } else {
            // The first section of each id fills its pair; the reader sees one entry per id.
            std::size_t at = 48 + 8 * (s.id - 1);
            // Looks back through the earlier sections for the same id. A repeat keeps its bytes in
            // the file, but no pair points to them.
            bool taken = false;
            for (std::size_t j = 0; j < k; ++j) taken = taken || plan.sections[j].id == s.id;
            if (!taken) {
                put_u32(out, at, offset);
                put_u32(out, at + 4, size);
            }
        }
    }
    // Comes last, so the directory still describes the full file. A limit at or above the real
    // size changes nothing.
    if (plan.faults.truncate_bytes && *plan.faults.truncate_bytes < out.size()) {
        out.resize(*plan.faults.truncate_bytes);
    }
    return out;
}

bool write_voxdb_file(const std::string& path, const VoxdbPlan& plan) {
    std::vector<std::uint8_t> bytes;
    try {
        bytes = write_voxdb(plan);
        std::filesystem::path parent = std::filesystem::path(path).parent_path();
        if (!parent.empty()) std::filesystem::create_directories(parent);
    } catch (const std::exception&) {
        return false;
    }
    // Opened only once the bytes are complete, so a plan that cannot be written leaves an existing
    // file untouched.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // The file can be empty when truncate_bytes is 0; nothing is written then, and that counts as
    // success.
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that it runs even after a short write; its result counts because
    // buffered data may fail only when flushed.
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

}  // namespace brisela::tools
