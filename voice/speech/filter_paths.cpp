// The three filter sets (filters.h) and the choice between them: the plain
// set always, the SSE4.1 and AVX2 sets when the CPU reports the
// instructions. The sets are constant tables; a decoder state points at
// one, so nothing here changes after start-up. In debug builds every tuned
// loop is wrapped: it runs on the caller's data, its plain version on copies
// of the same inputs, and an assert compares everything they wrote.
#include <cassert>
#include <cstring>
#include <iterator>
#include <type_traits>

#include "voice/speech/filters.h"
#include "voice/speech/state.h"

#if defined(__x86_64__) || defined(__i386__)
// Guards each mention of the tuned loops. Elsewhere only the plain set is compiled, and the other
// paths are reported as unavailable.
#define BRISELA_SPEECH_X86 1
#else
#define BRISELA_SPEECH_X86 0
#endif

namespace brisela::speech {
namespace {

// The entries are positional and must follow the member order of FilterSet. The loops have
// distinct signatures, so two swapped entries do not compile.
constexpr FilterSet kPlainFilters = {
    SilkPath::plain,
    excitation_plain,
    whiten_plain,
    scale_history_plain,
    rescale_q16_plain,
    ltp_synthesis_plain,
    lpc_synthesis_plain,
    scale_output_plain,
    high_pass_plain,
};

#if BRISELA_SPEECH_X86
#ifdef NDEBUG
// Release builds call the tuned loops directly.
template <auto kTuned>
constexpr auto checked = kTuned;
#else
// ---- debug cross-checks: the tuned loop against its plain version ----

template <class T>
bool same(const T* a, const T* b, int count) {
    // The count is tested first, so memcmp never sees the null pointers that an empty range may
    // carry. Comparing bytes is exact for the integer types used here.
    return count <= 0 || std::memcmp(a, b, sizeof(T) * static_cast<std::size_t>(count)) == 0;
}

// count values from src to dst (either may be null when count is 0).
template <class T>
void copy(T* dst, const T* src, int count) {
    if (count > 0) std::memcpy(dst, src, sizeof(T) * static_cast<std::size_t>(count));
}

using ExcitationFn = decltype(FilterSet::excitation);
using WhitenFn = decltype(FilterSet::whiten);
using ScaleHistoryFn = decltype(FilterSet::scale_history);
using RescaleFn = decltype(FilterSet::rescale_q16);
using LtpFn = decltype(FilterSet::ltp_synthesis);
using LpcFn = decltype(FilterSet::lpc_synthesis);
using ScaleOutputFn = decltype(FilterSet::scale_output);
using HighPassFn = decltype(FilterSet::high_pass);

// The plain version runs first, into a local buffer, so it sees the inputs before the tuned loop
// writes anything. The length is asserted before that buffer is filled. The other wrappers keep
// the same order.
template <ExcitationFn kTuned>
void checked_excitation(std::int32_t* exc_q10, const std::int32_t* pulses, std::int32_t offset_q10, std::int32_t seed,
                        int length) {
    std::int32_t expected[kMaxFrameSamples];
    assert(length >= 0 && length <= kMaxFrameSamples);
    excitation_plain(expected, pulses, offset_q10, seed, length);
    kTuned(exc_q10, pulses, offset_q10, seed, length);
    assert(same(exc_q10, expected, length) && "tuned excitation differs from excitation_plain");
}

// Only the first length outputs are compared; both versions read the caller's input and
// coefficients directly, since neither is written through these const pointers.
template <WhitenFn kTuned>
void checked_whiten(const std::int16_t* in, const std::int16_t* a_q12, std::int16_t* out, int length, int order) {
    std::int16_t expected[kMaxFrameSamples];
    assert(length >= 0 && length <= kMaxFrameSamples);
    whiten_plain(in, a_q12, expected, length, order);
    kTuned(in, a_q12, out, length, order);
    assert(same(out, expected, length) && "tuned whiten differs from whiten_plain");
}

// The bound is kHistorySamples rather than a frame, because this loop converts stored history. The
// other wrappers size their buffers by what their own loop handles.
template <ScaleHistoryFn kTuned>
void checked_scale_history(std::int32_t* out_q16, const std::int16_t* in, std::int32_t inv_gain_q32, int length) {
    std::int32_t expected[kHistorySamples];
    assert(length >= 0 && length <= kHistorySamples);
    scale_history_plain(expected, in, inv_gain_q32, length);
    kTuned(out_q16, in, inv_gain_q32, length);
    assert(same(out_q16, expected, length) && "tuned scale_history differs from scale_history_plain");
}

// The loop works in place, so the values are copied before either version runs. Otherwise the
// second run would scale numbers that were already scaled.
template <RescaleFn kTuned>
void checked_rescale_q16(std::int32_t* values, std::int32_t gain_q16, int length) {
    std::int32_t expected[kHistorySamples];
    assert(length >= 0 && length <= kHistorySamples);
    copy(expected, values, length);
    rescale_q16_plain(expected, gain_q16, length);
    kTuned(values, gain_q16, length);
    assert(same(values, expected, length) && "tuned rescale_q16 differs from rescale_q16_plain");
}

template <LtpFn kTuned>
void checked_ltp_synthesis(std::int32_t* res_q10, const std::int32_t* exc_q10, std::int32_t* ltp_q16, int lag,
                           const std::int16_t* b_q14, int length) {
    // The history read and written: from lag + 2 before the subframe to its end (a lag below 2 reads ahead).
    assert(lag >= 0 && length >= 0 && length <= kMaxSubframeSamples);
    // Half the taps reach past the lag on each side. With lag 100 and length 40, and a half width
    // of 2, the window runs from 102 values before ltp_q16 to 42 from it on, 144 in all.
    const int before = lag + kLtpTaps / 2;
    // The extra values cover short lags: at lag 0 the last sample, index length - 1, reads up to
    // index length + 1.
    const int after = length + kLtpTaps / 2;
    std::int32_t history[kHistorySamples + 2 * kLtpTaps + kMaxSubframeSamples];
    assert(before + after <= static_cast<int>(std::size(history)));
    copy(history, ltp_q16 - before, before + after);
    std::int32_t expected[kMaxSubframeSamples];
    // The pointer history + before plays the part of ltp_q16, so negative offsets land inside the
    // copy.
    ltp_synthesis_plain(expected, exc_q10, history + before, lag, b_q14, length);
    kTuned(res_q10, exc_q10, ltp_q16, lag, b_q14, length);
    // The whole window is compared, not just the new samples, so a tuned loop that disturbs older
    // history is caught as well.
    assert(same(res_q10, expected, length) && same(ltp_q16 - before, history, before + after) &&
           "tuned ltp_synthesis differs from ltp_synthesis_plain");
}

template <LpcFn kTuned>
void checked_lpc_synthesis(std::int32_t* vec_q10, const std::int32_t* residual_q10, std::int32_t* memory_q14,
                           const std::int16_t* a_q12, int order, int length) {
    assert(length >= 0 && length <= kMaxSubframeSamples);
    // The memory holds kMaxLpcOrder past values followed by one new value per sample. The full
    // past is copied and compared even when the order is lower.
    const int memory_count = kMaxLpcOrder + length;
    std::int32_t residual[kMaxSubframeSamples], memory[kMaxLpcOrder + kMaxSubframeSamples],
        expected[kMaxSubframeSamples];
    copy(residual, residual_q10, length);
    copy(memory, memory_q14, memory_count);
    lpc_synthesis_plain(expected, residual, memory, a_q12, order, length);
    kTuned(vec_q10, residual_q10, memory_q14, a_q12, order, length);
    // The memory matters as much as the output, because later samples are predicted from it. A
    // difference there could surface only in a later subframe.
    assert(same(vec_q10, expected, length) && same(memory_q14, memory, memory_count) &&
           "tuned lpc_synthesis differs from lpc_synthesis_plain");
}

// The gain is passed unchanged to both versions, so any difference in rounding or saturation shows
// up in the 16-bit results.
template <ScaleOutputFn kTuned>
void checked_scale_output(std::int16_t* out, const std::int32_t* vec_q10, std::int32_t gain_q16, int length) {
    std::int16_t expected[kMaxFrameSamples];
    assert(length >= 0 && length <= kMaxFrameSamples);
    scale_output_plain(expected, vec_q10, gain_q16, length);
    kTuned(out, vec_q10, gain_q16, length);
    assert(same(out, expected, length) && "tuned scale_output differs from scale_output_plain");
}

template <HighPassFn kTuned>
void checked_high_pass(const std::int16_t* in, const std::int16_t* ff_q13, const std::int16_t* fb_q13,
                       std::int32_t* state_q13, std::int16_t* out, int length) {
    assert(length >= 0 && length <= kMaxFrameSamples);
    std::int16_t input[kMaxFrameSamples], expected[kMaxFrameSamples];
    copy(input, in, length);
    // The tuned loop advances the caller's state, so the plain version starts from a snapshot of
    // both words. They are compared at the end because they carry into the next call.
    std::int32_t state[2] = {state_q13[0], state_q13[1]};
    high_pass_plain(input, ff_q13, fb_q13, state, expected, length);
    kTuned(in, ff_q13, fb_q13, state_q13, out, length);
    assert(same(out, expected, length) && same(state_q13, state, 2) && "tuned high_pass differs from high_pass_plain");
}

// The check wrapper of a tuned loop, by the loop's signature.
template <auto kTuned>
constexpr auto checked_version() {
    using Fn = decltype(kTuned);
    // Only the matching branch is instantiated; the others would not compile with this loop as
    // their argument. The choice rests on every loop type in FilterSet having its own signature.
    if constexpr (std::is_same_v<Fn, ExcitationFn>) {
        return checked_excitation<kTuned>;
    } else if constexpr (std::is_same_v<Fn, WhitenFn>) {
        return checked_whiten<kTuned>;
    } else if constexpr (std::is_same_v<Fn, ScaleHistoryFn>) {
        return checked_scale_history<kTuned>;
    } else if constexpr (std::is_same_v<Fn, RescaleFn>) {
        return checked_rescale_q16<kTuned>;
    } else if constexpr (std::is_same_v<Fn, LtpFn>) {
        return checked_ltp_synthesis<kTuned>;
    } else if constexpr (std::is_same_v<Fn, LpcFn>) {
        return checked_lpc_synthesis<kTuned>;
    } else if constexpr (std::is_same_v<Fn, ScaleOutputFn>) {
        return checked_scale_output<kTuned>;
    } else {
        // A loop with an unknown signature stops the build here, so a new kind of filter needs its
        // own wrapper and branch.
        static_assert(std::is_same_v<Fn, HighPassFn>);
        return checked_high_pass<kTuned>;
    }
}

// Same name and use as the release variant, so the tables below are written once. The loop is a
// template argument, which leaves each wrapper an ordinary function pointer without extra data.
template <auto kTuned>
constexpr auto checked = checked_version<kTuned>();
#endif  // NDEBUG

// Static constant storage keeps the address handed out by filter_set valid for the whole run, so a
// decoder state can hold it without owning it.
constexpr FilterSet kSse41Filters = {
    SilkPath::sse41,
    checked<excitation_sse41>,
    checked<whiten_sse41>,
    checked<scale_history_sse41>,
    checked<rescale_q16_sse41>,
    checked<ltp_synthesis_sse41>,
    checked<lpc_synthesis_sse41>,
    checked<scale_output_sse41>,
    checked<high_pass_sse41>,
};

// Built on every x86 target, including Windows, where filter_set refuses this path. Merely holding
// the addresses runs no AVX2 instruction.
constexpr FilterSet kAvx2Filters = {
    SilkPath::avx2,
    checked<excitation_avx2>,
    checked<whiten_avx2>,
    checked<scale_history_avx2>,
    checked<rescale_q16_avx2>,
    checked<ltp_synthesis_avx2>,
    checked<lpc_synthesis_avx2>,
    checked<scale_output_avx2>,
    checked<high_pass_avx2>,
};
#endif  // BRISELA_SPEECH_X86

}  // namespace

// Answers for the running machine, not just the build. Both filter_set and silk_best_path rely on
// it, so a restriction added here applies to automatic and explicit choices alike.
bool silk_path_available(SilkPath path) {
    switch (path) {
        case SilkPath::plain: return true;
#if BRISELA_SPEECH_X86
        // The CPU model is filled in by the runtime's start-up code; init only reads it after that.
        case SilkPath::sse41: __builtin_cpu_init(); return __builtin_cpu_supports("sse4.1");
#if defined(_WIN32)
        // GCC does not align 32-byte spill slots on the Windows stack, so AVX2 code is not run there.
        case SilkPath::avx2: return false;
#else
        case SilkPath::avx2: __builtin_cpu_init(); return __builtin_cpu_supports("avx2");
#endif
#endif
        // Catches values outside the enumeration and, on other processors, the two x86 paths.
        default: return false;
    }
}

// Tries the widest instructions first. The plain fallback is always available, so passing the
// result to filter_set never gives null, which the decoder reset depends on.
SilkPath silk_best_path() {
    if (silk_path_available(SilkPath::avx2)) return SilkPath::avx2;
    if (silk_path_available(SilkPath::sse41)) return SilkPath::sse41;
    return SilkPath::plain;
}

const FilterSet* filter_set(SilkPath path) {
    // Must precede the switch, which does not look at the CPU. The null result is what
    // silk_decoder_use_path turns into -1.
    if (!silk_path_available(path)) return nullptr;
    switch (path) {
#if BRISELA_SPEECH_X86
        case SilkPath::sse41: return &kSse41Filters;
        case SilkPath::avx2: return &kAvx2Filters;
#endif
        // Only the plain path gets this far, since the check above has turned away unknown and
        // unavailable ones.
        default: return &kPlainFilters;
    }
}

}  // namespace brisela::speech
