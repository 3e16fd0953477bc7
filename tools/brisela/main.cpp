// brisela: the command-line host. It loads the plug-in the way a host does and
// offers the debugging views a host integrator reaches for. This file holds
// the table of commands, the help text of the whole program (from which the
// build makes the manual page) and the dispatch.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/brisela/commands.h"
#include "tools/testhost/host_os.h"

namespace brisela::tools {
namespace {

const std::vector<cli::Subcommand> kCommands = {
    {"say", "speak a text into a WAV file (the whole synthesis, as a host does it)", say_syntax, run_say},
    {"words", "each token of a text read as words (\"tokentowords_func\")", words_syntax, run_words},
    {"phones", "each word's phones, or with --utt the whole utterance", phones_syntax, run_phones},
    {"utt", "every segment of the utterance with its duration and end", utt_syntax, run_utt},
    {"xsampa", "the phone list of an X-SAMPA text", xsampa_syntax, run_xsampa},
    {"tokens", "the token stream's four parts of every token", tokens_syntax, run_tokens},
    {"regexp", "the stored regular expressions: their sizes, or whether a text matches", regexp_syntax, run_regexp},
    {"info", "the language record and features, and the voice's features", info_syntax, run_info},
    {"voxdb", "a voice database: header, sections, codec, identity, diphones", voxdb_syntax, run_voxdb},
    {"graph", "the diphone candidates of a phone sequence", graph_syntax, run_graph},
    {"unit", "one stored block decoded into a WAV file", unit_syntax, run_unit},
    {"silk-decode", "a SILK stream file decoded to PCM or WAV", silk_decode_syntax, run_silk_decode},
};

constexpr char kDescription[] =
    "The command-line host of the Castilian Spanish voice plug-in (voice \"Brisela\"): it loads\n"
    "the plug-in as a host does and runs its installed functions.\n"
    "\n"
    "Commands:\n"
    "%s"
    "\n"
    "Every command takes -h or --help (its options), --version, '--' (the end of the options)\n"
    "and --opt=value as well as --opt value. The text commands (say, words, phones, utt, xsampa,\n"
    "tokens) take the text as arguments, from -f FILE or from --stdin, as UTF-8, or with --latin1\n"
    "as ISO-8859-15; a byte sequence that is not UTF-8 or a character ISO-8859-15 cannot hold is\n"
    "an error with its byte offset, or with --replace a space. Long texts are worked through\n"
    "sentence by sentence. Results go to standard output, or to FILE with -o FILE; --json prints\n"
    "them as JSON.\n";

constexpr char kEpilog[] =
    "Exit status:\n"
    "  0  done\n"
    "  1  a failure while working (an unusable voice database, an unreadable input, a failed write)\n"
    "  2  a bad call: an unknown option, a malformed number, a missing argument, no text\n"
    "\n"
    "Environment:\n"
    "  BRISELA_PLUGIN  the plug-in to load instead of the one beside the command (or installed with it)\n"
    "\n"
    "Examples:\n"
    "  brisela say -o hola.wav \"Hola, buenos dias.\"\n"
    "\n"
    "  brisela words \"El 25/12/2010 a las 10:30\"\n"
    "\n"
    "  brisela utt --json -f texto.txt\n"
    "\n"
    "  brisela help say\n";

cli::CommandSyntax main_syntax() {
    cli::CommandSyntax s;
    s.program = "brisela";
    s.synopsis = {"COMMAND [OPTIONS] [ARGUMENTS]", "help [COMMAND]"};
    const std::string commands = cli::subcommand_list(kCommands);
    std::vector<char> text(sizeof kDescription + commands.size());
    std::snprintf(text.data(), text.size(), kDescription, commands.c_str());
    s.description = text.data();
    s.epilog = kEpilog;
    s.options_first = true;  // the command's own options follow it
    s.operand_names = "COMMAND";
    return s;
}

}  // namespace

#ifndef BRISELA_INSTALLED_PLUGIN_DIR
#define BRISELA_INSTALLED_PLUGIN_DIR "."
#endif
#ifndef BRISELA_INSTALLED_VOICE_DIR
#define BRISELA_INSTALLED_VOICE_DIR "voices"
#endif

namespace {

// In a build tree the plug-in and the voices are beside the command; once
// installed they are at the install layout's place relative to it.
std::string beside_or_installed(const std::string& beside, const std::string& installed) {
    std::error_code ec;  // a file or a directory (Windows opens no directory as a stream)
    return std::filesystem::exists(beside, ec) ? beside : installed;
}

}  // namespace

std::string plugin_path() {
    if (const char* p = std::getenv("BRISELA_PLUGIN")) return p;
    const std::string dir = testhost::executable_dir();
    return beside_or_installed(dir + "/" + testhost::kPluginFileName,
                               dir + "/" BRISELA_INSTALLED_PLUGIN_DIR "/" + testhost::kPluginFileName);
}

std::string default_voice_dir() {
    const std::string dir = testhost::executable_dir();
    return beside_or_installed(dir + "/voices", dir + "/" BRISELA_INSTALLED_VOICE_DIR);
}

}  // namespace brisela::tools

int main(int argc, char** argv) {
    using namespace brisela;
    testhost::use_binary_standard_streams();
    return cli::run_program(tools::main_syntax(), tools::kCommands, cli::utf8_arguments(argc, argv));
}
