// brisela say: speaks a Spanish text into a WAV file, as a host does the
// whole synthesis request through the plug-in's installed functions (the
// stages are in tools/say/). Long texts are cut into sentences and spoken
// one by one; --json prints the utterances instead of (or, with -o, beside)
// the audio; --plot draws the waveform, a spectrogram and the pitch contour.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/brisela/commands.h"
#include "tools/brisela/json_view.h"
#include "tools/brisela/latin9.h"
#include "tools/cli/output.h"
#include "tools/cli/text_input.h"
#include "tools/say/say.h"
#include "tools/say/say_json.h"
#include "tools/testhost/testhost.h"
#include "tools/wav/wav_file.h"

namespace brisela::tools {
namespace {

constexpr char kProgram[] = "brisela say";

// An empty path switches an output off: no plot_path means no picture, no out_path means no WAV
// file.
struct SayOptions {
    std::string voice_path;
    std::string language_code = "es-ES";
    int rate_hz = 0;  // 0: the database's
    bool is_json = false;
    std::string plot_path;
    std::string out_path;
};

SayOptions say_options_of(const cli::ParsedArgs& args) {
    SayOptions o;
    o.voice_path = args.value("voice", default_voice_dir());
    o.language_code = args.value("lang", "es-ES");
    if (o.language_code != "es-ES" && o.language_code != "es-US")
        throw cli::UsageError("--lang is es-ES or es-US, not '" + o.language_code + "'");
    // The fallback 0 lies outside the accepted range of 8000 to 96000, so it cannot be confused
    // with a rate the user gave.
    o.rate_hz = int(args.integer("rate", 8000, 96000, 0));
    o.is_json = args.has("json");
    o.plot_path = args.value("plot");
    // With --json and no -o the path stays empty and no audio is written; without --json the
    // default file is say.wav.
    o.out_path = args.value("output", o.is_json ? "" : "say.wav");
    // Audio and JSON on the same stream would be unreadable, so this pair is refused before any
    // work is done.
    if (o.is_json && o.out_path == "-") throw cli::UsageError("--json and -o - both want standard output");
    return o;
}

}  // namespace

cli::CommandSyntax say_syntax() {
    cli::CommandSyntax s;
    s.program = kProgram;
    s.synopsis = {"[--voice PATH] [--lang es-ES|es-US] [--rate HZ] [--json] [--plot OUT.png] [-o OUT.wav] TEXT...",
                  "[OPTIONS] -f FILE | --stdin"};
    s.description =
        "Speaks a Spanish text into a 16-bit mono WAV file (default say.wav; '-o -' is standard output)\n"
        "at the voice database's sample rate, or at HZ (resampled). It runs the whole synthesis request\n"
        "as a host does, through the plug-in's exports and installed functions only, sentence by\n"
        "sentence. --json prints every sentence instead of the audio (beside it with -o): tokens,\n"
        "phrases, words with syllables and segments, segment times and pitch targets, and the unit\n"
        "chosen for every diphone with its costs. --plot draws the waveform, a wideband spectrogram and\n"
        "the pitch contour with the segment labels (needs gnuplot).\n";
    // The json and output options are spelled out here because they mean something particular to
    // this command: --json suppresses the default audio file, and -o names the WAV file, not the
    // JSON.
    s.options = {kVoiceOption,
                 {"lang", 0, "es-ES|es-US", "the language code, default es-ES"},
                 {"rate", 0, "HZ", "the output rate, 8000 to 96000 Hz (default: the database's)"},
                 {"json", 0, nullptr, "print the sentences as JSON (audio only with -o)"},
                 {"plot", 0, "OUT.png", "draw waveform, spectrogram and pitch contour (gnuplot)"},
                 {"output", 'o', "OUT.wav", "the WAV file, '-' for standard output (default say.wav)"}};
    for (const cli::Option& o : cli::text_options()) s.options.push_back(o);
    s.operand_names = "TEXT";
    return s;
}

int run_say(const cli::ParsedArgs& args) {
    const SayOptions o = say_options_of(args);
    const std::string text = cli::read_text(args, 0, "no text to speak");
    const std::vector<std::string> sentences = say::split_sentences(text);
    // Text can be present and still yield no sentence, so the result of the split is checked as
    // well.
    if (sentences.empty()) throw cli::UsageError("no text to speak: give TEXT, -f FILE or --stdin");
    // Tested before the synthesis, so that a bad path fails at once and not after a long text has
    // been spoken.
    cli::check_writable(o.out_path);
    std::string why;
    const std::string utf8 = latin9_to_utf8(text);

    testhost::Plugin plugin(plugin_path());
    require_loaded(plugin);
    std::fflush(stdout);
    say::Synthesizer synth(plugin, o.voice_path, o.language_code);
    if (!synth.ok()) {
        // The loader can turn a database down without a message; the reason found here is appended
        // only if there is one.
        const std::string refusal = silent_refusal_reason(o.voice_path);
        throw cli::Failure(synth.error() + (refusal.empty() ? "" : ": " + refusal));
    }

    std::vector<std::int16_t> audio;
    nlohmann::ordered_json json_sentences = nlohmann::ordered_json::array();
    say::PlotInput plot;
    plot.rate_hz = synth.sample_rate();
    // Long titles are cut to 120 bytes: 117 from the text plus three dots.
    plot.title = utf8.size() > 120 ? utf8.substr(0, 117) + "..." : utf8;
    cli::Progress progress(kProgram, sentences.size());
    for (std::size_t k = 0; k < sentences.size(); ++k) {
        progress.at(k);
        say::SentenceResult s;
        if (!synth.speak(sentences[k], &s))
            throw cli::Failure("sentence " + std::to_string(k + 1) + ": " + synth.error());
        // The sentence's start time is the length of the audio gathered so far, so it must be
        // taken before this sentence's samples are appended. With 32000 samples at 16000 Hz the
        // next sentence starts at 2.0 s.
        const double offset = double(audio.size()) / synth.sample_rate();
        if (o.is_json) json_sentences.push_back(say::sentence_json(s, offset));
        if (!o.plot_path.empty()) {
            for (const say::Segment& g : s.timeline.segments) {
                plot.segments.push_back({g.name, offset + g.start_s, offset + g.end_s});
                // The label is already stored by now; an unvoiced segment just adds no pitch
                // points, which leaves a gap in the contour.
                if (!g.is_voiced) continue;
                // The contour is sampled every 5 ms in the sentence's own time and shifted by the
                // offset for the picture. A segment from 0.100 to 0.118 s gives points at 0.100,
                // 0.105, 0.110 and 0.115.
                for (double t = g.start_s; t < g.end_s; t += 0.005)
                    plot.f0_hz.push_back({offset + t, s.contour.at(t)});
            }
        }
        audio.insert(audio.end(), s.samples.begin(), s.samples.end());
    }
    progress.end();

    int rate = synth.sample_rate();
    if (!o.plot_path.empty()) {
        // The picture takes its samples before any resampling, because plot.rate_hz and the pitch
        // times refer to the database's rate.
        plot.samples = audio;
        if (!say::write_plot(plot, o.plot_path, &why)) throw cli::Failure(why);
    }
    if (o.rate_hz != 0 && o.rate_hz != rate) {
        audio = say::resample(audio, rate, o.rate_hz);
        // The rate must follow the samples: the WAV header, the JSON fields and the closing
        // message all use it from here on.
        rate = o.rate_hz;
    }
    if (!o.out_path.empty()) {
        if (!write_wav(o.out_path, audio, rate, &why)) throw cli::Failure(why);
    }
    if (o.is_json) {
        nlohmann::ordered_json doc;
        doc["voice"] = o.voice_path;
        doc["codec"] = synth.codec();
        doc["sample_rate_hz"] = rate;
        doc["pitchmarks_on_fly"] = synth.has_marks_on_fly();
        doc["sentences"] = json_sentences;
        // The duration is rounded to a thousandth of a millisecond: 1000 samples at 22050 Hz give
        // 45.351. A null path tells the reader that no audio was written.
        doc["audio"] = {
            {"path", o.out_path.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(o.out_path)},
            {"sample_count", audio.size()},
            {"duration_ms", std::round(1e6 * double(audio.size()) / rate) / 1e3}};
        // The JSON goes to standard output even with -o, since that option names the WAV file
        // here.
        cli::Output out;
        out.write(json_text(doc));
        out.finish();
    }
    // The closing messages go to the error stream, so standard output carries nothing but the WAV
    // data or the JSON.
    if (!o.out_path.empty())
        std::fprintf(stderr, "brisela say: %s: %.2f s of speech at %d Hz\n",
                     o.out_path == "-" ? "standard output" : o.out_path.c_str(), double(audio.size()) / rate, rate);
    if (!o.plot_path.empty()) std::fprintf(stderr, "brisela say: picture in %s\n", o.plot_path.c_str());
    return 0;
}

}  // namespace brisela::tools
