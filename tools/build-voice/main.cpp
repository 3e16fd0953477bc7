// build-voice: writes voice databases. The demo voice comes from our formant
// synthesizer; a voice builder feeds recorded diphones (WAV files with label
// files) to the same tool instead. `diphones` regenerates the table of the
// diphones a voice needs from Spanish text.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/brisela/latin9.h"
#include "tools/build-voice/build_voice.h"
#include "tools/build-voice/list_diphones.h"
#include "tools/cli/command_line.h"
#include "tools/train-durations/corpus.h"

namespace {

using namespace brisela;

// The trailing slash is looked at first, so a directory that does not exist yet still counts as
// one: "voices/" gives the voice's own path under it, while "voices" does so only if that
// directory is there. The emptiness test must precede back(), which is undefined on an empty
// string. With the error_code overload, a path that cannot be examined makes is_directory return
// false instead of throwing, and is then taken as a file.
std::string output_path(const std::string& out, std::uint32_t identity) {
    std::error_code ec;
    if (!out.empty() && (out.back() == '/' || std::filesystem::is_directory(out, ec)))
        return build::database_path_in(out, identity);
    return out;
}

// Empty parts are dropped, so "a-b,,b-c," gives a-b and b-c, and an empty text gives an empty
// list. After a trailing comma start equals text.size(), where find and substr are still valid;
// the search then finds no comma and the loop ends.
std::vector<std::string> split_commas(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!part.empty()) parts.push_back(part);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return parts;
}

// The options every voice-writing command takes.
const std::vector<cli::Option> kVoiceOptions = {
    {"codec", 0, "2|8|12|14", "coding of the units (default 2: 16-bit PCM)"},
    {"rate", 0, "HZ", "sample rate, 8000 to 48000 (default 16000)"},
    {"identity", 0, "N", "database identity (default the first the voice accepts)"},
    {"quality", 0, "Q", "Vorbis quality, -0.1 to 1 (codecs 8 and 12, default 0)"},
    {"pitchmarks-on-fly", 0, nullptr, "store no pitch marks; the host finds them"},
    {"silk-modules", 0, "DIR", "node_modules holding silk-wasm (codec 14; default tests/material/node_modules)"},
    {"json", 0, nullptr, "print what was written as JSON"},
};

constexpr char kOutText[] =
    "OUT is a file, or a directory (ending in '/' or existing) under which the voice's own path is used.\n";

// One structure serves all the commands. only and for_text belong to formant, labels to recorded,
// and fortunes, man and out to diphones. out is the --out option; the OUT operand of the
// voice-writing commands is passed beside the settings.
struct Settings {
    build::VoiceOptions voice;
    std::vector<std::string> only;
    std::string for_text;  // ISO-8859-15
    std::string labels, fortunes, man, out;
    bool is_json = false;
};

// The defaults of rate, identity and quality are taken from VoiceOptions itself, so they are
// changed there, and the help texts of kVoiceOptions must be changed along with them.
Settings settings_of(const cli::ParsedArgs& args) {
    Settings s;
    s.voice.silk_modules = args.value("silk-modules", std::string(BRISELA_SOURCE_DIR) + "/tests/material/node_modules");
    if (args.has("codec")) {
        const std::string c = args.value("codec");
        // The text is compared before stoul sees it, so stoul gets nothing but these four
        // spellings; "02" is refused as well.
        if (c != "2" && c != "8" && c != "12" && c != "14") throw cli::UsageError("--codec is 2, 8, 12 or 14, not '" + c + "'");
        s.voice.codec = std::uint32_t(std::stoul(c));
    }
    s.voice.rate_hz = int(args.integer("rate", 8000, 48000, s.voice.rate_hz));
    s.voice.identity = std::uint32_t(args.unsigned_integer("identity", 0xFFFFFFFFu, s.voice.identity));
    s.voice.vorbis_quality = float(args.real("quality", -0.1, 1.0, s.voice.vorbis_quality));
    s.voice.marks_on_fly = args.has("pitchmarks-on-fly");
    s.only = split_commas(args.value("only"));
    if (args.has("for")) {
        const tools::Latin9Conversion text = tools::to_latin9_checked(args.value("for"), false, false);
        // Text that cannot be converted ends the command here, before anything is rendered or
        // written.
        if (!text.is_ok) throw cli::Failure("--for: " + text.error);
        s.for_text = text.latin9;
    }
    s.labels = args.value("labels");
    s.fortunes = args.value("fortunes");
    s.man = args.value("man");
    s.out = args.value("out");
    s.is_json = args.has("json");
    return s;
}

// Declared ahead because main_syntax needs the list, while the list's initializer names the syntax
// functions and run functions below. A const object needs extern to be declared without its value.
extern const std::vector<cli::Subcommand> kSubcommands;

// These synopses repeat by hand those of the commands' own syntax functions, so a changed option
// has to be entered in both places.
cli::CommandSyntax main_syntax() {
    return cli::program_syntax("build-voice",
                               {"default DIR", "formant [OPTIONS] [--only a-b,...] [--for TEXT] OUT",
                                "recorded [OPTIONS] --labels DIR OUT", "diphones --fortunes DIR --man DIR --out FILE"},
                               "Writes voice databases.", kSubcommands);
}

cli::CommandSyntax default_syntax() {
    cli::CommandSyntax s;
    s.program = "build-voice default";
    s.synopsis = {"[OPTIONS] DIR"};
    s.description = "The demo voice under DIR/vox_es_brisela/IDENTITY/vox_es_brisela22v.\n";
    s.options = kVoiceOptions;
    s.operand_names = "DIR";
    // Exactly one operand is asked for because the command's handler reads operands()[0] without
    // checking the count; formant and recorded rely on the same limits.
    s.min_operands = s.max_operands = 1;
    return s;
}

cli::CommandSyntax formant_syntax() {
    cli::CommandSyntax s;
    s.program = "build-voice formant";
    s.synopsis = {"[OPTIONS] [--only a-b,...] [--for TEXT] OUT"};
    s.description = std::string("The demo voice from the formant synthesizer: every diphone of the built-in table, or only\n"
                                "those listed, or those a text (UTF-8) needs.\n") + kOutText;
    s.options = kVoiceOptions;
    s.options.push_back({"only", 0, "a-b,...", "only these diphones"});
    s.options.push_back({"for", 0, "TEXT", "the diphones a text (UTF-8) needs"});
    s.operand_names = "OUT";
    s.min_operands = s.max_operands = 1;
    return s;
}

cli::CommandSyntax recorded_syntax() {
    cli::CommandSyntax s;
    s.program = "build-voice recorded";
    s.synopsis = {"[OPTIONS] --labels DIR OUT"};
    s.description = std::string("A voice from recordings: DIR holds NAME.wav with NAME.lab (and NAME.pm).\n") + kOutText;
    s.options = kVoiceOptions;
    s.options.push_back({"labels", 0, "DIR", "the recordings and their label files (required)"});
    s.operand_names = "OUT";
    s.min_operands = s.max_operands = 1;
    return s;
}

cli::CommandSyntax diphones_syntax() {
    cli::CommandSyntax s;
    s.program = "build-voice diphones";
    s.synopsis = {"--fortunes DIR --man DIR --out FILE"};
    s.description = "Regenerates the diphone table from Spanish fortunes and manual pages.\n";
    s.options = {{"fortunes", 0, "DIR", "Spanish fortune files (required)"},
                 {"man", 0, "DIR", "Spanish manual pages (required)"},
                 {"out", 0, "FILE", "the table's source file (required)"},
                 {"json", 0, nullptr, "print what was written as JSON"}};
    // The table's destination comes from --out, so operands have no use here.
    s.max_operands = 0;
    return s;
}

// The last step of every voice-writing command. The path is resolved before writing, and the
// resolved one is reported, so a caller who gave a directory learns the file's name.
int write(const std::vector<tools::CatalogueInput>& units, const Settings& s, const std::string& out) {
    std::string error;
    std::string path = output_path(out, s.voice.identity);
    if (!build::write_voice(units, s.voice, path, &error)) throw cli::Failure(error);
    if (s.is_json) {
        const nlohmann::ordered_json doc = {{"file", path},
                                            {"unit_count", units.size()},
                                            {"codec", s.voice.codec},
                                            {"sample_rate_hz", s.voice.rate_hz},
                                            {"identity", s.voice.identity}};
        // A path may hold bytes that are not UTF-8, on which the default error handler throws;
        // replace prints U+FFFD in their place, after the database has already been written.
        std::printf("%s\n", doc.dump(1, ' ', false, nlohmann::ordered_json::error_handler_t::replace).c_str());
    } else {
        std::printf("%zu units written to %s\n", units.size(), path.c_str());
    }
    return 0;
}

// The choices of --only and --for add up. One unit is rendered for each entry, so a name given by
// both yields two units. If neither names a diphone, the whole table is rendered.
int run_formant(const Settings& s, const std::string& out) {
    std::vector<std::string> diphones = s.only;
    if (!s.for_text.empty()) {
        for (const std::string& d : build::diphones_of_text(s.for_text)) diphones.push_back(d);
    }
    if (diphones.empty()) diphones = build::table_diphones();
    std::vector<tools::CatalogueInput> units;
    std::string error;
    // A name without a phone on both sides of its dash, such as "a", "-a" or "a-", fails here, and
    // since writing comes afterwards no database is begun.
    if (!build::render_diphone_units(diphones, s.voice.rate_hz, &units, &error)) throw cli::Failure(error);
    return write(units, s, out);
}

int run_recorded(const Settings& s, const std::string& out) {
    std::vector<tools::CatalogueInput> units;
    std::string error;
    // The recordings are brought to the same rate that write_voice receives in s.voice, so both
    // must come from one Settings.
    if (!build::read_recorded_units(s.labels, s.voice.rate_hz, &units, &error)) throw cli::Failure(error);
    return write(units, s, out);
}

int run_diphones(const Settings& s) {
    std::vector<std::string> texts = train::read_fortunes(s.fortunes, 300);
    std::vector<std::string> man = train::read_man_pages(s.man, 300);
    texts.insert(texts.end(), man.begin(), man.end());
    // Without this check the count would still succeed, and the table would be overwritten with
    // pause pairs that all have count 0.
    if (texts.empty()) throw cli::Failure("no text under " + s.fortunes + " and " + s.man);
    build::DiphoneCount counts = build::count_diphones(texts);
    std::string error;
    // The directories are recorded in the table as they were typed, so another spelling of the
    // same path changes its first line.
    if (!build::write_diphone_table(counts, s.fortunes + " and " + s.man, s.out, &error)) throw cli::Failure(error);
    if (s.is_json) {
        // diphone_count includes the pause pairs that were added without being seen in the texts.
        const nlohmann::ordered_json doc = {{"file", s.out},
                                            {"diphone_count", counts.occurrences.size()},
                                            {"sentence_count", counts.sentence_count}};
        std::printf("%s\n", doc.dump(1, ' ', false, nlohmann::ordered_json::error_handler_t::replace).c_str());
    } else {
        std::printf("%zu diphones from %llu sentences written to %s\n", counts.occurrences.size(),
                    static_cast<unsigned long long>(counts.sentence_count), s.out.c_str());
    }
    return 0;
}

// Each row joins a command's syntax function to its handler. The run functions return 0 or throw,
// a UsageError standing for a wrong command line and a Failure for work that could not be done.
const std::vector<cli::Subcommand> kSubcommands = {
    {"default", "the demo voice under DIR/vox_es_brisela/IDENTITY/vox_es_brisela22v", default_syntax,
     [](const cli::ParsedArgs& a) {
         const Settings s = settings_of(a);
         // DIR is a directory here even without a trailing slash or before it exists, unlike OUT.
         // write passes the finished path through output_path again, which leaves it alone unless
         // a directory has that very name.
         return run_formant(s, build::database_path_in(a.operands()[0], s.voice.identity));
     }},
    {"formant", "the demo voice from the formant synthesizer", formant_syntax,
     [](const cli::ParsedArgs& a) { return run_formant(settings_of(a), a.operands()[0]); }},
    {"recorded", "a voice from recordings with label files", recorded_syntax,
     [](const cli::ParsedArgs& a) {
         // Tested before settings_of, so a missing --labels is reported ahead of a bad value in
         // another option.
         if (!a.has("labels")) throw cli::UsageError("--labels DIR is required");
         return run_recorded(settings_of(a), a.operands()[0]);
     }},
    {"diphones", "the diphone table from Spanish fortunes and manual pages", diphones_syntax,
     [](const cli::ParsedArgs& a) {
         const Settings s = settings_of(a);
         // Emptiness is tested rather than presence, so an option given with an empty value is
         // refused too.
         if (s.fortunes.empty() || s.man.empty() || s.out.empty())
             throw cli::UsageError("diphones takes --fortunes DIR --man DIR --out FILE");
         return run_diphones(s);
     }},
};

}  // namespace

int main(int argc, char** argv) {
    return cli::run_program(main_syntax(), kSubcommands, cli::utf8_arguments(argc, argv));
}
