// `voxdb list DB`: every diphone of a database with its unit blocks, as the
// host finds them: opened with the plug-in's own reader (as the voice opens
// it), the unit catalogue of tools/voxdb/unit_catalogue.h read from the
// mapping, and for each diphone of the index its units: the block (its byte
// offset in the file and its length, what `brisela unit --block` takes), the
// stored samples and their duration. A database without such a catalogue
// (`voxdb units` writes none) lists its diphones with the unit number of
// their index entry only.
#include <cstdio>
#include <cstring>
#include <string>

#include <nlohmann/json.hpp>

#include "tools/cli/output.h"
#include "tools/voxdb/commands.h"
#include "tools/voxdb/unit_catalogue.h"
#include "voice/voice.h"

namespace brisela::tools {
namespace {

using Json = nlohmann::ordered_json;

// An index entry's name: up to its NUL, never past its 20 bytes.
std::string entry_name(const std::uint8_t* entry, std::size_t max_bytes) {
    std::size_t n = 0;
    while (n < max_bytes && entry[n]) ++n;
    return std::string(reinterpret_cast<const char*>(entry), n);
}

std::uint32_t u32_at(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// The catalogue object of an opened file, as the loader builds it from the record.
diphonedb diphonedb_of(voxdb_file* f) {
    diphonedb db{};
    db.name = f->name;
    db.identity = f->identity;
    db.diphone_count = static_cast<std::int32_t>(f->diphone_count);
    db.index = f->section3;
    db.section4 = f->section4;
    db.section5 = f->section5;
    db.section6 = f->section6;
    db.name_table = f->section7;
    db.file = f;
    db.name_count = f->name_count;
    db.content_index = -1;
    return db;
}

struct FileClose {
    voxdb_file* f;
    ~FileClose() { vox::voxdb_close(f); }
};

}  // namespace

cli::CommandSyntax voxdb_list_syntax() {
    cli::CommandSyntax s;
    s.program = "voxdb list";
    s.synopsis = {"[--json] [-o FILE] DB"};
    s.description =
        "Lists every diphone of the database with its unit blocks: OFFSET:LENGTH (the block's byte offset\n"
        "in the file and its size, what 'brisela unit --block' takes), the stored samples and their\n"
        "duration. A database without a unit catalogue lists the unit number of each index entry.\n";
    s.options = {cli::kJsonOption, cli::kOutputOption};
    s.operand_names = "DB";
    s.min_operands = s.max_operands = 1;
    return s;
}

int run_voxdb_list(const cli::ParsedArgs& args) {
    const std::string path = args.operands()[0];
    const bool is_json = args.has("json");
    cli::Output out(args.value("output"));
    voxdb_file* f = vox::voxdb_open(path.c_str());
    if (!f) throw cli::Failure("the plug-in's reader cannot open " + path);
    FileClose close{f};
    if (!f->section3) throw cli::Failure(path + " has no diphone index (section 3)");
    const diphonedb db = diphonedb_of(f);
    UnitCatalogue catalogue;
    std::string why;
    const bool has_catalogue = catalogue.read(&db, &why);
    const std::uint64_t section1 = f->section1 ? std::uint64_t(f->section1 - f->mapping->view) : 0;
    const double rate = catalogue.sample_rate() ? double(catalogue.sample_rate()) : double(f->sample_rate);

    Json diphones = Json::array();
    if (!is_json) {
        if (has_catalogue) out.print("%-12s %6s  %-20s %9s %12s\n", "diphone", "unit", "block", "samples", "duration ms");
        else out.print("%s: %s\n%-12s %6s\n", path.c_str(), why.c_str(), "diphone", "entry");
    }
    for (std::size_t k = 0; k < f->diphone_count; ++k) {
        const std::uint8_t* entry = f->section3 + k * kDiphoneEntryBytes;
        Json units = Json::array();
        if (!has_catalogue) {
            // The writer's own index entry: the name, then the unit number in the last 4 bytes.
            const std::string name = entry_name(entry, 16);
            const std::uint32_t number = u32_at(entry + 16);
            if (is_json) diphones.push_back({{"name", name}, {"entry_unit", number}, {"units", nullptr}});
            else out.print("%-12s %6u\n", name.c_str(), number);
            continue;
        }
        const std::string name = entry_name(entry, kCatalogueNameBytes + 1);
        std::uint32_t first = 0, count = 0;
        catalogue.units_of_entry(entry, &first, &count);
        for (std::uint32_t n = first; n < first + count; ++n) {
            const CatalogueUnit u = catalogue.unit(n);
            const std::uint64_t offset = section1 + u.block_offset;
            const double ms = rate > 0 ? 1000.0 * u.stored_samples / rate : 0.0;
            if (is_json) {
                units.push_back({{"unit", n},
                                 {"block", {{"offset_bytes", offset}, {"length_bytes", u.block_bytes}}},
                                 {"skip_samples", u.skip_samples},
                                 {"sample_count", u.stored_samples},
                                 {"duration_ms", ms}});
                continue;
            }
            const std::string block = std::to_string(offset) + ":" + std::to_string(u.block_bytes);
            out.print("%-12s %6u  %-20s %9u %12.1f\n", name.c_str(), n, block.c_str(), u.stored_samples, ms);
        }
        if (is_json) diphones.push_back({{"name", name}, {"units", units}});
    }
    if (is_json) {
        Json doc = {{"file", path},
                    {"codec", u32_at(f->mapping->view + 40)},
                    {"sample_rate_hz", f->sample_rate},
                    {"catalogue", has_catalogue},
                    {"diphones", diphones}};
        if (!has_catalogue) doc["catalogue_missing"] = why;
        out.write(doc.dump(1, ' ', false, Json::error_handler_t::replace) + "\n");
    }
    out.finish();
    return 0;
}

}  // namespace brisela::tools
