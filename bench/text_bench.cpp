// Benchmarks of the text machinery: matches per second of each stored
// regular expression on a corpus of realistic tokens, tokens per second of the
// token stream (and of string_words) on a large Spanish text, and tree walks
// per second of the general and the compact decision trees. Each reports
// allocations per call and a checksum of its results.
//
// The Spanish text is every *.fortunes file of /usr/share/games/fortunes/es/
// (Debian's fortunes-es, installed by scripts/setup-bench.sh), converted from
// UTF-8 to ISO-8859-15. Without it a seeded generator of Spanish-like words
// stands in, and the benchmark's label says so.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/core.h"
#include "tools/testhost/alloc_counter.h"
#include "tools/testhost/fortunes.h"
#include "tools/testhost/testhost.h"

// The UTF-8 -> ISO-8859-15 helper of the brisela tool, which has no library.
#include "tools/brisela/latin9.cpp"

namespace {

using namespace brisela;
using namespace brisela::core;

// ---- stored regular expressions ----

// Tokens as a text normaliser meets them (ISO-8859-15).
const char* const kTokenCorpus[] = {
    "12:30", "7:45pm", "24:00", "31/12/1999", "1999-12-31", "5-dic-2004", "XII.25.1990", "12/31/99",
    "100eur", "1.000,50EUR", "1,000.50usd", "\xA4" "25", "$1,000.00", "\xA3" "7,5", "1.234.567", "3,14",
    "1990", "0", "007", "-42", "1,5e3", "12345678901234", "2\xBA", "1\xAA", "3o", "XIV", "mcmxc", "MMXXIV",
    "casa", "ni\xF1o", "Espa\xF1" "a", "canci\xF3n", "tambi\xE9n", "ayer", "ma\xF1" "ana", "O'Donnell",
    "pfft", "xyz", "E.E.U.U.", "J.R", "S.A.", "1/2", "-3/4", "3'20\"", "mil", "millones", "bill\xF3n",
    "mdy", "dmy", "www", "http://ejemplo.es", "km/h", "n\xBA", "A-4", "\xA1Hola!", "etc.",
};

// Runs one pattern over the whole corpus per iteration. The pattern is the extra argument bound at
// registration at the end of the file, so this one function serves every stored pattern.
void BM_StoredPatternMatch(benchmark::State& state, const compiled_regexp* pattern) {
    const std::size_t tokens = std::size(kTokenCorpus);
    std::int64_t matched = 0;
    const std::uint64_t before = testhost::allocation_count();
    for (auto _ : state) {
        // Reset in each pass, so corpus_matches is the total of a single pass and can be compared
        // between runs of different length.
        matched = 0;
        for (const char* token : kTokenCorpus) matched += regexp_match(pattern, token);
        benchmark::DoNotOptimize(matched);
    }
    const double matches = static_cast<double>(state.iterations()) * static_cast<double>(tokens);
    state.SetItemsProcessed(static_cast<std::int64_t>(matches));
    state.counters["allocs_per_match"] =
        static_cast<double>(testhost::allocation_count() - before) / std::max(matches, 1.0);
    state.counters["corpus_matches"] = static_cast<double>(matched);  // of the corpus's tokens
}

// ---- the Spanish text ----

std::string generated_spanish_text() {
    static const char* const kSyllables[] = {"la", "de", "que", "el", "en", "ci\xF3n", "ma", "ta", "ri",
                                             "\xF1o", "pe", "sa", "mo", "bre", "es", "con", "tra", "vi"};
    // Four of the ten entries are empty, so about 40 percent of the words carry no closing
    // punctuation.
    static const char* const kPunctuation[] = {"", "", "", "", ",", ".", ";", "?", "!", ":"};
    // Seeded, with each draw in a statement of its own, so the text is the same on every run.
    std::mt19937 rng(20241218);
    std::string text;
    // The size is tested only between words, so the text ends at or just past a million bytes and
    // always with a complete word and its separator.
    while (text.size() < 1'000'000) {
        const int syllables = 1 + static_cast<int>(rng() % 4);
        // Drawn before the syllables because the inverted question mark has to stand in front of
        // the word; about one word in twenty gets it.
        if (rng() % 20 == 0) text += "\xBF";
        for (int s = 0; s < syllables; ++s) text += kSyllables[rng() % std::size(kSyllables)];
        text += kPunctuation[rng() % std::size(kPunctuation)];
        text += (rng() % 12 == 0) ? "\n" : " ";
    }
    return text;
}

struct SpanishText {
    std::string latin9;
    std::string source;
};

// Reads or generates the text once, on first use, so BM_TokenStream and BM_StringWords measure the
// same bytes and neither times the loading.
const SpanishText& spanish_text() {
    static const SpanishText text = [] {
        SpanishText t;
        const std::string utf8 = testhost::fortune_bytes(testhost::kFortuneDir, "");
        if (utf8.empty()) {
            t.latin9 = generated_spanish_text();
            t.source = "generated (fortunes-es not installed)";
        } else {
            t.latin9 = tools::utf8_to_latin9(utf8);
            t.source = "fortunes-es, " + std::to_string(testhost::fortune_files().size()) + " files";
        }
        return t;
    }();
    return text;
}

// Each iteration opens a new stream on the text, reads it to the end and closes it, so opening and
// closing are part of the time and of the allocation count.
void BM_TokenStream(benchmark::State& state) {
    const SpanishText& text = spanish_text();
    std::int64_t tokens = 0;
    std::uint64_t hash = 0;
    const std::uint64_t before = testhost::allocation_count();
    for (auto _ : state) {
        tokens = 0;
        hash = 1469598103934665603ull;
        token_stream* ts = token_stream_open_text(text.latin9.c_str());
        while (!token_stream_at_end(ts)) {
            const char* name = token_stream_next(ts);
            // Mixes the first byte and the length of each token rather than all its bytes, which
            // keeps hashing cheap beside tokenising. For "casa" that is 99 ^ 4 = 103. An empty
            // token contributes zero, but the multiplication still changes the hash.
            hash = (hash ^ static_cast<unsigned char>(name[0]) ^ std::strlen(name)) * 1099511628211ull;
            ++tokens;
        }
        token_stream_close(ts);
        benchmark::DoNotOptimize(hash);
    }
    state.SetItemsProcessed(state.iterations() * tokens);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.latin9.size()));
    state.counters["tokens"] = static_cast<double>(tokens);
    // The lower bound of 1 keeps the division defined when no token was read.
    state.counters["allocs_per_token"] = static_cast<double>(testhost::allocation_count() - before) /
                                         std::max(1.0, static_cast<double>(state.iterations() * tokens));
    // Sixteen bits fit a double exactly; the whole hash would be rounded.
    state.counters["hash_low16"] = static_cast<double>(hash & 0xFFFF);
    state.SetLabel(text.source);
}

// Builds the whole word list in one call. Counting its length and releasing it are timed as well,
// so the rate covers the full life of the list.
void BM_StringWords(benchmark::State& state) {
    const SpanishText& text = spanish_text();
    std::int64_t words = 0;
    for (auto _ : state) {
        val* list = string_words(text.latin9.c_str());
        words = value_list_length(list);
        value_release(list);
    }
    state.SetItemsProcessed(state.iterations() * words);
    state.counters["words"] = static_cast<double>(words);
    state.SetLabel(text.source);
}

// ---- decision trees ----

const char* const kPhones[] = {"pau", "a", "e", "i", "o", "u", "s", "n", "l", "r", "t", "k", "m", "p", "d"};

// An utterance of 200 tokens named by seeded phones, standing in for segments.
struct TreeUtterance {
    // Owns the items listed below, so the pointers are valid only as long as this object.
    testhost::TestUtterance utt;
    std::vector<item*> items;
    TreeUtterance() {
        std::mt19937 rng(7);
        for (int k = 0; k < 200; ++k) {
            item* t = utt.token(kPhones[rng() % std::size(kPhones)]);
            // Positions run from 0 to 5, the range from which both trees draw their thresholds for
            // "pos".
            item_feature_set_int(t, "pos", static_cast<int>(rng() % 6));
            items.push_back(t);
        }
    }
};

// Shared by both trees. Index 3 must remain "pos": both build functions test for 3 to ask a
// numeric question, and treat every other path as naming a phone.
const char* const kCartPaths[] = {"name", "p.name", "n.name", "pos", "p.p.name", "n.n.name"};

// A complete general tree of the given depth in walk order: a question at i,
// its true subtree from i+1, its false subtree at the stored no-branch index.
struct GeneralTree {
    std::vector<cart_node> nodes;
    std::vector<val*> operands;
    cart tree{};
    std::mt19937 rng{11};
    // Appends a subtree of the given depth. With depth 1 the question is node 0, its true leaf
    // node 1 and its false leaf node 2, so no_branch becomes 2. Depth d gives 2^(d+1) - 1 nodes;
    // their indices must fit the 16 bits of no_branch, which holds up to depth 15.
    void build(int depth) {
        if (depth == 0) {
            // Operator 255 marks a leaf. Its value is its own index modulo 20, so the leaf at node
            // 23 yields 3. Leaves are not entered in operands, so the destructor leaves them
            // alone.
            nodes.push_back({0, 255, 0, const_int_value(static_cast<int>(nodes.size() % 20))});
            return;
        }
        // An index, not a reference, because the recursive calls append to nodes and may move its
        // storage.
        const std::size_t at = nodes.size();
        const std::uint8_t feature = static_cast<std::uint8_t>(rng() % std::size(kCartPaths));
        val* operand;
        std::uint8_t op;
        if (feature == 3) {
            op = 2;  // pos < n
            operand = value_from_int(static_cast<int>(rng() % 6));
        } else if (rng() % 3 == 0) {
            op = 1;  // in a list of two phones
            operand = value_pair(value_from_string(kPhones[rng() % std::size(kPhones)]),
                                 value_pair(value_from_string(kPhones[rng() % std::size(kPhones)]), nullptr));
        } else {
            op = 0;
            operand = value_from_string(kPhones[rng() % std::size(kPhones)]);
        }
        // The node only borrows the operand; this vector owns it until the destructor releases it.
        // For a phone list, the entry is the head pair.
        operands.push_back(operand);
        nodes.push_back({feature, op, 0, operand});
        build(depth - 1);
        // Known only now, when the true subtree is complete: the next free index is where the
        // false subtree starts.
        nodes[at].no_branch = static_cast<std::uint16_t>(nodes.size());
        build(depth - 1);
    }
    explicit GeneralTree(int depth) {
        build(depth);
        // Set after build has finished, since growth of the vector would leave an earlier pointer
        // dangling. Nothing may be appended to nodes afterwards.
        tree = {nodes.data(), kCartPaths};
    }
    ~GeneralTree() {
        for (val* v : operands) value_release(v);
    }
};

// Walks the tree once for each of the 200 items per iteration. The tree is complete, so every walk
// reaches a leaf after exactly as many questions as the depth argument says.
void BM_CartEvaluate(benchmark::State& state) {
    TreeUtterance u;
    GeneralTree g(static_cast<int>(state.range(0)));
    std::int64_t sum = 0;
    const std::uint64_t before = testhost::allocation_count();
    for (auto _ : state) {
        sum = 0;
        for (item* i : u.items) sum += value_as_int(cart_evaluate(i, &g.tree));
        benchmark::DoNotOptimize(sum);
    }
    const double walks = static_cast<double>(state.iterations() * static_cast<std::int64_t>(u.items.size()));
    state.SetItemsProcessed(static_cast<std::int64_t>(walks));
    state.counters["allocs_per_walk"] = static_cast<double>(testhost::allocation_count() - before) / walks;
    state.counters["leaf_sum"] = static_cast<double>(sum);
}

// The same tree shape as GeneralTree, but questions and values are text in a shared table of
// fixed-width rows, and a node holds only their 8-bit indices.
struct CompactTree {
    std::vector<std::array<char, kZdurStringBytes>> strings;
    std::vector<zdur_node> nodes;
    zdur_cart model{};
    std::mt19937 rng{13};
    // Returns the row of s, adding it if it is new. Sharing rows keeps the indices small: build
    // asks for at most 27 different strings (6 questions, 6 thresholds, 15 phones), well clear of
    // 255, which marks a leaf.
    std::uint8_t text(const std::string& s) {
        for (std::size_t k = 0; k < strings.size(); ++k)
            if (s == strings[k].data()) return static_cast<std::uint8_t>(k);
        std::array<char, kZdurStringBytes> row{};
        // The row starts zeroed and at most kZdurStringBytes - 1 bytes are copied, so it is always
        // terminated.
        std::memcpy(row.data(), s.data(), std::min<std::size_t>(s.size(), kZdurStringBytes - 1));
        strings.push_back(row);
        return static_cast<std::uint8_t>(strings.size() - 1);
    }
    void build(int depth) {
        if (depth == 0) {
            // A leaf holds its value, from -1000 to 2999, in the 16 bits that a question uses for
            // its branch. Negative values wrap: -1000 is stored as 64536.
            nodes.push_back({255, 0, static_cast<std::uint16_t>(static_cast<std::int16_t>(rng() % 4000) - 1000)});
            return;
        }
        const std::size_t at = nodes.size();
        const std::size_t path = rng() % std::size(kCartPaths);
        std::uint8_t q, v;
        if (path == 3) {
            // The threshold lies between two whole positions, so a stored position never equals
            // it: "2.5" separates 0 to 2 from 3 to 5.
            q = text("<pos"), v = text(std::to_string(rng() % 6) + ".5");
        } else {
            q = text(std::string("=") + kCartPaths[path]), v = text(kPhones[rng() % std::size(kPhones)]);
        }
        nodes.push_back({q, v, 0});
        build(depth - 1);
        // Replaces the 0 stored above with the start of the second subtree, once the first is
        // complete.
        nodes[at].branch = static_cast<std::uint16_t>(nodes.size());
        build(depth - 1);
    }
    explicit CompactTree(int depth) {
        build(depth);
        // The vector's arrays lie back to back, so they can be viewed as a plain table of rows.
        // Like the node pointer, this is taken after build, when neither vector grows any more.
        model.strings = reinterpret_cast<const char(*)[kZdurStringBytes]>(strings.data());
        model.nodes = nodes.data();
    }
};

void BM_ZdurTreeWalk(benchmark::State& state) {
    TreeUtterance u;
    CompactTree t(static_cast<int>(state.range(0)));
    std::int64_t sum = 0;
    const std::uint64_t before = testhost::allocation_count();
    for (auto _ : state) {
        sum = 0;
        for (item* i : u.items) sum += zdur_tree_walk(&t.model, i);
        benchmark::DoNotOptimize(sum);
    }
    const double walks = static_cast<double>(state.iterations() * static_cast<std::int64_t>(u.items.size()));
    state.SetItemsProcessed(static_cast<std::int64_t>(walks));
    state.counters["allocs_per_walk"] = static_cast<double>(testhost::allocation_count() - before) / walks;
    state.counters["leaf_sum"] = static_cast<double>(sum);
}

BENCHMARK(BM_TokenStream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StringWords)->Unit(benchmark::kMillisecond);
// Depth 6 means 127 nodes with 64 leaves, depth 12 means 8191 nodes with 4096 leaves. Comparing
// the two shows how the cost grows with the length of the walk.
BENCHMARK(BM_CartEvaluate)->Arg(6)->Arg(12);
BENCHMARK(BM_ZdurTreeWalk)->Arg(6)->Arg(12);

// Initialising this constant runs the lambda before main, so the patterns are registered by the
// time the library selects what to run. Each gets its own name and can be picked with a filter.
const int kRegistered = [] {
    for (const StoredPattern& s : kStoredPatterns)
        benchmark::RegisterBenchmark((std::string("BM_StoredPatternMatch/") + s.name).c_str(),
                                     BM_StoredPatternMatch, s.pattern);
    return 0;
}();

}  // namespace

BENCHMARK_MAIN();
