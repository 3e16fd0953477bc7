// Codec 14 with stored frames that hold several 20 ms frames each: the
// decode repeats the call on one stored frame while the decoder reports more
// frames, and its output is what the decoder gives for the same calls made
// directly. Stored frames are built with the speech tests' range encoder.
// This file sees the speech decoder's header, so it includes no core header.
#include <gtest/gtest.h>

#include "tests/voice/speech/range_encoder.h"
#include "voice/speech/speech_decoder.h"
#include "tools/voxdb/encode_units.h"
#include "voice/codecs.h"

namespace brisela {
namespace {
namespace speech = brisela::speech;

constexpr std::uint32_t kIdentity = 1461204773u;

// The decoder's own output for the payloads, each decoded until it has no more frames.
std::vector<std::int16_t> direct_decode(const std::vector<std::vector<std::uint8_t>>& payloads, std::int32_t rate,
                                        std::vector<int>* calls_per_payload) {
    std::int32_t size = 0;
    speech::silk_decoder_size(&size);
    std::vector<std::uint64_t> state(std::size_t(size + 7) / 8);
    speech::silk_decoder_reset(state.data());
    speech::silk_decoder_control control{rate, 0, 1, 0, 0};
    std::vector<std::int16_t> all;
    for (const auto& p : payloads) {
        int calls = 0;
        do {
            std::int16_t out[speech::kSilkMaxOutSamples];
            std::int32_t count = 0;
            EXPECT_EQ(speech::silk_decode(state.data(), &control, 0, p.data(), std::int32_t(p.size()), out, &count), 0);
            all.insert(all.end(), out, out + count);
            ++calls;
        } while (control.more_frames);
        calls_per_payload->push_back(calls);
    }
    return all;
}

TEST(SilkFrames, StoredFramesWithSeveralFramesDecodeCompletely) {
    std::vector<std::vector<std::uint8_t>> payloads = {speech::testing::make_payload({1, 1, 0}),
                                                       speech::testing::make_payload({0}),
                                                       speech::testing::make_payload({1, 0})};
    std::vector<int> calls;
    std::vector<std::int16_t> want = direct_decode(payloads, 16000, &calls);
    ASSERT_EQ(calls, (std::vector<int>{3, 1, 2})) << "the payloads hold 3, 1 and 2 frames";
    ASSERT_EQ(want.size(), 6u * 320u);

    voxdb_file file{};
    file.sample_rate = 16000;
    file.identity = kIdentity;
    ASSERT_TRUE(vox::select_codec(14, &file));
    codec_stream stream{&file, nullptr, nullptr};
    ASSERT_EQ(file.codec_open(&stream), 1);
    std::vector<tools::Bytes> frames(payloads.begin(), payloads.end());
    tools::Bytes block = tools::silk_xor_block(frames, kIdentity);

    std::vector<std::int16_t> got(want.size() + 100, 0x5A5A);
    ASSERT_EQ(file.decode_unit_samples(&stream, block.data(), std::int32_t(block.size()), 0, got.data(),
                                       std::int32_t(got.size())),
              0);
    EXPECT_EQ(std::vector<std::int16_t>(got.begin(), got.begin() + long(want.size())), want);
    EXPECT_EQ(std::vector<std::int16_t>(got.begin() + long(want.size()), got.end()), std::vector<std::int16_t>(100, 0))
        << "zeros after the unit up to count";

    // Skip into the second frame of the first stored frame, stop inside the fifth.
    std::vector<std::int16_t> part(1000, 0);
    ASSERT_EQ(file.decode_unit_samples(&stream, block.data(), std::int32_t(block.size()), 400, part.data(), 1000), 0);
    EXPECT_EQ(part, std::vector<std::int16_t>(want.begin() + 400, want.begin() + 1400));
    file.codec_close(&stream);
    EXPECT_EQ(stream.decoder, nullptr);
}

}  // namespace
}  // namespace brisela
