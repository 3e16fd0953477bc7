// Benchmark of the text normaliser: tokens per second through the installed
// "tokentowords_func" on a large real Spanish text, with allocations per token
// and a checksum of the words read.
//
// The text is every *.fortunes file of /usr/share/games/fortunes/es/
// (Debian's fortunes-es, installed by scripts/setup-bench.sh), converted from
// UTF-8 to ISO-8859-15 and cut into tokens by the test host's tokenizer with
// the language's "text_" sets, one utterance per fortune as a host makes one
// per passage. Each iteration reads freshly cut utterances (the cutting is not
// timed), because the function writes features on the tokens it reads.
// Without the fortunes the benchmark reports an error.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "boundary/boundary.h"
#include "core/core.h"
#include "tools/testhost/alloc_counter.h"
#include "tools/testhost/fortunes.h"
#include "tools/testhost/host_tokens.h"
#include "tools/testhost/testhost.h"

// The UTF-8 -> ISO-8859-15 helper of the brisela tool, which has no library.
#include "tools/brisela/latin9.cpp"

namespace {

using namespace brisela;

// The fortunes as one Latin-9 text, "" when they are missing.
const std::string& fortunes_text() {
    static const std::string text = tools::utf8_to_latin9(testhost::fortune_bytes());
    return text;
}

using testhost::split_fortunes;

std::uint64_t fnv1a(std::uint64_t h, const char* text) {
    for (const char* p = text; *p; ++p) h = (h ^ static_cast<unsigned char>(*p)) * 1099511628211ull;
    return (h ^ ' ') * 1099511628211ull;
}

void BM_TokenToWords(benchmark::State& state) {
    const std::string& text = fortunes_text();
    if (text.empty()) {
        state.SkipWithError("fortunes-es is not installed (scripts/setup-bench.sh)");
        return;
    }
    testhost::Language lang(&boundary::kLanguageData);
    core::features_set_string(lang.feats(), "language_code", "es-ES");
    auto call = reinterpret_cast<ItemFn>(
        core::value_as_object(core::features_get(lang.feats(), "tokentowords_func"), kTypeItemFunc));

    const std::vector<std::string> fortunes = split_fortunes(text);
    std::int64_t tokens = 0;
    std::int64_t words = 0;
    std::uint64_t allocations = 0;
    std::uint64_t hash = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<testhost::TestUtterance*> utts;
        for (const std::string& f : fortunes) {
            utts.push_back(new testhost::TestUtterance);
            testhost::append_tokens(utts.back()->get(), f.c_str(), lang.record());
        }
        hash = 1469598103934665603ull;
        state.ResumeTiming();

        const std::uint64_t before = testhost::allocation_count();
        for (testhost::TestUtterance* u : utts) {
            relation* r = testhost::relation_of(u->get(), "Token");
            for (item* t = r ? r->head : nullptr; t; t = t->next) {
                val* list = call(t);
                for (val* c = list; c; c = core::value_tail(c)) {
                    hash = fnv1a(hash, core::value_as_string(core::value_head(c)));
                    ++words;
                }
                core::value_release(list);
                ++tokens;
            }
        }
        allocations += testhost::allocation_count() - before;

        state.PauseTiming();
        for (testhost::TestUtterance* u : utts) delete u;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(tokens);
    state.counters["tokens_per_iteration"] = static_cast<double>(tokens) / static_cast<double>(state.iterations());
    state.counters["words_per_token"] = static_cast<double>(words) / static_cast<double>(std::max<std::int64_t>(tokens, 1));
    state.counters["allocs_per_token"] =
        static_cast<double>(allocations) / static_cast<double>(std::max<std::int64_t>(tokens, 1));
    state.counters["hash_low32"] = static_cast<double>(hash & 0xFFFFFFFFu);
    state.SetLabel("fortunes-es, " + std::to_string(fortunes.size()) + " fortunes, " + std::to_string(text.size()) + " bytes");
}
BENCHMARK(BM_TokenToWords)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
