// Benchmarks of the front end as a host drives it, through the language
// record that the plug-in's init fills and the voice that registration
// builds, calling only the installed function values:
//
//   BM_TextToPhones      raw text of every fortune of Debian's fortunes-es
//                        (one utterance per fortune, cut into tokens as a
//                        host does): "tokentowords_func" per token, then
//                        "wordtosegments_func" per word; words per second
//   BM_TokenToWords      the same tokens through "tokentowords_func" alone
//   BM_WordToSegments    the words of /usr/share/dict/spanish through
//                        "wordtosegments_func" alone
//   BM_WholeUtterance    the fortunes cut into sentences, each built whole as
//                        `brisela utt` builds it (tokens, words, syllables,
//                        segments, phrases, post-lexical rules, end tones) and
//                        timed by the voice's "duration_func"; words per second,
//                        and the plug-in's share: the time inside its
//                        installed functions per word
//   BM_DurationPaths/N   "duration_func" alone on one utterance of about N
//                        words: nanoseconds per feature path it evaluates
//
// The host's own work (cutting the text, making Word items) is outside the
// timing of the first three; every returned list is released as a host
// releases it, inside the timing. Each benchmark prints allocations per word
// (or token) next to the blocks of the lists the caller receives (list cells,
// vals and their texts), and a checksum of its answers.
//
// The texts are Debian's fortunes-es and wspanish, installed by
// scripts/setup-bench.sh, converted from UTF-8 to ISO-8859-15; without them
// the benchmarks report an error.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "boundary/boundary.h"
#include "core/core.h"
#include "tools/brisela/latin9.h"
#include "tools/testhost/alloc_counter.h"
#include "tools/testhost/fortunes.h"
#include "tools/testhost/host_os.h"
#include "tools/testhost/host_tokens.h"
#include "tools/testhost/host_utterance.h"
#include "tools/testhost/testhost.h"
#include "tools/voxdb/voxdb_writer.h"

// The UTF-8 -> ISO-8859-15 helper of the brisela tool, which has no library.
#include "tools/brisela/latin9.cpp"

namespace {

using namespace brisela;
using namespace brisela::core;
using Clock = std::chrono::steady_clock;

// ---- the texts ----

// Every fortune, one text each, in file-name order ("%" lines end one).
const std::vector<std::string>& fortunes() {
    static const std::vector<std::string> out =
        testhost::split_fortunes(tools::utf8_to_latin9(testhost::fortune_bytes()));
    return out;
}

// The fortunes cut into sentences: a sentence ends with a whitespace-separated
// piece whose last character (closing quotes and brackets aside) is ".", "!" or "?".
const std::vector<std::string>& sentences() {
    static const std::vector<std::string> out = [] {
        std::vector<std::string> s;
        for (const std::string& f : fortunes()) {
            std::istringstream in(f);
            std::string piece, current;
            while (in >> piece) {
                if (!current.empty()) current += ' ';
                current += piece;
                std::size_t end = piece.find_last_not_of("\"')]\xBB");
                if (end != std::string::npos && std::strchr(".!?", piece[end])) {
                    s.push_back(current);
                    current.clear();
                }
            }
            if (!current.empty()) s.push_back(current);
        }
        return s;
    }();
    return out;
}

const std::vector<std::string>& dictionary_words() {
    static const std::vector<std::string> out = [] {
        std::vector<std::string> w;
        std::ifstream in("/usr/share/dict/spanish");
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty()) w.push_back(tools::utf8_to_latin9(line));
        }
        return w;
    }();
    return out;
}

// ---- the plug-in as a host holds it ----

template <class Fn>
Fn installed(features* set, const char* name, int type_id) {
    return reinterpret_cast<Fn>(value_as_object(features_get(set, name), type_id));
}

struct Host {
    testhost::Language lang{&boundary::kLanguageData};
    ItemFn to_words = installed<ItemFn>(lang.feats(), "tokentowords_func", kTypeItemFunc);
    ItemFn to_segments = installed<ItemFn>(lang.feats(), "wordtosegments_func", kTypeItemFunc);
    testhost::ScratchDir scratch{"brisela-bench"};
    voice* v = nullptr;
    UttFn duration = nullptr;
    Host() {
        if (scratch.ok() && tools::write_voxdb_file(tools::default_voice_path(scratch.path()), tools::default_voice_plan()))
            v = boundary::build_voice(scratch.path().c_str());
        if (v) duration = installed<UttFn>(v->feats, "duration_func", kTypeUttFunc);
    }
    ~Host() { boundary::destroy_voice(v); }
    // The voice's settings a host hands to each utterance for durations (as brisela utt does).
    void copy_duration_settings(utterance* u) const {
        for (const char* name : {"zdur_cart", "dur_cart", "dur_stats", "pause_start_len", "pause_end_len",
                                 "pause_base_len", "break_dur_model", "break_dur_cart"}) {
            if (val* x = features_get(v->feats, name)) features_set(u->feats, name, x);
        }
    }
};

Host& host() {
    static Host h;
    return h;
}

// ---- what the caller receives ----

std::uint64_t fnv(std::uint64_t h, const char* text) {
    for (const char* p = text; *p; ++p) h = (h ^ static_cast<unsigned char>(*p)) * 1099511628211ull;
    return (h ^ ' ') * 1099511628211ull;
}

struct Received {
    std::uint64_t hash = 14695981039346656037ull;
    std::uint64_t blocks = 0;  // list cells, vals and string texts handed over
    void take(const val* list) {
        for (const val* c = list; c; c = c->second.tail) {
            ++blocks;
            const val* h = c->first.head;
            if (is_atom(h) && h->first.atom.ref_count != -1) blocks += value_type(h) == kTypeString ? 2 : 1;
            hash = fnv(hash, value_type(h) == kTypeString ? value_as_string(h) : "?");
        }
    }
};

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// ---- text to phones ----

// Per fortune: every token's words in turn, then a Word item under its token
// for every word (the host's work, not timed), then every word's phone list.
// The calls are timed in those two blocks, so that reading the clock costs
// little beside them.
void text_to_phones(benchmark::State& state, bool with_phones) {
    if (fortunes().empty()) {
        state.SkipWithError("fortunes-es is not installed (scripts/setup-bench.sh)");
        return;
    }
    Host& h = host();
    std::uint64_t tokens = 0, words = 0, allocations = 0;
    Received received;
    std::vector<val*> lists;
    std::vector<item*> word_items;
    for (auto _ : state) {
        received = Received{};
        Clock::duration timed{};
        for (const std::string& f : fortunes()) {
            // A fortune's tokens, cut afresh for every iteration (the
            // language functions write features on the tokens they read).
            testhost::TestUtterance u;
            testhost::append_tokens(u.get(), f.c_str(), h.lang.record());
            relation* r = testhost::relation_of(u.get(), "Token");
            lists.clear();
            std::uint64_t before = testhost::allocation_count();
            Clock::time_point t0 = Clock::now();
            for (item* t = r ? r->head : nullptr; t; t = t->next) lists.push_back(h.to_words(t));
            timed += Clock::now() - t0;
            allocations += testhost::allocation_count() - before;
            tokens += lists.size();
            word_items.clear();
            item* t = r ? r->head : nullptr;
            for (val* list : lists) {
                received.take(list);
                for (const val* c = list; c; c = c->second.tail) word_items.push_back(u.word(t, value_as_string(c->first.head)));
                t = t->next;
            }
            words += word_items.size();
            before = testhost::allocation_count();
            t0 = Clock::now();
            if (with_phones) {
                for (item* w : word_items) {
                    val* phones = h.to_segments(w);
                    received.take(phones);
                    value_release(phones);
                }
            }
            for (val* list : lists) value_release(list);
            timed += Clock::now() - t0;
            allocations += testhost::allocation_count() - before;
        }
        state.SetIterationTime(seconds(timed));
    }
    const double per = static_cast<double>(std::max<std::uint64_t>(with_phones ? words : tokens, 1));
    state.SetItemsProcessed(static_cast<std::int64_t>(with_phones ? words : tokens));
    state.counters["tokens_per_iteration"] = static_cast<double>(tokens) / static_cast<double>(state.iterations());
    state.counters["words_per_iteration"] = static_cast<double>(words) / static_cast<double>(state.iterations());
    state.counters[with_phones ? "allocs_per_word" : "allocs_per_token"] = static_cast<double>(allocations) / per;
    state.counters[with_phones ? "received_blocks_per_word" : "received_blocks_per_token"] =
        static_cast<double>(received.blocks) * static_cast<double>(state.iterations()) / per;
    state.counters["checksum"] = static_cast<double>(received.hash % 1000000007ull);
    state.SetLabel(std::to_string(fortunes().size()) + " fortunes of fortunes-es");
}

void BM_TextToPhones(benchmark::State& state) { text_to_phones(state, true); }
void BM_TokenToWords(benchmark::State& state) { text_to_phones(state, false); }
BENCHMARK(BM_TextToPhones)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TokenToWords)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- the word list ----

void BM_WordToSegments(benchmark::State& state) {
    const std::vector<std::string>& list = dictionary_words();
    if (list.empty()) {
        state.SkipWithError("wspanish is not installed (scripts/setup-bench.sh)");
        return;
    }
    Host& h = host();
    // Sixteen words to an utterance, as in sentences: each word a Word item
    // under a token of its own, made by the host just before it asks (not
    // timed).
    constexpr std::size_t kWordsPerUtterance = 16;
    Received received;
    std::uint64_t allocations = 0;
    std::vector<item*> items;
    for (auto _ : state) {
        received = Received{};
        Clock::duration timed{};
        for (std::size_t first = 0; first < list.size(); first += kWordsPerUtterance) {
            testhost::TestUtterance u;
            items.clear();
            for (std::size_t k = first; k < list.size() && k < first + kWordsPerUtterance; ++k)
                items.push_back(u.word(u.token(list[k].c_str(), h.lang.record()), list[k].c_str()));
            const std::uint64_t before = testhost::allocation_count();
            const Clock::time_point t0 = Clock::now();
            for (item* w : items) {
                val* phones = h.to_segments(w);
                received.take(phones);
                value_release(phones);
            }
            timed += Clock::now() - t0;
            allocations += testhost::allocation_count() - before;
        }
        state.SetIterationTime(seconds(timed));
    }
    const double calls = static_cast<double>(state.iterations()) * static_cast<double>(list.size());
    state.SetItemsProcessed(static_cast<std::int64_t>(calls));
    state.counters["allocs_per_word"] = static_cast<double>(allocations) / calls;
    state.counters["received_blocks_per_word"] = static_cast<double>(received.blocks) / static_cast<double>(list.size());
    state.counters["checksum"] = static_cast<double>(received.hash % 1000000007ull);
    state.SetLabel(std::to_string(list.size()) + " words of /usr/share/dict/spanish");
}
BENCHMARK(BM_WordToSegments)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- whole utterances ----

std::size_t count_items(utterance* u, const char* relation_name) {
    std::size_t n = 0;
    relation* r = testhost::relation_of(u, relation_name);
    for (item* i = r ? r->head : nullptr; i; i = i->next) ++n;
    return n;
}

float last_end(utterance* u) {
    relation* r = testhost::relation_of(u, "Segment");
    return r && r->tail ? item_feature_float(r->tail, "end") : 0.0f;
}

// The time spent inside the plug-in's installed functions while a host builds
// and times utterances: the language's function values are swapped for
// wrappers that read the clock around the plug-in's own function, so that
// the host's share (cutting text, making items, deleting utterances) can be
// told from the plug-in's. Each call adds the cost of reading the clock twice.
struct PluginTime {
    static inline ItemFn to_words, to_segments, end_tone;
    static inline UttFn postlex, duration;
    static inline Clock::duration spent{};
    template <class Fn, class Arg>
    static auto timed(Fn fn, Arg a) {
        const Clock::time_point t0 = Clock::now();
        auto r = fn(a);
        spent += Clock::now() - t0;
        return r;
    }
    static val* timed_to_words(item* t) { return timed(to_words, t); }
    static val* timed_to_segments(item* w) { return timed(to_segments, w); }
    static val* timed_end_tone(item* p) { return timed(end_tone, p); }
    static utterance* timed_postlex(utterance* u) { return timed(postlex, u); }
};

// Swaps the language's item and utterance functions for the timed wrappers
// while it lives.
class TimedLanguage {
public:
    explicit TimedLanguage(features* feats) : feats_(feats) {
        PluginTime::to_words = swap<ItemFn>("tokentowords_func", kTypeItemFunc, PluginTime::timed_to_words);
        PluginTime::to_segments = swap<ItemFn>("wordtosegments_func", kTypeItemFunc, PluginTime::timed_to_segments);
        PluginTime::end_tone = swap<ItemFn>("phrasesylendtone_func", kTypeItemFunc, PluginTime::timed_end_tone);
        PluginTime::postlex = swap<UttFn>("postlex_func", kTypeUttFunc, PluginTime::timed_postlex);
    }
    ~TimedLanguage() {
        restore("tokentowords_func", kTypeItemFunc, PluginTime::to_words);
        restore("wordtosegments_func", kTypeItemFunc, PluginTime::to_segments);
        restore("phrasesylendtone_func", kTypeItemFunc, PluginTime::end_tone);
        restore("postlex_func", kTypeUttFunc, PluginTime::postlex);
    }
    TimedLanguage(const TimedLanguage&) = delete;
    TimedLanguage& operator=(const TimedLanguage&) = delete;

private:
    template <class Fn>
    Fn swap(const char* name, int type_id, Fn wrapper) {
        Fn original = installed<Fn>(feats_, name, type_id);
        features_set(feats_, name, value_from_object(type_id, reinterpret_cast<const void*>(wrapper)));
        return original;
    }
    template <class Fn>
    void restore(const char* name, int type_id, Fn original) {
        features_set(feats_, name, value_from_object(type_id, reinterpret_cast<const void*>(original)));
    }
    features* feats_;
};

void BM_WholeUtterance(benchmark::State& state) {
    if (sentences().empty()) {
        state.SkipWithError("fortunes-es is not installed (scripts/setup-bench.sh)");
        return;
    }
    Host& h = host();
    if (!h.duration) {
        state.SkipWithError("the voice did not register");
        return;
    }
    std::uint64_t words = 0, allocations = 0;
    double checksum = 0;
    Clock::duration in_durations{};
    TimedLanguage timed(h.lang.feats());
    PluginTime::spent = {};
    for (auto _ : state) {
        checksum = 0;
        const std::uint64_t before = testhost::allocation_count();
        for (const std::string& s : sentences()) {
            testhost::TestUtterance u;
            testhost::build_host_utterance(u.get(), s.c_str(), h.lang.record());
            h.copy_duration_settings(u.get());
            const Clock::time_point t0 = Clock::now();
            h.duration(u.get());
            in_durations += Clock::now() - t0;
            words += count_items(u.get(), "Word");
            checksum += last_end(u.get());
        }
        allocations += testhost::allocation_count() - before;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(words));
    state.counters["sentences"] = static_cast<double>(sentences().size());
    state.counters["words_per_sentence"] =
        static_cast<double>(words) / static_cast<double>(state.iterations() * sentences().size());
    state.counters["allocs_per_word"] = static_cast<double>(allocations) / static_cast<double>(std::max<std::uint64_t>(words, 1));
    const double per_word = 1e6 / static_cast<double>(std::max<std::uint64_t>(words, 1));
    state.counters["duration_func_us_per_word"] = seconds(in_durations) * per_word;
    // Every installed function the host called, "duration_func" included.
    const double plugin_us = seconds(PluginTime::spent + in_durations) * per_word;
    state.counters["plugin_us_per_word"] = plugin_us;
    state.counters["plugin_words_per_second"] = 1e6 / plugin_us;
    state.counters["checksum_s"] = checksum;
    state.SetLabel("fortunes-es cut into sentences, host building included");
}
BENCHMARK(BM_WholeUtterance)->Unit(benchmark::kMillisecond);

// ---- paths by utterance size ----

// The feature paths the compact tree asks of a segment, walking it as the
// duration function does (every question on the way to its leaf).
std::size_t tree_questions(const zdur_cart* model, const item* seg, PathMemo* memo) {
    std::size_t asked = 0;
    std::size_t index = 0;
    while (model->nodes[index].question != 255) {
        const zdur_node& node = model->nodes[index];
        const char* q = model->strings[node.question];
        const char* v = model->strings[node.value];
        const val* answer = path_value(seg, q + 1, memo);
        ++asked;
        bool is_true;
        if (q[0] == '<') {
            is_true = static_cast<double>(value_as_float(answer)) < std::strtod(v, nullptr);
        } else if (q[0] == '>') {
            is_true = static_cast<double>(value_as_float(answer)) > std::strtod(v, nullptr);
        } else if (value_type(answer) == kTypeInt) {
            is_true = value_as_int(answer) == static_cast<std::int32_t>(std::strtol(v, nullptr, 10));
        } else {
            is_true = std::strcmp(value_as_string(answer), v) == 0;
        }
        index = is_true ? index + 1 : node.branch;
    }
    return asked;
}

// The paths "duration_func" evaluates on an utterance: each segment's name,
// the tree's questions for every segment that is no pause, and the break
// before each pause that follows a segment.
std::size_t duration_paths(utterance* u) {
    const zdur_cart* model = value_as_zdur_cart(features_get(u->feats, "zdur_cart"));
    std::size_t paths = 0;
    PathMemo memo;  // the same answers as the plain evaluation, at any utterance size
    relation* r = testhost::relation_of(u, "Segment");
    for (item* s = r ? r->head : nullptr; s; s = s->next) {
        ++paths;
        if (std::strcmp(path_string(s, "name", &memo), "pau") != 0) {
            paths += tree_questions(model, s, &memo);
        } else if (s->prev) {
            ++paths;
        }
    }
    return paths;
}

void BM_DurationPaths(benchmark::State& state) {
    Host& h = host();
    if (sentences().empty() || !h.duration) {
        state.SkipWithError("fortunes-es is not installed (scripts/setup-bench.sh) or the voice did not register");
        return;
    }
    // Sentences, in order, until the utterance holds the words asked for.
    const std::size_t wanted = static_cast<std::size_t>(state.range(0));
    std::string text;
    std::size_t approx_words = 0;
    for (const std::string& s : sentences()) {
        if (approx_words >= wanted) break;
        std::istringstream in(s);
        std::string piece;
        while (approx_words < wanted && in >> piece) {
            if (!text.empty()) text += ' ';
            text += piece;
            ++approx_words;
        }
    }
    testhost::TestUtterance u;
    testhost::build_host_utterance(u.get(), text.c_str(), h.lang.record());
    h.copy_duration_settings(u.get());
    h.duration(u.get());  // the first run adds the "end" features
    const std::size_t paths = duration_paths(u.get());
    const std::size_t segments = count_items(u.get(), "Segment");
    const std::uint64_t before = testhost::allocation_count();
    Clock::duration timed{};
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        h.duration(u.get());
        timed += Clock::now() - t0;
        benchmark::DoNotOptimize(last_end(u.get()));
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["words"] = static_cast<double>(count_items(u.get(), "Word"));
    state.counters["paths_per_segment"] = static_cast<double>(paths) / static_cast<double>(segments);
    state.counters["ns_per_path"] = seconds(timed) * 1e9 / (runs * static_cast<double>(paths));
    state.counters["allocs_per_segment"] =
        static_cast<double>(testhost::allocation_count() - before) / (runs * static_cast<double>(segments));
    state.counters["end_s"] = last_end(u.get());
}
BENCHMARK(BM_DurationPaths)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
