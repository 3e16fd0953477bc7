// Benchmark of segment durations: utterances (and segments) per second
// through the voice's "duration_func" with the built-in duration tree, and
// allocations per segment. The utterances are built once, by the test host
// from fixed Spanish sentences; each iteration times all of them again. The
// checksum is the sum of the utterances' last "end" values in ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "boundary/boundary.h"
#include "core/core.h"
#include "tools/testhost/alloc_counter.h"
#include "tools/testhost/host_utterance.h"
#include "tools/testhost/testhost.h"
#include "voice/voice.h"

namespace {

using namespace brisela;
using namespace brisela::core;

// Accented letters and opening marks are single bytes written as hex escapes. A hex escape takes
// in every hex digit after it, so a literal is split where the next letter is one: "ma\xF1" "ana"
// keeps the "a" out of the escape.
const char* const kSentences[] = {
    "No es otra cosa la amistad que un sumo consentimiento en las cosas divinas y humanas.",
    "Donde hay concordia siempre hay victoria.",
    "La amistad perfecta es la de los buenos y de aquellos que se asemejan por la virtud.",
    "\xBF" "Qu\xE9 hora es? Son las tres y media de la tarde.",
    "El ingenioso hidalgo don Quijote de la Mancha sali\xF3 de su aldea una ma\xF1" "ana de julio.",
    "Caminante, no hay camino, se hace camino al andar.",
    "\xA1Qu\xE9 alegr\xED" "a verte por aqu\xED otra vez!",
    "Si encuentra alg\xFAn error en la traducci\xF3n de esta p\xE1gina, env\xED" "e un correo.",
    "Muestra la informaci\xF3n sobre los ficheros del directorio actual, ordenada por nombre.",
    "En un lugar de la Mancha, de cuyo nombre no quiero acordarme, viv\xED" "a un hidalgo.",
    "Cuatro millones de personas viajaron el verano pasado a la costa.",
    "\xBF" "Vienes ma\xF1" "ana o prefieres quedarte en casa?",
};

struct Corpus {
    // Declared before the utterances so that it is destroyed after them, since they are built with
    // its record.
    testhost::Language lang{&boundary::kLanguageData};
    std::vector<std::unique_ptr<testhost::TestUtterance>> utts;
    std::size_t segments = 0;
    Corpus() {
        for (const char* s : kSentences) {
            auto u = std::make_unique<testhost::TestUtterance>();
            testhost::build_host_utterance(u->get(), s, lang.record());
            // The tree goes on the utterance itself, where the duration function looks for it; no
            // voice is built here to copy settings from.
            features_set(u->get()->feats, "zdur_cart", value_from_object(kTypeZdurCart, &vox::kBuiltinDurationModel));
            relation* r = testhost::relation_of(u->get(), "Segment");
            for (item* i = r ? r->head : nullptr; i; i = item_following(i)) ++segments;
            utts.push_back(std::move(u));
        }
    }
};

void BM_DurationFunc(benchmark::State& state) {
    // Static, because the library may call this function several times while it settles the
    // iteration count; the corpus is then built once, outside the timed loop.
    static Corpus corpus;
    double checksum = 0;
    for (auto& u : corpus.utts) vox::duration_func(u->get());  // first run adds the "end" features
    // Taken after the warm-up pass, so allocations for newly added features stay out of the count.
    const std::uint64_t before = testhost::allocation_count();
    for (auto _ : state) {
        // Starting again at zero makes the final value the sum of one pass, whatever the iteration
        // count.
        checksum = 0;
        for (auto& u : corpus.utts) {
            vox::duration_func(u->get());
            // Rounds each utterance to whole milliseconds before adding: an end of 1.2346 s counts
            // as 1235. Relies on every utterance having at least one segment.
            checksum += std::round(item_feature_float(testhost::relation_of(u->get(), "Segment")->tail, "end") * 1000.0f);
        }
        benchmark::DoNotOptimize(checksum);
    }
    const double iterations = static_cast<double>(state.iterations());
    const double segments = iterations * static_cast<double>(corpus.segments);
    state.SetItemsProcessed(static_cast<std::int64_t>(segments));
    // The library divides this total by the measured time: 1000 iterations over 12 sentences in 2
    // s give 6000 per second.
    state.counters["utterances_per_s"] = benchmark::Counter(iterations * static_cast<double>(corpus.utts.size()),
                                                            benchmark::Counter::kIsRate);
    state.counters["segments_per_utt"] = static_cast<double>(corpus.segments) / static_cast<double>(corpus.utts.size());
    // The lower bound of 1 avoids dividing by zero when no segments were counted.
    state.counters["allocs_per_segment"] =
        static_cast<double>(testhost::allocation_count() - before) / std::max(segments, 1.0);
    state.counters["checksum_ms"] = checksum;
}
BENCHMARK(BM_DurationFunc);

}  // namespace

BENCHMARK_MAIN();
