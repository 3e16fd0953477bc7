// The unit catalogue: written by build-voice into a voice database plan,
// read back by the host from the opened database's mapping. The layout table
// is in unit_catalogue.h; the reader walks it section by section.
#include "tools/voxdb/unit_catalogue.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "core/byte_reader.h"
#include "voice/codecs.h"
#include "voice/editions.h"

namespace brisela::tools {

namespace {

// The writer and the reader below share these ids, so changing one moves the section for both, and
// files written earlier no longer match.
constexpr std::uint32_t kSectionBlocks = 1, kSectionSetup = 2, kSectionIndex = 3, kSectionUnits = 4,
                        kSectionMarks = 5, kSectionContexts = 6, kSectionNames = 7, kSectionFlags = 11;
// One more than kCatalogueNameBytes, so the longest name still ends in a NUL. It is also the
// offset of the two numbers in an index entry, which units_of_entry depends on.
constexpr std::size_t kIndexNameBytes = 12;
constexpr std::uint32_t kMaxStoredSamples = 0xFFFF;  // the part ends of codecs 2 and 8 are u16

// Low byte first, bits above the 16th dropped: 0x1234 is stored as 34 12. Callers make sure that
// the value fits.
void put_u16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put_u32(Bytes& b, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

// RMS of samples [from, to), rounded, at most 65535.
std::uint16_t rms_level(const std::vector<std::int16_t>& s, std::uint32_t from, std::uint32_t to) {
    // An empty half has level 0; without this the division below would be 0 by 0.
    if (to <= from) return 0;
    // Each square is at most 2^30 and a unit has at most 65535 samples, so the sum stays below
    // 2^46 and is exact in a double. Samples 3 and 4 give 25, the mean 12.5 and the level 4.
    double sum = 0;
    for (std::uint32_t k = from; k < to; ++k) sum += double(s[k]) * double(s[k]);
    return static_cast<std::uint16_t>(std::min(65535.0, std::round(std::sqrt(sum / double(to - from)))));
}

// The pitch of [from, to) from the spacing of its voiced marks: the median
// period of consecutive voiced marks, as Hz x 16; 0 with fewer than two.
std::uint16_t mark_pitch(const std::vector<PitchMark>& marks, std::uint32_t from, std::uint32_t to,
                         std::uint32_t rate_hz) {
    std::vector<std::int32_t> periods;
    for (std::size_t k = 1; k < marks.size(); ++k) {
        const PitchMark& a = marks[k - 1];
        const PitchMark& b = marks[k];
        // Both ends of a period must be voiced, so an unvoiced mark between two voiced ones breaks
        // the chain. A period counts when it overlaps the half at all, so one that straddles the
        // boundary is counted for both halves.
        if (!a.is_voiced || !b.is_voiced || b.position < std::int32_t(from) || a.position >= std::int32_t(to)) continue;
        periods.push_back(b.position - a.position);
    }
    if (periods.empty()) return 0;
    // A partial sort is enough, as just the middle element is used. With an even number of periods
    // it is the upper of the two middle ones: 100, 102, 110 and 120 give 110.
    std::nth_element(periods.begin(), periods.begin() + long(periods.size() / 2), periods.end());
    // Two marks at the same position give a period of 0; taking at least 1 avoids dividing by it.
    double hz = double(rate_hz) / double(std::max(1, periods[periods.size() / 2]));
    // At 16000 Hz a period of 100 samples is 160 Hz, stored as 2560. The cap takes effect just
    // below 4096 Hz.
    return static_cast<std::uint16_t>(std::min(65535.0, std::round(hz * 16.0)));
}

}  // namespace

// Works in three steps: collect the phones and group the units by diphone, encode the audio in the
// resulting unit-number order, then write the tables in that same order. *plan is assigned at the
// very end, so a failure leaves it untouched and puts the reason in *error.
bool catalogue_plan(const std::vector<CatalogueInput>& units, const CatalogueOptions& options, VoxdbPlan* plan,
                    std::string* error) {
    // The phone names, sorted, with "pau" among them.
    std::vector<std::string> phones = {"pau"};
    // An empty phone name stands for the edge of a recording and is filed as "pau", here and in
    // phone_index alike.
    for (const CatalogueInput& u : units)
        for (const std::string& p : u.phones) phones.push_back(p.empty() ? "pau" : p);
    // unique() removes neighbours only and phone_index searches by bisection, so both need this
    // sort.
    std::sort(phones.begin(), phones.end());
    phones.erase(std::unique(phones.begin(), phones.end()), phones.end());
    // Keeps the largest phone index at 254, so that it fits the single byte section 6 has for it.
    if (phones.size() > kMaxCataloguePhones) {
        *error = "more than 254 phone names";
        return false;
    }
    // One is added because entry 0 of section 7 is the tag: with the phones a, pau and s, "a"
    // becomes 1 and an empty name 2. The search finds an exact match, because every phone of every
    // unit was put in the list above.
    auto phone_index = [&](const std::string& p) {
        const std::string name = p.empty() ? std::string("pau") : p;
        return static_cast<std::uint8_t>(1 + (std::lower_bound(phones.begin(), phones.end(), name) - phones.begin()));
    };

    // Units grouped by diphone; std::map orders std::string keys as unsigned bytes.
    std::map<std::string, std::vector<std::size_t>> by_diphone;
    for (std::size_t k = 0; k < units.size(); ++k) {
        const CatalogueInput& u = units[k];
        std::string name = u.phones[2] + "-" + u.phones[3];
        if (name.size() > kCatalogueNameBytes) {
            *error = "diphone name too long: " + name;
            return false;
        }
        // The ordered cut points let the later code subtract and index without further tests. The
        // second condition lets lead + delay + any cut point fit the u16 part ends: with a lead of
        // 100, 65435 samples pass and 65436 do not. It is applied for every codec.
        if (!(u.start <= u.boundary && u.boundary <= u.end && u.end <= u.samples.size()) ||
            u.samples.size() + options.lead_samples + options.delay_samples > kMaxStoredSamples) {
            *error = "unit " + std::to_string(k) + " (" + name + "): bad cut points or longer than 65535 samples";
            return false;
        }
        // Stores the input index, so the units of one diphone keep their input order.
        by_diphone[name].push_back(k);
    }
    // Inputs a-b, s-a, a-b give the order 0, 2, 1: the entry for a-b says 2 units from number 0,
    // the one for s-a says 1 unit from number 2.
    std::vector<std::size_t> order;  // input index of each unit number
    Bytes index;
    for (const auto& [name, members] : by_diphone) {
        // Filled with zeros first, so the name gets both its NUL and its padding from here.
        Bytes entry(kIndexNameBytes, 0);
        std::memcpy(entry.data(), name.data(), name.size());
        index.insert(index.end(), entry.begin(), entry.end());
        put_u32(index, static_cast<std::uint32_t>(members.size()));
        // The size of order before this diphone's members are appended is the number of its first
        // unit; appending first would make the entry point past its own units.
        put_u32(index, static_cast<std::uint32_t>(order.size()));
        order.insert(order.end(), members.begin(), members.end());
    }

    // The blocks of the coding, in unit-number order.
    std::vector<PcmUnit> pcm;
    // A copy, since the SILK frames have to be rearranged while the caller's options stay as they
    // are.
    EncodeOptions encode = options.encode;
    if (options.codec == vox::kCodecSilkXor) {
        // The loop below indexes silk_units with input indices, so there must be one element for
        // each unit.
        if (options.encode.silk_units.size() != units.size()) {
            *error = "codec 14 needs the SILK frames of every unit";
            return false;
        }
        // The copy is emptied and refilled from the caller's list, which turns input order into
        // unit-number order. For this codec pcm stays empty.
        encode.silk_units.clear();
        for (std::size_t k : order) encode.silk_units.push_back(options.encode.silk_units[k]);
    } else {
        for (std::size_t k : order) {
            const CatalogueInput& u = units[k];
            PcmUnit p;
            p.samples.assign(options.lead_samples, 0);
            p.samples.insert(p.samples.end(), u.samples.begin(), u.samples.end());
            // Cut points refer to the stored audio, while part ends count from the start of the
            // decoded block, so lead and delay are added. With lead 10, delay 5 and cuts at 100,
            // 300 and 500 in 600 samples, the ends are 115, 315, 515 and 615.
            std::uint32_t s = options.lead_samples + options.delay_samples;
            p.ends = {static_cast<std::uint16_t>(s + u.start), static_cast<std::uint16_t>(s + u.boundary),
                      static_cast<std::uint16_t>(s + u.end), static_cast<std::uint16_t>(s + u.samples.size())};
            pcm.push_back(std::move(p));
        }
    }
    EncodedUnits encoded;
    // Both kinds of input were put in unit-number order, so encoded.units[n] below belongs to unit
    // n. On failure encode_units gets the same error pointer to give its reason.
    if (!encode_units(options.codec, options.sample_rate, options.identity, pcm, encode, &encoded, error)) return false;

    Bytes table, marks, contexts;
    // Counts marks, not bytes, over all the units written so far.
    std::uint32_t mark_total = 0;
    for (std::size_t n = 0; n < order.size(); ++n) {
        const CatalogueInput& u = units[order[n]];
        // With marks_on_fly no marks are stored, but the pitches further down are still measured
        // from u.marks, so the input should carry its marks in either case.
        std::vector<PitchMark> unit_marks = options.marks_on_fly ? std::vector<PitchMark>{} : u.marks;
        // These nine words have to stay in the order in which UnitCatalogue::unit() reads them
        // back.
        put_u32(table, encoded.units[n].offset);
        put_u32(table, encoded.units[n].length_bytes);
        put_u32(table, options.lead_samples + options.delay_samples);
        put_u32(table, static_cast<std::uint32_t>(u.samples.size()));
        put_u32(table, u.start);
        put_u32(table, u.boundary);
        put_u32(table, u.end);
        // The total before this unit's marks are added is the index of its first mark, which is
        // why mark_total grows after the loop below.
        put_u32(table, mark_total);
        put_u32(table, static_cast<std::uint32_t>(unit_marks.size()));
        for (const PitchMark& m : unit_marks) {
            // A position has 24 bits; a larger one would run into the upper bits, where the voiced
            // flag lies.
            if (m.position < 0 || std::uint32_t(m.position) > kMarkPositionMask) {
                *error = "pitch mark out of range";
                return false;
            }
            // A voiced mark at sample 300 is stored as 0x8000012C, an unvoiced one as 0x0000012C.
            put_u32(marks, std::uint32_t(m.position) | (m.is_voiced ? kMarkVoicedBit : 0u));
        }
        mark_total += static_cast<std::uint32_t>(unit_marks.size());

        // From here on 20 bytes go out per unit: six phones, two packed bytes and six u16.
        // context() reads them in this order, and read() refuses a section 6 whose size does not
        // match the unit count.
        for (const std::string& p : u.phones) contexts.push_back(phone_index(p));
        contexts.push_back(static_cast<std::uint8_t>((u.is_stressed[0] ? 1 : 0) | (u.is_stressed[1] ? 2 : 0)));
        // Left position 1 and right position 2 give 0x21. The left value is masked to 4 bits so
        // that it cannot spill into the right one's half.
        contexts.push_back(static_cast<std::uint8_t>((u.syllable_position[0] & 15) | (u.syllable_position[1] << 4)));
        put_u16(contexts, rms_level(u.samples, u.start, u.boundary));
        put_u16(contexts, rms_level(u.samples, u.boundary, u.end));
        put_u16(contexts, mark_pitch(u.marks, u.start, u.boundary, options.sample_rate));
        put_u16(contexts, mark_pitch(u.marks, u.boundary, u.end, options.sample_rate));
        put_u16(contexts, u.source);
        put_u16(contexts, u.source_position);
    }

    // The tag comes first, so a phone's index is also its entry number, and "content" last,
    // because the reader stops counting phones there.
    std::vector<std::string> names = {kCatalogueTag};
    names.insert(names.end(), phones.begin(), phones.end());
    names.push_back("content");

    VoxdbPlan p;
    p.layout = VoxdbLayout::D;
    p.name = vox::kVoiceName;
    p.sample_rate = options.sample_rate;
    p.codec = options.codec;
    p.identity = options.identity;
    p.add(kSectionBlocks, std::move(encoded.blocks));
    p.add(kSectionSetup, std::move(encoded.setup));
    p.add(kSectionIndex, std::move(index));
    p.add(kSectionUnits, std::move(table));
    p.add(kSectionMarks, std::move(marks));
    p.add(kSectionContexts, std::move(contexts));
    p.add(kSectionNames, name_table_section(names));
    p.add(kSectionFlags, flag_block_section(options.marks_on_fly ? 1u : 0u));
    *plan = std::move(p);
    return true;
}

// ---- reading ----

namespace {

// Sizes of the file's sections by id, from its own directory (layout C pairs
// or the layout D entries), as the loader takes them: entries with offset 0
// are absent, a later entry of an id replaces an earlier one.
struct SectionSizes {
    // Indexed by section id, 0 to 12. Both arrays start as zeros, so an id the directory does not
    // mention reads as absent.
    std::uint32_t offset[13] = {};
    std::uint32_t size[13] = {};
};
bool read_section_sizes(const mapped_file* m, SectionSizes* out) {
    core::ByteReader r(m->view, m->length_bytes);
    std::uint32_t magic = r.read_u32();
    // The id test also protects the 13-element arrays from an id outside them.
    auto take = [&](std::uint32_t id, std::uint32_t offset, std::uint32_t size) {
        if (offset == 0 || id > 12) return;
        out->offset[id] = offset;
        out->size[id] = size;
    };
    if (magic == 0x56584443u) {  // "CDXV": seven pairs at offset 48
        // The magic took 4 bytes, so skipping 44 leads to offset 48. The pairs carry no id; their
        // position gives it.
        r.skip(44);
        for (std::uint32_t id = 1; id <= 7; ++id) {
            // Read into a variable first, because C++ does not fix the order in which a call's
            // arguments are evaluated; two reads inside the call could swap offset and size.
            std::uint32_t offset = r.read_u32();
            take(id, offset, r.read_u32());
        }
    } else {  // "DDXV": version, count at 48, entries from 104
        // Magic and skip together put the count at byte 52; the 48 bytes skipped after it lead to
        // the first entry at 104.
        r.skip(48);
        std::uint32_t count = r.read_u32();
        r.skip(48);
        // Testing failed() ends the loop soon after the data runs out, however large the count in
        // the file is.
        for (std::uint32_t k = 0; k < count && !r.failed(); ++k) {
            std::uint32_t id = r.read_u32();
            std::uint32_t offset = r.read_u32();
            take(id, offset, r.read_u32());
        }
    }
    return !r.failed();
}

}  // namespace

// Fills the members while it checks them, so after false the object may be half filled and should
// not be used. The pointers it keeps lead into the database's mapping, which has to stay open as
// long as the catalogue is in use. The accessors repeat almost none of these checks and depend on
// this having returned true.
bool UnitCatalogue::read(const diphonedb* db, std::string* error) {
    auto fail = [&](const std::string& why) {
        *error = "the voice database holds no unit catalogue this host reads: " + why;
        return false;
    };
    if (!db || !db->file || !db->file->mapping) return fail("no mapping");
    const voxdb_file* f = db->file;
    sample_rate_ = f->sample_rate;
    SectionSizes sizes;
    if (!read_section_sizes(f->mapping, &sizes)) return fail("its section directory is cut short");
    const std::uint8_t* view = f->mapping->view;
    // Accepts the loader's pointer only if it is the very place the directory names; otherwise the
    // size from the directory could belong to other bytes than the pointer does.
    auto section = [&](std::uint32_t id, const std::uint8_t* expected) -> const std::uint8_t* {
        return sizes.offset[id] != 0 && view + sizes.offset[id] == expected ? expected : nullptr;
    };

    // Section 7: the tag, the phone names, "content".
    names_ = section(kSectionNames, db->name_table);
    std::uint32_t name_count = static_cast<std::uint32_t>(db->name_count);
    // Two entries are the least that can work: the tag and one phone.
    if (!names_ || name_count < 2 || std::strncmp(reinterpret_cast<const char*>(names_), kCatalogueTag, 32) != 0)
        return fail("no \"" + std::string(kCatalogueTag) + "\" name table");
    phone_count_ = 0;
    bool has_pause = false;
    // Starts after the tag, so when the loop ends the valid phone indices are 1 to phone_count_.
    for (std::uint32_t k = 1; k < name_count; ++k) {
        const char* name = reinterpret_cast<const char*>(names_ + k * kNameEntryBytes);
        // Has to precede the strcmp calls, which would otherwise read on past an entry without a
        // NUL. phone_name() also relies on it.
        if (std::memchr(name, 0, kNameEntryBytes) == nullptr) return fail("a name without its end");
        if (std::strcmp(name, "content") == 0) break;
        if (std::strcmp(name, "pau") == 0) {
            // The cast could cut off an index above 255, but such a table has too many phones and
            // is refused after the loop.
            pause_index_ = static_cast<std::uint8_t>(k);
            has_pause = true;
        }
        ++phone_count_;
    }
    if (phone_count_ > kMaxCataloguePhones || !has_pause) return fail("the phone names");

    // Section 4: the unit table; section 6 beside it; section 5 the marks.
    units_ = section(kSectionUnits, db->section4);
    contexts_ = section(kSectionContexts, db->section6);
    marks_ = section(kSectionMarks, db->section5);
    blocks_ = section(kSectionBlocks, f->section1);
    // marks_ is missing from this test on purpose of the format: section 5 may be empty when marks
    // are found on the fly. mark_count_ is then 0, and the loop below refuses a unit that claims
    // any marks.
    if (!units_ || !contexts_ || !blocks_ || sizes.size[kSectionUnits] % kCatalogueUnitBytes != 0)
        return fail("sections 1, 4 and 6");
    unit_count_ = static_cast<std::uint32_t>(sizes.size[kSectionUnits] / kCatalogueUnitBytes);
    mark_count_ = marks_ ? static_cast<std::uint32_t>(sizes.size[kSectionMarks] / kCatalogueMarkBytes) : 0;
    if (sizes.size[kSectionContexts] != std::uint64_t(unit_count_) * kCatalogueContextBytes)
        return fail("section 6 does not match section 4");
    const std::uint32_t blocks_bytes = sizes.size[kSectionBlocks];
    for (std::uint32_t n = 0; n < unit_count_; ++n) {
        CatalogueUnit u = unit(n);
        // Added in 64 bits, since a 32-bit sum could wrap: 0xFFFFFFF0 + 0x20 would come out as
        // 0x10 and pass. The second test keeps the length within a signed 32-bit integer.
        if (std::uint64_t(u.block_offset) + u.block_bytes > blocks_bytes || u.block_bytes > 0x7FFFFFFF)
            return fail("unit " + std::to_string(n) + " runs past section 1");
        // With both lengths held to 24 bits, skip plus any cut point stays below 2^25 and cannot
        // overflow in 32 bits.
        if (!(u.start <= u.boundary && u.boundary <= u.end && u.end <= u.stored_samples) ||
            u.stored_samples > kMarkPositionMask || u.skip_samples > kMarkPositionMask)
            return fail("unit " + std::to_string(n) + " has bad cut points");
        if (std::uint64_t(u.first_mark) + u.mark_count > mark_count_)
            return fail("unit " + std::to_string(n) + " has marks past section 5");
        core::ByteReader c(contexts_ + std::size_t(n) * kCatalogueContextBytes, kCatalogueContextBytes);
        for (int k = 0; k < 6; ++k) {
            std::uint8_t p = c.read_u8();
            // 0 would be the tag, and anything above phone_count_ would be "content" or lie beyond
            // it.
            if (p == 0 || p > phone_count_) return fail("unit " + std::to_string(n) + " names no phone");
        }
    }

    // Section 3: every entry's units exist.
    index_ = db->index;
    // A negative count is taken as no diphones, since the cast alone would turn it into a huge
    // number.
    diphone_count_ = db->diphone_count > 0 ? static_cast<std::uint32_t>(db->diphone_count) : 0;
    for (std::uint32_t k = 0; k < diphone_count_; ++k) {
        std::uint32_t first = 0, count = 0;
        units_of_entry(index_ + std::size_t(k) * kDiphoneEntryBytes, &first, &count);
        if (std::uint64_t(first) + count > unit_count_) return fail("diphone " + std::to_string(k) + " names no unit");
    }

    // Section 11: the flag word.
    marks_on_fly_ = f->section11 && sizes.size[kSectionFlags] >= 4 && (f->section11[0] & 1) != 0;
    return true;
}

// Decodes the entry anew on each call and returns a copy. n must be below unit_count(); it is not
// tested here.
CatalogueUnit UnitCatalogue::unit(std::uint32_t n) const {
    core::ByteReader r(units_ + std::size_t(n) * kCatalogueUnitBytes, kCatalogueUnitBytes);
    CatalogueUnit u;
    u.block_offset = r.read_u32();
    u.block_bytes = r.read_u32();
    u.skip_samples = r.read_u32();
    u.stored_samples = r.read_u32();
    u.start = r.read_u32();
    u.boundary = r.read_u32();
    u.end = r.read_u32();
    u.first_mark = r.read_u32();
    u.mark_count = r.read_u32();
    return u;
}

// Undoes the packing done in catalogue_plan: a position byte of 0x21 gives 1 for the left phone
// and 2 for the right. As with unit(), n must be below unit_count().
UnitContext UnitCatalogue::context(std::uint32_t n) const {
    core::ByteReader r(contexts_ + std::size_t(n) * kCatalogueContextBytes, kCatalogueContextBytes);
    UnitContext c;
    for (std::uint8_t& p : c.phones) p = r.read_u8();
    std::uint8_t flags = r.read_u8();
    c.is_stressed[0] = (flags & 1) != 0;
    c.is_stressed[1] = (flags & 2) != 0;
    std::uint8_t positions = r.read_u8();
    c.syllable_position[0] = positions & 15;
    c.syllable_position[1] = static_cast<std::uint8_t>(positions >> 4);
    c.level[0] = r.read_u16();
    c.level[1] = r.read_u16();
    c.f0_hz_q4[0] = r.read_u16();
    c.f0_hz_q4[1] = r.read_u16();
    c.source = r.read_u16();
    c.source_position = r.read_u16();
    return c;
}

std::vector<PitchMark> UnitCatalogue::marks(std::uint32_t n) const {
    CatalogueUnit u = unit(n);
    std::vector<PitchMark> out;
    out.reserve(u.mark_count);
    // marks_ can be null, but read() then let through only units with a mark count of 0, so the
    // reader is empty and the loop does not run.
    core::ByteReader r(marks_ ? marks_ + std::size_t(u.first_mark) * kCatalogueMarkBytes : nullptr,
                       std::size_t(u.mark_count) * kCatalogueMarkBytes);
    for (std::uint32_t k = 0; k < u.mark_count; ++k) {
        std::uint32_t m = r.read_u32();
        out.push_back({static_cast<std::int32_t>(m & kMarkPositionMask), (m & kMarkVoicedBit) != 0});
    }
    return out;
}

// Points into the mapping and copies nothing; the length of the block is unit(n).block_bytes.
const std::uint8_t* UnitCatalogue::block(std::uint32_t n) const { return blocks_ + unit(n).block_offset; }

const char* UnitCatalogue::phone_name(std::uint8_t index) const {
    // Index 0 is the tag, not a phone, so it gets the pause name just like an index that is too
    // high.
    if (index == 0 || index > phone_count_) index = pause_index_;
    return reinterpret_cast<const char*>(names_ + std::size_t(index) * kNameEntryBytes);
}

// The entry stores the count ahead of the first unit, the reverse of the parameter order. read()
// calls this for every entry while checking, so it must not depend on anything read() sets later.
void UnitCatalogue::units_of_entry(const std::uint8_t* entry, std::uint32_t* first, std::uint32_t* count) const {
    core::ByteReader r(entry + kIndexNameBytes, kDiphoneEntryBytes - kIndexNameBytes);
    *count = r.read_u32();
    *first = r.read_u32();
}

}  // namespace brisela::tools
