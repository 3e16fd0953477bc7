// Codecs 8 (vorbis) and 12 (vorbis_xor): packets made by the Vorbis encoder
// decode through the installed functions to the samples the float reference
// decoder gives for the same packets, within a stated tolerance; the skip and
// count rules; the set-up failures and every error code that can be provoked.
#include "tests/voice/codec_fixtures.h"

namespace brisela {
namespace {
using namespace voxtest;

// Cases print as their id.
template <class T>
auto operator<<(std::ostream& os, const T& c) -> decltype(c.id, os) {
    return os << c.id;
}

// The integer decoder's samples against the float decoder's: the integer
// decoder's shift truncates where the reference rounds (up to 1 step) and it
// computes with 24-bit coefficients (observed: never more than 1 step in all;
// one step of margin). The mean difference stays below one step.
constexpr int kMaxSampleDifference = 2;
constexpr double kMaxMeanDifference = 1.0;

constexpr std::uint32_t kRate = 22050;
// Scrambles codec 12's set-up section and packets; codec 8 stores both in clear.
constexpr std::uint32_t kIdentity = 1461204773u;

// Encoded once for all the tests of this file: three units, their packets,
// the reference decode and the blocks of both codings.
struct VorbisMaterial {
    // Each entry holds a unit's samples and its part ends; empty ends stand for one part that
    // covers the whole unit.
    std::vector<tools::PcmUnit> pcm;
    tools::VorbisStreams streams;
    std::vector<std::vector<std::int16_t>> reference;
    std::string error;
    bool ok = false;

    VorbisMaterial() {
        // The repeated end 1000 makes the second part empty, so the tests see that an empty part
        // survives the round trip.
        pcm.push_back({test_signal(3000, 1), {1000, 1000, 3000}});
        pcm.push_back({test_signal(9000, 2), {}});
        pcm.push_back({std::vector<std::int16_t>(2500, 0), {}});  // silence: tiny packets
        // The reference decode reads the streams that the encoder fills, so it runs only if
        // encoding worked; error then belongs to the step that failed.
        ok = tools::vorbis_encode(pcm, kRate, -0.1f, &streams, &error) &&
             tools::vorbis_reference_decode(streams, &reference, &error);
    }
    // Builds the database input for one codec from the shared packets. Codec 8's blocks start with
    // the part ends; codec 12's hold packets alone, so its decode is told a skip and a count
    // instead.
    tools::EncodedUnits units(std::uint32_t codec) const {
        tools::EncodedUnits u;
        u.setup = codec == 12 ? tools::vorbis_xor_setup_section(streams.headers, kIdentity)
                              : tools::vorbis_setup_section(streams.headers);
        for (std::size_t k = 0; k < pcm.size(); ++k) {
            Bytes b = codec == 12 ? tools::vorbis_xor_block(streams.packets[k], kIdentity)
                                  : tools::vorbis_block(pcm[k].ends.empty()
                                                            ? std::vector<std::uint16_t>{std::uint16_t(pcm[k].samples.size())}
                                                            : pcm[k].ends,
                                                        streams.packets[k]);
            // The offset is the size of blocks before this block is appended, so the entry has to
            // be written first. A first block of 700 bytes would put unit 1 at offset 700.
            u.units.push_back({std::uint32_t(u.blocks.size()), std::uint32_t(b.size()),
                               std::uint32_t(pcm[k].samples.size())});
            u.blocks.insert(u.blocks.end(), b.begin(), b.end());
        }
        return u;
    }
};

const VorbisMaterial& material() {
    // Built at the first call and kept for the rest of the run; the tests get it const, since a
    // change would reach every later test.
    static VorbisMaterial m;
    return m;
}

void expect_close(const std::vector<std::int16_t>& got, const std::vector<std::int16_t>& want, std::size_t from,
                  std::size_t count, const std::string& what) {
    ASSERT_GE(want.size(), from + count) << what;
    ASSERT_GE(got.size(), count) << what;
    double sum = 0;
    for (std::size_t k = 0; k < count; ++k) {
        int d = std::abs(int(got[k]) - int(want[from + k]));
        sum += d;
        ASSERT_LE(d, kMaxSampleDifference) << what << ": sample " << k << " is " << got[k] << ", reference "
                                           << want[from + k];
    }
    if (count) {
        EXPECT_LE(sum / double(count), kMaxMeanDifference) << what;
    }
}

class VorbisTest : public testing::Test {
protected:
    void SetUp() override {
        if (!material().ok) GTEST_SKIP() << "no Vorbis material: " << material().error;
    }
};

// ---- codec 8 ----

TEST_F(VorbisTest, PartsMatchTheReferenceDecoder) {
    UnitDatabase db(8, kRate, material().units(8), "vorbis.db");
    ASSERT_NE(db.file(), nullptr);
    Stream stream(db.file());
    ASSERT_EQ(stream.opened, 1);
    for (std::size_t u = 0; u < material().pcm.size(); ++u) {
        track* t = db.file()->decode_unit_parts(stream.s, db.block(u), db.length(u));
        ASSERT_NE(t, nullptr) << u;
        std::size_t total = material().pcm[u].samples.size();
        // The last end is the length of the track, so equality means that whatever the packets
        // give beyond the unit's samples was cut off.
        ASSERT_EQ(std::size_t(t->ends[t->count - 1]), total) << u << ": extra samples are dropped";
        expect_close(track_samples(t), material().reference[u], 0, total, "unit " + std::to_string(u));
        core::track_delete(t);
    }
    // Units decode independently and in any order.
    track* again = db.file()->decode_unit_parts(stream.s, db.block(0), db.length(0));
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->count, 3);
    EXPECT_EQ(again->ends[0], 1000);
    EXPECT_EQ(again->ends[1], 1000);
    EXPECT_EQ(again->ends[2], 3000);
    expect_close(track_samples(again), material().reference[0], 0, 3000, "unit 0 again");
    core::track_delete(again);
}

TEST_F(VorbisTest, PartsBlockFaults) {
    UnitDatabase db(8, kRate, material().units(8), "vorbis_faults.db");
    ASSERT_NE(db.file(), nullptr);
    Stream stream(db.file());
    ASSERT_EQ(stream.opened, 1);
    // Unit 1 has a single part: two bytes of count, the one end at bytes 2 and 3, four unread
    // bytes, then the packets. The cases below damage copies of it or build blocks by hand.
    Bytes good(db.block(1), db.block(1) + db.length(1));
    auto decode = [&](const Bytes& bytes) {
        ExactBlock b(bytes);
        track* t = db.file()->decode_unit_parts(stream.s, b.data(), b.length());
        bool is_track = t != nullptr;
        core::track_delete(t);
        return is_track;
    };
    EXPECT_TRUE(decode(good));
    Bytes more_than_produced = good;
    more_than_produced[2] = 0xFF;  // last end 65535, far beyond the packets
    more_than_produced[3] = 0xFF;
    EXPECT_FALSE(decode(more_than_produced)) << "fewer samples than the last end";
    EXPECT_FALSE(decode(Bytes(good.begin(), good.end() - 1))) << "last packet past the block";
    Bytes cut_size = good;
    cut_size.push_back(7);
    EXPECT_FALSE(decode(cut_size)) << "a size field cut off";
    EXPECT_FALSE(decode({})) << "no header";
    EXPECT_FALSE(decode({1})) << "count cut off";
    // Three ends need 6 bytes after the count, and only 2 are there.
    EXPECT_FALSE(decode({3, 0, 1, 0})) << "ends past the block";
    // One end of 0 is complete here, but a single byte follows where four are needed.
    EXPECT_FALSE(decode({1, 0, 0, 0, 0})) << "packet area shorter than its 4 unread bytes";
    EXPECT_TRUE(decode({0, 0, 0, 0, 0, 0})) << "no parts, no packets: an empty track";
    // The layout is complete, but the end asks for 5 samples and no packet gives them; with no
    // parts, as in the line above, nothing is asked for and an empty track comes back.
    EXPECT_FALSE(decode({1, 0, 5, 0, 0, 0, 0, 0})) << "no packets: no samples";
}

TEST_F(VorbisTest, PartsNeedAnOpenedStream) {
    UnitDatabase db(8, kRate, material().units(8), "vorbis_closed.db");
    ASSERT_NE(db.file(), nullptr);
    // Only the file is set, so decoding has no decoder and answers with null instead of a track.
    codec_stream* s = core::mem_new<codec_stream>();
    s->file = db.file();
    EXPECT_EQ(db.file()->decode_unit_parts(s, db.block(0), db.length(0)), nullptr);
    ASSERT_EQ(db.file()->codec_open(s), 1);
    db.file()->codec_close(s);
    EXPECT_EQ(s->decoder, nullptr);
    ASSERT_EQ(db.file()->codec_open(s), 1) << "a closed stream opens again";
    // There is no close in between: the first state has to be released by codec_open, or the leak
    // check would report it.
    ASSERT_EQ(db.file()->codec_open(s), 1) << "opening an open stream replaces its state";
    vox::codec_stream_delete(s);  // closes the decoder; the address checker sees leaks
}

// Set-up sections that cannot be opened.
struct SetupCase {
    const char* id;
    std::uint32_t codec;
    int damage;  // 0 none, 1 empty section, 2 packet past the end, 3 bad signature, 4 only two packets
    int expected;
    const char* note;
};

const SetupCase kSetupCases[] = {
    {"setup.1", 8, 0, 1, "the three headers"},
    {"setup.2", 8, 1, 0, "section 2 of size 0"},
    {"setup.3", 8, 2, 0, "a header packet past the end of the section"},
    {"setup.4", 8, 3, 0, "a header without the signature"},
    {"setup.5", 8, 4, 0, "two header packets"},
    {"setup.6", 12, 0, 1, "the three headers, scrambled"},
    {"setup.7", 12, 1, 0, "section 2 of size 0"},
    {"setup.8", 12, 2, 0, "a header packet past the end of the section"},
    {"setup.9", 12, 3, 0, "a header without the signature"},
    {"setup.10", 12, 5, 0, "headers in clear where scrambled ones belong"},
};

class SetupTest : public VorbisTest, public testing::WithParamInterface<SetupCase> {};

TEST_P(SetupTest, OpensOnlyAGoodSetup) {
    const SetupCase& c = GetParam();
    tools::EncodedUnits units = material().units(c.codec);
    std::vector<Bytes> headers = material().streams.headers;
    switch (c.damage) {
    case 1: units.setup.clear(); break;
    case 2:
        units.setup = tools::vorbis_setup_section(headers);
        // The last byte goes before the scrambling, so that after unscrambling the third packet's
        // announced size is intact and only the packet itself is short.
        units.setup.resize(units.setup.size() - 1);
        if (c.codec == 12) vox::scramble_block(kIdentity, units.setup.data(), units.setup.size());
        break;
    case 3:
        // Byte 0 is the packet type, so the signature starts at index 1. The change precedes
        // scrambling, so codec 12 sees the same bad letter once it has unscrambled.
        headers[1][1] = 'X';  // "vorbis" becomes "xorbis"
        units.setup = c.codec == 12 ? tools::vorbis_xor_setup_section(headers, kIdentity)
                                    : tools::vorbis_setup_section(headers);
        break;
    case 4:
        units.setup = tools::vorbis_setup_section(headers);
        // Each packet is preceded by a two-byte size; the cut falls exactly after the second
        // packet, so the third is absent rather than cut short.
        units.setup.resize(2 + headers[0].size() + 2 + headers[1].size());
        break;
    // A section that codec 8 would open, stored under codec 12, which unscrambles it first.
    case 5: units.setup = tools::vorbis_setup_section(headers); break;
    }
    UnitDatabase db(c.codec, kRate, units, std::string("setup") + c.id);
    // The database itself opens with a damaged set-up; the damage shows only when a stream is
    // opened on it.
    ASSERT_NE(db.file(), nullptr) << c.id;
    Stream stream(db.file());
    EXPECT_EQ(stream.opened, c.expected) << c.id << " " << c.note;
    EXPECT_EQ(stream.s->decoder != nullptr, c.expected == 1) << c.id;
}

INSTANTIATE_TEST_SUITE_P(Vorbis, SetupTest, testing::ValuesIn(kSetupCases), [](const auto& p) {
    std::string id = p.param.id;
    for (char& ch : id) if (ch == '.') ch = '_';
    return id;
});

// ---- codec 12 ----

class VorbisXorTest : public VorbisTest {
protected:
    void SetUp() override {
        VorbisTest::SetUp();
        // The skip in the base SetUp returns only from that function, so without this check the
        // set-up would go on with no material.
        if (IsSkipped()) return;
        db_ = std::make_unique<UnitDatabase>(12, kRate, material().units(12), "vorbis_xor.db");
        ASSERT_NE(db_->file(), nullptr);
        stream_ = std::make_unique<Stream>(db_->file());
        ASSERT_EQ(stream_->opened, 1);
    }
    // Decodes with a sentinel past count, which must stay untouched.
    int decode(const std::uint8_t* block, std::int32_t length, std::int32_t skip, std::int32_t count,
               std::vector<std::int16_t>* out) {
        out->assign(std::size_t(count) + 1, 0x5A5A);
        int answer = db_->file()->decode_unit_samples(stream_->s, block, length, skip, out->data(), count);
        EXPECT_EQ(out->back(), 0x5A5A) << "written past count";
        out->pop_back();
        return answer;
    }
    std::unique_ptr<UnitDatabase> db_;
    std::unique_ptr<Stream> stream_;
};

TEST_F(VorbisXorTest, SamplesMatchTheReferenceDecoder) {
    for (std::size_t u = 0; u < material().pcm.size(); ++u) {
        std::size_t n = material().pcm[u].samples.size();
        std::vector<std::int16_t> out;
        ASSERT_EQ(decode(db_->block(u), db_->length(u), 0, std::int32_t(n), &out), 0) << u;
        expect_close(out, material().reference[u], 0, n, "unit " + std::to_string(u));
    }
}

TEST_F(VorbisXorTest, ShortPacketsAreScrambledToo) {
    // The silent unit's packets are tiny: some of 4 bytes or fewer, unscrambled
    // with the identity alone, and some with trailing bytes in clear.
    std::size_t tiny = 0;
    // The comparison adds 0 or 1 for each packet. The check after it keeps the test from passing
    // on material without a short packet.
    for (const Bytes& p : material().streams.packets[2]) tiny += p.size() <= 6;
    EXPECT_GT(tiny, 0u) << "the material has no packet of 6 bytes or fewer";
    std::vector<std::int16_t> out;
    ASSERT_EQ(decode(db_->block(2), db_->length(2), 0, 2500, &out), 0);
    expect_close(out, material().reference[2], 0, 2500, "silence");
}

TEST_F(VorbisXorTest, SkipAndCount) {
    const auto& ref = material().reference[1];
    std::vector<std::int16_t> out;
    ASSERT_EQ(decode(db_->block(1), db_->length(1), 100, 500, &out), 0);
    expect_close(out, ref, 100, 500, "skip 100, count 500");
    ASSERT_EQ(decode(db_->block(1), db_->length(1), 5000, 10, &out), 0);
    expect_close(out, ref, 5000, 10, "count smaller than the unit");
    ASSERT_EQ(decode(db_->block(1), db_->length(1), 20000, 300, &out), 0);
    EXPECT_EQ(out, std::vector<std::int16_t>(300, 0)) << "skip larger than the unit: count zeros";
    // The length comes from the reference decode and not from the 9000 encoded samples, because
    // the block stores no end at which surplus samples would be cut. 50 samples are left after the
    // skip, and 150 zeros fill the count of 200.
    std::size_t produced = ref.size();
    ASSERT_EQ(decode(db_->block(1), db_->length(1), std::int32_t(produced) - 50, 200, &out), 0);
    expect_close(out, ref, produced - 50, 50, "the last samples");
    EXPECT_EQ(std::vector<std::int16_t>(out.begin() + 50, out.end()), std::vector<std::int16_t>(150, 0))
        << "the rest up to count is zero";
    ASSERT_EQ(decode(db_->block(1), db_->length(1), 0, 0, &out), 0) << "count 0";
}

TEST_F(VorbisXorTest, ErrorCodes) {
    Bytes good(db_->block(1), db_->block(1) + db_->length(1));
    std::vector<std::int16_t> out;
    {
        // An error at the very end of the block is reported although count is only 100.
        ExactBlock cut(Bytes(good.begin(), good.end() - 1));
        EXPECT_EQ(decode(cut.data(), cut.length(), 0, 100, &out), -5) << "packet past the block";
    }
    {
        Bytes b = {1};
        ExactBlock only_size(b);
        EXPECT_EQ(decode(only_size.data(), only_size.length(), 0, 100, &out), -5) << "size byte alone";
    }
    {
        // A header-type packet (first bit 1) is not audio.
        Bytes packet = {0x01, 'v', 'o', 'r', 'b', 'i', 's', 0, 0};
        // Scrambled like a proper block, so the packet passes the size checks and reaches
        // synthesis with its bytes restored; the code changes from -5 to -6.
        Bytes b = tools::vorbis_xor_block({packet}, kIdentity);
        ExactBlock rejected(b);
        EXPECT_EQ(decode(rejected.data(), rejected.length(), 0, 100, &out), -6) << "rejected by synthesis";
    }
    {
        // A packet of size 0 is an error, while a block with no packets at all, as tested below,
        // is silence.
        Bytes b = tools::vorbis_xor_block({Bytes{}}, kIdentity);
        ExactBlock empty_packet(b);
        EXPECT_EQ(decode(empty_packet.data(), empty_packet.length(), 0, 100, &out), -6) << "empty packet";
    }
    EXPECT_EQ(decode(nullptr, 0, 0, 100, &out), 0) << "an empty block is silence";
    EXPECT_EQ(out, std::vector<std::int16_t>(100, 0));

    // The block passed below is a good one, so the code can come only from the stream, which was
    // never opened.
    codec_stream* unopened = core::mem_new<codec_stream>();
    unopened->file = db_->file();
    std::int16_t sample = 0;
    EXPECT_EQ(db_->file()->decode_unit_samples(unopened, good.data(), std::int32_t(good.size()), 0, &sample, 1),
              -2)
        << "no synthesis state to restart";
    vox::codec_stream_delete(unopened);
}

}  // namespace
}  // namespace brisela
