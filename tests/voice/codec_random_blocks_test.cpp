// Every decoder on seeded random blocks (random bytes, and stored blocks
// with random damage): answers stay within each codec's documented results
// and, under the address checker, no byte outside a block is read.
#include <random>

#include "tests/voice/codec_fixtures.h"

namespace brisela {
namespace {
using namespace voxtest;

unsigned seed_from_env() {
    const char* s = std::getenv("BRISELA_SEED");
    return s ? unsigned(std::strtoul(s, nullptr, 10)) : 20261218u;
}

// Random bytes, or a copy of a good block with a few bytes changed and its end cut or kept.
Bytes random_block(std::mt19937& rng, const Bytes& good) {
    Bytes b;
    if (good.empty() || rng() % 3 == 0) {
        b.resize(rng() % 300);
        for (auto& x : b) x = std::uint8_t(rng());
        if (b.size() >= 2 && rng() % 2) b[1] = 0;  // small counts and sizes are more interesting
        return b;
    }
    b = good;
    for (int k = int(rng() % 4); k > 0; --k) b[rng() % b.size()] = std::uint8_t(rng());
    if (rng() % 2) b.resize(rng() % (b.size() + 1));
    return b;
}

TEST(RandomBlocks, EveryDecoderAnswersWithinItsResults) {
    unsigned seed = seed_from_env();
    std::mt19937 rng(seed);

    // Codec 2 and codec 8 share the parts decoder shapes; 12 and 14 answer codes.
    std::vector<tools::PcmUnit> pcm = {{test_signal(2000, 4), {500, 2000}}};
    tools::EncodedUnits u8, u12;
    std::string error;
    bool has_vorbis = tools::encode_units(8, 22050, vox::kEditionIdentities[0], pcm, {}, &u8, &error) &&
                      tools::encode_units(12, 22050, vox::kEditionIdentities[0], pcm, {-0.1f}, &u12, &error);
    tools::EncodedUnits u2;
    ASSERT_TRUE(tools::encode_units(2, 22050, vox::kEditionIdentities[0], pcm, {}, &u2, &error)) << error;

    voxdb_file silk_file{};
    silk_file.sample_rate = 16000;
    silk_file.identity = vox::kEditionIdentities[0];
    ASSERT_TRUE(vox::select_codec(14, &silk_file));
    Stream silk(&silk_file);
    ASSERT_EQ(silk.opened, 1);
    Bytes silk_good = tools::silk_xor_block({Bytes(40, 0x33), Bytes(7, 0x99)}, silk_file.identity);

    std::unique_ptr<UnitDatabase> db8, db12;
    std::unique_ptr<Stream> s8, s12;
    if (has_vorbis) {
        db8 = std::make_unique<UnitDatabase>(8, 22050, u8, "random8.db");
        db12 = std::make_unique<UnitDatabase>(12, 22050, u12, "random12.db");
        ASSERT_NE(db8->file(), nullptr);
        ASSERT_NE(db12->file(), nullptr);
        s8 = std::make_unique<Stream>(db8->file());
        s12 = std::make_unique<Stream>(db12->file());
        ASSERT_EQ(s8->opened, 1);
        ASSERT_EQ(s12->opened, 1);
    }
    std::vector<std::int16_t> out(3000);
    for (int n = 0; n < 3000; ++n) {
        {
            ExactBlock b(random_block(rng, u2.blocks));
            core::track_delete(brisela_pcm16_decode_unit_parts(nullptr, b.data(), b.length()));
        }
        {
            ExactBlock b(random_block(rng, silk_good));
            int answer = silk_file.decode_unit_samples(silk.s, b.data(), b.length(), std::int32_t(rng() % 2000),
                                                       out.data(), std::int32_t(rng() % 3000));
            ASSERT_TRUE(answer == 0 || (answer <= -2 && answer >= -5)) << "BRISELA_SEED=" << seed << " case " << n;
        }
        if (has_vorbis) {
            {
                ExactBlock b(random_block(rng, u8.blocks));
                core::track_delete(db8->file()->decode_unit_parts(s8->s, b.data(), b.length()));
            }
            ExactBlock b(random_block(rng, u12.blocks));
            int answer = db12->file()->decode_unit_samples(s12->s, b.data(), b.length(), std::int32_t(rng() % 4000),
                                                           out.data(), std::int32_t(rng() % 3000));
            ASSERT_TRUE(answer == 0 || answer == -5 || answer == -6 || answer == -7)
                << "BRISELA_SEED=" << seed << " case " << n << " answer " << answer;
        }
    }
}

}  // namespace
}  // namespace brisela
