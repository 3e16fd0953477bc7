// brisela say run as a user runs it, on the build's demo voice and on demo
// voices of each coding made by build-voice (the Windows builds' SILK one by
// the Linux build's): the WAV it writes against the utterance it prints, the
// four codings against each other, and bad input.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "tools/testhost/host_os.h"
#include "tools/wav/wav_file.h"

namespace brisela {
namespace {

using nlohmann::json;

// The README's example sentence (tests/CMakeLists.txt): a comma break, a
// question, most phone classes.
const char kSentence[] = BRISELA_SAY_SENTENCE;

std::string build_dir() {
    const char* dir = std::getenv("BRISELA_BUILD_DIR");
    return dir ? dir : BRISELA_BUILD_DIR;
}
std::string tool(const char* name) { return testhost::quote_argument(testhost::program_path(build_dir(), name)); }
std::string q(const std::string& s) { return testhost::quote_argument(s); }

struct Spoken {
    testhost::CommandResult run;
    json doc;
    tools::WavAudio wav;
};

// say --json -o WAV TEXT with the given voice (none: the build's default).
Spoken say(const std::string& dir, const std::string& voice, const std::string& extra = "") {
    Spoken s;
    const std::string wav = dir + "/out.wav";
    s.run = testhost::run_command(tool("brisela") + " say --json" + (voice.empty() ? "" : " --voice " + q(voice)) +
                                      " " + extra + " -o " + q(wav) + " " + q(kSentence),
                                  testhost::ErrorStream::separate);
    if (s.run.status != 0) return s;
    s.doc = json::parse(s.run.out, nullptr, false);
    std::string error;
    EXPECT_TRUE(tools::read_wav(wav, &s.wav, &error)) << error;
    return s;
}

// 10 ms frame levels in dB (of a full-scale 1).
std::vector<double> envelope(const std::vector<std::int16_t>& s) {
    std::vector<double> out;
    for (std::size_t at = 0; at + 160 <= s.size(); at += 160) {
        double e = 0;
        for (std::size_t k = at; k < at + 160; ++k) e += double(s[k]) * s[k];
        out.push_back(10 * std::log10(e / 160 / (32768.0 * 32768.0) + 1e-12));
    }
    return out;
}

TEST(SayCommand, TheWavHoldsTheUtteranceItPrints) {
    testhost::ScratchDir dir("say_command_test");
    Spoken s = say(dir.path(), "");
    ASSERT_EQ(s.run.status, 0) << s.run.err;
    ASSERT_TRUE(s.doc.is_object()) << s.run.out;
    const json& sentence = s.doc["sentences"][0];
    const json& segments = sentence["segments"];
    const int rate = s.doc["sample_rate_hz"];
    EXPECT_EQ(s.wav.rate_hz, rate);

    // Length: the sum of the segment durations, within one pitch period (at 150 Hz) per join.
    // (Times are milliseconds with the unit in the field name, as in every command's JSON.)
    double sum = 0;
    for (const json& g : segments) sum += g["duration_ms"].get<double>() / 1000;
    EXPECT_NEAR(sum, segments.back()["end_ms"].get<double>() / 1000, 1e-4);
    const double joins = double(sentence["units"].size());
    EXPECT_NEAR(double(s.wav.samples.size()), sum * rate, joins * rate / 150.0);

    // No sample clipped.
    const auto [lo, hi] = std::minmax_element(s.wav.samples.begin(), s.wav.samples.end());
    EXPECT_GT(*lo, -32767);
    EXPECT_LT(*hi, 32767);
    EXPECT_GT(*hi, 3000) << "speech, not near silence";

    // No silence longer than its pauses: every run of silent 10 ms frames
    // (below -60 dB) lasts at most as long as the pauses it covers, and a stop
    // closure (0.12 s) besides.
    std::vector<double> level = envelope(s.wav.samples);
    for (std::size_t k = 0; k < level.size();) {
        if (level[k] > -60) {
            ++k;
            continue;
        }
        std::size_t from = k;
        while (k < level.size() && level[k] <= -60) ++k;
        const double a = from * 0.01, b = k * 0.01;
        double paused = 0;
        for (const json& g : segments) {
            if (g["name"] != "pau") continue;
            paused += std::max(0.0, std::min(b, g["end_ms"].get<double>() / 1000) -
                                        std::max(a, g["start_ms"].get<double>() / 1000));
        }
        EXPECT_LE(b - a, paused + 0.12) << "silence from " << a << " s to " << b << " s";
    }

    // Every diphone found in the demo database: no gap, no substitute.
    EXPECT_EQ(sentence["gap_count"], 0);
    for (const json& u : sentence["units"]) {
        EXPECT_FALSE(u["unit"].is_null()) << u["diphone"];
        EXPECT_FALSE(u["substitute"].get<bool>()) << u["diphone"];
        EXPECT_EQ(u["stored"], u["diphone"]);
    }
    // The phrases and their tones as the language gives them.
    ASSERT_EQ(sentence["phrases"].size(), 2u);
    EXPECT_EQ(sentence["phrases"][0]["endtone"], "L*");
    EXPECT_EQ(sentence["phrases"][1]["endtone"], "L");
}

struct CodingCase {
    const char* id;
    int codec;
    double max_mean_db;  // mean level difference from the 16-bit voice over speech frames
    const char* note;
};

const CodingCase kCodings[] = {
    {"coding.8", 8, 3.0, "Vorbis"},
    {"coding.12", 12, 3.0, "scrambled Vorbis"},
    {"coding.14", 14, 4.0, "scrambled SILK (the reference package encodes at build time)"},
};

// The sentence spoken by a demo voice of the sentence's diphones in one coding,
// built here by build-voice. The Windows builds take the SILK one that the
// Linux build made (its encoder runs under node on the build machine only).
Spoken say_in_coding(const std::string& dir, int codec) {
    std::string voice = dir + "/v" + std::to_string(codec) + "/";
    bool built_here = true;
#ifdef BRISELA_LINUX_SILK_VOICE
    if (codec == 14) {
        voice = BRISELA_LINUX_SILK_VOICE;
        built_here = false;
    }
#endif
    if (built_here) {
        testhost::CommandResult b = testhost::run_command(tool("build-voice") + " formant --codec " +
                                                          std::to_string(codec) + " --for " + q(kSentence) + " " +
                                                          q(voice));
        EXPECT_EQ(b.status, 0) << b.out;
    }
    Spoken s = say(dir, voice);
    EXPECT_EQ(s.run.status, 0) << s.run.err;
    EXPECT_EQ(s.doc["codec"], codec);
    EXPECT_EQ(s.doc["sentences"][0]["gap_count"], 0);
    return s;
}

class Codings : public testing::TestWithParam<CodingCase> {
protected:
    static void SetUpTestSuite() {
        dir_ = new testhost::ScratchDir("say_codings_test");
        raw_ = new Spoken(say_in_coding(dir_->path(), 2));
    }
    static void TearDownTestSuite() {
        delete raw_;
        delete dir_;
    }
    static testhost::ScratchDir* dir_;
    static Spoken* raw_;
};
testhost::ScratchDir* Codings::dir_ = nullptr;
Spoken* Codings::raw_ = nullptr;

TEST_P(Codings, EnergyEnvelopesAgreeWithTheRawCoding) {
    const CodingCase& c = GetParam();
#ifdef BRISELA_LINUX_SILK_VOICE
    if (c.codec == 14 && !std::filesystem::exists(BRISELA_LINUX_SILK_VOICE))
        GTEST_SKIP() << "no SILK voice of the Linux build at " BRISELA_LINUX_SILK_VOICE
                        " (scripts/build.sh 64 makes it when scripts/silk-material.sh has installed silk-wasm)";
#else
    if (c.codec == 14 && !std::filesystem::exists(std::string(BRISELA_SOURCE_DIR) +
                                                  "/tests/material/node_modules/silk-wasm/package.json"))
        GTEST_SKIP() << "no silk-wasm package (scripts/silk-material.sh installs it)";
#endif
    ASSERT_EQ(raw_->run.status, 0);
    const Spoken voices[2] = {*raw_, say_in_coding(dir_->path(), c.codec)};
    ASSERT_EQ(voices[1].run.status, 0);
    ASSERT_EQ(voices[0].wav.samples.size(), voices[1].wav.samples.size()) << c.id;
    std::vector<double> a = envelope(voices[0].wav.samples), b = envelope(voices[1].wav.samples);
    const double loudest = *std::max_element(a.begin(), a.end());
    double sum = 0, sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    int n = 0;
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (a[k] < loudest - 30) continue;  // speech frames
        sum += std::abs(a[k] - b[k]);
        sa += a[k], sb += b[k], saa += a[k] * a[k], sbb += b[k] * b[k], sab += a[k] * b[k];
        ++n;
    }
    ASSERT_GT(n, 100);
    EXPECT_LT(sum / n, c.max_mean_db) << c.id << ": " << c.note;
    const double r = (n * sab - sa * sb) / std::sqrt((n * saa - sa * sa) * (n * sbb - sb * sb));
    EXPECT_GT(r, 0.9) << c.id << ": the envelopes rise and fall together";
}

INSTANTIATE_TEST_SUITE_P(Table, Codings, testing::ValuesIn(kCodings),
                         [](const auto& p) { return "codec" + std::to_string(p.param.codec); });

TEST(SayCommand, PitchMarksFoundOnTheFlyGiveTheSameUtterance) {
    testhost::ScratchDir dir("say_marks_test");
    std::string voice = dir.path() + "/fly/";
    testhost::CommandResult b = testhost::run_command(tool("build-voice") + " formant --pitchmarks-on-fly --for " +
                                                      q(kSentence) + " " + q(voice));
    ASSERT_EQ(b.status, 0) << b.out;
    Spoken fly = say(dir.path(), voice);
    ASSERT_EQ(fly.run.status, 0) << fly.run.err;
    EXPECT_EQ(fly.doc["pitchmarks_on_fly"], true);
    Spoken stored = say(dir.path(), "");
    ASSERT_EQ(stored.run.status, 0) << stored.run.err;
    ASSERT_EQ(fly.wav.samples.size(), stored.wav.samples.size());
    std::vector<double> a = envelope(stored.wav.samples), f = envelope(fly.wav.samples);
    double loudest = *std::max_element(a.begin(), a.end()), sum = 0;
    int n = 0;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (a[k] > loudest - 30) sum += std::abs(a[k] - f[k]), ++n;
    EXPECT_LT(sum / n, 3.0);
}

TEST(SayCommand, StandardOutputAndAnotherRate) {
    testhost::ScratchDir dir("say_stdout_test");
    testhost::CommandResult r = testhost::run_command(tool("brisela") + " say --rate 22050 -o - " + q(kSentence),
                                                      testhost::ErrorStream::separate);
    ASSERT_EQ(r.status, 0) << r.err;
    tools::WavAudio wav;
    std::string error;
    ASSERT_TRUE(tools::decode_wav(std::vector<std::uint8_t>(r.out.begin(), r.out.end()), &wav, &error)) << error;
    EXPECT_EQ(wav.rate_hz, 22050);
    Spoken native = say(dir.path(), "");
    ASSERT_EQ(native.run.status, 0);
    EXPECT_NEAR(double(wav.samples.size()), native.wav.samples.size() * 22050.0 / native.wav.rate_hz, 2.0);
}

struct BadCase {
    const char* id;
    std::string args;   // after "say"; OUT is the output file in a scratch directory
    int status;
    const char* message;  // part of standard error
    const char* note;
};

TEST(SayCommand, BadInputFailsClearlyAndWritesNoFile) {
    testhost::ScratchDir dir("say_bad_test");
    const std::string out = dir.path() + "/out.wav";
    const std::string blank = dir.path() + "/blank.txt";
    std::ofstream(blank) << " \n\t\n ";
    const BadCase cases[] = {
        {"bad.1", "-o OUT " + q(""), 2, "no text to speak", "empty text"},
        {"bad.2", "-f " + q(blank) + " -o OUT", 2, "no text to speak", "a file of whitespace"},
        {"bad.3", "--voice " + q(dir.path() + "/none") + " -o OUT Hola.", 1, "cannot use the voice database",
         "a missing database"},
        {"bad.4", "-o " + q(dir.path() + "/no/such/dir/out.wav") + " Hola.", 1, "cannot write", "an unwritable output"},
        {"bad.5", "-f " + q(dir.path() + "/none.txt") + " -o OUT", 1, "cannot read", "a missing text file"},
        {"bad.6", "--rate 100 -o OUT Hola.", 2, "--rate", "a rate out of range"},
        {"bad.7", "--lang fr-FR -o OUT Hola.", 2, "--lang", "another language"},
        {"bad.8", "--bogus -o OUT Hola.", 2, "unknown option", "an unknown option"},
        {"bad.9", "--json -o - Hola.", 2, "standard output", "two things on standard output"},
    };
    for (const BadCase& c : cases) {
        std::string args = c.args;
        for (std::size_t at; (at = args.find("OUT")) != std::string::npos;) args.replace(at, 3, q(out));
        testhost::CommandResult r =
            testhost::run_command(tool("brisela") + " say " + args, testhost::ErrorStream::separate);
        EXPECT_EQ(r.status, c.status) << c.id << ": " << c.note << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.id << ": " << r.err;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.id << ": a failed run leaves no WAV";
        EXPECT_FALSE(std::filesystem::exists(out + ".part")) << c.id;
        std::filesystem::remove(out);
    }
}

}  // namespace
}  // namespace brisela
