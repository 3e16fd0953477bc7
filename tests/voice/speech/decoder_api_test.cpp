// The decoder's three operations through their contract: payload
// bookkeeping (more frames, frames per packet, redundancy offset), API-rate
// limits and output counts, oversize and damaged payloads, lost frames, and
// random payloads that must never break the decoder.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tests/voice/speech/range_encoder.h"
#include "tests/voice/speech/silk_material.h"

namespace brisela::speech::testing {
namespace {

// What one silk_decode call gave back. samples stays empty when count is outside 0 to
// kSilkMaxOutSamples, so a test that compares samples should check count too.
struct Output {
    std::int32_t answer;
    std::int32_t count;
    std::vector<std::int16_t> samples;
};

// Runs one call with guard samples behind the output limit. The caller keeps block and control
// from call to call, since the decoder's history and its place within a payload carry over.
Output decode(DecoderBlock& block, silk_decoder_control& control, const std::vector<std::uint8_t>& payload,
              bool is_lost = false) {
    Output o;
    std::int16_t out[kSilkMaxOutSamples + 8];
    for (auto& s : out) s = 0x5A5A;
    // No valid call reports -1, so a count that was never written stands out.
    o.count = -1;
    o.answer = silk_decode(block.state(), &control, is_lost ? 1 : 0, payload.data(),
                           static_cast<std::int32_t>(payload.size()), out, &o.count);
    // The range check comes before the copy because a wrong count would otherwise read past out.
    if (o.count >= 0 && o.count <= kSilkMaxOutSamples) o.samples.assign(out, out + o.count);
    // The guard samples are checked after each call, so every test that uses this helper also
    // looks for writes past the limit.
    for (int i = kSilkMaxOutSamples; i < kSilkMaxOutSamples + 8; ++i) EXPECT_EQ(out[i], 0x5A5A) << "write past out";
    return o;
}

// The expectations here do not stop the caller, and a missing file leaves the list short or empty.
// Callers therefore assert the size before they index into it.
std::vector<std::vector<std::uint8_t>> material_payloads(const std::string& stream) {
    std::vector<std::uint8_t> file;
    std::vector<std::vector<std::uint8_t>> payloads;
    EXPECT_TRUE(read_file(material_dir() + "/" + stream + ".silk", file)) << "run scripts/silk-material.sh";
    EXPECT_TRUE(split_stream(file, payloads));
    return payloads;
}

std::int64_t energy(const std::vector<std::int16_t>& s) {
    // One squared sample can reach 2^30, so two of them already overflow 32 bits.
    std::int64_t e = 0;
    for (std::int16_t v : s) e += std::int64_t{v} * v;
    return e;
}

TEST(DecoderApi, SizeAndResetAnswerZero) {
    std::int32_t size = 0;
    EXPECT_EQ(silk_decoder_size(&size), 0);
    EXPECT_GT(size, 0);
    // The size is rounded up to whole 64-bit words, which also gives the block their alignment: 13
    // bytes would take 2 words. All bits start as ones, so the reset does not begin from cleared
    // memory.
    std::vector<std::uint64_t> block(static_cast<std::size_t>(size + 7) / 8, 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(silk_decoder_reset(block.data()), 0);
}

// ---- several frames in one payload ----

struct FramesCase {
    const char* id;
    // In these cases 1 announces another frame and 0 ends the payload.
    std::vector<int> terminations;   // termination code written for each frame
    // The length of this list is also the number of decode calls the test makes.
    std::vector<int> more_frames;    // more_frames after each call
    int frames_per_packet;           // after the last call
    const char* note;
};

class MultiFrameTest : public ::testing::TestWithParam<FramesCase> {};

TEST_P(MultiFrameTest, MoreFramesSequenceAndFramesPerPacket) {
    const FramesCase& c = GetParam();
    std::vector<std::uint8_t> payload = make_payload(c.terminations);
    DecoderBlock block;
    silk_decoder_control control{16000, 0, 1, 0, 0};
    for (std::size_t i = 0; i < c.more_frames.size(); ++i) {
        // Each call gets the whole payload again; the decoder itself moves on to the next frame
        // inside it while more_frames is set.
        Output o = decode(block, control, payload);
        EXPECT_EQ(o.answer, 0) << c.id << " call " << i;
        // A frame lasts 20 ms, so 16000 Hz gives 16000 / 50 = 320 samples.
        EXPECT_EQ(o.count, 320) << c.id << " call " << i;
        EXPECT_EQ(control.more_frames, c.more_frames[i]) << c.id << " call " << i;
    }
    EXPECT_EQ(control.frames_per_packet, c.frames_per_packet) << c.id;
    EXPECT_EQ(control.frame_size, 320) << c.id;
}

INSTANTIATE_TEST_SUITE_P(
    Payloads, MultiFrameTest,
    ::testing::Values(
        FramesCase{"frames.1", {1, 1, 0}, {1, 1, 0}, 3, "three frames: more, more, last"},
        FramesCase{"frames.2", {0}, {0}, 1, "one frame"},
        FramesCase{"frames.3", {1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 0}, 5, "at most five frames are taken from a payload"},
        FramesCase{"frames.4", {1}, {0}, 1, "'more' with no bytes left ends the payload"},
        FramesCase{"frames.5", {1, 0}, {1, 0}, 2, "two frames"}),
    [](const ::testing::TestParamInfo<FramesCase>& p) { return std::string("case") + std::to_string(p.index + 1); });

TEST(DecoderApi, RedundancyOffsetFollowsTerminationOfVoiceActiveFrames) {
    // One block serves the whole test, because the offset depends on the frames decoded before.
    DecoderBlock block;
    silk_decoder_control control{16000, 0, 1, 0, 0};
    decode(block, control, make_payload({2}));
    EXPECT_EQ(control.redundancy_offset, 1);
    decode(block, control, make_payload({3}));
    EXPECT_EQ(control.redundancy_offset, 2);
    // Code 2 would set the offset to 1 in an active frame; the 2 left by the previous payload
    // shows that it was ignored.
    decode(block, control, make_payload({2}, /*vad=*/0));
    EXPECT_EQ(control.redundancy_offset, 2) << "inactive frames leave the offset alone";
    // The offset outlives ten frames without redundancy and falls to 0 on the next. Adding a
    // decode call before or inside this loop would shift that boundary.
    for (int i = 1; i <= 10; ++i) {
        decode(block, control, make_payload({0}));
        EXPECT_EQ(control.redundancy_offset, 2) << "after " << i << " frames without redundancy";
    }
    decode(block, control, make_payload({0}));
    EXPECT_EQ(control.redundancy_offset, 0) << "the 11th frame without redundancy clears the offset";
}

// ---- API rates and output counts ----

struct RateCase {
    const char* id;
    std::int32_t api_rate;
    std::int32_t answer;
    // A refused rate must report 0 samples, not leave count untouched.
    std::int32_t count;
};

class ApiRateTest : public ::testing::TestWithParam<RateCase> {};

TEST_P(ApiRateTest, AnswerAndCountForA16kPayload) {
    const RateCase& c = GetParam();
    DecoderBlock block;
    silk_decoder_control control{c.api_rate, 0, 1, 0, 0};
    std::vector<std::uint8_t> payload = make_payload({0});
    // Repeating the call shows that a refusal stays a refusal and that an accepted rate keeps its
    // count after the first frame.
    for (int frame = 0; frame < 3; ++frame) {
        Output o = decode(block, control, payload);
        EXPECT_EQ(o.answer, c.answer) << c.id;
        EXPECT_EQ(o.count, c.count) << c.id;
        if (c.answer == 0) {
            // The division drops the remainder: 11025 / 50 is 220.5 and gives 220 samples.
            EXPECT_EQ(control.frame_size, c.api_rate / 50) << c.id;
        }
    }
}

// 7999 and 48001 lie just outside the accepted range, 8000 and 48000 on its ends.
INSTANTIATE_TEST_SUITE_P(
    Rates, ApiRateTest,
    ::testing::Values(RateCase{"rate.1", 7999, kSilkErrApiRate, 0}, RateCase{"rate.2", 48001, kSilkErrApiRate, 0},
                      RateCase{"rate.3", 8000, 0, 160}, RateCase{"rate.4", 16000, 0, 320},
                      RateCase{"rate.5", 22050, 0, 441}, RateCase{"rate.6", 44100, 0, 882},
                      RateCase{"rate.7", 48000, 0, 960}, RateCase{"rate.8", 11025, 0, 220},
                      RateCase{"rate.9", -1, kSilkErrApiRate, 0}),
    [](const ::testing::TestParamInfo<RateCase>& p) { return std::string("case") + std::to_string(p.index + 1); });

TEST(DecoderApi, FirstFrameTakesItsRateFromThePayload) {
    // An 8 kHz stream after a reset (which assumes 24 kHz) yields 160 samples at 8000 Hz,
    // and a later switch of the caller's rate re-initialises the resampler.
    std::vector<std::vector<std::uint8_t>> payloads = material_payloads("speech_8000");
    ASSERT_GE(payloads.size(), 10u);
    DecoderBlock block;
    silk_decoder_control control{8000, 0, 1, 0, 0};
    for (int i = 0; i < 5; ++i) {
        Output o = decode(block, control, payloads[static_cast<std::size_t>(i)]);
        EXPECT_EQ(o.answer, 0);
        EXPECT_EQ(o.count, 160);
    }
    // The block is not reset, so the new rate must take effect in the middle of the stream: 44100
    // / 50 = 882.
    control.api_sample_rate = 44100;
    for (int i = 5; i < 10; ++i) {
        Output o = decode(block, control, payloads[static_cast<std::size_t>(i)]);
        EXPECT_EQ(o.answer, 0);
        EXPECT_EQ(o.count, 882);
        EXPECT_EQ(control.frame_size, 882);
    }
}

// ---- oversize, damaged and lost payloads ----

TEST(DecoderApi, PayloadOf1025BytesIsConcealedWithTooLarge) {
    std::vector<std::vector<std::uint8_t>> payloads = material_payloads("speech_16000");
    ASSERT_GE(payloads.size(), 40u);
    // Two decoders are fed the same 30 payloads and so reach the same state. Only then can the
    // output for the oversize payload be compared sample by sample with that for a lost frame.
    DecoderBlock a, b;
    silk_decoder_control ca{16000, 0, 1, 0, 0}, cb{16000, 0, 1, 0, 0};
    for (std::size_t i = 0; i < 30; ++i) {
        decode(a, ca, payloads[i]);
        decode(b, cb, payloads[i]);
    }
    // One byte more than the largest accepted size.
    std::vector<std::uint8_t> big(1025, 0x55);
    Output oversize = decode(a, ca, big);
    Output lost = decode(b, cb, {}, /*is_lost=*/true);
    EXPECT_EQ(oversize.answer, kSilkErrTooLarge);
    EXPECT_EQ(lost.answer, 0);
    EXPECT_EQ(oversize.count, 320);
    EXPECT_EQ(oversize.samples, lost.samples) << "an oversize payload is decoded as a lost frame";
    EXPECT_EQ(ca.more_frames, 0);
    Output next = decode(a, ca, payloads[30]);
    EXPECT_EQ(next.answer, 0) << "the decoder stays usable";
    std::vector<std::uint8_t> limit(1024, 0x55);
    // These bytes are no real frame and may well be answered as damaged, so only the too-large
    // answer is ruled out.
    EXPECT_NE(decode(a, ca, limit).answer, kSilkErrTooLarge) << "1024 bytes are accepted";
}

struct DamageCase {
    const char* id;
    int kind;  // 0: truncated to half, 1: random bytes, 2: one byte, 3: empty
    const char* note;
};

class DamagedPayloadTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedPayloadTest, IsConcealedAndTheDecoderStaysUsable) {
    const DamageCase& c = GetParam();
    std::vector<std::vector<std::uint8_t>> payloads = material_payloads("speech_16000");
    ASSERT_GE(payloads.size(), 60u);
    DecoderBlock block;
    silk_decoder_control control{16000, 0, 1, 0, 0};
    // Forty good payloads give the decoder a history to conceal from before payload 40 is damaged.
    for (std::size_t i = 0; i < 40; ++i) decode(block, control, payloads[i]);
    std::vector<std::uint8_t> bad = payloads[40];
    // The fixed seed makes the random bytes of damage.2 the same in every run.
    std::mt19937 rng(40);
    switch (c.kind) {
        case 0: bad.resize(bad.size() / 2); break;
        case 1: for (auto& b : bad) b = static_cast<std::uint8_t>(rng()); break;
        case 2: bad.resize(1); break;
        case 3: bad.clear(); break;
        default: bad.clear(); break;
    }
    Output o = decode(block, control, bad);
    EXPECT_EQ(o.answer, kSilkErrDamaged) << c.id << ": " << c.note;
    // Damage is reported in the answer, but the caller still gets a full frame of concealed
    // samples.
    EXPECT_EQ(o.count, 320) << c.id;
    EXPECT_EQ(control.more_frames, 0) << c.id;
    // The stream goes on at 41 as if payload 40 had been lost; each later payload must decode
    // without error straight away.
    for (std::size_t i = 41; i < 60; ++i) {
        Output next = decode(block, control, payloads[i]);
        EXPECT_EQ(next.answer, 0) << c.id << " payload " << i;
        EXPECT_EQ(next.count, 320) << c.id;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedPayloadTest,
    ::testing::Values(DamageCase{"damage.1", 0, "truncated payload: reads past its end as zeros"},
                      DamageCase{"damage.2", 1, "random bytes"},
                      DamageCase{"damage.3", 2, "a single byte: base read from absent bytes"},
                      DamageCase{"damage.4", 3, "empty payload that is not flagged lost"}),
    [](const ::testing::TestParamInfo<DamageCase>& p) { return std::string("case") + std::to_string(p.index + 1); });

// A zero-length payload (not flagged lost) fails and is concealed exactly as
// a lost frame: the parameters read from the stale base do not touch the
// concealment state.
TEST(DecoderApi, EmptyPayloadIsConcealedLikeALostFrame) {
    std::vector<std::vector<std::uint8_t>> payloads = material_payloads("speech_16000");
    ASSERT_GE(payloads.size(), 40u);
    DecoderBlock a, b;
    silk_decoder_control ca{16000, 0, 1, 0, 0}, cb{16000, 0, 1, 0, 0};
    for (std::size_t i = 0; i < 30; ++i) {
        decode(a, ca, payloads[i]);
        decode(b, cb, payloads[i]);
    }
    // Gives the empty payload a valid address, so rounds 0 and 2 pass a real pointer and round 1 a
    // null one.
    static const std::uint8_t kByte = 0;
    // Three rounds in a row also show that the two decoders stay in step, since each concealed
    // frame builds on the state the last one left.
    for (int k = 0; k < 3; ++k) {
        std::int16_t out[kSilkMaxOutSamples];
        std::int32_t count = 0;
        const std::uint8_t* no_bytes = k == 1 ? nullptr : &kByte;  // a null pointer is fine with length 0
        EXPECT_EQ(silk_decode(a.state(), &ca, 0, no_bytes, 0, out, &count), kSilkErrDamaged) << "empty " << k;
        // This must stop the test, because count sets the range copied below.
        ASSERT_EQ(count, 320);
        Output lost = decode(b, cb, {}, /*is_lost=*/true);
        EXPECT_EQ(std::vector<std::int16_t>(out, out + count), lost.samples) << "empty " << k;
    }
}

TEST(DecoderApi, ConcealmentFadesOverLostFramesAndRecovers) {
    std::vector<std::vector<std::uint8_t>> payloads = material_payloads("speech_16000");
    ASSERT_GE(payloads.size(), 40u);
    DecoderBlock block;
    silk_decoder_control control{16000, 0, 1, 0, 0};
    std::int64_t last_good = 0;
    // Each pass overwrites last_good, so it ends as the energy of payload 23 alone. The assertion
    // after the loop rules out silence, from which no fading could be measured.
    for (std::size_t i = 0; i < 24; ++i) last_good = energy(decode(block, control, payloads[i]).samples);
    ASSERT_GT(last_good, 0);
    std::vector<std::int64_t> concealed;
    // The twelve lost frames stand for payloads 24 to 35, which is why decoding resumes at 36.
    for (int k = 0; k < 12; ++k) {
        Output o = decode(block, control, {}, /*is_lost=*/true);
        EXPECT_EQ(o.answer, 0);
        EXPECT_EQ(o.count, 320);
        concealed.push_back(energy(o.samples));
    }
    EXPECT_GT(concealed.front(), 0) << "the first concealed frame continues the signal";
    EXPECT_LT(concealed.back(), concealed.front() / 4) << "concealment fades out";
    Output back = decode(block, control, payloads[36]);
    EXPECT_EQ(back.answer, 0);
    EXPECT_EQ(back.count, 320);
}

// ---- random payloads ----

unsigned test_seed() {
    // BRISELA_SEED replays a failing run; without it the seed is fixed, so ordinary runs repeat
    // the same payloads.
    const char* s = std::getenv("BRISELA_SEED");
    return s ? static_cast<unsigned>(std::strtoul(s, nullptr, 10)) : 20240611u;
}

TEST(DecoderApi, RandomPayloadsNeverBreakTheDecoder) {
    const unsigned seed = test_seed();
    SCOPED_TRACE("BRISELA_SEED=" + std::to_string(seed));
    std::mt19937 rng(seed);
    std::vector<std::vector<std::uint8_t>> real = material_payloads("speech_24000");
    ASSERT_GE(real.size(), 50u);
    const std::int32_t rates[] = {8000, 12000, 16000, 22050, 24000, 44100, 48000};
    DecoderBlock block;
    silk_decoder_control control{16000, 0, 1, 0, 0};
    for (int iter = 0; iter < 3000; ++iter) {
        // The rate may change on every call while the block lives on, so switching rates is tested
        // together with bad input.
        control.api_sample_rate = rates[rng() % std::size(rates)];
        // Sizes run from 0 to 1099, which takes in the empty payload and those above the 1024-byte
        // limit.
        std::vector<std::uint8_t> payload(rng() % 1100);
        if (rng() % 4 == 0 && !payload.empty()) {
            // a real payload with a few bytes changed decodes further before failing
            payload = real[rng() % real.size()];
            for (int k = 0; k < 3; ++k) payload[rng() % payload.size()] = static_cast<std::uint8_t>(rng());
        } else {
            for (auto& b : payload) b = static_cast<std::uint8_t>(rng());
        }
        bool is_lost = rng() % 16 == 0;
        Output o = decode(block, control, payload, is_lost);
        // All the rates used are valid, so a rate error would be as wrong here as an unknown code.
        EXPECT_TRUE(o.answer == 0 || o.answer == kSilkErrTooLarge || o.answer == kSilkErrDamaged)
            << "iteration " << iter << " answer " << o.answer;
        // Whatever the payload and the answer, one full frame must come out: 441 samples at 22050
        // Hz.
        EXPECT_EQ(o.count, control.api_sample_rate / 50) << "iteration " << iter;
        // Stops at the first bad iteration, so that one fault does not fill the log. It also
        // catches the guard check inside decode().
        if (::testing::Test::HasFailure()) return;
    }
    control.api_sample_rate = 24000;
    for (std::size_t i = 0; i < 20; ++i) {
        // A payload may hold several frames, so it is passed again until more_frames is 0; going
        // on earlier would leave frames undecoded.
        while (true) {
            Output o = decode(block, control, real[i]);
            EXPECT_EQ(o.answer, 0) << "valid payload " << i << " after the random ones";
            if (!control.more_frames) break;
        }
    }
}

}  // namespace
}  // namespace brisela::speech::testing
