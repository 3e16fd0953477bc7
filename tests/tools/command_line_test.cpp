// Every command of the tools run as a user runs it, against the one option
// parser's rules: --help and -h (usage on standard output, status 0), an
// unknown option and a malformed number (one line, status 2), empty text
// (status 2), text that is not UTF-8 (status 1 with its byte offset), text
// from standard input and from a file, and an output that cannot be written
// (status 1). Each row checks the exit status and the first line of the
// stream that carries the answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/testhost/host_os.h"

namespace brisela {
namespace {

// Runs the built command-line programs as child processes and compares their exit status and
// output with what is expected. One scratch directory, filled once with small inputs and
// databases, serves a table of rows; each row's @NAME words are turned into paths there, both in
// the command line and in the expected messages. Rows share the output path @out, so it is removed
// before each run. Separate tests then walk a list of programs and subcommands for the common
// options, and, outside Windows, check output to a device link and to a full device.
std::string build_dir() {
    const char* dir = std::getenv("BRISELA_BUILD_DIR");
    // The environment variable wins over the path compiled in as a macro, so one test binary can
    // be pointed at another build. Only an unset variable falls back: one set to empty text gives
    // an empty path.
    return dir ? dir : BRISELA_BUILD_DIR;
}

enum class Stream { out, err };

// One row of the table, filled by position, so a field added or moved in the middle shifts the
// values of the rows. The last field, also, has a default and may be left out, as it is in nearly
// all the rows.
struct CliCase {
    // Becomes the test's name once its dots are underscores, so it must be unique and hold only
    // letters, digits, '_' and '.'.
    const char* id;
    const char* program;            // a program of the build
    std::vector<std::string> args;  // @NAME: a file of the fixture (see Fixture::path)
    const char* stdin_file;         // @NAME fed on standard input, or none
    int status;
    Stream stream;                  // where the first line is read
    // Compared as a prefix only: "brisela 1." accepts any release that starts so, and an empty
    // string would accept any line at all.
    const char* first_line;         // what that line begins with (@NAME: the fixture's path)
    // Printed when a check fails; no check depends on it.
    const char* note;
    const char* also = nullptr;     // more of the same stream, anywhere in it (@NAME as above)
};

// googletest prints a parameter through this operator; the id alone keeps a failure report
// readable where the whole struct would otherwise be dumped as bytes.
std::ostream& operator<<(std::ostream& os, const CliCase& c) { return os << c.id; }

// The files the rows name, made once: texts, a database of one unit, an
// empty SILK stream, and an output path under a regular file (which no
// system can create).
class Fixture {
public:
    // Order matters here: the text and sample files come first because the voxdb runs that follow
    // read them, and the voice directory is made before a database is written into it. The results
    // of the later runs are not looked at; a database that failed to appear shows up as a failure
    // of the rows that name it.
    Fixture() : dir_("command_line_test") {
        write("utf8.txt", "Hola, mundo.");
        // Counting from 0, "hola" takes bytes 0 to 3 and the space byte 4, so \xFF stands at 5,
        // the offset the utf8 rows expect. Changing the text before it means changing those rows
        // too.
        write("bad.txt", "hola \xFF mundo");  // not UTF-8 at byte 5
        // The file holds "ka.sa with its leading double quote, the X-SAMPA mark of primary stress,
        // which is why the rows expect a1 in the first syllable and a plain a in the second.
        write("xsampa.txt", "\"ka.sa");
        write("empty.silk", "#!SILK_V3");
        // The length is given because a string built from the literal alone would stop at the
        // first zero byte: 9 bytes of header plus 2 zero bytes make 11.
        write("damaged.silk", std::string("#!SILK_V3\0\0", 11));  // one payload of 0 bytes
        write("afile", "");
        std::string raw;
        // Braces make a string of exactly two characters, the low byte k and a zero high byte, so
        // the file is 100 little-endian 16-bit samples with the values 0 to 99, 200 bytes in all.
        // Parentheses would mean k copies of a zero byte instead. Row num.6 asks for 101 samples
        // to go one past this length.
        for (int k = 0; k < 100; ++k) raw += std::string{char(k), 0};
        write("in.raw", raw);
        const std::string voxdb = testhost::quote_argument(testhost::program_path(build_dir(), "voxdb"));
        // Writes the one-unit database @db from @in.raw. Standard error is kept apart so that a
        // warning cannot end up in the text from which the block is cut.
        const testhost::CommandResult r = testhost::run_command(
            voxdb + " units --codec 2 " + testhost::quote_argument(path("@db")) + " " +
                testhost::quote_argument(path("@in.raw")),
            testhost::ErrorStream::separate);
        // The first line of the output is the unit's OFFSET:LENGTH, later passed to --block
        // through @block. If the command printed nothing, this is empty, and the row test stops on
        // that. Without a line feed, find gives npos and the whole output is taken.
        block_ = r.out.substr(0, r.out.find('\n'));
        // Databases the voice refuses without a word from its loader: another
        // identity, another name, and a voice directory whose only database
        // lies under another identity than the one the loader reads.
        std::filesystem::create_directories(path("@voices") + "/vox_es_brisela/7");
        // The same samples go into both files with identity 7. The first is named directly by the
        // rows; the second lies in the directory just created, where the path itself also carries
        // the 7, so a lookup under 1461204773 finds nothing.
        for (const std::string& out : {path("@otherid.db"), path("@voices") + "/vox_es_brisela/7/vox_es_brisela22v"})
            testhost::run_command(voxdb + " units --codec 2 --identity 7 " + testhost::quote_argument(out) + " " +
                                      testhost::quote_argument(path("@in.raw")),
                                  testhost::ErrorStream::separate);
        // The identity is one the voice takes, so only the name is left as a ground for refusal,
        // as row refused.3 expects. The empty file @afile is enough for both sections, since the
        // row never gets as far as their content.
        testhost::run_command(voxdb + " write --name vox_en_other --identity 1461204773 --section 1:" +
                                  testhost::quote_argument(path("@afile")) + " --section 2:" +
                                  testhost::quote_argument(path("@afile")) + " " +
                                  testhost::quote_argument(path("@othername.db")),
                              testhost::ErrorStream::separate);
    }
    // @utf8 and the other names: files of the fixture; @nodir: an output
    // that cannot be made; @out: a fresh output; @block: the unit's block;
    // @voices: a voice directory.
    std::string path(const std::string& name) const {
        // Since afile is a regular file, nothing can be created beneath it, whatever the user's
        // rights; a directory without write permission would not stop a test run as root.
        if (name == "@nodir") return dir_.path() + "/afile/out";
        // The one name that gives a text and not a path, so that rows can pass the block like any
        // other @NAME argument.
        if (name == "@block") return block_;
        if (name == "@db") return dir_.path() + "/units.db";
        if (name == "@out") return dir_.path() + "/out.wav";
        if (name == "@voices") return dir_.path() + "/voices";
        // These short names stand for files ending in .txt, so @utf8 becomes DIR/utf8.txt. A new
        // text file needs an entry here or must be named with its extension.
        static const char* const kTexts[] = {"@utf8", "@bad", "@xsampa"};
        for (const char* t : kTexts)
            if (name == t) return dir_.path() + "/" + name.substr(1) + ".txt";
        // The remaining names are the file name itself behind the '@': @in.raw becomes DIR/in.raw.
        // Nothing checks that the file exists, which row file.7 uses with @missing.txt. The name
        // must not be empty, or substr(1) throws.
        return dir_.path() + "/" + name.substr(1);
    }
    const std::string& block() const { return block_; }

private:
    // Binary mode keeps the bytes as given; text mode on Windows would turn each line feed, such
    // as the sample of value 10 in in.raw, into two bytes. The stream is a temporary and closes at
    // the end of the statement, so the file is complete before a command opens it.
    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir_.path() + "/" + name, std::ios::binary) << bytes;
    }
    testhost::ScratchDir dir_;
    std::string block_;
};

// The programs and commands whose --help, -h and unknown options every row
// set below checks.
const std::vector<std::vector<std::string>> kCommands = {
    {"brisela"},          {"brisela", "say"},    {"brisela", "words"},       {"brisela", "phones"},
    {"brisela", "utt"},   {"brisela", "xsampa"}, {"brisela", "tokens"},      {"brisela", "regexp"},
    {"brisela", "info"},  {"brisela", "voxdb"},  {"brisela", "graph"},       {"brisela", "unit"},
    {"brisela", "silk-decode"},                  {"voxdb"},                  {"voxdb", "default"},
    {"voxdb", "write"},   {"voxdb", "units"},    {"voxdb", "list"},          {"build-voice"},
    {"build-voice", "default"},                  {"build-voice", "formant"}, {"build-voice", "recorded"},
    {"build-voice", "diphones"},                 {"train-durations"},
};

// Status 2 marks a command line that is wrong in itself, status 1 a run that failed on its input
// or output. Some rows with status 0 still read standard error, because a warning or a summary is
// printed there. Limits are probed with exact values: in num.4 the offset is 2^64 - 1, so adding
// the length 2 in 64 bits gives 1, which a plain comparison with the file size would let through.
// The bytes E2 86 92 in expected lines are the UTF-8 arrow U+2192.
const CliCase kCases[] = {
    // The program level.
    {"cli.1", "brisela", {}, nullptr, 2, Stream::err, "brisela: no command", "no command"},
    {"cli.2", "brisela", {"nosuch"}, nullptr, 2, Stream::err, "brisela: unknown command 'nosuch'", ""},
    {"cli.3", "brisela", {"help", "words"}, nullptr, 0, Stream::out, "Usage: brisela words", "help of a command"},
    {"cli.4", "brisela", {"--version"}, nullptr, 0, Stream::out, "brisela 1.", "was an unknown command"},
    {"cli.5", "brisela", {"words", "--version"}, nullptr, 0, Stream::out, "brisela 1.", "on every command"},
    {"cli.6", "voxdb", {"--version"}, nullptr, 0, Stream::out, "voxdb 1.", ""},
    {"cli.7", "brisela", {"utt", "--bogus", "hola"}, nullptr, 2, Stream::err,
     "brisela utt: unknown option '--bogus'", "was read aloud as 'bogus hola'"},
    {"cli.8", "brisela", {"words", "--lang=es-US", "--", "--5"}, nullptr, 0, Stream::out, "--5 \xE2\x86\x92",
     "--opt=value, and -- ends the options"},
    {"cli.9", "brisela", {"words", "--json=yes", "hola"}, nullptr, 2, Stream::err,
     "brisela words: --json takes no value", ""},
    {"cli.10", "brisela", {"say", "--voice"}, nullptr, 2, Stream::err, "brisela say: --voice needs a value", ""},
    {"cli.11", "brisela", {"voxdb"}, nullptr, 2, Stream::err, "brisela voxdb: missing PATH", ""},
    {"cli.12", "brisela", {"regexp", "nosuch", "x"}, nullptr, 2, Stream::err,
     "brisela regexp: no stored pattern 'nosuch'; 'brisela regexp --list' lists them (see 'brisela regexp --help')",
     "said 'see' twice"},
    {"cli.13", "brisela", {"voxdb", "--", "-x"}, nullptr, 1, Stream::err, "brisela voxdb: cannot open -x",
     "-- ends the options of a command without text"},

    // Malformed and out-of-range numbers.
    {"num.1", "brisela", {"say", "--rate", "abc", "hola"}, nullptr, 2, Stream::err,
     "brisela say: --rate takes a whole number from 8000 to 96000, not 'abc'", "was taken as 0"},
    {"num.2", "brisela", {"graph", "--min-distance", "2x", "pau", "a"}, nullptr, 2, Stream::err,
     "brisela graph: --min-distance takes a whole number", ""},
    {"num.3", "brisela", {"unit", "--voice", "@db", "--block", "@block", "--count", "abc", "@out"}, nullptr, 2,
     Stream::err, "brisela unit: --count takes a whole number", "was taken as 0"},
    {"num.4", "brisela", {"unit", "--voice", "@db", "--block", "18446744073709551615:2", "@out"}, nullptr, 2,
     Stream::err, "brisela unit: --block 18446744073709551615:2 runs past the database's",
     "offset plus length wrapped past the bounds check: a crash"},
    {"num.5", "brisela", {"unit", "--voice", "@db", "--block", "@block", "--count", "1000000000000", "@out"},
     nullptr, 2, Stream::err, "brisela unit: --count takes a whole number from 0 to 2147483647",
     "a failed allocation aborted"},
    {"num.6", "brisela", {"unit", "--voice", "@db", "--block", "@block", "--count", "101", "@out"}, nullptr, 2,
     Stream::err, "brisela unit: --count 101 runs past the unit's 100 samples", "the count against the unit"},
    {"num.7", "brisela", {"unit", "--voice", "@db", "--block", "x:2", "@out"}, nullptr, 2, Stream::err,
     "brisela unit: --block's OFFSET takes a whole number", ""},
    {"num.8", "brisela", {"silk-decode", "--rate", "abc", "@empty.silk", "@out"}, nullptr, 2, Stream::err,
     "brisela silk-decode: --rate takes a whole number", "was taken as 0"},
    {"num.9", "voxdb", {"units", "--codec", "2", "--rate", "7", "@out", "@in.raw"}, nullptr, 2, Stream::err,
     "voxdb units: --rate takes a whole number from 8000 to 96000, not '7'", "was accepted"},
    {"num.10", "voxdb", {"units", "--codec", "12", "--quality", "99", "@out", "@in.raw"}, nullptr, 2, Stream::err,
     "voxdb units: --quality takes a number from -0.1 to 1, not '99'", "was accepted"},
    {"num.11", "voxdb", {"write", "--codec", "99", "--name", "x", "--identity", "1", "@out"}, nullptr, 2,
     Stream::err, "voxdb write: --codec is 2, 8, 12 or 14", "wrote a file the plug-in refuses"},
    {"num.12", "voxdb", {"write", "--identity", "-1", "--name", "x", "@out"}, nullptr, 2, Stream::err,
     "voxdb write: --identity takes a whole number from 0 to 4294967295", ""},
    {"num.13", "build-voice", {"formant", "--rate", "16k", "@out"}, nullptr, 2, Stream::err,
     "build-voice formant: --rate takes a whole number", ""},
    {"num.14", "train-durations", {"--labels", "@afile", "--max-leaves", "abc"}, nullptr, 2, Stream::err,
     "train-durations: --max-leaves takes a whole number", "was an exception's text"},

    // Empty text.
    {"empty.1", "brisela", {"words", ""}, nullptr, 2, Stream::err, "brisela words: no text", ""},
    {"empty.2", "brisela", {"phones"}, nullptr, 2, Stream::err, "brisela phones: no text", ""},
    {"empty.3", "brisela", {"utt", " "}, nullptr, 2, Stream::err, "brisela utt: no text", ""},
    {"empty.4", "brisela", {"xsampa", ""}, nullptr, 2, Stream::err, "brisela xsampa: no text", ""},
    {"empty.5", "brisela", {"tokens", ""}, nullptr, 2, Stream::err, "brisela tokens: no text", ""},
    {"empty.6", "brisela", {"say", "-o", "@out", ""}, nullptr, 2, Stream::err, "brisela say: no text to speak", ""},

    // Text that is not UTF-8, from a file (a Windows command line carries no such byte).
    {"utf8.1", "brisela", {"words", "-f", "@bad"}, nullptr, 1, Stream::err,
     "brisela words: invalid UTF-8 at byte 5", "was read aloud as a question mark"},
    {"utf8.2", "brisela", {"phones", "-f", "@bad"}, nullptr, 1, Stream::err, "brisela phones: invalid UTF-8 at byte 5", ""},
    {"utf8.3", "brisela", {"utt", "-f", "@bad"}, nullptr, 1, Stream::err, "brisela utt: invalid UTF-8 at byte 5", ""},
    {"utf8.4", "brisela", {"xsampa", "-f", "@bad"}, nullptr, 1, Stream::err, "brisela xsampa: invalid UTF-8 at byte 5", ""},
    {"utf8.5", "brisela", {"tokens", "-f", "@bad"}, nullptr, 1, Stream::err, "brisela tokens: invalid UTF-8 at byte 5", ""},
    {"utf8.6", "brisela", {"say", "-o", "@out", "-f", "@bad"}, nullptr, 1, Stream::err,
     "brisela say: invalid UTF-8 at byte 5", ""},
    {"utf8.7", "brisela", {"words", "--replace", "-f", "@bad"}, nullptr, 0, Stream::err,
     "brisela words: warning: 1 byte or character replaced by spaces", "--replace: a space, counted"},
    {"utf8.8", "brisela", {"words", "--latin1", "-f", "@bad"}, nullptr, 0, Stream::out, "hola \xE2\x86\x92 hola",
     "--latin1: the byte is a Latin-9 letter"},
    {"utf8.9", "brisela", {"words", "\xE4\xB8\xAD"}, nullptr, 1, Stream::err,
     "brisela words: the character U+4E2D at byte 0 has no ISO-8859-15 byte", "a character Latin-9 lacks"},
    {"utf8.10", "build-voice", {"formant", "--for", "ho\xFFla", "@out"}, nullptr, 1, Stream::err,
     "build-voice formant: --for: invalid UTF-8 at byte 2", "was read with '?'"},

    // Standard input.
    {"stdin.1", "brisela", {"words", "--stdin"}, "@utf8", 0, Stream::out, "Hola \xE2\x86\x92 hola", ""},
    {"stdin.2", "brisela", {"phones", "--stdin"}, "@utf8", 0, Stream::out, "hola \xE2\x86\x92 o1 - l a", ""},
    {"stdin.3", "brisela", {"utt", "--stdin"}, "@utf8", 0, Stream::out, "  #  segment  word", ""},
    {"stdin.4", "brisela", {"xsampa", "--stdin"}, "@xsampa", 0, Stream::out, "k a1 - s a", ""},
    {"stdin.5", "brisela", {"tokens", "--stdin"}, "@utf8", 0, Stream::out, "||Hola|,", ""},
    {"stdin.6", "brisela", {"say", "--stdin", "-o", "@out"}, "@utf8", 0, Stream::err, "brisela say: ", ""},
    {"stdin.7", "brisela", {"words", "--stdin", "hola"}, "@utf8", 2, Stream::err,
     "brisela words: give the text once", "two sources"},

    // A file.
    {"file.1", "brisela", {"words", "-f", "@utf8"}, nullptr, 0, Stream::out, "Hola \xE2\x86\x92 hola", ""},
    {"file.2", "brisela", {"phones", "--file=@utf8"}, nullptr, 0, Stream::out, "hola \xE2\x86\x92 o1 - l a", ""},
    {"file.3", "brisela", {"utt", "-f", "@utf8"}, nullptr, 0, Stream::out, "  #  segment  word", ""},
    {"file.4", "brisela", {"xsampa", "-f", "@xsampa"}, nullptr, 0, Stream::out, "k a1 - s a", ""},
    {"file.5", "brisela", {"tokens", "-f", "@utf8"}, nullptr, 0, Stream::out, "||Hola|,", ""},
    {"file.6", "brisela", {"say", "-f", "@utf8", "-o", "@out"}, nullptr, 0, Stream::err, "brisela say: ", ""},
    {"file.7", "brisela", {"words", "-f", "@missing.txt"}, nullptr, 1, Stream::err, "brisela words: cannot read", ""},

    // Databases the loader refuses without a message: the commands say why.
    {"refused.1", "brisela", {"info", "--voice", "@otherid.db"}, nullptr, 1, Stream::err,
     "brisela info: the voice refuses @otherid.db: its identity is 7, the voice takes 1461204773 or 1506418391",
     "exited 1 without a word"},
    {"refused.2", "brisela", {"voxdb", "@otherid.db"}, nullptr, 1, Stream::err,
     "brisela voxdb: the voice refuses @otherid.db: its identity is 7, the voice takes 1461204773 or 1506418391",
     "said nothing of the identity"},
    {"refused.3", "brisela", {"voxdb", "@othername.db"}, nullptr, 1, Stream::err,
     "brisela voxdb: the voice refuses @othername.db: its database name is \"vox_en_other\", the voice takes "
     "\"vox_es_brisela\"",
     "another name"},
    {"refused.4", "brisela", {"info", "--voice", "@voices"}, nullptr, 1, Stream::err,
     "**Error: cannot open or incorrect file `@voices/vox_es_brisela/1461204773/vox_es_brisela22v'",
     "the loader's own message first",
     "brisela info: no voice database in @voices: a voice directory DIR holds "
     "DIR/vox_es_brisela/IDENTITY/vox_es_brisela22v, read with IDENTITY 1461204773; found "
     "@voices/vox_es_brisela/7/vox_es_brisela22v instead"},
    {"refused.5", "brisela", {"voxdb", "@voices"}, nullptr, 1, Stream::err,
     "brisela voxdb: cannot open @voices/vox_es_brisela/1461204773/vox_es_brisela22v: ",
     "a directory is read as the loader reads it", "found @voices/vox_es_brisela/7/vox_es_brisela22v instead"},
    {"refused.6", "voxdb", {"write", "--name", "vox_en_other", "--identity", "1461204773", "--section", "1:@afile",
                            "--section", "2:@afile", "@out"},
     nullptr, 0, Stream::err,
     "voxdb write: warning: the voice takes the database name \"vox_es_brisela\"; it will not load this file",
     "written without a warning"},

    // An output that cannot be written.
    {"write.1", "brisela", {"words", "-o", "@nodir", "hola"}, nullptr, 1, Stream::err, "brisela words: cannot write", ""},
    {"write.2", "brisela", {"phones", "-o", "@nodir", "hola"}, nullptr, 1, Stream::err, "brisela phones: cannot write", ""},
    {"write.3", "brisela", {"utt", "-o", "@nodir", "hola"}, nullptr, 1, Stream::err, "brisela utt: cannot write", ""},
    {"write.4", "brisela", {"xsampa", "-o", "@nodir", "a"}, nullptr, 1, Stream::err, "brisela xsampa: cannot write", ""},
    {"write.5", "brisela", {"tokens", "-o", "@nodir", "a"}, nullptr, 1, Stream::err, "brisela tokens: cannot write", ""},
    {"write.6", "brisela", {"regexp", "--list", "-o", "@nodir"}, nullptr, 1, Stream::err, "brisela regexp: cannot write", ""},
    {"write.7", "brisela", {"info", "-o", "@nodir"}, nullptr, 1, Stream::err, "brisela info: cannot write", ""},
    {"write.8", "brisela", {"voxdb", "-o", "@nodir", "@db"}, nullptr, 1, Stream::err, "brisela voxdb: cannot write", ""},
    {"write.9", "brisela", {"graph", "--voice", "@db", "-o", "@nodir", "pau", "a"}, nullptr, 1, Stream::err,
     "brisela graph: cannot write", ""},
    {"write.10", "brisela", {"unit", "--voice", "@db", "--block", "@block", "@nodir"}, nullptr, 1, Stream::err,
     "brisela unit: cannot write", ""},
    {"silk.1", "brisela", {"silk-decode", "@damaged.silk", "@out"}, nullptr, 1, Stream::err,
     "brisela silk-decode: frame 0: code -12 (payload damaged, frame concealed)", "a failed frame exited 0"},
    {"write.11", "brisela", {"silk-decode", "@empty.silk", "@nodir"}, nullptr, 1, Stream::err,
     "brisela silk-decode: cannot write", "the output was not checked"},
    {"write.12", "brisela", {"say", "-o", "@nodir", "hola"}, nullptr, 1, Stream::err, "brisela say: cannot write", ""},
    {"write.13", "voxdb", {"units", "--codec", "2", "@nodir", "@in.raw"}, nullptr, 1, Stream::err,
     "voxdb units: cannot write", ""},
    {"write.14", "voxdb", {"list", "-o", "@nodir", "@db"}, nullptr, 1, Stream::err, "voxdb list: cannot write", ""},
    {"write.15", "voxdb", {"default", "@nodir"}, nullptr, 1, Stream::err, "voxdb default: cannot write", ""},
    {"write.16", "build-voice", {"formant", "--only", "a-pau", "@nodir"}, nullptr, 1, Stream::err,
     "build-voice formant: cannot write", ""},
    {"write.17", "train-durations", {"--labels", "@afile", "--out", "@nodir"}, nullptr, 1, Stream::err,
     "train-durations: cannot write", "checked before training"},
};

// The rows share one Fixture, because building it starts several programs and would be repeated
// for each row otherwise. Rows must therefore leave its input files as they found them; @out is
// the path they may write.
class CommandLine : public testing::TestWithParam<CliCase> {
protected:
    // googletest calls this once before the first row of the suite, so fixture_ is set by the time
    // a test body reads it.
    static void SetUpTestSuite() { fixture_ = new Fixture; }
    static void TearDownTestSuite() { delete fixture_; }
    static Fixture* fixture_;
};
// A pointer, null until the suite starts: a static Fixture object would run voxdb while the test
// program loads, even when it is only asked to list its tests.
Fixture* CommandLine::fixture_ = nullptr;

// The text before the first line feed, without it. With no line feed, find gives npos and the
// whole text comes back; empty text gives an empty line.
std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

// A message of a row with its @NAME words (letters, digits, '.', '_')
// replaced by the fixture's paths.
std::string expand(const std::string& message, const Fixture& f) {
    std::string out;
    for (std::size_t k = 0; k < message.size();) {
        // Everything outside a name is copied one character at a time, so a message without '@'
        // comes back unchanged.
        if (message[k] != '@') {
            out += message[k++];
            continue;
        }
        std::size_t end = k + 1;
        // The name ends at the first other character: "@otherid.db: its" gives @otherid.db, and
        // "@voices/vox_es_brisela" gives @voices with the rest copied after it. A full stop right
        // behind a name would be taken into it, so messages must not put one there. The cast is
        // needed because isalnum is undefined for negative values, which the bytes of the arrow
        // would be where char is signed.
        while (end < message.size() && (std::isalnum(static_cast<unsigned char>(message[end])) || message[end] == '.' ||
                                        message[end] == '_'))
            ++end;
        out += f.path(message.substr(k, end - k));
        // end is at least k + 1, so the loop moves on even for an '@' with no name behind it.
        k = end;
    }
    return out;
}

// Looks for the program's file in the build directory, so that a program left out of a build leads
// to a skip and not to a failed run.
bool is_built(const std::string& program) {
    return std::filesystem::exists(testhost::program_path(build_dir(), program));
}

// A row's command line: @NAME arguments (also after "--opt=") become the fixture's paths.
std::string command_line(const CliCase& c, const Fixture& f) {
    std::string line = testhost::quote_argument(testhost::program_path(build_dir(), c.program));
    for (const std::string& a : c.args) {
        std::string arg = a;
        const std::size_t at = arg.find('@');
        // The '@' counts only at the start or right after '=' or ':', so one inside ordinary text
        // stays as it is. In "--file=@utf8" it is at index 7 behind the '=', and in "1:@afile" at
        // index 2 behind the ':', which gives "1:" and the path. Only the first '@' is looked at,
        // and all that follows it is taken as the name, unlike in expand, so an argument can hold
        // one name, at its end.
        if (at != std::string::npos && (at == 0 || arg[at - 1] == '=' || arg[at - 1] == ':'))
            arg = arg.substr(0, at) + f.path(arg.substr(at));
        // Quoting comes after the substitution, so that a scratch path with a space in it, or the
        // lone space of row empty.3, stays a single argument.
        line += " " + testhost::quote_argument(arg);
    }
    // The '<' itself is left unquoted, since the shell has to read it as a redirection.
    if (c.stdin_file) line += " < " + testhost::quote_argument(f.path(c.stdin_file));
    return line;
}

// Runs one row and checks status, first line, the optional further text and the form of a usage
// error. The checks are EXPECTs, so a single run reports everything that is off, with both streams
// printed beside a wrong status.
TEST_P(CommandLine, ExitStatusAndFirstLine) {
    const CliCase& c = GetParam();
    if (!is_built(c.program)) GTEST_SKIP() << c.program << " is not built here (the Windows builds leave out train-durations)";
#ifdef _WIN32
    if (c.stdin_file) GTEST_SKIP() << "the Windows test host starts commands without a shell to redirect standard input";
    for (const std::string& a : c.args)
        for (unsigned char b : a)
            if (b >= 0x80) GTEST_SKIP() << "a Windows command line is UTF-16 text; the row's bytes go through a file elsewhere";
#endif
    // Stops the row here when the fixture has no block: rows with @db or @block would otherwise
    // fail with messages about a missing file and hide the cause.
    ASSERT_FALSE(fixture_->block().empty()) << "voxdb units made no database";
    // An earlier row may have left its output behind. Removing it lets each row start without the
    // file, whatever ran before; when there is none, remove just returns false.
    std::filesystem::remove(fixture_->path("@out"));
    const testhost::CommandResult r = testhost::run_command(command_line(c, *fixture_), testhost::ErrorStream::separate);
    EXPECT_EQ(r.status, c.status) << c.id << ": " << c.note << "\nout: " << r.out << "\nerr: " << r.err;
    // A copy, because the carriage returns are taken out of it while r keeps the output as it came
    // for the checks below.
    std::string stream = c.stream == Stream::out ? r.out : r.err;
    // A Windows tool's standard error in text mode ends its lines with CR LF.
    stream.erase(std::remove(stream.begin(), stream.end(), '\r'), stream.end());
    const std::string line = first_line(stream);
    // rfind with position 0 can match only at the start, so it returns 0 for a line that begins
    // with the expected text and npos otherwise. The paths are put in first, since the messages
    // quote them in full.
    EXPECT_EQ(line.rfind(expand(c.first_line, *fixture_), 0), 0u) << c.id << ": " << c.note << "\nfirst line: " << line;
    // Searched in the whole stream, for answers that are not on the first line: in refused.4 the
    // loader's message comes first and the command's own explanation after it.
    if (c.also) {
        EXPECT_NE(stream.find(expand(c.also, *fixture_)), std::string::npos) << c.id << ": " << c.note << "\n" << stream;
    }
    if (c.status == 2) {
        // The first line feed must also be the last byte, which means exactly one complete line; a
        // carriage return before it does no harm. For empty text both sides are npos and compare
        // equal, so silence is caught by the first-line check instead: the rows with status 2 all
        // read standard error. A new row of that status should do the same.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.id << ": one line on standard error\n" << r.err;
    }
    // Checked after every row, whichever output it names. A path beneath a regular file counts as
    // not found, so exists returns false here and does not throw.
    EXPECT_FALSE(std::filesystem::exists(fixture_->path("@nodir"))) << c.id;
}

INSTANTIATE_TEST_SUITE_P(Table, CommandLine, testing::ValuesIn(kCases),
                         [](const auto& p) {
                             // googletest allows only letters, digits and underscores in these
                             // names and refuses duplicates. Row cli.1 becomes cli_1 and can be
                             // picked with a filter ending in /cli_1.
                             std::string name = p.param.id;
                             for (char& ch : name)
                                 if (ch == '.') ch = '_';
                             return name;
                         });

// --help and -h print the usage on standard output and exit 0, --version
// the release; an unknown option is one line on standard error and status
// 2, for every command.
TEST(CommandLineEveryCommand, HelpAndUnknownOption) {
    for (const std::vector<std::string>& command : kCommands) {
        // Passes over the missing program alone; GTEST_SKIP would leave the whole test and with it
        // the commands still to come.
        if (!is_built(command[0])) continue;
        std::string line = testhost::quote_argument(testhost::program_path(build_dir(), command[0]));
        // Two forms grow side by side: line is what is run, with the program's quoted full path,
        // and shown is how the tool names itself in messages, such as "voxdb units". The
        // subcommand words are plain, so they go in unquoted.
        std::string shown = command[0];
        for (std::size_t k = 1; k < command.size(); ++k) line += " " + command[k], shown += " " + command[k];
        for (const char* help : {"--help", "-h"}) {
            const testhost::CommandResult r = testhost::run_command(line + " " + help, testhost::ErrorStream::separate);
            EXPECT_EQ(r.status, 0) << shown << " " << help << "\n" << r.err;
            // The space after the name makes it match as a whole: "Usage: brisela unit " is not
            // met by a usage line for a command called "units".
            EXPECT_EQ(first_line(r.out).rfind("Usage: " + shown + " ", 0), 0u) << shown << " " << help << "\n" << r.out;
            // A requested usage text is an answer and not an error, so standard error must stay
            // empty.
            EXPECT_EQ(r.err, "") << shown << " " << help;
        }
        const testhost::CommandResult version = testhost::run_command(line + " --version", testhost::ErrorStream::separate);
        EXPECT_EQ(version.status, 0) << shown << " --version\n" << version.err;
        // Uses command[0] and not shown, because a subcommand reports the release of its program:
        // "brisela words --version" begins with "brisela 1.".
        EXPECT_EQ(first_line(version.out).rfind(command[0] + " 1.", 0), 0u) << shown << " --version\n" << version.out;
        // No operands are given, so a command that needs some, such as "brisela voxdb" with its
        // PATH, has to report the unknown option before the missing operand.
        const testhost::CommandResult r = testhost::run_command(line + " --bogus", testhost::ErrorStream::separate);
        EXPECT_EQ(r.status, 2) << shown << " --bogus";
        // A Windows tool's standard error in text mode ends its lines with CR LF.
        std::string err = r.err;
        err.erase(std::remove(err.begin(), err.end(), '\r'), err.end());
        // Compares the whole text, not a prefix, which also settles that it is one line and that
        // the hint names the same command: "voxdb list: unknown option '--bogus' (see 'voxdb list
        // --help')".
        EXPECT_EQ(err, shown + ": unknown option '--bogus' (see '" + shown + " --help')\n") << shown;
    }
}

#ifndef _WIN32
// An output that names a device is written in place: a file renamed over it
// would replace the device. Checked through a link to /dev/null, which a
// renamed file would replace instead of the device (it replaced /dev/null).
TEST(CommandLineEveryCommand, DevicesAreWrittenInPlace) {
    // Has a scratch directory of its own, because the row suite's fixture belongs to another suite
    // and need not exist here.
    testhost::ScratchDir dir("command_line_devices");
    const std::string sink = dir.path() + "/sink";
    std::filesystem::create_symlink("/dev/null", sink);
    const std::string brisela = testhost::quote_argument(testhost::program_path(build_dir(), "brisela"));
    const std::string s = testhost::quote_argument(sink);
    for (const std::string& args : {"words -o " + s + " hola", "utt -o " + s + " hola", "say -o " + s + " hola",
                                    "tokens -o " + s + " hola"}) {
        const testhost::CommandResult r = testhost::run_command(brisela + " " + args, testhost::ErrorStream::separate);
        // is_symlink looks at the link itself and does not follow it, so it turns false once a
        // regular file has taken the link's place; exists would be true in both cases.
        EXPECT_TRUE(std::filesystem::is_symlink(sink)) << args << ": the output replaced the device's link";
        // Looks for a temporary file left beside the output, where writing in place should leave
        // none.
        EXPECT_FALSE(std::filesystem::exists(sink + ".part")) << args;
        // Puts the link back after a failure, so that the next command starts from the same state
        // and is judged on its own. The file has to go first, since create_symlink throws when the
        // name is taken.
        if (!std::filesystem::is_symlink(sink)) {
            std::filesystem::remove(sink);
            std::filesystem::create_symlink("/dev/null", sink);
        }
        EXPECT_EQ(r.status, 0) << args << "\n" << r.err;
    }
}

// Standard output on a full disk: the write is checked (it used to succeed).
TEST(CommandLineEveryCommand, FullDiskIsAFailure) {
    // On Linux each write to /dev/full fails with "no space left on device", which stands in for a
    // full disk without filling one. Systems without the device skip the test.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const std::string brisela = testhost::quote_argument(testhost::program_path(build_dir(), "brisela"));
    // These commands print little, and output this short can sit in a buffer until it is flushed,
    // so the error may come only at the final flush and not at the print itself.
    for (const char* args : {"words hola", "phones --utt hola", "utt hola", "tokens hola", "info", "regexp --list"}) {
        // The shell sends standard output to the device, so r.out has nothing to check; standard
        // error is still captured and must carry the message.
        const testhost::CommandResult r =
            testhost::run_command(brisela + " " + args + " > /dev/full", testhost::ErrorStream::separate);
        EXPECT_EQ(r.status, 1) << args;
        EXPECT_NE(r.err.find("cannot write standard output"), std::string::npos) << args << "\n" << r.err;
    }
}
#endif

}  // namespace
}  // namespace brisela
