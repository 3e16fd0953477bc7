// The command-line tools of the voice: `voxdb units` writes a database of
// encoded units, `brisela voxdb` describes it, `brisela unit` decodes a block
// through the installed codec functions into a WAV file, and `brisela graph`
// prints the candidates of a phone sequence.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/voice/codec_fixtures.h"
#include "tools/testhost/host_os.h"
#include "tools/testhost/testhost.h"

namespace brisela {
namespace {
using voxtest::Bytes;

std::string tool(const char* name) { return testhost::program_path(BRISELA_BUILD_DIR, name); }

// Runs a command line; answers its exit status and standard output.
int run(const std::string& command, std::string* output) {
    testhost::CommandResult r = testhost::run_command(command);
    *output = r.out;
    return r.status;
}

// Both tests share one input: 3000 generated samples written as raw 16-bit PCM, and a database
// path laid out so that a tool given the directory alone can find the file.
class UnitTools : public testing::Test {
protected:
    void SetUp() override {
        // The skip comes before dir_ is set. GoogleTest still runs TearDown after a skipped SetUp,
        // and the empty dir_ keeps it from removing anything.
        if (!std::filesystem::exists(tool("brisela")) || !std::filesystem::exists(tool("voxdb")) ||
            !std::filesystem::exists(std::string(BRISELA_BUILD_DIR) + "/" + testhost::kPluginFileName))
            GTEST_SKIP() << "the tools are not built";
        dir_ = voxtest::scratch_path("tools");
        // Tools run with `--voice dir_` build the rest of the path themselves, so these directory
        // and file names must agree with the voice's own path rule.
        std::filesystem::create_directories(dir_ + "/vox_es_brisela/1461204773");
        db_ = dir_ + "/vox_es_brisela/1461204773/vox_es_brisela22v";
        samples_ = voxtest::test_signal(3000, 9);
        Bytes raw;
        for (std::int16_t s : samples_) {
            // Low byte first, whatever the host's byte order: -2 is 0xFFFE and goes out as FE FF.
            raw.push_back(std::uint8_t(s & 0xFF));
            raw.push_back(std::uint8_t((s >> 8) & 0xFF));
        }
        std::FILE* f = std::fopen((dir_ + "/in.raw").c_str(), "wb");
        std::fwrite(raw.data(), 1, raw.size(), f);
        std::fclose(f);
    }
    void TearDown() override {
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    std::string dir_, db_;
    std::vector<std::int16_t> samples_;
};

TEST_F(UnitTools, Pcm16DatabaseDescribedAndDecoded) {
    std::string out;
    ASSERT_EQ(run(tool("voxdb") + " units --codec 2 --diphones pau-a,a-s,s-pau " + db_ + " " + dir_ + "/in.raw", &out),
              0)
        << out;
    // The first output line names the block as offset:size, the form `--block` takes below.
    std::string block = out.substr(0, out.find('\n'));
    // A 104-byte header and 7 directory entries of 12 bytes give offset 188; 2 + 2 + 3000 * 2
    // bytes give size 6004.
    EXPECT_EQ(block, "188:6004") << "u16 n, one end, 3000 samples after the header and a 7-entry directory";

    ASSERT_EQ(run(tool("brisela") + " voxdb " + db_, &out), 0) << out;
    EXPECT_NE(out.find("codec        2 (pcm16)"), std::string::npos) << out;
    EXPECT_NE(out.find("identity     1461204773"), std::string::npos) << out;
    EXPECT_NE(out.find("diphones: 3, first \"a-s\", last \"s-pau\""), std::string::npos) << out;
    EXPECT_NE(out.find("\"content\" at 1"), std::string::npos) << out;
    EXPECT_NE(out.find("id  1  offset        188  size       6004"), std::string::npos) << out;

    std::string wav = dir_ + "/out.wav";
    ASSERT_EQ(run(tool("brisela") + " unit --voice " + dir_ + " --block " + block + " --skip 10 --count 100 " + wav,
                  &out),
              0)
        << out;
    Bytes w;
    ASSERT_TRUE(voxtest::read_file(wav, &w));
    // 100 samples of 2 bytes follow the 44-byte WAV header. pcm16 keeps samples exactly, so they
    // can be compared value by value from input sample 10 on.
    ASSERT_EQ(w.size(), 44u + 200u);
    EXPECT_EQ(std::string(w.begin(), w.begin() + 4), "RIFF");
    // Two of the rate's bytes are enough, since 22050 is below 65536.
    EXPECT_EQ(w[24] | (w[25] << 8), 22050 & 0xFFFF);
    for (int k = 0; k < 100; ++k)
        ASSERT_EQ(std::int16_t(w[44 + 2 * k] | (w[45 + 2 * k] << 8)), samples_[10 + std::size_t(k)]) << k;

    EXPECT_NE(run(tool("brisela") + " unit --voice " + dir_ + " --block 188:999999 " + wav, &out), 0)
        << "a block past the mapping";

    ASSERT_EQ(run(tool("brisela") + " graph --voice " + dir_ + " pau a s pau", &out), 0) << out;
    EXPECT_NE(out.find("3 candidates for 4 phones"), std::string::npos) << out;
    // Entry 0 is the place of a-s in the sorted index, not in the phone sequence; the join follows
    // its second phone, s.
    EXPECT_NE(out.find("a-s        entry    0  join conc_cost_unvoiced"), std::string::npos) << out;
}

TEST_F(UnitTools, ScrambledVorbisDatabaseDecodes) {
    std::string out;
    ASSERT_EQ(run(tool("voxdb") + " units --codec 12 --quality -0.1 " + db_ + " " + dir_ + "/in.raw", &out), 0)
        << out;
    std::string block = out.substr(0, out.find('\n'));
    ASSERT_EQ(run(tool("brisela") + " voxdb " + db_, &out), 0) << out;
    EXPECT_NE(out.find("codec        12 (vorbis_xor)"), std::string::npos) << out;
    std::string wav = dir_ + "/out.wav";
    ASSERT_EQ(run(tool("brisela") + " unit --voice " + dir_ + " --block " + block + " --count 3000 " + wav, &out), 0)
        << out;
    Bytes w;
    ASSERT_TRUE(voxtest::read_file(wav, &w));
    // Vorbis is lossy, so the length is checked and not the samples.
    ASSERT_EQ(w.size(), 44u + 6000u);
}

}  // namespace
}  // namespace brisela
