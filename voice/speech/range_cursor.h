// Symbol decoding of the range decoder on a cursor: the moving parts of a
// RangeDecoder (base, range, read index, error) copied into a local so that
// a stage that reads many symbols keeps them in registers. range_decode
// (range_decoder.cpp) is one symbol on a cursor; decode_pulses.cpp reads a
// whole excitation on one. The rules are those of range_decoder.cpp: 16-bit
// cumulative tables, renormalisation by one or two bytes, bytes past the
// payload read as 0, and sticky errors (a failing symbol leaves base, range
// and index as they were and every later symbol decodes as 0).
#pragma once

#include <cstdint>

#include "voice/speech/state.h"

namespace brisela::speech {

struct RangeCursor {
    std::uint32_t base_q32;
    std::uint32_t range_q16;
    std::int32_t read_index;
    std::int32_t error;
    std::int32_t payload_bytes;
    const std::uint8_t* buffer;  // the decoder's copy of the payload
#ifndef NDEBUG
    const char* error_file;
    int error_line;
#endif
};

inline RangeCursor load_cursor(const RangeDecoder& rc) {
    RangeCursor c;
    c.base_q32 = rc.base_q32;
    c.range_q16 = rc.range_q16;
    c.read_index = rc.read_index;
    c.error = rc.error;
    c.payload_bytes = rc.payload_bytes;
    c.buffer = rc.buffer;
#ifndef NDEBUG
    c.error_file = nullptr;
    c.error_line = 0;
#endif
    return c;
}

inline void store_cursor(RangeDecoder& rc, const RangeCursor& c) {
#ifndef NDEBUG
    if (rc.error == 0 && c.error != 0 && c.error_file != nullptr) {
        rc.error_file = c.error_file;
        rc.error_line = c.error_line;
    }
#endif
    rc.base_q32 = c.base_q32;
    rc.range_q16 = c.range_q16;
    rc.read_index = c.read_index;
    rc.error = c.error;
}

#ifndef NDEBUG
#define BRISELA_CURSOR_FAIL(c, code) ::brisela::speech::cursor_fail((c), (code), __FILE__, __LINE__)
inline int cursor_fail(RangeCursor& c, int code, const char* file, int line) {
    if (c.error == 0) {
        c.error_file = file;
        c.error_line = line;
    }
    c.error = code;
    return 0;
}
#else
#define BRISELA_CURSOR_FAIL(c, code) ((c).error = (code), 0)
#endif

// Byte `index` of the current payload; beyond its end, 0.
inline std::uint32_t cursor_byte(const RangeCursor& c, std::int32_t index) {
    return index < c.payload_bytes ? c.buffer[index] : 0u;
}

// Takes a symbol out of base and range and renormalises: at_low is range *
// its low table entry, in_range range * its width (both are products the
// search has made already). While the range has no bits above 24, one byte
// (two when it has none above 16) is shifted into the base. Answers the
// symbol, or 0 after setting an error.
inline int cursor_take(RangeCursor& c, int symbol, std::uint32_t at_low, std::uint32_t in_range) {
    std::uint32_t base = c.base_q32 - at_low;
    std::uint32_t range_q32 = in_range;
    std::uint32_t range;
    std::int32_t index = c.read_index;
    if (range_q32 & 0xFF000000u) {
        range = range_q32 >> 16;
    } else {
        if (range_q32 & 0xFFFF0000u) {
            range = range_q32 >> 8;
            if (base >> 24) return BRISELA_CURSOR_FAIL(c, tbl::kRcErrRenorm);
        } else {
            range = range_q32;
            if (base >> 16) return BRISELA_CURSOR_FAIL(c, tbl::kRcErrRenorm);
            base <<= 8;
            if (index < c.payload_bytes) base |= cursor_byte(c, 4 + index++);
        }
        base <<= 8;
        if (index < c.payload_bytes) base |= cursor_byte(c, 4 + index++);
    }
    if (range == 0) return BRISELA_CURSOR_FAIL(c, tbl::kRcErrZeroRange);
    c.base_q32 = base;
    c.range_q16 = range;
    c.read_index = index;
    return symbol;
}

// One symbol of table cdf (ascending from 0 to 0xFFFF), searching from
// entry start: the symbol s with range * cdf[s] <= base < range * cdf[s+1].
// Running into the table's end is an error.
inline int cursor_decode(RangeCursor& c, const std::uint16_t* cdf, int start) {
    if (c.error) return 0;
    const std::uint32_t base = c.base_q32;
    const std::uint32_t range = c.range_q16;
    int symbol = start;
    std::uint32_t at_low, at_high = range * cdf[symbol];
    if (at_high > base) {
        // search down: the first entry at or below the base
        for (;;) {
            std::uint32_t low = cdf[--symbol];
            at_low = range * low;
            if (at_low <= base) break;
            at_high = at_low;
            if (low == 0) return BRISELA_CURSOR_FAIL(c, tbl::kRcErrCdfEnd);
        }
    } else {
        // search up: the first entry above the base ends the interval
        for (;;) {
            at_low = at_high;
            std::uint32_t high = cdf[++symbol];
            at_high = range * high;
            if (at_high > base) {
                --symbol;
                break;
            }
            if (high == 0xFFFF) return BRISELA_CURSOR_FAIL(c, tbl::kRcErrCdfEnd);
        }
    }
    return cursor_take(c, symbol, at_low, at_high - at_low);
}

// A symbol of the two-symbol table {0, split, 0xFFFF} searched from entry 1
// (or from entry 0: the answer is the same). The symbol is random to the
// CPU's branch predictor, so it is turned into masks rather than branches;
// cursor_decode gives the same symbol, state and errors.
inline int cursor_decode_binary(RangeCursor& c, std::uint32_t split) {
    if (c.error) return 0;
    const std::uint32_t base = c.base_q32;
    const std::uint32_t range = c.range_q16;
    const std::uint32_t at_split = range * split;
    const std::uint32_t at_end = (range << 16) - range;                    // range * 0xFFFF
    if (at_end <= base) return BRISELA_CURSOR_FAIL(c, tbl::kRcErrCdfEnd);  // only symbol 1 gets here
    const std::uint32_t symbol = at_split <= base ? 1u : 0u;
    const std::uint32_t mask = 0u - symbol;
    const std::uint32_t at_low = at_split & mask;
    const std::uint32_t in_range = at_split ^ ((at_split ^ (at_end - at_split)) & mask);
    return cursor_take(c, static_cast<int>(symbol), at_low, in_range);
}

}  // namespace brisela::speech
