// voxdb: writes voice database files. `voxdb default DIR` writes a tiny
// database without audio (the loader tests' fixture); `voxdb write ...`
// builds a database from section files and a diphone list for voice
// builders; `voxdb units ...` stores audio units in one of the four codings;
// `voxdb list DB` lists a database's diphones with their unit blocks. The
// writer refuses what the plug-in's reader would refuse: a codec outside the
// four, a section id or count the format cannot hold, a name longer than
// its field, a number out of range.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tools/cli/command_line.h"
#include "tools/cli/output.h"
#include "tools/testhost/host_os.h"
#include "tools/voxdb/commands.h"
#include "tools/voxdb/encode_units.h"
#include "tools/voxdb/voxdb_writer.h"
#include "voice/codecs.h"
#include "voice/editions.h"
#include "voice/voice.h"

namespace brisela::tools {
namespace {

// Bounds both --name and each entry of --names. run_write tests with >, so 31 bytes pass and 32
// are refused, which leaves the closing NUL its place.
constexpr std::size_t kNameFieldBytes = 31;     // the header's 32 bytes, the last one read as NUL
constexpr std::size_t kDiphoneNameBytes = 15;   // the writer's index entry keeps 4 bytes for the unit number
constexpr std::uint32_t kHighestSection = 12;   // a higher id rejects the file
constexpr std::size_t kMostSections = 13;       // layout D directory entries

// Empty parts are dropped: "a-b,,c-d," gives two names and "," gives an empty list, so a caller
// that needs at least one name has to test for that itself, as diphones_of does. Spaces around a
// name are kept as part of it.
std::vector<std::string> split_commas(const std::string& text) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ','))
        if (!part.empty()) parts.push_back(part);
    return parts;
}

// False means the file could not be opened or the stream went bad while reading. An empty file is
// a success with an empty vector, which run_write relies on for an empty section 2.
bool read_file(const std::string& path, std::vector<std::uint8_t>* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // The streambuf iterators hand over raw bytes; formatted extraction would skip those that look
    // like white space.
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Decides no more than whether warn_if_refused prints its second warning; a database with another
// identity is still written.
bool is_accepted_identity(std::uint32_t identity) {
    return identity == vox::kEditionIdentities[0] || identity == vox::kEditionIdentities[1];
}

// Declared ahead of its definition because main_syntax lists the table, while the table itself
// needs the syntax and run functions that follow.
extern const std::vector<cli::Subcommand> kSubcommands;

cli::CommandSyntax main_syntax() {
    return cli::program_syntax("voxdb",
                               {"help [COMMAND]", "default DIR",
                                "write --name NAME --identity N [--layout C|D] [--rate HZ] [--codec ID]\n"
                                "              [--section ID:FILE ...] [--diphones a-b,...] [--names n1,...] OUT",
                                "units --codec 2|8|12|14 [OPTIONS] OUT INPUT...", "list [--json] [-o FILE] DB"},
                               "The voice database writer.", kSubcommands);
}

cli::CommandSyntax default_syntax() {
    cli::CommandSyntax s;
    s.program = "voxdb default";
    s.synopsis = {"DIR"};
    s.description = "Writes a tiny database without audio to DIR/vox_es_brisela/1461204773/vox_es_brisela22v.\n";
    s.operand_names = "DIR";
    s.min_operands = s.max_operands = 1;
    return s;
}

// The argument write_voxdb(...) is evaluated before write_database is entered, so a plan that
// throws leaves no half-written file behind, though the directories have been made by then.
int run_default(const cli::ParsedArgs& args) {
    const std::string path = default_voice_path(args.operands()[0]);
    std::error_code ec;
    // With the error_code overload a failure arrives in ec instead of as a filesystem exception,
    // and directories that already exist are no error, so the command can be repeated on the same
    // DIR.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (ec) throw cli::Failure("cannot write " + path + ": " + ec.message());
    write_database(path, write_voxdb(default_voice_plan()));
    return 0;
}

cli::CommandSyntax write_syntax() {
    cli::CommandSyntax s;
    s.program = "voxdb write";
    s.synopsis = {"--name NAME --identity N [--layout C|D] [--rate HZ] [--codec ID] [--section ID:FILE ...]\n"
                  "                   [--diphones a-b,...] [--names n1,...] OUT"};
    s.description =
        "Writes a database from section files, in the order given. Sections 1 and 2 must be among them\n"
        "(the reader refuses a file without them; section 2 may be empty), ids run from 0 to 12 (1 to 7\n"
        "in layout C), a layout D file holds at most 13. --diphones makes section 3 (sorted), --names\n"
        "section 7.\n";
    s.options = {
        {"layout", 0, "C|D", "the file layout (default D)"},
        {"name", 0, "NAME", "the database name, at most 31 bytes (required)"},
        {"rate", 0, "HZ", "the sample rate, 8000 to 96000 (default 22050)"},
        {"codec", 0, "ID", "the coding: 2, 8, 12 or 14 (default 2)"},
        {"identity", 0, "N", "the database identity (required)"},
        {"section", 0, "ID:FILE", "a section's bytes from FILE (repeatable)"},
        {"diphones", 0, "a-b,...", "section 3 from diphone names (at most 15 bytes each)"},
        {"names", 0, "n1,...", "section 7 from names (at most 31 bytes each)"},
    };
    s.operand_names = "OUT";
    s.min_operands = s.max_operands = 1;
    return s;
}

// Collects the whole plan, checks it and turns it into bytes before OUT is touched, so a refused
// command leaves an existing OUT as it was. Misuse of the options throws cli::UsageError; a file
// that cannot be used throws cli::Failure.
int run_write(const cli::ParsedArgs& args) {
    VoxdbPlan plan;
    const std::string layout = args.value("layout", "D");
    if (layout != "C" && layout != "D") throw cli::UsageError("--layout is C or D, not '" + layout + "'");
    // Relies on the test above: whatever is not C can only be D here.
    plan.layout = layout == "C" ? VoxdbLayout::C : VoxdbLayout::D;
    if (!args.has("name") || !args.has("identity")) throw cli::UsageError("--name and --identity are required");
    plan.name = args.value("name");
    // The limit counts bytes, not letters. The arguments arrive as UTF-8, so an accented letter
    // such as "é" takes two of the 31.
    if (plan.name.size() > kNameFieldBytes)
        throw cli::UsageError("--name holds at most 31 bytes, not " + std::to_string(plan.name.size()));
    plan.sample_rate = rate_of(args, 22050);
    plan.codec = codec_of(args, vox::kCodecPcm16);
    // The fallback 0 is not reached from here, because a missing --identity has already been
    // refused.
    plan.identity = identity_of(args, 0);
    // Depends on the layout, which therefore has to be settled before the --section values are
    // parsed: id 9 is accepted for D and refused for C.
    const std::uint32_t highest = plan.layout == VoxdbLayout::C ? 7 : kHighestSection;
    for (const std::string& value : args.values("section")) {
        // Splits at the first colon, so the path may hold more of them: "2:C:\setup.bin" gives id
        // 2 and the path "C:\setup.bin".
        const std::size_t colon = value.find(':');
        if (colon == std::string::npos) throw cli::UsageError("--section takes ID:FILE, not '" + value + "'");
        const std::uint32_t id = std::uint32_t(cli::parse_unsigned(value.substr(0, colon), highest, "--section's ID"));
        std::vector<std::uint8_t> bytes;
        if (!read_file(value.substr(colon + 1), &bytes)) throw cli::Failure("cannot read " + value.substr(colon + 1));
        // A section's size has to fit 32 bits: 4294967295 bytes still pass, one more is refused.
        if (bytes.size() > 0xFFFFFFFFu) throw cli::Failure(value.substr(colon + 1) + " is above 4 GiB");
        plan.add(id, std::move(bytes));
    }
    // The sections made from names go in after those from --section, so they follow them in the
    // plan whatever the order on the command line.
    if (args.has("diphones")) plan.add(3, diphone_index_section(diphones_of(args.value("diphones"))));
    if (args.has("names")) {
        const std::vector<std::string> names = split_commas(args.value("names"));
        for (const std::string& n : names)
            if (n.size() > kNameFieldBytes) throw cli::UsageError("--names: '" + n + "' is above 31 bytes");
        plan.add(7, name_table_section(names));
    }
    // Has to follow the --diphones and --names steps, since each of them adds a section: twelve
    // --section options together with both make 14 and are refused.
    if (plan.layout == VoxdbLayout::D && plan.sections.size() > kMostSections)
        throw cli::UsageError("a layout D file holds at most 13 sections, not " + std::to_string(plan.sections.size()));
    // Tests for presence, not content: an empty FILE for section 2 satisfies it, while leaving the
    // option out does not.
    if (!plan.find(1) || !plan.find(2))
        throw cli::UsageError("sections 1 and 2 are required (--section 1:FILE --section 2:FILE; FILE may be empty)");
    const std::string out = args.operands()[0];
    const std::vector<std::uint8_t> bytes = write_voxdb(plan);  // a plan that cannot be written throws its reason
    // A name or identity the voice would not take is a warning, not an error; the file is written
    // all the same and the command returns 0.
    warn_if_refused(args.syntax().program, plan.name, plan.identity);
    write_database(out, bytes);
    return 0;
}

// Each row holds the command's word, its line in the help, the function that builds its syntax and
// the function that runs it. main() passes the same table that main_syntax() lists, so a new row
// reaches both the help and the dispatch.
const std::vector<cli::Subcommand> kSubcommands = {
    {"default", "a tiny database without audio", default_syntax, run_default},
    {"write", "a database of any sections of either layout", write_syntax, run_write},
    {"units", "a database whose units are the inputs (sound files, raw PCM or SILK streams)", voxdb_units_syntax,
     run_voxdb_units},
    {"list", "a database's diphones with their unit blocks (offset:length, samples, duration)", voxdb_list_syntax,
     run_voxdb_list},
};

}  // namespace

// Compares the text with each codec's decimal spelling instead of parsing a number, so "08" is
// refused although it means 8. The fallback is returned as given, without being held against the
// four codecs.
std::uint32_t codec_of(const cli::ParsedArgs& args, std::uint32_t fallback) {
    if (!args.has("codec")) return fallback;
    const std::string v = args.value("codec");
    for (std::uint32_t c : {vox::kCodecPcm16, vox::kCodecVorbis, vox::kCodecVorbisXor, vox::kCodecSilkXor})
        if (v == std::to_string(c)) return c;
    throw cli::UsageError("--codec is 2, 8, 12 or 14 (the codings the voice decodes), not '" + v + "'");
}

// The range check keeps the value between 8000 and 96000, so the cast to 32 bits loses nothing.
std::uint32_t rate_of(const cli::ParsedArgs& args, std::uint32_t fallback) {
    return std::uint32_t(args.integer("rate", 8000, 96000, fallback));
}

std::uint32_t identity_of(const cli::ParsedArgs& args, std::uint32_t fallback) {
    return std::uint32_t(args.unsigned_integer("identity", 0xFFFFFFFFu, fallback));
}

// The string is built from an iterator range, so zero bytes inside the database are kept; building
// it from a C string would stop at the first one. For a moment the database is in memory twice.
void write_database(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    cli::Output out(path);
    out.write(std::string(bytes.begin(), bytes.end()));
    out.finish();
}

// The two tests are independent, so a file can draw both warnings. They go to stderr, apart from
// anything written to standard output, and nothing is returned, so the caller's exit status does
// not change.
void warn_if_refused(const std::string& program, const std::string& name, std::uint32_t identity) {
    if (!vox::voice_name_matches(vox::kVoiceName, name.c_str()))
        std::fprintf(stderr, "%s: warning: the voice takes the database name \"%s\"; it will not load this file\n",
                     program.c_str(), vox::kVoiceName);
    if (!is_accepted_identity(identity))
        std::fprintf(stderr, "%s: warning: the voice accepts the identities %u and %u; it will not load this file\n",
                     program.c_str(), vox::kEditionIdentities[0], vox::kEditionIdentities[1]);
}

// Checks the count and the length of the names. It leaves their order as typed and does not look
// for the hyphen.
std::vector<std::string> diphones_of(const std::string& list) {
    std::vector<std::string> names = split_commas(list);
    if (names.empty()) throw cli::UsageError("--diphones names no diphone");
    for (const std::string& n : names)
        if (n.size() > kDiphoneNameBytes) throw cli::UsageError("--diphones: '" + n + "' is above 15 bytes");
    return names;
}

}  // namespace brisela::tools

int main(int argc, char** argv) {
    using namespace brisela;
    // Comes before any input or output: on Windows a stream in text mode turns each line feed byte
    // into two bytes, which would damage binary data passing through it.
    testhost::use_binary_standard_streams();
    return cli::run_program(tools::main_syntax(), tools::kSubcommands, cli::utf8_arguments(argc, argv));
}
