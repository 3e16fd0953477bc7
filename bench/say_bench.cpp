// Benchmark of brisela say: the real-time factor of the whole synthesis
// request (seconds of audio per second of computing, one thread) on Spanish
// fortunes, and its split by stage: front end (tokens to post-lexical rules
// and end tones), durations, graph (segment descriptions and the voice's
// diphone graph), search, decoding and concatenation (pitch contour and
// overlap-add). The plug-in is loaded as a host loads it, with the build's
// demo voice (or the database in $BRISELA_SAY_VOICE); registering the voice
// is outside the timing, writing the WAV file is not part of it.
//
// The text is the first kSentences sentences of Debian's fortunes-es (every
// *.fortunes file of /usr/share/games/fortunes/es, in name order, entries cut
// at '%' lines, attributions dropped), installed by scripts/setup-bench.sh;
// without it a dozen fixed sentences stand in and the label says so. The
// checksum is a hash of every sample spoken.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/brisela/latin9.h"
#include "tools/say/say.h"
#include "tools/testhost/alloc_counter.h"
#include "tools/testhost/fortunes.h"
#include "tools/testhost/host_os.h"
#include "tools/testhost/testhost.h"

namespace {

using namespace brisela;

constexpr std::size_t kSentences = 400;

const char* const kFixedSentences[] = {
    "No es otra cosa la amistad que un sumo consentimiento en las cosas divinas y humanas.",
    "Donde hay concordia siempre hay victoria.",
    "\xBFQu\xE9 hora es? Son las tres y media de la tarde.",
    "El ingenioso hidalgo don Quijote de la Mancha sali\xF3 de su aldea una ma\xF1" "ana de julio.",
    "Caminante, no hay camino, se hace camino al andar.",
    "\xA1Qu\xE9 alegr\xED" "a verte por aqu\xED otra vez!",
    "En un lugar de la Mancha, de cuyo nombre no quiero acordarme, viv\xED" "a un hidalgo.",
    "Cuatro millones de personas viajaron el verano pasado a la costa.",
    "\xBFVienes ma\xF1" "ana o prefieres quedarte en casa?",
    "La amistad perfecta es la de los buenos y de aquellos que se asemejan por la virtud.",
    "El 25/12/2010 a las 10:30 pagu\xE9 \xA4" "3,50 por el libro.",
    "Muestra la informaci\xF3n sobre los ficheros del directorio actual, ordenada por nombre.",
};

struct Text {
    std::vector<std::string> sentences;  // ISO-8859-15
    std::string source;
};

const Text& text() {
    static const Text t = [] {
        Text out;
        for (const std::string& path : testhost::fortune_files()) {
            std::ifstream in(path, std::ios::binary);
            std::string entry;
            for (std::string line; std::getline(in, line) && out.sentences.size() < kSentences;) {
                if (line == "%") {
                    for (const std::string& s : say::split_sentences(tools::utf8_to_latin9(entry)))
                        if (out.sentences.size() < kSentences) out.sentences.push_back(s);
                    entry.clear();
                } else if (line.find_first_not_of(" \t") == std::string::npos ||
                           line.compare(line.find_first_not_of(" \t"), 2, "--") != 0) {
                    entry += line + "\n";
                }
            }
        }
        if (out.sentences.empty()) {
            out.sentences.assign(std::begin(kFixedSentences), std::end(kFixedSentences));
            out.source = "fixed sentences (fortunes-es not installed)";
        } else {
            out.source = "fortunes-es, first " + std::to_string(out.sentences.size()) + " sentences";
        }
        return out;
    }();
    return t;
}

void BM_SayFortunes(benchmark::State& state) {
    const Text& t = text();
    testhost::Plugin plugin(testhost::executable_dir() + "/" + testhost::kPluginFileName);
    if (!plugin.ok()) {
        state.SkipWithError(("cannot load the plug-in: " + plugin.error()).c_str());
        return;
    }
    const char* env = std::getenv("BRISELA_SAY_VOICE");
    const std::string voice = env ? env : testhost::executable_dir() + "/voices";
    say::Synthesizer synth(plugin, voice, "es-ES");
    if (!synth.ok()) {
        state.SkipWithError(synth.error().c_str());
        return;
    }
    say::SentenceResult result;
    for (const std::string& s : t.sentences) synth.speak(s, &result);  // once, so that nothing runs for the first time

    const say::StageTimes before = synth.times();
    const std::uint64_t allocations_before = testhost::allocation_count();
    double audio_s = 0;
    std::uint64_t hash = 0;
    for (auto _ : state) {
        hash = 1469598103934665603ull;
        for (const std::string& s : t.sentences) {
            if (!synth.speak(s, &result)) {
                state.SkipWithError(synth.error().c_str());
                return;
            }
            audio_s += double(result.samples.size()) / synth.sample_rate();
            for (std::int16_t x : result.samples) hash = (hash ^ std::uint16_t(x)) * 1099511628211ull;
        }
        benchmark::DoNotOptimize(hash);
    }
    const say::StageTimes& after = synth.times();
    const double stage[6] = {after.front_end_s - before.front_end_s, after.durations_s - before.durations_s,
                             after.graph_s - before.graph_s,         after.search_s - before.search_s,
                             after.decoding_s - before.decoding_s,   after.concatenation_s - before.concatenation_s};
    const char* const names[6] = {"front_end", "durations", "graph", "search", "decoding", "concatenation"};
    double staged = 0;
    for (double s : stage) staged += s;
    // audio seconds per second of computing: the real-time factor
    state.counters["rtf"] = benchmark::Counter(audio_s, benchmark::Counter::kIsRate);
    state.counters["rtf_of_stages"] = staged > 0 ? audio_s / staged : 0;
    for (int k = 0; k < 6; ++k)
        state.counters[std::string(names[k]) + "_pct"] = staged > 0 ? 100 * stage[k] / staged : 0;
    const double iterations = double(state.iterations());
    state.counters["audio_s_per_pass"] = audio_s / iterations;
    // The host's own allocations (the plug-in, loaded as a module, allocates outside the counter).
    state.counters["host_allocs_per_sentence"] =
        double(testhost::allocation_count() - allocations_before) / (iterations * double(t.sentences.size()));
    state.counters["checksum"] = double(hash % 1000000007ull);
    state.SetLabel(t.source + ", codec " + std::to_string(synth.codec()) + ", " +
                   std::to_string(synth.sample_rate()) + " Hz");
}
BENCHMARK(BM_SayFortunes)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
