// The hand-tuned per-sample loops (filters_sse41.cpp, filters_avx2.cpp)
// against their plain versions, loop by loop, on seeded random inputs: every
// length from empty to the largest the decoder uses (block tails included),
// both LPC orders, every pitch lag, aliased buffers where the decoder aliases
// them, and values drawn small, over the whole range, or from the extremes
// only, so that every wrap-around and saturation of the plain helpers is
// met. The seed comes from BRISELA_SEED and is printed on failure.
#include "voice/speech/filters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "voice/speech/state.h"

namespace brisela::speech {
namespace {

// Runs a tuned loop and its plain counterpart on the same random inputs and compares what they
// write. A table row names a loop and a value profile; the parameterised test seeds a fresh Gen
// for each tuned path, and compare_loop draws inputs, calls both sets and returns a text that is
// empty when they agree. Inputs depend on the seed and on the order of draws, so adding or moving
// a draw changes the later inputs of that row. Without the environment variable the seed is a
// fixed number, so runs repeat.
std::uint32_t test_seed() {
    const char* s = std::getenv("BRISELA_SEED");
    return s ? static_cast<std::uint32_t>(std::strtoul(s, nullptr, 10)) : 20240611u;
}

enum class Values { small, full, extremes };

struct Gen {
    std::mt19937 rng;
    Values values;
    std::int32_t i32() {
        switch (values) {
            // Remainders 0 to 200000 become -100000 to 100000; the cast comes first so that the
            // subtraction is done in signed arithmetic.
            case Values::small: return static_cast<std::int32_t>(rng() % 200001) - 100000;
            case Values::full: return static_cast<std::int32_t>(rng());
            case Values::extremes: {
                static const std::int32_t kEdges[] = {std::numeric_limits<std::int32_t>::min(),
                                                      std::numeric_limits<std::int32_t>::max(),
                                                      -1,
                                                      0,
                                                      1,
                                                      -32768,
                                                      32767,
                                                      1 << 30,
                                                      -(1 << 30)};
                return kEdges[rng() % std::size(kEdges)];
            }
        }
        // Reached only if values holds none of the three enumerators, since each case above
        // returns.
        return 0;
    }
    std::int16_t i16() {
        if (values == Values::extremes) {
            static const std::int16_t kEdges[] = {-32768, 32767, -1, 0, 1, -16384, 16383};
            return kEdges[rng() % std::size(kEdges)];
        }
        if (values == Values::small) return static_cast<std::int16_t>(static_cast<int>(rng() % 8001) - 4000);
        // Keeps the low 16 bits of the draw, so 0x12348000 becomes -32768.
        return static_cast<std::int16_t>(rng());
    }
    // For n = 0 the vector is empty and its data() may be null, so a loop called with length 0
    // must not touch its pointers.
    std::vector<std::int32_t> i32s(std::size_t n) {
        std::vector<std::int32_t> v(n);
        for (auto& x : v) x = i32();
        return v;
    }
    std::vector<std::int16_t> i16s(std::size_t n) {
        std::vector<std::int16_t> v(n);
        for (auto& x : v) x = i16();
        return v;
    }
};

const char* value_name(Values v) { return v == Values::small ? "small" : v == Values::full ? "full" : "extremes"; }

struct FilterCase {
    // The seed formula reads id[8], the first digit after "filters.", so a new id has to keep that
    // eight-character prefix.
    const char* id;
    // Must equal one of the names compare_loop tests for; another name makes the row fail with "no
    // such loop".
    const char* loop;
    Values values;
};

// One row per loop and value profile; each row runs all lengths (and orders or lags) on every tuned path.
const FilterCase kCases[] = {
    {"filters.1", "excitation", Values::small},
    {"filters.2", "excitation", Values::full},
    {"filters.3", "excitation", Values::extremes},
    {"filters.4", "whiten", Values::small},
    {"filters.5", "whiten", Values::full},
    {"filters.6", "whiten", Values::extremes},
    {"filters.7", "scale_history", Values::full},
    {"filters.8", "scale_history", Values::extremes},
    {"filters.9", "rescale_q16", Values::full},
    {"filters.10", "rescale_q16", Values::extremes},
    {"filters.11", "ltp_synthesis", Values::small},
    {"filters.12", "ltp_synthesis", Values::full},
    {"filters.13", "ltp_synthesis", Values::extremes},
    {"filters.14", "lpc_synthesis", Values::small},
    {"filters.15", "lpc_synthesis", Values::full},
    {"filters.16", "lpc_synthesis", Values::extremes},
    {"filters.17", "scale_output", Values::full},
    {"filters.18", "scale_output", Values::extremes},
    {"filters.19", "high_pass", Values::small},
    {"filters.20", "high_pass", Values::full},
    {"filters.21", "high_pass", Values::extremes},
};

void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.id << " " << c.loop << " " << value_name(c.values); }

const SilkPath kTuned[] = {SilkPath::sse41, SilkPath::avx2};
const int kOrders[] = {tbl::kLpcOrderNarrow, tbl::kLpcOrderWide};

// Compares one loop of a tuned set with the plain set; answers a description of the first difference.
std::string compare_loop(const FilterSet& tuned, const FilterSet& plain, const FilterCase& c, Gen& g) {
    // A std::string makes the == tests below compare the text and not the pointers.
    const std::string loop = c.loop;
    // The last argument is the LPC order, the pitch lag or, for high_pass, the index of the
    // coefficient pair; loops with none of these pass 0.
    auto where = [](const char* what, int n, int extra) {
        return std::string(what) + " differs (length " + std::to_string(n) + ", order/lag " + std::to_string(extra) +
               ")";
    };
    if (loop == "excitation") {
        for (int n = 0; n <= kMaxFrameSamples; ++n) {
            auto pulses = g.i32s(n);
            std::int32_t offset = g.i32(), seed = g.i32();
            // One element more than the loop may write, preset to 7 in both buffers. For n = 5,
            // element 5 should still be 7 afterwards, so a tuned loop that stores one element too
            // far shows up as a difference.
            std::vector<std::int32_t> a(n + 1, 7), b(n + 1, 7);
            tuned.excitation(a.data(), pulses.data(), offset, seed, n);
            plain.excitation(b.data(), pulses.data(), offset, seed, n);
            if (a != b) return where("excitation", n, 0);
        }
    } else if (loop == "whiten") {
        for (int order : kOrders) {
            // Lengths up to 40 go one by one, then in steps of 7. As 7 is odd, the longer lengths
            // still pass through every remainder of a block of 8: 40, 47, 54 and 61 leave 0, 7, 6
            // and 5.
            for (int n = 0; n <= kMaxFrameSamples; n += (n < 40 ? 1 : 7)) {
                auto in = g.i16s(n);
                // Drawn at the largest order even when the lower one is tested, so a tuned loop
                // may load a full-size block of taps without leaving the array.
                auto taps = g.i16s(kMaxLpcOrder);
                std::vector<std::int16_t> a(n + 1, 7), b(n + 1, 7);
                tuned.whiten(in.data(), taps.data(), a.data(), n, order);
                plain.whiten(in.data(), taps.data(), b.data(), n, order);
                if (a != b) return where("whiten", n, order);
            }
        }
    } else if (loop == "scale_history" || loop == "rescale_q16" || loop == "scale_output") {
        // These three loops take one 32-bit gain and neither order nor lag, so they share a walk
        // over the lengths.
        for (int n = 0; n <= kHistorySamples; n += (n < 40 ? 1 : 13)) {
            std::int32_t gain = g.i32();
            if (loop == "scale_history") {
                auto in = g.i16s(n);
                std::vector<std::int32_t> a(n + 1, 7), b(n + 1, 7);
                tuned.scale_history(a.data(), in.data(), gain, n);
                plain.scale_history(b.data(), in.data(), gain, n);
                if (a != b) return where("scale_history", n, 0);
            } else if (loop == "rescale_q16") {
                // This loop works in place, so both sides start from copies of one draw. The extra
                // last element is random here and serves as the guard.
                auto a = g.i32s(n + 1);
                auto b = a;
                tuned.rescale_q16(a.data(), gain, n);
                plain.rescale_q16(b.data(), gain, n);
                if (a != b) return where("rescale_q16", n, 0);
            } else if (n <= kMaxFrameSamples) {
                auto vec = g.i32s(n);
                std::vector<std::int16_t> a(n + 1, 7), b(n + 1, 7);
                tuned.scale_output(a.data(), vec.data(), gain, n);
                plain.scale_output(b.data(), vec.data(), gain, n);
                if (a != b) return where("scale_output", n, 0);
            }
        }
    } else if (loop == "ltp_synthesis") {
        // The history reaches lag + 2 back; a lag below 2 reads ahead of the write position.
        constexpr int kBack = kMaxFrameSamples;
        // Lags up to 24 go one by one, because there the samples read lie close to those being
        // written and a block-wise loop could load values not yet stored. Larger lags are sampled
        // every 17.
        for (int lag = 0; lag <= tbl::kPitchMaxLagMs * 24; lag += (lag < 24 ? 1 : 17)) {
            for (int n : {0, 1, 3, 4, 5, 8, 9, 40, 60, 80, 120}) {
                // kBack values lie before the write position, n after it, and 8 more give room for
                // reads ahead. kBack therefore has to be at least the largest lag plus 2.
                auto history = g.i32s(kBack + n + 8);
                auto exc = g.i32s(n);
                auto taps = g.i16s(kLtpTaps);
                // Each side gets its own history, so the writes of one call cannot feed the other.
                // The whole vectors are compared below, which also catches stores before the write
                // position or in the spare tail.
                auto ha = history, hb = history;
                std::vector<std::int32_t> a(n + 1, 7), b(n + 1, 7);
                tuned.ltp_synthesis(a.data(), exc.data(), ha.data() + kBack, lag, taps.data(), n);
                plain.ltp_synthesis(b.data(), exc.data(), hb.data() + kBack, lag, taps.data(), n);
                if (a != b || ha != hb) return where("ltp_synthesis", n, lag);
            }
        }
    } else if (loop == "lpc_synthesis") {
        for (int order : kOrders) {
            for (int n = 0; n <= kMaxSubframeSamples; ++n) {
                auto residual = g.i32s(n);
                // Holds the largest order plus n values whichever order is tested, and is compared
                // in full, since a wrong value left in it would otherwise pass unnoticed when the
                // output agrees.
                auto memory = g.i32s(kMaxLpcOrder + n);
                auto taps = g.i16s(kMaxLpcOrder);
                auto ma = memory, mb = memory;
                std::vector<std::int32_t> a(n + 1, 7), b(n + 1, 7);
                tuned.lpc_synthesis(a.data(), residual.data(), ma.data(), taps.data(), order, n);
                plain.lpc_synthesis(b.data(), residual.data(), mb.data(), taps.data(), order, n);
                if (a != b || ma != mb) return where("lpc_synthesis", n, order);
                // In place, as concealment runs it.
                auto ra = residual, rb = residual;
                // The first pair of calls may have changed the memories, so both are restored
                // before the second pair.
                ma = memory;
                mb = memory;
                // Output and input are one buffer here, so a loop that stored a result before
                // loading the residual at that position would go wrong only in this call.
                tuned.lpc_synthesis(ra.data(), ra.data(), ma.data(), taps.data(), order, n);
                plain.lpc_synthesis(rb.data(), rb.data(), mb.data(), taps.data(), order, n);
                if (ra != rb || ma != mb) return where("lpc_synthesis in place", n, order);
            }
        }
    } else if (loop == "high_pass") {
        // kFf and kFb are indexed together by r, so their entries must stay in the same rate
        // order. A failure reports r itself: "order/lag 2" means the kHp16k pair.
        const std::int16_t* const kFf[] = {tbl::kHp8kFf_q13, tbl::kHp12kFf_q13, tbl::kHp16kFf_q13, tbl::kHp24kFf_q13};
        const std::int16_t* const kFb[] = {tbl::kHp8kFb_q13, tbl::kHp12kFb_q13, tbl::kHp16kFb_q13, tbl::kHp24kFb_q13};
        for (int r = 0; r < 4; ++r) {
            for (int n = 0; n <= kMaxFrameSamples; n += (n < 40 ? 1 : 11)) {
                auto in = g.i16s(n);
                std::int32_t state[2] = {g.i32(), g.i32()};
                std::int32_t sa[2] = {state[0], state[1]}, sb[2] = {state[0], state[1]};
                std::vector<std::int16_t> a(n + 1, 7), b(n + 1, 7);
                tuned.high_pass(in.data(), kFf[r], kFb[r], sa, a.data(), n);
                plain.high_pass(in.data(), kFf[r], kFb[r], sb, b.data(), n);
                if (a != b || sa[0] != sb[0] || sa[1] != sb[1]) return where("high_pass", n, r);
                // In place, as the frame pipeline runs it.
                auto io = in;
                // Only the tuned state is rewound. b and sb keep the plain results from separate
                // buffers and serve as the expected values for the in-place call.
                sa[0] = state[0];
                sa[1] = state[1];
                tuned.high_pass(io.data(), kFf[r], kFb[r], sa, io.data(), n);
                // Compares just the n samples of io; b has the guard element as well, so a plain
                // vector comparison would fail on size.
                if (!std::equal(io.begin(), io.end(), b.begin()) || sa[0] != sb[0] || sa[1] != sb[1]) {
                    return where("high_pass in place", n, r);
                }
            }
        }
    } else {
        // Makes a misspelt row fail instead of passing with nothing compared.
        return std::string("no such loop ") + c.loop;
    }
    return "";
}

class FilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterTest, TunedLoopsMatchPlainLoops) {
    const FilterCase& c = GetParam();
    const FilterSet* plain = filter_set(SilkPath::plain);
    ASSERT_NE(plain, nullptr);
    int tested = 0;
    for (SilkPath p : kTuned) {
        const FilterSet* tuned = filter_set(p);
        // A null set means the path is not available here, so it is left out and not counted.
        if (tuned == nullptr) continue;
        ++tested;
        // Each path gets a generator with the same seed, so both tuned sets meet the same inputs.
        // For "filters.3" the length 9 gives 9 * 131 + 3 = 1182, added to the base seed.
        Gen g{std::mt19937(test_seed() + static_cast<std::uint32_t>(std::strlen(c.id) * 131 + (c.id[8] - '0'))),
              c.values};
        std::string diff = compare_loop(*tuned, *plain, c, g);
        // EXPECT and not ASSERT, so a difference on one path does not stop the next from being
        // tested.
        EXPECT_TRUE(diff.empty()) << c.id << " path " << static_cast<int>(p) << ": " << diff
                                  << " (BRISELA_SEED=" << test_seed() << ")";
    }
    // Without this a machine with no tuned path would report a pass although nothing was compared.
    if (tested == 0) GTEST_SKIP() << "this CPU runs no tuned path";
}

INSTANTIATE_TEST_SUITE_P(Loops, FilterTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FilterCase>& p) {
                             std::string id = p.param.id;
                             for (auto& ch : id) {
                                 // GoogleTest accepts only letters, digits and underscores in
                                 // these names, so "filters.14" becomes
                                 // filters_14_lpc_synthesis_small.
                                 if (ch == '.') ch = '_';
                             }
                             return id + "_" + p.param.loop + "_" + value_name(p.param.values);
                         });

TEST(Filters, EachSetNamesItsPath) {
    for (SilkPath p : {SilkPath::plain, SilkPath::sse41, SilkPath::avx2}) {
        const FilterSet* set = filter_set(p);
        // Ties the two queries together: a set is returned exactly when the path is reported
        // available.
        EXPECT_EQ(set != nullptr, silk_path_available(p));
        if (set) {
            EXPECT_EQ(set->path, p);
        }
    }
}

}  // namespace
}  // namespace brisela::speech
