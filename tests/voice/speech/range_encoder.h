// Test support: a range encoder for the speech bitstream (the inverse of the
// decoder's range decoder) and a writer of minimal frames, so tests can
// build payloads the reference encoder never emits (several frames per
// payload, chosen termination codes).
#pragma once

#include <cstdint>
#include <vector>

#include "data/silk_tables.h"

namespace brisela::speech::testing {

namespace tbl = brisela::data::silk;

class RangeEncoder {
  public:
    void encode(int symbol, const std::uint16_t* cdf) {
        std::uint32_t low = cdf[symbol], high = cdf[symbol + 1];
        std::uint32_t old_base = base_;
        base_ += range_ * low;
        std::uint32_t range32 = range_ * (high - low);
        if (base_ < old_base) carry();
        if (range32 & 0xFF000000u) {
            range_ = range32 >> 16;
        } else {
            if (range32 & 0xFFFF0000u) {
                range_ = range32 >> 8;
            } else {
                range_ = range32;
                put_top_byte();
            }
            put_top_byte();
        }
    }

    // Ends the stream with the fewest bytes that decode correctly, padding
    // the last byte with ones.
    std::vector<std::uint8_t> finish() {
        int bits = static_cast<int>(bytes_.size()) * 8 + clz(range_ - 1) - 14;
        int bytes = (bits + 7) >> 3;
        int to_store = bits - static_cast<int>(bytes_.size()) * 8;
        std::uint32_t base24 = base_ >> 8;
        base24 += 0x00800000u >> (to_store - 1);
        base24 &= 0xFFFFFFFFu << (24 - to_store);
        if (base24 & 0x01000000u) carry();
        bytes_.push_back(static_cast<std::uint8_t>(base24 >> 16));
        if (to_store > 8) bytes_.push_back(static_cast<std::uint8_t>(base24 >> 8));
        if (bits & 7) bytes_[static_cast<std::size_t>(bytes - 1)] |= static_cast<std::uint8_t>(0xFF >> (bits & 7));
        bytes_.resize(static_cast<std::size_t>(bytes));
        return bytes_;
    }

  private:
    static int clz(std::uint32_t v) {
        int n = 0;
        while (n < 32 && !(v & 0x80000000u)) {
            v <<= 1;
            ++n;
        }
        return n;
    }
    void carry() {
        for (std::size_t i = bytes_.size(); i-- > 0;) {
            if (++bytes_[i] != 0) break;
        }
    }
    void put_top_byte() {
        bytes_.push_back(static_cast<std::uint8_t>(base_ >> 24));
        base_ <<= 8;
    }
    std::uint32_t base_ = 0;
    std::uint32_t range_ = 0xFFFF;
    std::vector<std::uint8_t> bytes_;
};

// The most probable symbol of a CDF with n symbols.
inline int likeliest(const std::uint16_t* cdf, int n) {
    int best = 0;
    for (int i = 1; i < n; ++i) {
        if (cdf[i + 1] - cdf[i] > cdf[best + 1] - cdf[best]) best = i;
    }
    return best;
}

// Appends one quiet unvoiced frame at 16 kHz: likeliest NLSF path, no pulses.
// is_first: first frame of the payload (carries the rate and absolute gain).
inline void write_unvoiced_frame(RangeEncoder& rc, bool is_first, int vad, int termination) {
    constexpr int kType = 2 * tbl::kSignalTypeUnvoiced;  // unvoiced, offset 0
    if (is_first) {
        rc.encode(2, tbl::kCdfInternalRate);              // 16 kHz
        rc.encode(kType, tbl::kCdfTypeOffsetFirst);
        rc.encode(20, tbl::kCdfGainFirst[tbl::kSignalTypeUnvoiced]);
    } else {
        rc.encode(kType, tbl::kCdfTypeOffsetLater[kType]);
        rc.encode(4, tbl::kCdfGainDelta);                 // unchanged gain
    }
    for (int k = 1; k < 4; ++k) rc.encode(4, tbl::kCdfGainDelta);
    for (int s = 0; s < tbl::kNlsfO16UnvoicedStageCount; ++s) {
        const std::uint16_t* cdf = tbl::kCdfNlsfO16Unvoiced + tbl::kNlsfO16UnvoicedCdfOffsets[s];
        rc.encode(likeliest(cdf, tbl::kNlsfO16UnvoicedStageSizes[s]), cdf);
    }
    rc.encode(4, tbl::kCdfNlsfInterp);
    rc.encode(0, tbl::kCdfExcitationSeed);
    // a rate level whose pulse-count row can say "no pulses"
    int level = 0;
    while (tbl::kCdfPulseCount[level][1] == 0) ++level;
    rc.encode(level, tbl::kCdfRateLevel[tbl::kSignalTypeUnvoiced]);
    for (int b = 0; b < 320 / tbl::kShellBlockLen; ++b) rc.encode(0, tbl::kCdfPulseCount[level]);
    rc.encode(vad, tbl::kCdfVoiceActivity);
    rc.encode(termination, tbl::kCdfFrameEnd);
}

// A payload of frames with the given termination codes (voice-active frames).
inline std::vector<std::uint8_t> make_payload(const std::vector<int>& terminations, int vad = 1) {
    RangeEncoder rc;
    for (std::size_t i = 0; i < terminations.size(); ++i) write_unvoiced_frame(rc, i == 0, vad, terminations[i]);
    return rc.finish();
}

}  // namespace brisela::speech::testing
