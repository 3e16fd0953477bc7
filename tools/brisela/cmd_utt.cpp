// brisela utt: builds the whole utterance of each sentence of a text as a
// host does, then times it with the voice's own "duration_func" and
// "zdur_cart" (taken from a registered voice, the way a host hands the
// voice's settings to each utterance) and prints every segment with its
// word, duration and end. A long text is worked through sentence by
// sentence, one utterance each, so its cost grows with its length.
#include <cmath>
#include <cstdio>
#include <string>

#include "core/core.h"
#include "tools/brisela/commands.h"
#include "tools/brisela/json_view.h"
#include "tools/brisela/latin9.h"
#include "tools/cli/output.h"
#include "tools/cli/text_input.h"
#include "tools/say/say.h"
#include "tools/testhost/host_utterance.h"
#include "tools/testhost/testhost.h"

namespace brisela::tools {

namespace {

constexpr char kProgram[] = "brisela utt";

// The voice's settings an utterance needs for durations.
void copy_duration_settings(const features* voice_features, features* utt_features) {
    // A setting the voice lacks is skipped, which leaves the utterance's own feature of that name,
    // if it has one, as it was.
    for (const char* name : {"zdur_cart", "dur_cart", "dur_stats", "pause_start_len", "pause_end_len",
                             "pause_base_len", "break_dur_model", "break_dur_cart"}) {
        if (val* v = core::features_get(voice_features, name)) core::features_set(utt_features, name, v);
    }
}

// Milliseconds, to the microsecond.
double rounded_ms(double seconds) { return std::round(seconds * 1e6) / 1e3; }

}  // namespace

cli::CommandSyntax utt_syntax() {
    cli::CommandSyntax s;
    s.program = kProgram;
    s.synopsis = {"[--voice PATH] [--json] [-o FILE] TEXT...", "[OPTIONS] -f FILE | --stdin"};
    s.description =
        "Builds the whole utterance of each sentence as 'phones --utt' does, registers the voice and runs\n"
        "its \"duration_func\" with its built-in duration model (\"zdur_cart\"), then lists every segment\n"
        "with its word, its duration in milliseconds and its cumulative \"end\" in seconds.\n";
    s.options = {kVoiceOption, cli::kJsonOption, cli::kOutputOption};
    for (const cli::Option& o : cli::text_options()) s.options.push_back(o);
    s.operand_names = "TEXT";
    return s;
}

int run_utt(const cli::ParsedArgs& args) {
    const std::string voice_path = args.value("voice", default_voice_dir());
    const bool is_json = args.has("json");
    const std::string text = cli::read_text(args);
    cli::Output out(args.value("output"));

    // The order of these locals matters: they are destroyed in reverse, so the hold on the voice
    // ends before the language and the plug-in go away.
    testhost::Plugin plugin(plugin_path());
    require_loaded(plugin);
    testhost::Language lang(plugin.language_data());
    voice* v = register_voice_or_fail(plugin, voice_path);
    testhost::VoiceHold hold(plugin, v);
    val* fn = core::features_get(v->feats, "duration_func");
    // The type is checked before the cast below, since the value holds a bare object pointer that
    // would otherwise be called as a function whatever it was.
    if (core::value_type(fn) != kTypeUttFunc) throw cli::Failure("the voice has no \"duration_func\"");
    auto duration_func = reinterpret_cast<UttFn>(fn->second.object);

    const std::vector<std::string> sentences = say::split_sentences(text);
    Json sentences_json = Json::array();
    cli::Progress progress(kProgram, sentences.size());
    if (!is_json) out.write("  #  segment  word                 dur ms     end s\n");
    for (std::size_t k = 0; k < sentences.size(); ++k) {
        progress.at(k);
        // Each sentence gets a fresh utterance that is released at the end of its turn, so memory
        // does not pile up over a long text. Segment times therefore start again from 0 in each
        // sentence.
        testhost::TestUtterance utt;
        if (!testhost::build_host_utterance(utt.get(), sentences[k].c_str(), lang.record()))
            throw cli::Failure("the language lacks \"wordtosegments_func\"");
        // This has to stand between building and timing: the utterance must exist to receive the
        // settings, and duration_func is run on the utterance alone, with no voice passed to it.
        copy_duration_settings(v->feats, utt.get()->feats);
        duration_func(utt.get());
        // A single sentence gets no heading, so its table follows the column titles directly.
        if (!is_json && sentences.size() > 1)
            out.print("sentence %zu: %s\n", k + 1, latin9_to_utf8(sentences[k]).c_str());
        Json segments = Json::array();
        relation* segment_relation = testhost::relation_of(utt.get(), "Segment");
        // Segments carry only their cumulative end, so a duration is the end minus the previous
        // end, beginning at 0. Ends of 0.08 and 0.20 s give durations of 80 and 120 ms.
        float previous = 0.0f;
        int n = 0;
        // An utterance without a "Segment" relation yields an empty list and not an error.
        for (item* s = segment_relation ? segment_relation->head : nullptr; s; s = s->next, ++n) {
            const float end = core::item_feature_float(s, "end");
            const char* name = core::path_string(s, "name");
            // In the syllable structure the parent of a segment is its syllable and the parent of
            // that its word. A segment outside any word gives null here, shown as "-" in the table
            // and null in JSON.
            const item* word = core::path_item(s, "R:SylStructure.parent.parent");
            const std::string word_name = word ? core::path_string(word, "name") : "";
            const double duration_s = double(end) - double(previous);
            if (is_json) {
                // The ends are floats, so 0.08 s arrives as about 0.0799999982; rounding to the
                // microsecond makes that a clean 80 ms in the JSON.
                segments.push_back({{"name", text_json(name)},
                                    {"word", word ? text_json(word_name) : Json(nullptr)},
                                    {"start_ms", rounded_ms(previous)},
                                    {"duration_ms", rounded_ms(duration_s)},
                                    {"end_ms", rounded_ms(end)}});
            } else {
                // Word names are ISO-8859-15 inside the utterance and are converted for the UTF-8
                // output.
                const std::string shown = word ? latin9_to_utf8(word_name) : "-";
                out.print("%3d  %-7s  %-18s  %7.1f  %8.4f\n", n, name, shown.c_str(), duration_s * 1000.0,
                          static_cast<double>(end));
            }
            // Must follow both output branches, as each of them still needs the start of this
            // segment.
            previous = end;
        }
        if (is_json) sentences_json.push_back({{"text", text_json(sentences[k])}, {"segments", segments}});
    }
    // The sentences are gathered into one document, so JSON output appears only after the last one
    // is timed; a failure on the way leaves no partial JSON.
    if (is_json) out.write(json_text({{"voice", voice_path}, {"sentences", sentences_json}}));
    out.finish();
    return 0;
}

}  // namespace brisela::tools
