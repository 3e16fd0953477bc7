// build-voice: writes voice databases. The demo voice comes from our formant
// synthesizer; a voice builder feeds recorded diphones (WAV files with label
// files) to the same tool instead. `diphones` regenerates the table of the
// diphones a voice needs from Spanish text.
#include <getopt.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/brisela/latin9.h"
#include "tools/build-voice/build_voice.h"
#include "tools/build-voice/list_diphones.h"
#include "tools/train-durations/corpus.h"

namespace {

using namespace brisela;

constexpr char kUsage[] =
    "usage:\n"
    "  build-voice default DIR\n"
    "      the demo voice (formant, pcm16, 16000 Hz, first accepted identity) under\n"
    "      DIR/vox_es_brisela/IDENTITY/vox_es_brisela22v\n"
    "  build-voice formant [OPTIONS] [--only a-b,c-d,...] [--for TEXT] OUT\n"
    "      the demo voice from the formant synthesizer: every diphone of the built-in\n"
    "      table, or only those listed, or those a text (UTF-8) needs\n"
    "  build-voice recorded [OPTIONS] --labels DIR OUT\n"
    "      a voice from recordings: DIR holds NAME.wav with NAME.lab (and NAME.pm)\n"
    "  build-voice diphones --fortunes DIR --man DIR --out FILE\n"
    "      regenerates the diphone table from Spanish fortunes and manual pages\n"
    "options:\n"
    "  --codec 2|8|12|14     coding of the units (default 2: 16-bit PCM)\n"
    "  --rate HZ             sample rate (default 16000)\n"
    "  --identity N          database identity (default the first the voice accepts)\n"
    "  --quality Q           Vorbis quality (codecs 8 and 12, default 0)\n"
    "  --pitchmarks-on-fly   store no pitch marks; the host finds them\n"
    "  --silk-modules DIR    node_modules holding silk-wasm (codec 14; default\n"
    "                        tests/material/node_modules of the source tree)\n"
    "OUT is a file, or a directory (ending in '/' or existing) under which the\n"
    "voice's own path is used.\n";

int usage_error(const std::string& why) {
    std::fprintf(stderr, "build-voice: %s\n", why.c_str());
    return 2;
}

bool parse_number(const char* text, std::uint32_t* out) {
    char* end = nullptr;
    unsigned long long v = std::strtoull(text, &end, 10);
    if (!*text || *end || v > 0xFFFFFFFFull || text[0] == '-') return false;
    *out = static_cast<std::uint32_t>(v);
    return true;
}

std::string output_path(const std::string& out, std::uint32_t identity) {
    std::error_code ec;
    if (!out.empty() && (out.back() == '/' || std::filesystem::is_directory(out, ec)))
        return build::database_path_in(out, identity);
    return out;
}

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

enum Option { kCodec = 1000, kRate, kIdentity, kQuality, kMarksOnFly, kSilkModules, kOnly, kFor, kLabels,
              kFortunes, kMan, kOut, kHelp };

const option kOptions[] = {
    {"codec", required_argument, nullptr, kCodec},
    {"rate", required_argument, nullptr, kRate},
    {"identity", required_argument, nullptr, kIdentity},
    {"quality", required_argument, nullptr, kQuality},
    {"pitchmarks-on-fly", no_argument, nullptr, kMarksOnFly},
    {"silk-modules", required_argument, nullptr, kSilkModules},
    {"only", required_argument, nullptr, kOnly},
    {"for", required_argument, nullptr, kFor},
    {"labels", required_argument, nullptr, kLabels},
    {"fortunes", required_argument, nullptr, kFortunes},
    {"man", required_argument, nullptr, kMan},
    {"out", required_argument, nullptr, kOut},
    {"help", no_argument, nullptr, kHelp},
    {nullptr, 0, nullptr, 0},
};

struct Settings {
    build::VoiceOptions voice;
    std::vector<std::string> only;
    std::string for_text, labels, fortunes, man, out;
    std::vector<std::string> positional;
    bool wants_help = false;
};

// Parses the options after the subcommand; answers 0, or the exit status of a usage error.
int parse(int argc, char** argv, Settings* s) {
    s->voice.silk_modules = std::string(BRISELA_SOURCE_DIR) + "/tests/material/node_modules";
    optind = 1;
    opterr = 0;
    for (int c; (c = getopt_long(argc, argv, "+h", kOptions, nullptr)) != -1;) {
        std::uint32_t n = 0;
        switch (c) {
        case kCodec:
            if (!parse_number(optarg, &s->voice.codec) ||
                (s->voice.codec != 2 && s->voice.codec != 8 && s->voice.codec != 12 && s->voice.codec != 14))
                return usage_error("--codec is 2, 8, 12 or 14");
            break;
        case kRate:
            if (!parse_number(optarg, &n) || n < 8000 || n > 48000) return usage_error("--rate takes 8000 to 48000");
            s->voice.rate_hz = static_cast<int>(n);
            break;
        case kIdentity:
            if (!parse_number(optarg, &s->voice.identity)) return usage_error("--identity takes a number");
            break;
        case kQuality: {
            char* end = nullptr;
            s->voice.vorbis_quality = std::strtof(optarg, &end);
            if (*end || s->voice.vorbis_quality < -0.1f || s->voice.vorbis_quality > 1.0f)
                return usage_error("--quality takes -0.1 to 1");
            break;
        }
        case kMarksOnFly: s->voice.marks_on_fly = true; break;
        case kSilkModules: s->voice.silk_modules = optarg; break;
        case kOnly: s->only = split_commas(optarg); break;
        case kFor: s->for_text = optarg; break;
        case kLabels: s->labels = optarg; break;
        case kFortunes: s->fortunes = optarg; break;
        case kMan: s->man = optarg; break;
        case kOut: s->out = optarg; break;
        case 'h':
        case kHelp: s->wants_help = true; break;
        default: return usage_error(std::string("unknown option or missing value: ") + argv[optind - 1]);
        }
    }
    for (int k = optind; k < argc; ++k) s->positional.push_back(argv[k]);
    return 0;
}

int write(const std::vector<tools::CatalogueInput>& units, const Settings& s, const std::string& out) {
    std::string error;
    std::string path = output_path(out, s.voice.identity);
    if (!build::write_voice(units, s.voice, path, &error)) {
        std::fprintf(stderr, "build-voice: %s\n", error.c_str());
        return 1;
    }
    std::printf("%zu units written to %s\n", units.size(), path.c_str());
    return 0;
}

int run_formant(const Settings& s, const std::string& out) {
    std::vector<std::string> diphones = s.only;
    if (!s.for_text.empty()) {
        for (const std::string& d : build::diphones_of_text(tools::utf8_to_latin9(s.for_text))) diphones.push_back(d);
    }
    if (diphones.empty()) diphones = build::table_diphones();
    std::vector<tools::CatalogueInput> units;
    std::string error;
    if (!build::render_diphone_units(diphones, s.voice.rate_hz, &units, &error)) {
        std::fprintf(stderr, "build-voice: %s\n", error.c_str());
        return 1;
    }
    return write(units, s, out);
}

int run_recorded(const Settings& s, const std::string& out) {
    std::vector<tools::CatalogueInput> units;
    std::string error;
    if (!build::read_recorded_units(s.labels, s.voice.rate_hz, &units, &error)) {
        std::fprintf(stderr, "build-voice: %s\n", error.c_str());
        return 1;
    }
    return write(units, s, out);
}

int run_diphones(const Settings& s) {
    std::vector<std::string> texts = train::read_fortunes(s.fortunes, 300);
    std::vector<std::string> man = train::read_man_pages(s.man, 300);
    texts.insert(texts.end(), man.begin(), man.end());
    if (texts.empty()) {
        std::fprintf(stderr, "build-voice: no text under %s and %s\n", s.fortunes.c_str(), s.man.c_str());
        return 1;
    }
    build::DiphoneCount counts = build::count_diphones(texts);
    std::string error;
    if (!build::write_diphone_table(counts, s.fortunes + " and " + s.man, s.out, &error)) {
        std::fprintf(stderr, "build-voice: %s\n", error.c_str());
        return 1;
    }
    std::printf("%zu diphones from %llu sentences written to %s\n", counts.occurrences.size(),
                static_cast<unsigned long long>(counts.sentence_count), s.out.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage_error("no command (try build-voice --help)");
    std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        std::printf("%s", kUsage);
        return 0;
    }
    Settings s;
    if (int status = parse(argc - 1, argv + 1, &s)) return status;
    if (s.wants_help) {
        std::printf("%s", kUsage);
        return 0;
    }
    if (command == "default") {
        if (s.positional.size() != 1) return usage_error("default takes one directory");
        return run_formant(s, build::database_path_in(s.positional[0], s.voice.identity));
    }
    if (command == "formant") {
        if (s.positional.size() != 1) return usage_error("formant takes one output");
        return run_formant(s, s.positional[0]);
    }
    if (command == "recorded") {
        if (s.positional.size() != 1 || s.labels.empty())
            return usage_error("recorded takes --labels DIR and one output");
        return run_recorded(s, s.positional[0]);
    }
    if (command == "diphones") {
        if (s.fortunes.empty() || s.man.empty() || s.out.empty())
            return usage_error("diphones takes --fortunes DIR --man DIR --out FILE");
        return run_diphones(s);
    }
    return usage_error("unknown command " + command + " (try build-voice --help)");
}
