// The voice database file: finding it from the voice's features, reading its
// header and section directory, mapping it read-only and recording where each
// section lies, then building the diphonedb catalogue and the voice features
// that describe it. Nothing of the database is copied: after the header and
// directory reads, every section is a pointer into the one mapping.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "boundary/messages.h"
#include "core/byte_reader.h"
#include "core/core.h"
#include "voice/codecs.h"
#include "voice/voice.h"

namespace brisela::vox {
using namespace core;

// ---- file layout -----------------------------------------------------------
//
// All integers little-endian, all offsets from the start of the file.
//
// Header, 104 bytes:
//   offset size  field
//      0     4   magic: "CDXV" (0x56584443) layout C, "DDXV" (0x56584444) layout D
//      4    32   name, NUL-terminated; byte 31 is ignored (read as NUL)
//     36     4   sample_rate, Hz
//     40     4   codec id (2, 8, 12 or 14)
//     44     4   identity of this database build
//     48    56   layout C: seven {u32 offset, u32 size} pairs, sections 1..7 in order
//                layout D: u32 version (must be 1), u32 section_count (at most 13),
//                          48 bytes not read
//
// Layout D section directory, right after the header:
//    104 + 12k   4   section id
//    108 + 12k   4   offset
//    112 + 12k   4   size, bytes
//
// Section ids: 1 host data, 2 codec set-up, 3 diphone index (20-byte entries),
// 4..6 host data, 7 name table (32-byte entries), 8 duration strings, 9 duration
// statistics, 10 duration nodes, 11 flag block, 12 one signed byte; 0 ignored,
// 13 and above reject the file. An entry with offset 0 is absent. The file is
// mapped up to the furthest offset + size of any entry, and must be that long.

namespace {

constexpr std::uint32_t kMagicLayoutC = 0x56584443u;  // "CDXV"
constexpr std::uint32_t kMagicLayoutD = 0x56584444u;  // "DDXV"
constexpr std::uint32_t kLayoutDVersion = 1;
constexpr int kHeaderBytes = 104;
constexpr int kNameFieldBytes = 32;
constexpr int kLayoutCPairs = 7;
constexpr int kMaxSections = 13;
constexpr int kEntryBytes = 12;
constexpr std::uint32_t kMaxSectionId = 12;

// The zdur_cart handed out from sections 9, 8, 10 is these three fields read as one triple.
static_assert(offsetof(voxdb_file, section8) == offsetof(voxdb_file, section9) + sizeof(void*) &&
              offsetof(voxdb_file, section10) == offsetof(voxdb_file, section8) + sizeof(void*) &&
              sizeof(zdur_cart) == 3 * sizeof(void*));

struct SectionEntry {
    std::uint32_t id;
    std::uint32_t offset;
    std::uint32_t size;
};

// The directory of at most kMaxSections entries, in file order.
struct Directory {
    SectionEntry entries[kMaxSections];
    int count;
};

struct FileCloser {
    void operator()(std::FILE* f) const { file_close(f); }
};
using FileOwner = std::unique_ptr<std::FILE, FileCloser>;

struct VoxdbCloser {
    void operator()(voxdb_file* f) const { voxdb_close(f); }
};
using VoxdbOwner = std::unique_ptr<voxdb_file, VoxdbCloser>;

struct DiphonedbDeleter {
    void operator()(diphonedb* db) const { diphonedb_delete(db); }
};
using DiphonedbOwner = std::unique_ptr<diphonedb, DiphonedbDeleter>;

struct MemFreer {
    void operator()(char* p) const { mem_free(p); }
};
using TextOwner = std::unique_ptr<char, MemFreer>;

// The header fields, read in file order.
struct Header {
    std::uint32_t magic;
    char name[kNameFieldBytes];
    std::uint32_t sample_rate;
    std::uint32_t codec;
    std::uint32_t identity;
    SectionEntry pairs[kLayoutCPairs];  // layout C
    std::uint32_t version;              // layout D
    std::uint32_t section_count;        // layout D
};

// Walks the header table above from top to bottom.
Header read_header(const std::uint8_t (&bytes)[kHeaderBytes]) {
    ByteReader r(bytes, kHeaderBytes);
    Header h{};
    h.magic = r.read_u32();
    std::memcpy(h.name, r.take(kNameFieldBytes), kNameFieldBytes);
    h.name[kNameFieldBytes - 1] = '\0';
    h.sample_rate = r.read_u32();
    h.codec = r.read_u32();
    h.identity = r.read_u32();
    if (h.magic == kMagicLayoutC) {
        for (int n = 0; n < kLayoutCPairs; ++n) {
            h.pairs[n].id = static_cast<std::uint32_t>(n + 1);
            h.pairs[n].offset = r.read_u32();
            h.pairs[n].size = r.read_u32();
        }
    } else {
        h.version = r.read_u32();
        h.section_count = r.read_u32();
    }
    return h;
}

// The directory: the seven header pairs of layout C, or the section_count
// entries of layout D read from the file right after the header.
bool read_directory(const Header& h, std::FILE* f, Directory* dir) {
    if (h.magic == kMagicLayoutC) {
        for (int n = 0; n < kLayoutCPairs; ++n) dir->entries[n] = h.pairs[n];
        dir->count = kLayoutCPairs;
        return true;
    }
    if (h.section_count > kMaxSections) return false;
    std::uint8_t bytes[kMaxSections * kEntryBytes];
    int want = static_cast<int>(h.section_count) * kEntryBytes;
    if (want > 0 && file_read(f, bytes, 1, want) != want) return false;
    ByteReader r(bytes, static_cast<std::size_t>(want));
    for (int k = 0; k < static_cast<int>(h.section_count); ++k) {
        dir->entries[k].id = r.read_u32();
        dir->entries[k].offset = r.read_u32();
        dir->entries[k].size = r.read_u32();
    }
    dir->count = static_cast<int>(h.section_count);
    return true;
}

const SectionEntry* find_first(const Directory& dir, std::uint32_t id) {
    for (int k = 0; k < dir.count; ++k) {
        if (dir.entries[k].id == id) return &dir.entries[k];
    }
    return nullptr;
}

// Stores the section of one directory entry in its slot of the record.
// False when the entry cannot be accepted.
bool store_section(voxdb_file* f, const SectionEntry& e) {
    if (e.id > kMaxSectionId) return false;
    const std::uint8_t* at = f->mapping->view + e.offset;
    switch (e.id) {
        case 3:
            f->section3 = at;
            f->diphone_count = e.size / kDiphoneEntryBytes;
            break;
        case 4: f->section4 = at; break;
        case 5: f->section5 = at; break;
        case 6: f->section6 = at; break;
        case 7:
            f->section7 = at;
            f->name_count = e.size / kNameEntryBytes;
            break;
        case 8: f->section8 = at; break;
        case 9: f->section9 = at; break;
        case 10: f->section10 = at; break;
        case 11: f->section11 = at; break;
        case 12:
            // The byte must lie inside the mapping: a section of size 0 may
            // sit exactly at the end of the mapped bytes.
            if (e.offset >= f->mapping->length_bytes) return false;
            f->section12_value = static_cast<std::int8_t>(*at);
            break;
        default:  // 0 is ignored; 1 and 2 are stored by the caller
            break;
    }
    return true;
}

// The effective entry of a section id: the last one with a non-zero offset.
const SectionEntry* effective_entry(const Directory& dir, std::uint32_t id) {
    const SectionEntry* found = nullptr;
    for (int k = 0; k < dir.count; ++k) {
        if (dir.entries[k].id == id && dir.entries[k].offset != 0) found = &dir.entries[k];
    }
    return found;
}

// A duration model of the file (sections 8 strings, 9 statistics, 10 nodes) is
// walked without bounds at run time, so it is checked once here: every string
// ends within its 64 bytes, the statistics end with name index 255 inside
// section 9 and name only strings that exist, and every question's strings
// and successors lie inside the arrays, its false branch pointing forward so
// that every walk ends at a leaf.
bool duration_model_is_well_formed(const std::uint8_t* view, const SectionEntry& strings_entry,
                                   const SectionEntry& stats_entry, const SectionEntry& nodes_entry) {
    const std::uint32_t string_count = strings_entry.size / kZdurStringBytes;
    const std::uint8_t* strings = view + strings_entry.offset;
    for (std::uint32_t k = 0; k < string_count; ++k) {
        const std::uint8_t* text = strings + std::size_t{k} * kZdurStringBytes;
        if (!std::memchr(text, 0, kZdurStringBytes)) return false;
    }
    const std::uint32_t stat_count = stats_entry.size / sizeof(zdur_stat);
    const std::uint8_t* stats = view + stats_entry.offset;
    bool terminated = false;
    for (std::uint32_t k = 0; k < stat_count && !terminated; ++k) {
        std::uint8_t name_index = stats[std::size_t{k} * sizeof(zdur_stat)];
        if (name_index == 255) {
            terminated = true;
        } else if (name_index >= string_count) {
            return false;
        }
    }
    if (!terminated) return false;
    const std::uint32_t node_count = nodes_entry.size / sizeof(zdur_node);
    if (node_count == 0) return false;
    const std::uint8_t* nodes = view + nodes_entry.offset;
    for (std::uint32_t k = 0; k < node_count; ++k) {
        const std::uint8_t* n = nodes + std::size_t{k} * sizeof(zdur_node);
        if (n[0] == 255) continue;  // a leaf
        std::uint32_t branch = std::uint32_t{n[2]} | std::uint32_t{n[3]} << 8;
        if (n[0] >= string_count || n[1] >= string_count) return false;
        if (k + 1 >= node_count || branch <= k || branch >= node_count) return false;
    }
    return true;
}

// Largest offset + size over the directory, as an unsigned 64-bit sum.
std::uint64_t furthest_byte(const Directory& dir) {
    std::uint64_t end = 0;
    for (int k = 0; k < dir.count; ++k) {
        std::uint64_t e = std::uint64_t{dir.entries[k].offset} + dir.entries[k].size;
        if (e > end) end = e;
    }
    return end;
}

// A copy of name in which a leading "vox@" and the decimal digits after the
// '@' become plain "vox": "vox@12_es" reads "vox_es".
char* normalise_vox_name(const char* name) {
    if (std::strncmp(name, "vox@", 4) != 0) return string_copy(name);
    const char* rest = name + 4;
    while (*rest >= '0' && *rest <= '9') ++rest;
    std::size_t rest_bytes = std::strlen(rest);
    auto* out = static_cast<char*>(mem_alloc(static_cast<std::int64_t>(rest_bytes) + 4, 1));
    std::memcpy(out, "vox", 3);
    std::memcpy(out + 3, rest, rest_bytes);
    return out;
}

// One "checksum" item read as a standard string-to-integer conversion reads
// it (leading blanks, a sign, digits), saturated to the signed 32-bit range.
std::int32_t parse_identity_item(const char* item) {
    long long v = std::strtoll(item, nullptr, 10);
    if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// True when one of the ';'-separated items of checksum equals the identity.
// Both are signed 32-bit numbers; an identity above the signed range never
// matches, since no item can stand for it.
bool checksum_accepts(const char* checksum, std::uint32_t identity) {
    if (identity > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) return false;
    const auto wanted = static_cast<std::int32_t>(identity);
    for (const char* item = checksum;;) {
        if (parse_identity_item(item) == wanted) return true;
        const char* semicolon = std::strchr(item, ';');
        if (!semicolon) return false;
        item = semicolon + 1;
    }
}

// Whether the flag block switches pitchmarks on: its first u32 is non-zero.
// Only bytes inside the mapping are read.
bool flag_block_set(const voxdb_file* f) {
    if (!f->section11) return false;
    std::size_t left = f->mapping->length_bytes - static_cast<std::size_t>(f->section11 - f->mapping->view);
    for (std::size_t k = 0; k < 4 && k < left; ++k) {
        if (f->section11[k] != 0) return true;
    }
    return false;
}

std::int32_t find_content_index(const voxdb_file* f) {
    if (!f->section7) return -1;
    static constexpr char kContent[8] = {'c', 'o', 'n', 't', 'e', 'n', 't', '\0'};
    for (std::size_t k = 0; k < f->name_count && k <= std::size_t{INT32_MAX}; ++k) {
        if (std::memcmp(f->section7 + k * kNameEntryBytes, kContent, sizeof kContent) == 0) {
            return static_cast<std::int32_t>(k);
        }
    }
    return -1;
}

}  // namespace

voxdb_file* voxdb_open(const char* path) {
    if (!path) return nullptr;
    FileOwner file(file_open(path, kFileRead | kFileBinary));
    if (!file) return nullptr;

    std::uint8_t header_bytes[kHeaderBytes];
    if (file_read(file.get(), header_bytes, 1, kHeaderBytes) != kHeaderBytes) return nullptr;
    const Header h = read_header(header_bytes);
    if (h.magic != kMagicLayoutC && !(h.magic == kMagicLayoutD && h.version == kLayoutDVersion)) return nullptr;

    Directory dir{};
    if (!read_directory(h, file.get(), &dir)) return nullptr;
    const SectionEntry* s1 = find_first(dir, 1);
    const SectionEntry* s2 = find_first(dir, 2);
    if (!s1 || !s2) return nullptr;

    VoxdbOwner f(mem_new<voxdb_file>());
    f->path = string_copy(path);
    f->name = string_copy(h.name);
    f->sample_rate = h.sample_rate;
    f->identity = h.identity;
    f->section2_size = s2->size;
    f->section1_size = s1->size;

    // Mapping up to the furthest section's end; a file shorter than that is
    // refused by the mapping, so no section pointer can lie past the file.
    std::uint64_t map_bytes = furthest_byte(dir);
    if (map_bytes > std::numeric_limits<std::size_t>::max()) return nullptr;
    f->mapping = map_file_read_only(path, static_cast<std::size_t>(map_bytes));
    if (!f->mapping) return nullptr;

    for (int k = 0; k < dir.count; ++k) {
        const SectionEntry& e = dir.entries[k];
        if (e.offset == 0) continue;
        if (!store_section(f.get(), e)) return nullptr;
    }
    f->section1 = f->mapping->view + s1->offset;
    if (s2->size > 0) f->section2 = f->mapping->view + s2->offset;

    // A malformed duration model is left out, as if its sections were absent.
    const SectionEntry* s8 = effective_entry(dir, 8);
    const SectionEntry* s9 = effective_entry(dir, 9);
    const SectionEntry* s10 = effective_entry(dir, 10);
    if (s8 && s9 && s10 && !duration_model_is_well_formed(f->mapping->view, *s8, *s9, *s10)) {
        f->section8 = f->section9 = f->section10 = nullptr;
    }

    file.reset();
    if (!select_codec(h.codec, f.get())) return nullptr;
    return f.release();
}

void voxdb_close(voxdb_file* f) {
    if (!f) return;
    unmap_file(f->mapping);
    mem_free(f->path);
    mem_free(f->name);
    mem_free(f);
}

char* voxdb_make_path(const features* voice_features, const char* dir) {
    if (!voice_features || !dir) return nullptr;
    const char* voxdbname =
        features_get_string_or(voice_features, "voxdbname", features_get_string_or(voice_features, "name", nullptr));
    const char* checksum = features_get_string_or(voice_features, "checksum", nullptr);
    const char* format = features_get_string_or(voice_features, "voxdb_format", "22v");
    if (!voxdbname || !checksum) return nullptr;
    const char* semicolon = std::strchr(checksum, ';');
    std::size_t identity_bytes = semicolon ? static_cast<std::size_t>(semicolon - checksum) : std::strlen(checksum);
    // dir '/' name '/' identity '/' name format NUL
    std::size_t buffer_bytes =
        std::strlen(dir) + identity_bytes + 2 * std::strlen(voxdbname) + std::strlen(format) + 4;
    auto* out = static_cast<char*>(mem_alloc(static_cast<std::int64_t>(buffer_bytes), 1));
    std::snprintf(out, buffer_bytes, "%s/%s/%.*s/%s%s", dir, voxdbname, static_cast<int>(identity_bytes), checksum,
                  voxdbname, format);
    return out;
}

bool voice_name_matches(const char* voice_name, const char* database_name) {
    if (!voice_name) return true;
    if (!database_name) return false;
    if (std::strcmp(voice_name, database_name) == 0) return true;
    TextOwner v(normalise_vox_name(voice_name));
    TextOwner d(normalise_vox_name(database_name));
    std::size_t v_bytes = std::strlen(v.get()), d_bytes = std::strlen(d.get());
    if (v_bytes == d_bytes) return std::strcmp(v.get(), d.get()) == 0;
    const char* shorter = v_bytes < d_bytes ? v.get() : d.get();
    const char* longer = v_bytes < d_bytes ? d.get() : v.get();
    std::size_t common = v_bytes < d_bytes ? v_bytes : d_bytes;
    return std::strncmp(shorter, longer, common) == 0 && longer[common] == '_';
}

diphonedb* load_diphonedb(features* voice_features, const char* path) {
    // Path resolution: none means the voice's name; a directory is looked
    // into through voxdb_make_path; anything else is the file itself.
    TextOwner made;
    const char* tried = path;
    if (!path) {
        tried = features_get_string_or(voice_features, "name", nullptr);
    } else if (is_directory(path)) {
        made.reset(voxdb_make_path(voice_features, path));
        if (made) tried = made.get();
    }

    VoxdbOwner file(voxdb_open(tried));
    if (!file) {
        error_message(messages::kCannotOpen, tried ? tried : "");
        return nullptr;
    }
    if (!voice_name_matches(features_get_string_or(voice_features, "name", nullptr), file->name)) return nullptr;
    if (features_has(voice_features, "checksum") &&
        !checksum_accepts(features_get_string(voice_features, "checksum"), file->identity)) {
        return nullptr;
    }

    DiphonedbOwner db(mem_new<diphonedb>());
    db->name = file->name;
    db->identity = file->identity;
    db->diphone_count = static_cast<std::int32_t>(file->diphone_count);  // at most 2^32 / 20
    db->index = file->section3;
    db->section4 = file->section4;
    db->section5 = file->section5;
    db->section6 = file->section6;
    db->name_table = file->section7;
    db->name_count = file->name_count;
    db->section12_value = file->section12_value;

    bool took_zdur_cart = false;
    if (!features_has(voice_features, "zdur_cart")) {
        if (!file->section8 || !file->section9 || !file->section10) {
            error_message(messages::kMissingRequiredSections, file->path);
            return nullptr;
        }
        features_set(voice_features, "zdur_cart",
                     value_from_object(kTypeZdurCart, reinterpret_cast<const zdur_cart*>(&file->section9)));
        took_zdur_cart = true;
    }

    db->file = file.release();
    const voxdb_file* f = db->file;
    if (!f->section3 || !f->section4 || !f->section5 || !f->section6 || !f->section7) {
        error_message(messages::kLacksNeededFeatures, f->path);
        // The model read from the file would outlive its mapping.
        if (took_zdur_cart) features_remove(voice_features, "zdur_cart");
        return nullptr;
    }
    db->content_index = find_content_index(f);

    features_set_int(voice_features, "sample_rate", static_cast<std::int32_t>(f->sample_rate));
    diphonedb* result = db.release();
    features_set(voice_features, "diphonedb", value_from_object(kTypeDiphonedb, result));
    features_set_int(voice_features, "pitchmarks_on_fly", flag_block_set(result->file) ? 1 : 0);
    return result;
}

}  // namespace brisela::vox
