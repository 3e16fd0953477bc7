// brisela say: speaks a Spanish text into a WAV file, as a host does the
// whole synthesis request through the plug-in's installed functions (the
// stages are in tools/say/). Long texts are cut into sentences and spoken
// one by one; --json prints the utterances instead of (or, with -o, beside)
// the audio; --plot draws the waveform, a spectrogram and the pitch contour.
#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tools/brisela/commands.h"
#include "tools/brisela/latin9.h"
#include "tools/say/say.h"
#include "tools/say/say_json.h"
#include "tools/testhost/testhost.h"
#include "tools/wav/wav_file.h"

namespace brisela::tools {
namespace {

constexpr char kSayUsage[] =
    "usage: brisela say [--voice DB] [--lang es-ES|es-US] [--rate HZ] [-f FILE | --stdin] [--json]\n"
    "                   [--plot OUT.png] [-o OUT.wav] [TEXT...]\n"
    "  speaks TEXT (UTF-8) into a 16-bit mono WAV file (default say.wav; '-o -' is standard\n"
    "  output) at the voice database's sample rate, or HZ; --json prints the utterances (and\n"
    "  writes audio only with -o); --plot draws waveform, spectrogram and pitch (gnuplot)\n";

// More sentences than this show a progress line when standard error is a terminal.
constexpr std::size_t kProgressSentences = 3;

struct SayOptions {
    std::string voice_path;
    std::string language_code = "es-ES";
    int rate_hz = 0;  // 0: the database's
    std::string text_file;
    bool is_stdin = false;
    bool is_json = false;
    std::string plot_path;
    std::string out_path;
    bool has_out = false;
    std::string text;
};

enum SayOption { kVoice = 1000, kLang, kRate, kStdin, kJson, kPlot, kHelp };

// Answers -1 to go on, else the exit status.
int parse_say_options(const Args& args, SayOptions* o) {
    std::vector<std::string> storage = {"brisela say"};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    static const option kOptions[] = {
        {"voice", required_argument, nullptr, kVoice}, {"lang", required_argument, nullptr, kLang},
        {"rate", required_argument, nullptr, kRate},   {"file", required_argument, nullptr, 'f'},
        {"stdin", no_argument, nullptr, kStdin},       {"json", no_argument, nullptr, kJson},
        {"plot", required_argument, nullptr, kPlot},   {"output", required_argument, nullptr, 'o'},
        {"help", no_argument, nullptr, kHelp},         {nullptr, 0, nullptr, 0},
    };
    optind = 1;
    opterr = 0;
    const int argc = int(argv.size()) - 1;
    for (int c; (c = getopt_long(argc, argv.data(), "+f:o:h", kOptions, nullptr)) != -1;) {
        switch (c) {
        case kVoice: o->voice_path = optarg; break;
        case kLang:
            o->language_code = optarg;
            if (o->language_code != "es-ES" && o->language_code != "es-US") {
                std::fprintf(stderr, "brisela say: --lang is es-ES or es-US\n");
                return 2;
            }
            break;
        case kRate: {
            char* end = nullptr;
            long v = std::strtol(optarg, &end, 10);
            if (!*optarg || *end || v < 8000 || v > 96000) {
                std::fprintf(stderr, "brisela say: --rate takes a rate from 8000 to 96000 Hz\n");
                return 2;
            }
            o->rate_hz = int(v);
            break;
        }
        case 'f': o->text_file = optarg; break;
        case kStdin: o->is_stdin = true; break;
        case kJson: o->is_json = true; break;
        case kPlot: o->plot_path = optarg; break;
        case 'o':
            o->out_path = optarg;
            o->has_out = true;
            break;
        case 'h':
        case kHelp: std::printf("%s", kSayUsage); return 0;
        default:
            std::fprintf(stderr, "brisela say: unknown option or missing value: %s\n%s", argv[std::size_t(optind - 1)],
                         kSayUsage);
            return 2;
        }
    }
    for (int k = optind; k < argc; ++k) o->text += (o->text.empty() ? "" : " ") + std::string(argv[std::size_t(k)]);
    if (!o->text_file.empty() + o->is_stdin + !o->text.empty() > 1) {
        std::fprintf(stderr, "brisela say: give the text once: TEXT, -f FILE or --stdin\n");
        return 2;
    }
    if (o->is_json && o->has_out && o->out_path == "-") {
        std::fprintf(stderr, "brisela say: --json and -o - both want standard output\n");
        return 2;
    }
    if (!o->has_out && !o->is_json) o->out_path = "say.wav";
    if (o->voice_path.empty()) o->voice_path = default_voice_dir();
    return -1;
}

bool read_text(const SayOptions& o, std::string* utf8) {
    if (o.is_stdin) {
        *utf8 = std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        return true;
    }
    if (!o.text_file.empty()) {
        std::ifstream in(o.text_file, std::ios::binary);
        if (!in) return false;
        *utf8 = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return !in.bad();
    }
    *utf8 = o.text;
    return true;
}

// Whether the output can be written: a probe file beside it, removed again,
// so that an unwritable output fails before any work.
bool output_writable(const std::string& path, std::string* why) {
    if (path.empty() || path == "-") return true;
    const std::string probe = path + ".part";
    std::FILE* f = std::fopen(probe.c_str(), "wb");
    if (!f) {
        *why = std::strerror(errno);
        return false;
    }
    std::fclose(f);
    std::remove(probe.c_str());
    return true;
}

}  // namespace

int run_say(const Args& args) {
    SayOptions o;
    if (int status = parse_say_options(args, &o); status >= 0) return status;
    std::string utf8;
    if (!read_text(o, &utf8)) {
        std::fprintf(stderr, "brisela say: cannot read %s\n", o.text_file.c_str());
        return 1;
    }
    const std::vector<std::string> sentences = say::split_sentences(utf8_to_latin9(utf8));
    if (sentences.empty()) {
        std::fprintf(stderr, "brisela say: no text to speak\n%s", kSayUsage);
        return 2;
    }
    std::string why;
    if (!output_writable(o.out_path, &why)) {
        std::fprintf(stderr, "brisela say: cannot write %s: %s\n", o.out_path.c_str(), why.c_str());
        return 1;
    }

    testhost::Plugin plugin(plugin_path());
    if (!plugin_loaded(plugin)) return 1;
    std::fflush(stdout);
    say::Synthesizer synth(plugin, o.voice_path, o.language_code);
    if (!synth.ok()) {
        std::fprintf(stderr, "brisela say: %s\n", synth.error().c_str());
        return 1;
    }

    const bool shows_progress = sentences.size() > kProgressSentences && isatty(STDERR_FILENO);
    std::vector<std::int16_t> audio;
    nlohmann::ordered_json json_sentences = nlohmann::ordered_json::array();
    say::PlotInput plot;
    plot.rate_hz = synth.sample_rate();
    plot.title = utf8.size() > 120 ? utf8.substr(0, 117) + "..." : utf8;
    for (std::size_t k = 0; k < sentences.size(); ++k) {
        if (shows_progress) std::fprintf(stderr, "\rbrisela say: sentence %zu of %zu", k + 1, sentences.size());
        say::SentenceResult s;
        if (!synth.speak(sentences[k], &s)) {
            if (shows_progress) std::fprintf(stderr, "\n");
            std::fprintf(stderr, "brisela say: sentence %zu: %s\n", k + 1, synth.error().c_str());
            return 1;
        }
        const double offset = double(audio.size()) / synth.sample_rate();
        if (o.is_json) json_sentences.push_back(say::sentence_json(s, offset));
        if (!o.plot_path.empty()) {
            for (const say::Segment& g : s.timeline.segments) {
                plot.segments.push_back({g.name, offset + g.start_s, offset + g.end_s});
                if (!g.is_voiced) continue;
                for (double t = g.start_s; t < g.end_s; t += 0.005)
                    plot.f0_hz.push_back({offset + t, s.contour.at(t)});
            }
        }
        audio.insert(audio.end(), s.samples.begin(), s.samples.end());
    }
    if (shows_progress) std::fprintf(stderr, "\n");

    int rate = synth.sample_rate();
    if (!o.plot_path.empty()) {
        plot.samples = audio;
        if (!say::write_plot(plot, o.plot_path, &why)) {
            std::fprintf(stderr, "brisela say: %s\n", why.c_str());
            return 1;
        }
    }
    if (o.rate_hz != 0 && o.rate_hz != rate) {
        audio = say::resample(audio, rate, o.rate_hz);
        rate = o.rate_hz;
    }
    if (!o.out_path.empty()) {
        if (!write_wav(o.out_path, audio, rate, &why)) {
            std::fprintf(stderr, "brisela say: %s\n", why.c_str());
            return 1;
        }
    }
    if (o.is_json) {
        nlohmann::ordered_json doc;
        doc["voice"] = o.voice_path;
        doc["codec"] = synth.codec();
        doc["sample_rate"] = rate;
        doc["pitchmarks_on_fly"] = synth.has_marks_on_fly();
        doc["sentences"] = json_sentences;
        doc["audio"] = {
            {"path", o.out_path.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(o.out_path)},
            {"samples", audio.size()},
            {"seconds", double(audio.size()) / rate}};
        std::string text = doc.dump(1) + "\n";
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
            std::fprintf(stderr, "brisela say: cannot write the JSON to standard output\n");
            return 1;
        }
    }
    if (!o.out_path.empty())
        std::fprintf(stderr, "brisela say: %s: %.2f s of speech at %d Hz\n",
                     o.out_path == "-" ? "standard output" : o.out_path.c_str(), double(audio.size()) / rate, rate);
    if (!o.plot_path.empty()) std::fprintf(stderr, "brisela say: picture in %s\n", o.plot_path.c_str());
    return 0;
}

}  // namespace brisela::tools
