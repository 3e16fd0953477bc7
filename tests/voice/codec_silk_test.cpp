// Codec 14 (silk_xor): SILK streams of the reference encoder stored as
// scrambled frames decode exactly to the reference decoder's samples at the
// database's rate (22050 Hz databases at 24000 Hz); the skip and count rules
// and every error code that can be provoked.
#include "tests/voice/codec_fixtures.h"

namespace brisela {
namespace {
using namespace voxtest;

// Cases print as their id.
template <class T>
auto operator<<(std::ostream& os, const T& c) -> decltype(c.id, os) {
    return os << c.id;
}

constexpr std::uint32_t kIdentity = 1506418391u;

std::string material_path(const std::string& name) {
    return std::string(BRISELA_SOURCE_DIR) + "/tests/material/out/" + name;
}

// The frames of one encoded stream of the material, in the order the
// reference decoder decodes them, and its decode. The reference tool's
// look-ahead drops the stream's payloads 2 and 3 and ends with two concealed
// frames; the frames kept here are the ones it decodes (0, 1, 4, 5, ...), so
// that their decode is its output up to the concealed end.
struct SilkMaterial {
    std::vector<Bytes> frames;
    std::vector<std::int16_t> reference;
    // Stays false on each early return below, which lets the tests skip when the material is not
    // there instead of failing.
    bool ok = false;
    SilkMaterial(const std::string& stream, const std::string& decoded) {
        Bytes s, d;
        std::string error;
        std::vector<Bytes> all;
        if (!read_file(material_path(stream), &s) || !read_file(material_path(decoded), &d)) return;
        // Four payloads are the least from which 2 and 3 can be dropped; exactly four would leave
        // frames 0 and 1.
        if (!tools::read_silk_stream(s, &all, &error) || all.size() < 4) return;
        for (std::size_t k = 0; k < all.size(); ++k)
            if (k != 2 && k != 3) frames.push_back(all[k]);
        // Samples are stored low byte first: 0x34 0x12 becomes 0x1234, and 0xFF 0xFF becomes
        // 65535, which the cast turns into -1. The bound k + 1 leaves out an odd last byte.
        for (std::size_t k = 0; k + 1 < d.size(); k += 2) reference.push_back(std::int16_t(d[k] | (d[k + 1] << 8)));
        ok = !frames.empty();
    }
};

// got is indexed from 0 and want from the offset, so a decode with a skip is held against the
// matching stretch of the reference. got must hold at least count samples. A failure ends only
// this helper, not the test that called it.
void expect_exact(const std::vector<std::int16_t>& got, const std::vector<std::int16_t>& want, std::size_t from,
                  std::size_t count, const std::string& what) {
    ASSERT_GE(want.size(), from + count) << what;
    for (std::size_t k = 0; k < count; ++k) {
        if (got[k] != want[from + k]) {
            FAIL() << what << ": first difference at sample " << from + k << " (frame " << (from + k) / 480
                   << "): " << got[k] << ", reference " << want[from + k];
        }
    }
}

struct RoundTripCase {
    const char* id;
    const char* stream;
    std::uint32_t database_rate;
    const char* reference;
    // Samples of the kept frames without the concealed end, as frames times samples per frame: 98
    // * 480 is 47040 at 24000 Hz, with 20 ms frames.
    std::int32_t samples;
    const char* note;
};

const RoundTripCase kRoundTrips[] = {
    {"silk.1", "chirp_16000.silk", 22050, "chirp_16000_to_24000.pcm", 98 * 480, "22050 Hz decodes at 24000"},
    {"silk.2", "chirp_16000.silk", 16000, "chirp_16000_to_16000.pcm", 98 * 320, "no resampling"},
    {"silk.3", "speech_24000.silk", 24000, "speech_24000_to_24000.pcm", 208 * 480, "24 kHz speech"},
    {"silk.4", "speech_8000.silk", 22050, "speech_8000_to_24000.pcm", 208 * 480, "8 kHz up to 24000"},
    {"silk.5", "noise_12000.silk", 48000, "noise_12000_to_48000.pcm", 73 * 960, "12 kHz noise up to 48000"},
};

class SilkRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(SilkRoundTrip, ExactAgainstTheReferenceDecoder) {
    const RoundTripCase& c = GetParam();
    SilkMaterial m(c.stream, c.reference);
    if (!m.ok) GTEST_SKIP() << "no SILK material (scripts/silk-material.sh writes it)";
    tools::EncodeOptions options;
    // The outer list holds units and the inner one frames, so the whole stream becomes unit 0.
    options.silk_units = {m.frames};
    tools::EncodedUnits units;
    std::string error;
    ASSERT_TRUE(tools::encode_units(14, c.database_rate, kIdentity, {}, options, &units, &error)) << error;
    UnitDatabase db(14, c.database_rate, units, std::string("silk") + c.id, kIdentity);
    ASSERT_NE(db.file(), nullptr);
    Stream stream(db.file());
    ASSERT_EQ(stream.opened, 1);
    // The frame length is the rate divided by 50, except that 22050 would give 441 where the
    // decoder works at 24000 and gives 480. For silk.2 the sum is 31360 + 2 * 320 = 32000.
    ASSERT_EQ(m.reference.size(), std::size_t(c.samples) + 2 * std::size_t(c.database_rate == 22050 ? 480 : c.database_rate / 50))
        << "the material holds the decoded frames and two concealed ones";
    std::vector<std::int16_t> out(std::size_t(c.samples) + 1, 0x5A5A);
    ASSERT_EQ(db.file()->decode_unit_samples(stream.s, db.block(0), db.length(0), 0, out.data(), c.samples), 0)
        << c.id;
    EXPECT_EQ(out.back(), 0x5A5A) << "written past count";
    expect_exact(out, m.reference, 0, std::size_t(c.samples), std::string(c.id) + " " + c.note);
}

// Test names may hold only letters, digits and underscores, so silk.1 is registered as silk_1.
INSTANTIATE_TEST_SUITE_P(Silk, SilkRoundTrip, testing::ValuesIn(kRoundTrips), [](const auto& p) {
    std::string id = p.param.id;
    for (char& ch : id) if (ch == '.') ch = '_';
    return id;
});

class SilkTest : public testing::Test {
protected:
    void SetUp() override {
        m_ = std::make_unique<SilkMaterial>("chirp_16000.silk", "chirp_16000_to_24000.pcm");
        if (!m_->ok) GTEST_SKIP() << "no SILK material (scripts/silk-material.sh writes it)";
        tools::EncodeOptions options;
        // Unit 0: the first 10 frames; unit 1: the whole stream.
        options.silk_units = {std::vector<Bytes>(m_->frames.begin(), m_->frames.begin() + 10), m_->frames};
        tools::EncodedUnits units;
        std::string error;
        ASSERT_TRUE(tools::encode_units(14, 22050, kIdentity, {}, options, &units, &error)) << error;
        db_ = std::make_unique<UnitDatabase>(14, 22050, units, "silk_rules.db", kIdentity);
        ASSERT_NE(db_->file(), nullptr);
        stream_ = std::make_unique<Stream>(db_->file());
        ASSERT_EQ(stream_->opened, 1);
    }
    // Prefills the buffer with 0x5A5A, so zeros in the result were written by the decoder, and
    // drops the sentinel before returning so that callers can compare out as a whole.
    int decode(const std::uint8_t* block, std::int32_t length, std::int32_t skip, std::int32_t count,
               std::vector<std::int16_t>* out) {
        out->assign(std::size_t(count) + 1, 0x5A5A);
        int answer = db_->file()->decode_unit_samples(stream_->s, block, length, skip, out->data(), count);
        EXPECT_EQ(out->back(), 0x5A5A) << "written past count";
        out->pop_back();
        return answer;
    }
    int decode_bytes(const Bytes& bytes, std::vector<std::int16_t>* out) {
        ExactBlock b(bytes);
        return decode(b.data(), b.length(), 0, 480, out);
    }
    // Members are destroyed in reverse order: the stream goes before the database whose file it
    // was opened on.
    std::unique_ptr<SilkMaterial> m_;
    std::unique_ptr<UnitDatabase> db_;
    std::unique_ptr<Stream> stream_;
};

TEST_F(SilkTest, SkipAndCount) {
    std::vector<std::int16_t> out;
    ASSERT_EQ(decode(db_->block(0), db_->length(0), 0, 4800, &out), 0);
    expect_exact(out, m_->reference, 0, 4800, "ten frames");
    // Sample 1000 lies 40 samples into frame 2 and the last one, 1699, lies in frame 3, so both
    // ends fall inside a frame.
    ASSERT_EQ(decode(db_->block(1), db_->length(1), 1000, 700, &out), 0);
    expect_exact(out, m_->reference, 1000, 700, "skip 1000 count 700 (across frames)");
    ASSERT_EQ(decode(db_->block(0), db_->length(0), 0, 100, &out), 0);
    expect_exact(out, m_->reference, 0, 100, "count smaller than the unit");
    ASSERT_EQ(decode(db_->block(0), db_->length(0), 4800, 200, &out), 0);
    EXPECT_EQ(out, std::vector<std::int16_t>(200, 0)) << "skip equal to the unit: count zeros";
    ASSERT_EQ(decode(db_->block(0), db_->length(0), 100000, 200, &out), 0);
    EXPECT_EQ(out, std::vector<std::int16_t>(200, 0)) << "skip larger than the unit";
    // Only 100 of the unit's 4800 samples remain after the skip; the other 200 of the count must
    // be zeros, and the answer is still 0.
    ASSERT_EQ(decode(db_->block(0), db_->length(0), 4700, 300, &out), 0);
    expect_exact(out, m_->reference, 4700, 100, "the last samples");
    EXPECT_EQ(std::vector<std::int16_t>(out.begin() + 100, out.end()), std::vector<std::int16_t>(200, 0));
    // Blocks are independent: unit 1 after unit 0 starts from a reset decoder.
    ASSERT_EQ(decode(db_->block(1), db_->length(1), 0, 9600, &out), 0);
    expect_exact(out, m_->reference, 0, 9600, "whole stream after another unit");
}

TEST_F(SilkTest, ErrorCodes) {
    std::vector<std::int16_t> out;
    Bytes first(db_->block(0), db_->block(0) + db_->length(0));
    Bytes cut_size = first;
    // A single byte after the last frame cannot hold a two-byte size. Count 480 is met by the
    // first of the ten frames, so the answer -2 also shows that the block is read on beyond what
    // count needs.
    cut_size.push_back(3);
    EXPECT_EQ(decode_bytes(cut_size, &out), -2) << "a size field cut off";
    // Sizes are stored low byte first and in clear: 0x14 * 256 + 1 = 5121, one above the largest
    // accepted size. The 5120 below passes this check and fails the next one with -4.
    EXPECT_EQ(decode_bytes({0x01, 0x14}, &out), -3) << "size 5121";
    Bytes large = {0x00, 0x14};  // 5120 bytes announced, 5119 present
    large.resize(2 + 5119, 0);
    EXPECT_EQ(decode_bytes(large, &out), -4) << "frame runs past the block";
    EXPECT_EQ(decode_bytes(Bytes(first.begin(), first.end() - 1), &out), -4) << "last frame cut";
    // 1025 bytes are within the 5120 a block may announce, so the frame passes the block checks
    // and it is the decoder that refuses it.
    Bytes oversize = tools::silk_xor_block({Bytes(1025, 0x55)}, kIdentity);
    EXPECT_EQ(decode_bytes(oversize, &out), -5) << "a frame the decoder refuses (above 1024 bytes)";
    EXPECT_EQ(decode(nullptr, 0, 0, 10, &out), 0) << "an empty block is silence";
    EXPECT_EQ(out, std::vector<std::int16_t>(10, 0));

    // Only the file is set and codec_open is not called, so the stream has no decoder; the valid
    // block rules out the other errors.
    codec_stream* unopened = core::mem_new<codec_stream>();
    unopened->file = db_->file();
    std::int16_t sample = 0;
    EXPECT_EQ(db_->file()->decode_unit_samples(unopened, first.data(), std::int32_t(first.size()), 0, &sample, 1),
              -1)
        << "no decoder to reset";
    vox::codec_stream_delete(unopened);
}

// Encoding, the database and the opening of the stream all accept 7999 Hz; the rate is refused
// only when a frame is decoded, with the same -5 as a refused frame. SILK's lowest output rate is
// 8000 Hz.
TEST(Silk, RateOutsideTheDecoderRangeIsADecodeError) {
    SilkMaterial m("chirp_16000.silk", "chirp_16000_to_16000.pcm");
    if (!m.ok) GTEST_SKIP() << "no SILK material";
    tools::EncodeOptions options;
    options.silk_units = {std::vector<Bytes>(m.frames.begin(), m.frames.begin() + 2)};
    tools::EncodedUnits units;
    std::string error;
    ASSERT_TRUE(tools::encode_units(14, 7999, kIdentity, {}, options, &units, &error)) << error;
    UnitDatabase db(14, 7999, units, "silk_7999.db", kIdentity);
    ASSERT_NE(db.file(), nullptr);
    Stream stream(db.file());
    ASSERT_EQ(stream.opened, 1);
    std::vector<std::int16_t> out(100);
    EXPECT_EQ(db.file()->decode_unit_samples(stream.s, db.block(0), db.length(0), 0, out.data(), 100), -5);
}

}  // namespace
}  // namespace brisela
