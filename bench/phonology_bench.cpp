// Benchmarks of pronunciation and prosody: words per second from spelling to
// a syllabified, stressed phone list through the installed
// "wordtosegments_func", X-SAMPA conversions per second, and utterances per
// second through "postlex_func" and "phrasesylendtone_func". Each reports
// allocations per call and a checksum of its results.
//
// The words are Debian's Spanish word list /usr/share/dict/spanish (package
// wspanish, installed by scripts/setup-bench.sh), converted from UTF-8 to
// ISO-8859-15. Without it a seeded generator of Spanish-like words stands in,
// and the benchmark's label says so.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "boundary/boundary.h"
#include "core/core.h"
#include "tools/testhost/alloc_counter.h"
#include "tools/testhost/host_utterance.h"
#include "tools/testhost/testhost.h"

// The UTF-8 -> ISO-8859-15 helper of the brisela tool, which has no library.
#include "tools/brisela/latin9.cpp"

namespace {

using namespace brisela;
using namespace brisela::core;

constexpr char kWordList[] = "/usr/share/dict/spanish";

struct WordCorpus {
    std::vector<std::string> words;  // ISO-8859-15, lower case
    std::string label;
};

// The function-local static is built once, on the first call, and lives until the program ends.
// The spellings that BM_WordToSegments takes from it with c_str() therefore stay valid for the
// whole run.
const WordCorpus& word_corpus() {
    static const WordCorpus corpus = [] {
        WordCorpus c;
        std::ifstream in(kWordList);
        std::string line;
        // A missing or unreadable file makes the first getline fail, so words stays empty and
        // control falls through to the generator below. A file with only blank lines ends the same
        // way.
        while (std::getline(in, line)) {
            if (line.empty()) continue;
            // Converting before the loop leaves one byte per letter, which the loop relies on. Its
            // A to Z test leaves bytes above 0x7F as they are.
            std::string w = brisela::tools::utf8_to_latin9(line);
            // The text normaliser hands words over lower-cased.
            for (char& ch : w)
                if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
            c.words.push_back(w);
        }
        if (!c.words.empty()) {
            c.label = std::to_string(c.words.size()) + " words of " + kWordList;
            return c;
        }
        // The fixed seed gives the same words on every run. The C++ standard fixes the output
        // sequence of mt19937, while its distributions may differ between libraries, so plain
        // remainders keep the words equal everywhere.
        std::mt19937 rng(20261218);
        const char* const onsets[] = {"", "b", "c", "ch", "d", "f", "g", "gu", "j", "l", "ll", "m",
                                      "n", "p", "qu", "r", "rr", "s", "t", "tr", "v", "z", "br", "pl"};
        const char* const nuclei[] = {"a", "e", "i", "o", "u", "ia", "ue", "\xE1", "\xE9", "\xF3"};
        // Repeating the empty string weights the draw: three of seven syllables, on average, end
        // in a vowel.
        const char* const codas[] = {"", "", "", "n", "s", "r", "l"};
        for (int k = 0; k < 20000; ++k) {
            std::string w;
            // One to four syllables. A syllable with onset index 3, nucleus index 0 and coda index
            // 3 gives "ch" + "a" + "n" = "chan".
            int syllables = 1 + static_cast<int>(rng() % 4);
            for (int s = 0; s < syllables; ++s) {
                w += onsets[rng() % std::size(onsets)];
                w += nuclei[rng() % std::size(nuclei)];
                w += codas[rng() % std::size(codas)];
            }
            c.words.push_back(w);
        }
        c.label = "20000 generated words (no " + std::string(kWordList) + ")";
        return c;
    }();
    return corpus;
}

// Folds the string at the head of each cell into h, byte by byte, and returns the new hash.
// Passing the last result back in chains many lists into one checksum; an empty (null) list
// returns h unchanged. Each head must hold a string.
std::uint64_t hash_list(std::uint64_t h, const val* list) {
    for (const val* c = list; c; c = c->second.tail) {
        // The unsigned char cast matters for bytes above 0x7F: where char is signed they would be
        // sign-extended and change the upper bits of the hash too.
        for (const char* p = value_as_string(c->first.head); *p; ++p) h = (h ^ static_cast<unsigned char>(*p)) * 1099511628211ull;
        // The space closes each element, so the lists ("a" "b") and ("ab") feed different bytes:
        // "a b " against "ab ".
        h = (h ^ ' ') * 1099511628211ull;
    }
    return h;
}

// Looks a function up by name in the language's features and returns null when the name is absent.
// Nothing checks the cast, so Fn must be the function's real signature. The benchmarks call the
// result directly, so the name has to be registered.
template <class Fn>
Fn language_function(testhost::Language& lang, const char* name) {
    val* v = features_get(lang.feats(), name);
    return v ? reinterpret_cast<Fn>(v->second.object) : nullptr;
}

void BM_WordToSegments(benchmark::State& state) {
    const WordCorpus& corpus = word_corpus();
    testhost::Language lang(&boundary::kLanguageData);
    auto fn = language_function<ItemFn>(lang, "wordtosegments_func");
    // One Word item per word, built once, as the host has them when it asks:
    // in utterances of sentence size (a feature path from a word walks back
    // over the words before it in its relation).
    constexpr std::size_t kWordsPerUtterance = 16;
    // The items point into these utterances, so they must live as long as the items are used.
    // Holding them by unique_ptr keeps their addresses fixed while the vector grows.
    std::vector<std::unique_ptr<testhost::TestUtterance>> utts;
    std::vector<item*> items;
    items.reserve(corpus.words.size());
    for (std::size_t k = 0; k < corpus.words.size(); ++k) {
        // Words 0 to 15 go into the first utterance, 16 to 31 into the second; the 20000 generated
        // words make 1250. Since k = 0 opens one, utts.back() is valid from the start.
        if (k % kWordsPerUtterance == 0) utts.push_back(std::make_unique<testhost::TestUtterance>());
        testhost::TestUtterance& u = *utts.back();
        const char* w = corpus.words[k].c_str();
        items.push_back(u.word(u.token(w, lang.record()), w));
    }
    std::uint64_t checksum = 0;
    // Read after the setup, so building the language and the items does not count as allocation
    // per word.
    const std::uint64_t before = testhost::allocation_count();
    for (auto _ : state) {
        // Restarting the hash in every pass makes the checksum independent of how many iterations
        // the library chooses.
        checksum = 14695981039346656037ull;
        for (item* w : items) {
            // The caller owns the returned list: it is hashed first, then released. Both steps
            // fall within the measured time.
            val* list = fn(w);
            checksum = hash_list(checksum, list);
            value_release(list);
        }
        benchmark::DoNotOptimize(checksum);
    }
    const double calls = static_cast<double>(state.iterations()) * static_cast<double>(items.size());
    state.SetItemsProcessed(static_cast<std::int64_t>(calls));
    state.counters["allocs_per_word"] = static_cast<double>(testhost::allocation_count() - before) / std::max(calls, 1.0);
    // Counters are doubles, which hold integers exactly only up to 2^53. The remainder stays below
    // that, where the full 64-bit hash would be rounded.
    state.counters["checksum"] = static_cast<double>(checksum % 1000000007ull);
    state.SetLabel(corpus.label);
}
BENCHMARK(BM_WordToSegments)->Unit(benchmark::kMillisecond);

// X-SAMPA marks stress with a double quote and syllable breaks with a dot. Beside plain syllables
// the texts use length, nasal, aspiration and syllabic marks. The doubled backslash is one
// character in the text, part of the symbol N\.
const char* const kXsampaTexts[] = {
    "\"ka.sa", "pe.\"rro", "\"tSi.ko", "a.\"Bwe.la", "ma.\"ja", "\"t_hi:.tS@r", "E~.\"fa~", "\"l=.a",
    "a.\"DZen.da", "\"rAU.nd", "Gwe.\"ra", "x\"a.mon", "s@.\"m{n.t@k", "\"o:.p@n", "\"N\\a_1", "\"k_hOm.p@.n%i",
};

// Same scheme as BM_WordToSegments, but the function takes plain text, so no utterance is needed.
// One pass converts all 16 texts, and calls counts texts, not passes.
void BM_XsampaToPhones(benchmark::State& state) {
    testhost::Language lang(&boundary::kLanguageData);
    auto fn = language_function<XsampaFn>(lang, "xsampa_to_xquenz_func");
    std::uint64_t checksum = 0;
    const std::uint64_t before = testhost::allocation_count();
    for (auto _ : state) {
        checksum = 14695981039346656037ull;
        for (const char* t : kXsampaTexts) {
            val* list = fn(t);
            checksum = hash_list(checksum, list);
            value_release(list);
        }
        benchmark::DoNotOptimize(checksum);
    }
    const double calls = static_cast<double>(state.iterations()) * static_cast<double>(std::size(kXsampaTexts));
    state.SetItemsProcessed(static_cast<std::int64_t>(calls));
    state.counters["allocs_per_text"] = static_cast<double>(testhost::allocation_count() - before) / std::max(calls, 1.0);
    state.counters["checksum"] = static_cast<double>(checksum % 1000000007ull);
}
BENCHMARK(BM_XsampaToPhones);

// Sentences of everyday Spanish: statements, questions of each kind, commas.
const char* const kSentences[] = {
    "El tren de las ocho sale del and\xE9n n\xFAmero dos.",
    "\xBF" "Vienes a la fiesta de San Juan, o te quedas en casa?",
    "\xBF" "Qu\xE9 hora es en Buenos Aires?",
    "Don Pedro compr\xF3 un barco grande y otro peque\xF1o.",
    "Si llueve ma\xF1" "ana, \xBFqu\xE9 hacemos con los ni\xF1os?",
    "Los gatos duermen, los perros ladran y las gallinas cantan.",
    "Has terminado el trabajo, \xBFverdad?",
    "Siete u ocho personas esperaban en la puerta del museo.",
    "La ciudad amaneci\xF3 cubierta de nieve y de silencio.",
    "\xBF" "Te gusta el f\xFAtbol?",
};

void BM_PostlexAndEndTones(benchmark::State& state) {
    testhost::Language lang(&boundary::kLanguageData);
    auto postlex = language_function<UttFn>(lang, "postlex_func");
    auto end_tone = language_function<ItemFn>(lang, "phrasesylendtone_func");
    // Built once before the timing and reused by every pass, so the cost of building them from
    // text is left out.
    std::vector<std::unique_ptr<testhost::TestUtterance>> utts;
    for (const char* s : kSentences) {
        auto u = std::make_unique<testhost::TestUtterance>();
        testhost::build_host_utterance(u->get(), s, lang.record(), false);
        utts.push_back(std::move(u));
    }
    std::uint64_t checksum = 0;
    std::uint64_t segments = 0;
    const std::uint64_t before = testhost::allocation_count();
    for (auto _ : state) {
        checksum = 14695981039346656037ull;
        segments = 0;
        for (auto& u : utts) {
            postlex(u->get());
            // Both relations are fetched after postlex, so the loops walk what it leaves behind. A
            // missing relation gives an empty loop.
            relation* phrases = testhost::relation_of(u->get(), "Phrase");
            for (item* p = phrases ? phrases->head : nullptr; p; p = p->next) {
                val* tone = end_tone(p);
                // Only the first byte of the tone enters the checksum; a phrase without a tone
                // adds nothing.
                if (tone) checksum = (checksum ^ static_cast<unsigned char>(value_as_string(tone)[0])) * 1099511628211ull;
                value_release(tone);
            }
            relation* segs = testhost::relation_of(u->get(), "Segment");
            // The segment count advances in the loop header. It is reset in each pass, so
            // segments_per_utt describes one pass over the ten sentences, whatever the iteration
            // count.
            for (item* s = segs ? segs->head : nullptr; s; s = s->next, ++segments)
                for (const char* c = item_feature_string(s, "name"); *c; ++c)
                    checksum = (checksum ^ static_cast<unsigned char>(*c)) * 1099511628211ull;
        }
        benchmark::DoNotOptimize(checksum);
    }
    const double calls = static_cast<double>(state.iterations()) * static_cast<double>(utts.size());
    state.SetItemsProcessed(static_cast<std::int64_t>(calls));
    state.counters["allocs_per_utt"] = static_cast<double>(testhost::allocation_count() - before) / std::max(calls, 1.0);
    state.counters["segments_per_utt"] = static_cast<double>(segments) / static_cast<double>(utts.size());
    state.counters["checksum"] = static_cast<double>(checksum % 1000000007ull);
}
BENCHMARK(BM_PostlexAndEndTones);

}  // namespace

BENCHMARK_MAIN();
