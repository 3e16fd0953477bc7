// Benchmark of `brisela utt` on long texts: 10 KB, 100 KB and 1 MB of Spanish
// text fed through the command (-f FILE -o FILE), which works sentence by
// sentence, one utterance each. The figure to read is the time per sentence
// ("s_per_sentence"): it stays flat as the text grows when the cost is
// linear in the text's length (a text as one utterance grew faster than
// quadratically: 40 KB took 200 s).
//
// The command runs as a process of its own, as a user runs it, so the time
// includes loading the plug-in and registering the voice once, and its
// allocations are the child's (not counted here). The text is Debian's
// fortunes-es (every *.fortunes file of /usr/share/games/fortunes/es in name
// order, entries as paragraphs), installed by scripts/setup-bench.sh,
// repeated up to the size; without it a dozen fixed sentences stand in and
// the label says so. The checksum is a hash of the command's output.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tools/brisela/latin9.h"
#include "tools/say/say.h"
#include "tools/testhost/host_os.h"

namespace {

using namespace brisela;

const char* const kFixedSentences[] = {
    "No es otra cosa la amistad que un sumo consentimiento en las cosas divinas y humanas.",
    "Donde hay concordia siempre hay victoria.",
    "\xC2\xBFQu\xC3\xA9 hora es? Son las tres y media de la tarde.",
    "Caminante, no hay camino, se hace camino al andar.",
    "En un lugar de la Mancha, de cuyo nombre no quiero acordarme, viv\xC3\xAD" "a un hidalgo.",
    "Cuatro millones de personas viajaron el verano pasado a la costa.",
    "El 25/12/2010 a las 10:30 pagu\xC3\xA9 \xE2\x82\xAC" "3,50 por el libro.",
    "Muestra la informaci\xC3\xB3n sobre los ficheros del directorio actual, ordenada por nombre.",
};

struct Material {
    std::string paragraphs;  // UTF-8, entries separated by blank lines
    std::string source;
};

const Material& material() {
    static const Material m = [] {
        Material out;
        const std::filesystem::path dir = "/usr/share/games/fortunes/es";
        std::vector<std::filesystem::path> files;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(dir, ec))
            if (e.path().extension() == ".fortunes") files.push_back(e.path());
        std::sort(files.begin(), files.end());
        for (const auto& f : files) {
            std::ifstream in(f, std::ios::binary);
            std::string entry;
            for (std::string line; std::getline(in, line);) {
                if (line == "%") {
                    if (!entry.empty()) out.paragraphs += entry + "\n";
                    entry.clear();
                } else if (line.rfind("\t\t--", 0) != 0) {
                    entry += line + "\n";
                }
            }
        }
        out.source = "fortunes-es";
        if (out.paragraphs.empty()) {
            for (const char* s : kFixedSentences) out.paragraphs += std::string(s) + "\n\n";
            out.source = "fixed sentences (fortunes-es not installed)";
        }
        // Only text the commands take: a fortune file may hold a byte that is not UTF-8.
        out.paragraphs = tools::latin9_to_utf8(tools::utf8_to_latin9(out.paragraphs));
        return out;
    }();
    return m;
}

// The material repeated to `bytes`, cut after a whole line.
std::string text_of_size(std::size_t bytes) {
    const std::string& p = material().paragraphs;
    std::string t;
    while (t.size() < bytes) t += p;
    const std::size_t cut = t.rfind('\n', bytes);
    return t.substr(0, cut == std::string::npos ? bytes : cut + 1);
}

std::uint64_t fnv1a(const std::string& bytes) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return h;
}

void BM_UttLongText(benchmark::State& state) {
    const std::size_t bytes = std::size_t(state.range(0));
    testhost::ScratchDir dir("utt_bench");
    const std::string in = dir.path() + "/text.txt", out = dir.path() + "/utt.txt";
    const std::string text = text_of_size(bytes);
    std::ofstream(in, std::ios::binary) << text;
    const std::size_t sentences = say::split_sentences(tools::utf8_to_latin9(text)).size();
    const std::string command = testhost::quote_argument(testhost::program_path(BRISELA_BUILD_DIR, "brisela")) +
                                " utt -f " + testhost::quote_argument(in) + " -o " + testhost::quote_argument(out);
    std::uint64_t checksum = 0;
    for (auto _ : state) {
        const testhost::CommandResult r = testhost::run_command(command);
        if (r.status != 0) {
            state.SkipWithError(("brisela utt failed: " + r.out).c_str());
            return;
        }
        std::ifstream result(out, std::ios::binary);
        checksum = fnv1a(std::string(std::istreambuf_iterator<char>(result), std::istreambuf_iterator<char>()));
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
    state.counters["sentences"] = double(sentences);
    state.counters["s_per_sentence"] =
        benchmark::Counter(double(sentences), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    std::ostringstream label;
    label << material().source << ", checksum " << std::hex << checksum;
    state.SetLabel(label.str());
}
BENCHMARK(BM_UttLongText)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
