// Range decoder of the speech bitstream: 16-bit cumulative tables, a 32-bit
// base and a 16-bit range, renormalised by one or two bytes at a time. First
// stage of the pipeline; every symbol of a frame comes through range_decode
// or, for the excitation, through the cursor of range_cursor.h.
//
// Errors are sticky: once one is set every further symbol decodes as 0 and
// the frame is concealed by the caller. No byte outside the state's buffer
// copy is read. While decoding, a byte beyond the end of the payload reads as
// 0; only damaged or short payloads get that far before their last symbol.
// The base, though, is always the first four bytes of the buffer copy, which
// for a payload shorter than that still holds bytes of earlier payloads
// (zeros after a reset), as in the codec's own decoder. The read index still
// advances past the end, so the consumed-length computation matches the
// encoder's.
#include <cstring>

#include "voice/speech/fixed.h"
#include "voice/speech/range_cursor.h"
#include "voice/speech/state.h"

namespace brisela::speech {
namespace {

#ifndef NDEBUG
#define SET_RC_ERROR(rc, code) set_error((rc), (code), __FILE__, __LINE__)
void set_error(RangeDecoder& rc, int code, const char* file, int line) {
    if (rc.error == 0) {
        rc.error_file = file;
        rc.error_line = line;
    }
    rc.error = code;
}
#else
#define SET_RC_ERROR(rc, code) ((rc).error = (code))
#endif

// Byte `index` of the buffer copy, whatever payload it came from (0 outside the copy).
std::uint32_t buffer_byte(const RangeDecoder& rc, std::int32_t index) {
    return index >= 0 && index < kMaxPayloadBytes ? rc.buffer[index] : 0u;
}

// Byte `index` of the current payload; beyond its end, 0.
std::uint32_t payload_byte(const RangeDecoder& rc, std::int32_t index) {
    return index >= 0 && index < rc.payload_bytes ? buffer_byte(rc, index) : 0u;
}

// Number of bits the decoder has consumed so far.
int consumed_bits(const RangeDecoder& rc) {
    return rc.read_index * 8 + clz32(rc.range_q16 - 1) - 14;
}

}  // namespace

void range_decoder_init(RangeDecoder& rc, const std::uint8_t* payload, std::int32_t payload_bytes) {
    if (payload_bytes < 0 || payload_bytes > kMaxPayloadBytes) {
        SET_RC_ERROR(rc, tbl::kRcErrTooLong);
        return;
    }
    if (payload_bytes > 0) std::memcpy(rc.buffer, payload, static_cast<std::size_t>(payload_bytes));
    rc.payload_bytes = payload_bytes;
    rc.read_index = 0;
    // The base comes from the first four bytes of the buffer copy even for a
    // payload shorter than that (an empty one included): the bytes it does
    // not cover are those of the previous payloads. Such a frame fails and is
    // concealed, but the parameters read before the failure (the NLSFs that
    // the next frame interpolates from, among others) stay in the state.
    rc.base_q32 = buffer_byte(rc, 0) << 24 | buffer_byte(rc, 1) << 16 | buffer_byte(rc, 2) << 8 |
                  buffer_byte(rc, 3);
    rc.range_q16 = static_cast<std::uint32_t>(tbl::kRangeInit);
    rc.error = 0;
}

int range_decode(RangeDecoder& rc, const std::uint16_t* cdf, int start) {
    if (rc.error) return 0;
    RangeCursor c = load_cursor(rc);
    int symbol = cursor_decode(c, cdf, start);
    store_cursor(rc, c);
    return symbol;
}

// After the last symbol of a frame: bytes left in the payload, and for the
// last frame of a payload the check that the padding bits are all ones.
void range_decoder_check_end(RangeDecoder& rc, DecoderState& dec) {
    int bits = consumed_bits(rc);
    int used_bytes = (bits + 7) >> 3;
    dec.bytes_left = rc.payload_bytes - used_bytes;
    if (dec.bytes_left < 0) SET_RC_ERROR(rc, tbl::kRcErrOverread);
    if (dec.bytes_left != 0) return;
    if (used_bytes - 1 >= rc.payload_bytes) {
        SET_RC_ERROR(rc, tbl::kRcErrTailCheck);
        return;
    }
    if (bits & 7) {
        std::uint32_t mask = 0xFFu >> (bits & 7);
        if ((payload_byte(rc, used_bytes - 1) & mask) != mask) SET_RC_ERROR(rc, tbl::kRcErrTailCheck);
    }
}

}  // namespace brisela::speech
