// Codec 2 (pcm16): the installed slots, exact round trips of known samples
// cut at their ends, blocks too short for their own header or samples, and
// the host's length, which a block inside the database is not bounded by.
#include <algorithm>
#include <climits>

#include "tests/voice/codec_fixtures.h"
#include "tools/voxdb/voxdb_writer.h"

namespace brisela {
namespace {
using namespace voxtest;

// Cases print as their id.
template <class T>
auto operator<<(std::ostream& os, const T& c) -> decltype(c.id, os) {
    // BlockCase has an id and prints through this; SlotCase has none and is left to gtest.
    return os << c.id;
}

struct SlotCase {
    std::uint32_t codec;
    // has_open stands for codec_open and codec_close together, since a coding installs both or
    // neither.
    bool has_open, has_parts, has_samples;
};

TEST(Codecs, EachCodingInstallsItsFunctions) {
    // Codecs 2 and 8 return a track divided into parts, while 12 and 14 write samples into a
    // buffer of the caller. Each coding fills just one of the two decode slots.
    const SlotCase cases[] = {{2, false, true, false}, {8, true, true, false}, {12, true, false, true},
                              {14, true, false, true}};
    for (const SlotCase& c : cases) {
        // Zeroed first, so a slot that select_codec doesn't set reads as null.
        voxdb_file f{};
        ASSERT_TRUE(vox::select_codec(c.codec, &f)) << c.codec;
        EXPECT_EQ(f.codec_open != nullptr, c.has_open) << c.codec;
        EXPECT_EQ(f.codec_close != nullptr, c.has_open) << c.codec;
        EXPECT_EQ(f.decode_unit_parts != nullptr, c.has_parts) << c.codec;
        EXPECT_EQ(f.decode_unit_samples != nullptr, c.has_samples) << c.codec;
    }
    // Values next to the known codings must be refused, with the parts decoder left unset.
    for (std::uint32_t other : {0u, 1u, 3u, 13u, 15u}) {
        voxdb_file f{};
        EXPECT_FALSE(vox::select_codec(other, &f)) << other;
        EXPECT_EQ(f.decode_unit_parts, nullptr) << other;
    }
}

TEST(Pcm16, RoundTripIsExactThroughTheOpenedDatabase) {
    // The ends are running sample positions, not lengths: 3, 3, 10 cut the ten samples into parts
    // of 3, 0 and 7. The samples include both limits of 16 bits, which would show a wrong sign or
    // byte order.
    tools::PcmUnit a{{1, -2, 3, 32767, -32768, 0, 7, 8, 9, 10}, {3, 3, 10}};
    // A unit without ends comes back as one part that holds all 5000 samples.
    tools::PcmUnit b{test_signal(5000, 3), {}};
    tools::EncodedUnits units;
    std::string error;
    ASSERT_TRUE(tools::encode_units(2, 22050, vox::kEditionIdentities[0], {a, b}, {}, &units, &error)) << error;
    UnitDatabase db(2, 22050, units, "pcm16.db");
    ASSERT_NE(db.file(), nullptr);
    ASSERT_EQ(db.file()->codec_open, nullptr);
    // Declared after db, so it is destroyed first, while the file it points to is still open.
    Stream stream(db.file());

    track* t = db.file()->decode_unit_parts(stream.s, db.block(0), db.length(0));
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->count, 3);
    EXPECT_EQ(t->ends[0], 3);
    EXPECT_EQ(t->ends[1], 3);
    EXPECT_EQ(t->ends[2], 10);
    EXPECT_EQ(track_samples(t), a.samples);
    EXPECT_EQ(t->buffers[2][0], 32767) << "part 3 starts at sample 3";
    core::track_delete(t);

    t = db.file()->decode_unit_parts(stream.s, db.block(1), db.length(1));
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->count, 1);
    EXPECT_EQ(track_samples(t), b.samples);
    core::track_delete(t);
}

TEST(Pcm16, BlocksInsideTheDatabaseIgnoreTheLengthAndStopAtTheMappingsEnd) {
    tools::PcmUnit a{{5, -6, 7, 8, 32767}, {1, 5}};
    tools::EncodedUnits units;
    std::string error;
    ASSERT_TRUE(tools::encode_units(2, 22050, vox::kEditionIdentities[0], {a}, {}, &units, &error)) << error;
    // The last block of the file wants 16 samples where only its last 2 bytes are left.
    const Bytes cut = {1, 0, 16, 0, 1, 0};
    // The offset is the present end of the blocks, so the unit must be recorded before its bytes
    // are appended.
    units.units.push_back({std::uint32_t(units.blocks.size()), std::uint32_t(cut.size()), 0});
    units.blocks.insert(units.blocks.end(), cut.begin(), cut.end());
    tools::VoxdbPlan plan = tools::minimal_voice_plan(vox::kVoiceName, vox::kEditionIdentities[0], {"a-b"});
    tools::add_units(plan, units);
    // Section 1 goes last, so that the cut block ends the mapping.
    std::stable_partition(plan.sections.begin(), plan.sections.end(),
                          [](const tools::VoxdbSection& sec) { return sec.id != 1; });
    std::string path = scratch_path("pcm16-mapping-end.db");
    ASSERT_TRUE(tools::write_voxdb_file(path, plan));
    voxdb_file* file = vox::voxdb_open(path.c_str());
    ASSERT_NE(file, nullptr);
    const std::uint8_t* good = file->section1 + units.units[0].offset;
    const std::uint8_t* bad = file->section1 + units.units[1].offset;
    // The cut block has to end on the last byte of the mapping. With anything behind it, a decoder
    // could find its 16 samples there, and the null expected below would prove nothing.
    ASSERT_EQ(bad + cut.size(), file->mapping->view + file->mapping->length_bytes);
    {
        // The inner scope deletes the stream before voxdb_close releases the file it refers to.
        Stream stream(file);
        // The good block takes 16 bytes: 2 for the count, 4 for two ends and 10 for five samples.
        // The lengths passed run from negative through too short to far too long, and none may
        // change the result.
        for (std::int32_t length : {0, 1, -1, 6, std::int32_t(units.units[0].length_bytes), INT32_MAX}) {
            track* t = file->decode_unit_parts(stream.s, good, length);
            ASSERT_NE(t, nullptr) << "length " << length << " is not the block's bound";
            EXPECT_EQ(t->count, 2);
            EXPECT_EQ(track_samples(t), a.samples) << length;
            core::track_delete(t);
            // This block asks for 2 + 2 + 32 = 36 bytes and has 6, so even INT32_MAX as length
            // must not let the decoder go on.
            EXPECT_EQ(file->decode_unit_parts(stream.s, bad, length), nullptr) << "past the mapping, length " << length;
        }
        // The same bytes held outside the database are bounded by the host's length.
        Bytes copy(good, good + units.units[0].length_bytes);
        ExactBlock outside(copy);
        track* t = file->decode_unit_parts(stream.s, outside.data(), outside.length());
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(track_samples(t), a.samples);
        core::track_delete(t);
        // One byte less cuts the last sample in half, and the whole unit is refused instead of
        // being returned shortened.
        EXPECT_EQ(file->decode_unit_parts(stream.s, outside.data(), outside.length() - 1), nullptr);
    }
    vox::voxdb_close(file);
    std::remove(path.c_str());
}

struct BlockCase {
    const char* id;
    // Little-endian 16-bit words: the number of parts, one end for each part, then the samples.
    Bytes block;
    // 0 differs from -1: it expects a track that exists and has no parts, not a null result.
    int expected_parts;  // -1: none
    const char* note;
};

// In pcm16.5 one part ending at 2 needs 2 + 2 + 4 = 8 bytes and the block has 6. In pcm16.6 the
// sizes would fit, but the ends 2 and 1 would give the second part a length of -1.
const BlockCase kBlockCases[] = {
    {"pcm16.1", {0, 0}, 0, "n = 0: an empty track"},
    {"pcm16.2", {}, -1, "no bytes: shorter than its header"},
    {"pcm16.3", {1}, -1, "one byte: the count is cut off"},
    {"pcm16.4", {2, 0, 1, 0}, -1, "ends table past the block"},
    {"pcm16.5", {1, 0, 2, 0, 5, 0}, -1, "samples past the block (2 wanted, 1 there)"},
    {"pcm16.6", {2, 0, 2, 0, 1, 0, 5, 0, 6, 0}, -1, "descending ends"},
    {"pcm16.7", {1, 0, 2, 0, 5, 0, 6, 0}, 1, "exactly the samples"},
    {"pcm16.8", {1, 0, 2, 0, 5, 0, 6, 0, 9}, 1, "a trailing byte is not read"},
    {"pcm16.9", {1, 0, 0, 0}, 1, "one empty part"},
};

class Pcm16BlockTest : public testing::TestWithParam<BlockCase> {};

TEST_P(Pcm16BlockTest, ShortBlocksGiveNone) {
    const BlockCase& c = GetParam();
    // An empty block still gets a non-null address, so pcm16.2 tests the length check and not the
    // null check.
    ExactBlock block(c.block);
    // Without a stream there is no mapping to compare with, so the length is the only bound.
    track* t = brisela_pcm16_decode_unit_parts(nullptr, block.data(), block.length());
    if (c.expected_parts < 0) {
        EXPECT_EQ(t, nullptr) << c.id << " " << c.note;
    } else {
        ASSERT_NE(t, nullptr) << c.id << " " << c.note;
        EXPECT_EQ(t->count, c.expected_parts) << c.id;
    }
    // t is null in the cases that expect none, so track_delete has to accept null.
    core::track_delete(t);
}

INSTANTIATE_TEST_SUITE_P(Pcm16, Pcm16BlockTest, testing::ValuesIn(kBlockCases), [](const auto& p) {
    std::string id = p.param.id;
    for (char& ch : id) if (ch == '.') ch = '_';
    return id;
});

// The length claims 10 bytes, so the null address itself must be noticed before the count is read.
TEST(Pcm16, NoBlockGivesNone) { EXPECT_EQ(brisela_pcm16_decode_unit_parts(nullptr, nullptr, 10), nullptr); }

}  // namespace
}  // namespace brisela
