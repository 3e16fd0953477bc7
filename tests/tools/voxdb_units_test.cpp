// The voice database writer's units from sound files, round trip: a WAV
// file (written with the tools' WAV library) becomes a unit of each coding
// with `voxdb units`, `brisela unit` decodes its block through the plug-in's
// codec functions into a WAV file again, and the two are compared. Codec 14
// takes a SILK stream of the test material, which must decode to the
// reference decoder's samples exactly. Rates that differ are refused unless
// --resample converts them; `voxdb list` lists the blocks of a voice.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/silk_stream.h"
#include "tools/testhost/host_os.h"
#include "tools/wav/wav_file.h"

namespace brisela {
namespace {

std::string build_dir() {
    const char* dir = std::getenv("BRISELA_BUILD_DIR");
    return dir ? dir : BRISELA_BUILD_DIR;
}
std::string tool(const char* name) { return testhost::quote_argument(testhost::program_path(build_dir(), name)); }
std::string q(const std::string& s) { return testhost::quote_argument(s); }

// A sweep from 200 to 2000 Hz with a louder middle: speech-like levels, no silence.
std::vector<std::int16_t> sweep(std::size_t n, int rate_hz) {
    std::vector<std::int16_t> s(n);
    double phase = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const double t = double(k) / double(n);
        phase += 2 * M_PI * (200.0 + 1800.0 * t) / rate_hz;
        s[k] = std::int16_t(std::lround((4000.0 + 6000.0 * std::sin(M_PI * t)) * std::sin(phase)));
    }
    return s;
}

// Signal to error ratio in dB of b against a over the first n samples.
double snr_db(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b, std::size_t n) {
    double signal = 0, error = 0;
    for (std::size_t k = 0; k < n; ++k) {
        signal += double(a[k]) * a[k];
        error += (double(a[k]) - b[k]) * (double(a[k]) - b[k]);
    }
    return 10 * std::log10(signal / std::max(error, 1.0));
}

struct Written {
    testhost::CommandResult run;
    nlohmann::json doc;  // voxdb units --json
};

// voxdb units --json ARGS DB INPUT.
Written write_units(const std::string& args, const std::string& db, const std::string& input) {
    Written w;
    w.run = testhost::run_command(tool("voxdb") + " units --json " + args + " " + q(db) + " " + q(input),
                                  testhost::ErrorStream::separate);
    if (w.run.status == 0) w.doc = nlohmann::json::parse(w.run.out, nullptr, false);
    return w;
}

// The unit's samples through `brisela unit`.
bool decode_unit(const std::string& db, const nlohmann::json& unit, const std::string& wav, tools::WavAudio* out) {
    const std::string block = std::to_string(unit["block"]["offset_bytes"].get<std::uint64_t>()) + ":" +
                              std::to_string(unit["block"]["length_bytes"].get<std::uint64_t>());
    const testhost::CommandResult r = testhost::run_command(
        tool("brisela") + " unit --voice " + q(db) + " --block " + block + " " + q(wav), testhost::ErrorStream::separate);
    EXPECT_EQ(r.status, 0) << r.err;
    std::string error;
    return r.status == 0 && tools::read_wav(wav, out, &error);
}

struct CodingCase {
    const char* id;
    int codec;
    int rate_hz;
    double min_snr_db;  // of the decoded unit (after its skip) against the WAV input
    const char* note;
};

const CodingCase kCodings[] = {
    {"wav.2", 2, 22050, 100, "16-bit PCM: exact (the WAV header is not stored as samples)"},
    {"wav.8", 8, 22050, 10, "Vorbis at quality 0.5"},
    {"wav.12", 12, 22050, 10, "scrambled Vorbis at quality 0.5"},
    {"wav.14", 14, 16000, 6, "SILK from the reference encoder under node (observed 11.7 dB)"},
};

std::ostream& operator<<(std::ostream& os, const CodingCase& c) { return os << c.id; }

class WavRoundTrip : public testing::TestWithParam<CodingCase> {};

TEST_P(WavRoundTrip, DecodesToTheInput) {
    const CodingCase& c = GetParam();
#ifdef _WIN32
    if (c.codec == 14) GTEST_SKIP() << "the SILK encoder runs under node on the build machine only";
#endif
    if (c.codec == 14 && !std::filesystem::exists(std::string(BRISELA_SOURCE_DIR) +
                                                  "/tests/material/node_modules/silk-wasm/package.json"))
        GTEST_SKIP() << "no silk-wasm package (scripts/silk-material.sh installs it)";
    testhost::ScratchDir dir("voxdb_units_test");
    const std::vector<std::int16_t> input = sweep(4000, c.rate_hz);
    std::string error;
    ASSERT_TRUE(tools::write_wav(dir.path() + "/in.wav", input, c.rate_hz, &error)) << error;
    const std::string db = dir.path() + "/units.db";
    const Written w = write_units("--codec " + std::to_string(c.codec) + " --quality 0.5", db, dir.path() + "/in.wav");
    ASSERT_EQ(w.run.status, 0) << c.id << ": " << w.run.err;
    EXPECT_EQ(w.doc["sample_rate_hz"], c.rate_hz) << c.id << ": the rate of the WAV file";
    const nlohmann::json& unit = w.doc["units"][0];
    EXPECT_EQ(unit["sample_count"], input.size()) << c.id;
    if (c.codec == 2) {
        EXPECT_EQ(unit["block"]["length_bytes"], 4 + 2 * input.size()) << c.id << ": one part end and the samples only";
    }
    tools::WavAudio decoded;
    ASSERT_TRUE(decode_unit(db, unit, dir.path() + "/out.wav", &decoded)) << c.id;
    EXPECT_EQ(decoded.rate_hz, c.rate_hz);
    // The coding's lead and delay (SILK) come first.
    const std::size_t skip = unit["skip_samples"].get<std::size_t>();
    ASSERT_GE(decoded.samples.size(), skip + input.size()) << c.id;
    decoded.samples.erase(decoded.samples.begin(), decoded.samples.begin() + long(skip));
    if (c.codec == 2) {
        EXPECT_EQ(decoded.samples, input) << c.id;
    }
    EXPECT_GE(snr_db(input, decoded.samples, input.size()), c.min_snr_db) << c.id << ": " << c.note;
}

INSTANTIATE_TEST_SUITE_P(Table, WavRoundTrip, testing::ValuesIn(kCodings),
                         [](const auto& p) { return "codec" + std::to_string(p.param.codec); });

// Codec 14 from a SILK stream of the test material: the unit decodes to the
// reference decoder's samples of that stream, exactly. The reference tool's
// look-ahead drops the stream's payloads 2 and 3 (and ends with two concealed
// frames), so the stream written here holds the payloads it decoded.
TEST(WavRoundTripSilk, StreamDecodesToTheReference) {
    const std::string material = std::string(BRISELA_SOURCE_DIR) + "/tests/material/out/";
    const std::string stream = material + "chirp_16000.silk", reference = material + "chirp_16000_to_16000.pcm";
    std::vector<std::uint8_t> whole, pcm;
    std::vector<std::vector<std::uint8_t>> payloads;
    if (!tools::read_file_bytes(stream, whole) || !tools::read_file_bytes(reference, pcm) ||
        !tools::split_silk_stream(whole, payloads) || payloads.size() < 4)
        GTEST_SKIP() << "no SILK test material (scripts/test-material.sh makes it)";
    testhost::ScratchDir dir("voxdb_units_silk");
    std::string kept = "#!SILK_V3";
    for (std::size_t k = 0; k < payloads.size(); ++k) {
        if (k == 2 || k == 3) continue;
        kept += char(payloads[k].size() & 0xFF);
        kept += char(payloads[k].size() >> 8);
        kept.append(payloads[k].begin(), payloads[k].end());
    }
    std::ofstream(dir.path() + "/in.silk", std::ios::binary) << kept;
    const std::string db = dir.path() + "/units.db";
    const Written w = write_units("--codec 14 --rate 16000", db, dir.path() + "/in.silk");
    ASSERT_EQ(w.run.status, 0) << w.run.err;
    tools::WavAudio decoded;
    ASSERT_TRUE(decode_unit(db, w.doc["units"][0], dir.path() + "/out.wav", &decoded));
    const std::size_t frames = payloads.size() - 2, frame_samples = 320;
    ASSERT_LE(decoded.samples.size(), frames * frame_samples) << "nothing past the unit's frames";
    ASSERT_GT(decoded.samples.size(), (frames - 1) * frame_samples) << "the unit's own length, its last frame's sound";
    ASSERT_GE(pcm.size(), 2 * decoded.samples.size());
    for (std::size_t k = 0; k < decoded.samples.size(); ++k)
        ASSERT_EQ(decoded.samples[k], std::int16_t(pcm[2 * k] | (pcm[2 * k + 1] << 8)))
            << "sample " << k << " (frame " << k / frame_samples << ")";
}

struct RateCase {
    const char* id;
    const char* args;
    int status;
    const char* message;   // part of standard error
    std::size_t samples;   // of the unit when written
    const char* note;
};

const RateCase kRates[] = {
    {"rate.1", "--codec 2 --rate 22050", 1, "is at 44100 Hz, the database at 22050 Hz (--resample", 0,
     "another rate is refused, never stored at the wrong speed"},
    {"rate.2", "--codec 2 --rate 22050 --resample", 0, "", 2000, "converted to the database's rate"},
    {"rate.3", "--codec 2", 0, "", 4000, "without --rate the database takes the WAV file's rate"},
};

TEST(VoxdbUnits, RatesOtherThanTheDatabasesAreRefusedOrResampled) {
    testhost::ScratchDir dir("voxdb_units_rates");
    std::string error;
    ASSERT_TRUE(tools::write_wav(dir.path() + "/in.wav", sweep(4000, 44100), 44100, &error)) << error;
    for (const RateCase& c : kRates) {
        const Written w = write_units(c.args, dir.path() + "/" + c.id + ".db", dir.path() + "/in.wav");
        EXPECT_EQ(w.run.status, c.status) << c.id << ": " << c.note << "\n" << w.run.err;
        EXPECT_NE(w.run.err.find(c.message), std::string::npos) << c.id << ": " << w.run.err;
        if (c.status == 0) {
            EXPECT_EQ(w.doc["units"][0]["sample_count"], c.samples) << c.id << ": " << c.note;
        }
    }
}

// voxdb list: every diphone of a voice with its blocks, and a block it lists
// decodes to the unit's own length through brisela unit.
TEST(VoxdbList, ListsTheBlocksThatBriselaUnitDecodes) {
    testhost::ScratchDir dir("voxdb_list_test");
    const std::string voice = dir.path() + "/v.db";
    const testhost::CommandResult b =
        testhost::run_command(tool("build-voice") + " formant --codec 12 --only pau-a,a-pau " + q(voice));
    ASSERT_EQ(b.status, 0) << b.out;
    const testhost::CommandResult l =
        testhost::run_command(tool("voxdb") + " list --json " + q(voice), testhost::ErrorStream::separate);
    ASSERT_EQ(l.status, 0) << l.err;
    const nlohmann::json doc = nlohmann::json::parse(l.out, nullptr, false);
    ASSERT_TRUE(doc.is_object()) << l.out;
    EXPECT_EQ(doc["catalogue"], true);
    ASSERT_EQ(doc["diphones"].size(), 2u) << l.out;
    EXPECT_EQ(doc["diphones"][0]["name"], "a-pau");
    const nlohmann::json& unit = doc["diphones"][0]["units"][0];
    tools::WavAudio decoded;
    ASSERT_TRUE(decode_unit(voice, unit, dir.path() + "/out.wav", &decoded));
    EXPECT_EQ(decoded.samples.size(),
              unit["skip_samples"].get<std::size_t>() + unit["sample_count"].get<std::size_t>())
        << "the unit's own length (it was 5 s of samples by default)";
    const testhost::CommandResult text = testhost::run_command(tool("voxdb") + " list " + q(voice));
    EXPECT_EQ(text.out.substr(0, text.out.find('\n')), "diphone        unit  block                  samples  duration ms");
}

}  // namespace
}  // namespace brisela
