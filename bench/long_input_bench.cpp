// Benchmark of the language functions on one long, hostile input: the time per
// input byte of one token through "tokentowords_func", one word through
// "wordtosegments_func" and one X-SAMPA text through "xsampa_to_xquenz_func",
// at 1 kB, 10 kB, 100 kB and 1 MB. A function whose work grows with the length
// of its input and no faster shows the same time per byte at every size.
//
// Each input is a prefix, a unit repeated to the size and a suffix, chosen to
// steer the functions into their longest paths: a token of periods, of
// alternating letters and digits or of hyphens is read piece by piece, a
// token of digit groups (with a broken end, or an ordinal with more groups
// than the matcher follows) keeps the number patterns busy, a word without
// vowels never closes a syllable, a run of X-SAMPA stress or syllable marks
// leaves marks to remove. Every benchmark reports allocations per byte and a
// checksum of its answers.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "boundary/boundary.h"
#include "core/core.h"
#include "tools/testhost/alloc_counter.h"
#include "tools/testhost/testhost.h"

namespace {

using namespace brisela;

struct Shape {
    const char* name;
    const char* prefix;
    const char* unit;
    const char* suffix;
};

// The input of a shape with exactly `bytes` bytes (the last unit may be cut).
std::string make_input(const Shape& s, std::size_t bytes) {
    std::string text = s.prefix;
    const std::string suffix = s.suffix;
    const std::string unit = s.unit;
    while (text.size() + suffix.size() < bytes) text += unit;
    text.resize(bytes > suffix.size() ? bytes - suffix.size() : 0);
    text += suffix;
    return text.substr(0, bytes);
}

constexpr Shape kTokenShapes[] = {
    {"periods", "", ".", ""},
    {"letters_digits", "", "a1", ""},
    {"digit_groups", "x1", ".234", ".5\xBA"},
    {"ordinal_groups", "x1", ".234", "\xBA"},
    {"hyphens", "", "a-", ""},
    {"digits", "1", "2", ""},
};
constexpr Shape kWordShapes[] = {
    {"no_vowels", "", "bcdfghjklmnprstvz", ""},
    {"syllables", "", "ka", ""},
    {"rr", "", "r", ""},
};
constexpr Shape kXsampaShapes[] = {
    {"consonants", "", "kst", ""},
    {"stress_marks", "", "\"", "a"},
    {"syllable_marks", "a", ".", "a"},
    {"syllables", "", "\"ka.", ""},
};

std::uint64_t hash_list(std::uint64_t h, const val* list) {
    for (const val* c = list; c; c = core::value_tail(c)) {
        for (const char* p = core::value_as_string(core::value_head(c)); *p; ++p)
            h = (h ^ static_cast<unsigned char>(*p)) * 1099511628211ull;
        h = (h ^ ' ') * 1099511628211ull;
    }
    return h;
}

template <class Fn>
Fn language_function(testhost::Language& lang, const char* name) {
    val* v = core::features_get(lang.feats(), name);
    return v ? reinterpret_cast<Fn>(v->second.object) : nullptr;
}

void report(benchmark::State& state, const std::string& label, std::uint64_t allocations, std::uint64_t hash) {
    const auto bytes = static_cast<double>(state.range(0));
    const auto iterations = static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
    state.counters["s_per_byte"] =
        benchmark::Counter(bytes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_byte"] = static_cast<double>(allocations) / (iterations * bytes);
    state.counters["hash_low32"] = static_cast<double>(hash & 0xFFFFFFFFu);
    state.SetLabel(label);
}

// One token, made afresh for every call (the function writes features on it).
void BM_LongToken(benchmark::State& state, const Shape& shape) {
    testhost::Language lang(&boundary::kLanguageData);
    auto fn = language_function<ItemFn>(lang, "tokentowords_func");
    const std::string text = make_input(shape, static_cast<std::size_t>(state.range(0)));
    std::uint64_t allocations = 0;
    std::uint64_t hash = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto* u = new testhost::TestUtterance;
        item* t = u->token(text.c_str(), lang.record());
        core::item_feature_set_string(t, "punc", "");
        const std::uint64_t before = testhost::allocation_count();
        state.ResumeTiming();
        val* words = fn(t);
        state.PauseTiming();
        allocations += testhost::allocation_count() - before;
        hash = hash_list(14695981039346656037ull, words);
        core::value_release(words);
        delete u;
        state.ResumeTiming();
    }
    report(state, std::string("token ") + shape.name, allocations, hash);
}

void BM_LongWord(benchmark::State& state, const Shape& shape) {
    testhost::Language lang(&boundary::kLanguageData);
    auto fn = language_function<ItemFn>(lang, "wordtosegments_func");
    const std::string text = make_input(shape, static_cast<std::size_t>(state.range(0)));
    testhost::TestUtterance u;
    item* w = u.word(u.token(text.c_str(), lang.record()), text.c_str());
    std::uint64_t allocations = 0;
    std::uint64_t hash = 0;
    for (auto _ : state) {
        const std::uint64_t before = testhost::allocation_count();
        val* phones = fn(w);
        allocations += testhost::allocation_count() - before;
        state.PauseTiming();
        hash = hash_list(14695981039346656037ull, phones);
        core::value_release(phones);
        state.ResumeTiming();
    }
    report(state, std::string("word ") + shape.name, allocations, hash);
}

void BM_LongXsampa(benchmark::State& state, const Shape& shape) {
    testhost::Language lang(&boundary::kLanguageData);
    auto fn = language_function<XsampaFn>(lang, "xsampa_to_xquenz_func");
    const std::string text = make_input(shape, static_cast<std::size_t>(state.range(0)));
    std::uint64_t allocations = 0;
    std::uint64_t hash = 0;
    for (auto _ : state) {
        const std::uint64_t before = testhost::allocation_count();
        val* phones = fn(text.c_str());
        allocations += testhost::allocation_count() - before;
        state.PauseTiming();
        hash = hash_list(14695981039346656037ull, phones);
        core::value_release(phones);
        state.ResumeTiming();
    }
    report(state, std::string("xsampa ") + shape.name, allocations, hash);
}

template <class Bench, std::size_t N>
void register_all(const char* family, Bench bench, const Shape (&shapes)[N]) {
    for (const Shape& s : shapes) {
        benchmark::RegisterBenchmark((std::string(family) + "/" + s.name).c_str(), bench, s)
            ->ArgName("bytes")
            ->Arg(1000)
            ->Arg(10000)
            ->Arg(100000)
            ->Arg(1000000)
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    register_all("BM_LongToken", BM_LongToken, kTokenShapes);
    register_all("BM_LongWord", BM_LongWord, kWordShapes);
    register_all("BM_LongXsampa", BM_LongXsampa, kXsampaShapes);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
