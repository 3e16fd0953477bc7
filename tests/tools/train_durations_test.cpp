// train-durations run as a voice builder runs it, on tiny material made
// here: label files rejected with the phone expected and the phone found,
// the same files accepted through --phone-map, compressed manual pages read
// through zlib whatever their names hold, and outputs checked before any
// training. Skipped where the trainer is not built (the Windows builds).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/testhost/host_os.h"

namespace brisela {
namespace {

// Each test writes its material into a scratch directory, runs the built program as a child
// process and judges it by its exit status and what it prints on standard error. The helpers quote
// paths, write files and pack gzip data without a compressor; the fixture finds the program and
// skips the test when it is absent. BRISELA_BUILD_DIR in the environment takes precedence over the
// directory compiled in.
std::string build_dir() {
    const char* dir = std::getenv("BRISELA_BUILD_DIR");
    return dir ? dir : BRISELA_BUILD_DIR;
}
// Everything that goes into a command line as a path must pass through here, as the command is a
// single string.
std::string q(const std::string& s) { return testhost::quote_argument(s); }

// Missing parent directories are made first. The stream is a temporary, closed at the end of its
// statement, so the bytes are on file before the program is started; binary mode keeps them as
// given.
void write(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A gzip member holding the bytes in one stored (uncompressed) deflate block.
std::string gzip_stored(const std::string& data) {
    // The table for the CRC-32 that gzip uses, in its bit-reversed form: entry n is the remainder
    // of the single byte n.
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    // The register starts with all bits set and is inverted at the end, as the format requires; a
    // reader that checks the sum would otherwise reject the file.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : data) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    crc ^= 0xFFFFFFFFu;
    auto le32 = [](std::uint32_t v) {
        return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
    };
    // A stored block has a 16-bit length, so the data must be no longer than 65535 bytes.
    const std::uint16_t n = std::uint16_t(data.size());
    // The length is given because the header contains zero bytes, at which a plain literal would
    // end.
    std::string out = std::string("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    out += '\x01';  // the last block, stored
    // The length, low byte first, then its complement: 300 is 0x012C and gives 2C 01 D3 FE.
    out += {char(n & 0xFF), char(n >> 8), char(~n & 0xFF), char((~n >> 8) & 0xFF)};
    return out + data + le32(crc) + le32(std::uint32_t(data.size()));
}

class TrainDurations : public testing::Test {
protected:
    // A skip in SetUp also keeps the test's body from running.
    void SetUp() override {
        if (!std::filesystem::exists(testhost::program_path(build_dir(), "train-durations")))
            GTEST_SKIP() << "train-durations is not built here (the Windows builds leave it out)";
    }
    // Standard error is kept apart from standard output, so the messages are searched without the
    // JSON in between.
    testhost::CommandResult train(const std::string& args) {
        return testhost::run_command(q(testhost::program_path(build_dir(), "train-durations")) + " " + args,
                                     testhost::ErrorStream::separate);
    }
    // gtest makes a new fixture for each test, so no test sees another's files.
    testhost::ScratchDir dir_{"train_durations_test"};
};

struct LabelCase {
    const char* id;
    const char* labels;     // the phones of "Hola." as an aligner wrote them
    const char* phone_map;  // a --phone-map file, or none
    int status;
    const char* message;    // part of standard error
    const char* note;
    // Last and with a default, so that only the case about a bad byte has to give one.
    const char* transcript = "Hola.\n";
};

// Pauses are skipped in counting: in labels.2 "o" is phone 1 and "L" phone 2, and labels.4 has two
// phones against three. In labels.3 the map puts the aligner's name first and needs no line for
// "sil". The bad byte of labels.6 is at 2 because bytes count from 0.
const LabelCase kLabels[] = {
    {"labels.1", "pau o l a pau", nullptr, 0, "label files aligned: 1 of 1", "the front end's own phones"},
    {"labels.2", "pau o L a pau", nullptr, 1,
     "phone 2 (pauses not counted) is 'L' where the front end has 'l'; the file is left out",
     "was only 'the phones differ'"},
    {"labels.3", "sil O L A sil", "O o\nL l\n# a comment\nA a\n", 0, "label files aligned: 1 of 1",
     "another phone set, mapped"},
    {"labels.4", "pau o l pau", nullptr, 1, "2 phones (pauses not counted) where the front end has 3, the next 'a'",
     "a phone missing"},
    {"labels.5", "pau o l a pau", "O o extra\n", 1, ": a line is 'THEIRS OURS'", "a map line of three fields"},
    {"labels.6", "pau o l a pau", nullptr, 1, "take.txt: invalid UTF-8 at byte 2",
     "a byte that is not UTF-8 was read as '?'", "Ho\xFFla.\n"},
};

TEST_F(TrainDurations, LabelFilesAreMatchedPhoneByPhone) {
    for (const LabelCase& c : kLabels) {
        // A directory per case, so a run finds only its own take.
        const std::string labels = dir_.path() + "/" + c.id;
        std::string lab;
        double end = 0;
        std::string phones = c.labels;
        for (std::size_t at = 0; at < phones.size();) {
            std::size_t space = phones.find(' ', at);
            if (space == std::string::npos) space = phones.size();
            // Every phone lasts 0.08 s and a line gives its end: "0.080000 pau", then "0.160000
            // o".
            end += 0.08;
            lab += std::to_string(end) + " " + phones.substr(at, space - at) + "\n";
            at = space + 1;
        }
        write(labels + "/take.lab", lab);
        write(labels + "/take.txt", c.transcript);
        std::string args = "--labels " + q(labels);
        if (c.phone_map) {
            // Written beside the label directory, not in it.
            write(labels + ".map", c.phone_map);
            args += " --phone-map " + q(labels + ".map");
        }
        const testhost::CommandResult r = train(args + " --json");
        EXPECT_EQ(r.status, c.status) << c.id << ": " << c.note << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.id << ": " << c.note << "\n" << r.err;
    }
}

TEST_F(TrainDurations, CompressedManualPagesAreReadWhateverTheirNames) {
    // The paragraph break in the page makes the two texts counted below.
    const std::string page = ".TH PRUEBA 1\n.SH NOMBRE\nEl perro de San Roque no tiene rabo porque se lo han cortado.\n"
                             ".PP\nLa casa de la esquina es blanca y la puerta de la casa es azul.\n";
    // Quotes of both kinds, spaces and $(x) would each be changed or acted on by a shell that was
    // handed the name unquoted.
    write(dir_.path() + "/man/man1/it's \"odd\" $(x).1.gz", gzip_stored(page));
    const testhost::CommandResult r = train("--man " + q(dir_.path() + "/man") + " --json");
    ASSERT_EQ(r.status, 0) << r.err << "\n(a quote in the name broke the shell pipe it was read through)";
    EXPECT_NE(r.err.find("man: 2 texts"), std::string::npos) << r.err;
}

TEST_F(TrainDurations, OutputsAreCheckedBeforeTraining) {
    // A plain file: no path below it can be created, so both outputs are bound to fail.
    write(dir_.path() + "/afile", "");
    write(dir_.path() + "/fortunes/texts", "El perro de San Roque no tiene rabo.\n%\n");
    for (const std::string& args : {"--out " + q(dir_.path() + "/afile/tree.h"),
                                    "--write-labels " + q(dir_.path() + "/afile/labels")}) {
        const testhost::CommandResult r = train("--fortunes " + q(dir_.path() + "/fortunes") + " " + args);
        EXPECT_EQ(r.status, 1) << args;
        // rfind from position 0 matches only at the very start, so any progress line printed
        // before the error fails the test.
        EXPECT_EQ(r.err.rfind("train-durations: cannot", 0), 0u) << args << ": the first line, before any work\n" << r.err;
    }
}

}  // namespace
}  // namespace brisela
