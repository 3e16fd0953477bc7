// brisela: the command-line host. It loads the plug-in the way a host does and
// offers the debugging views a host integrator reaches for.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "tools/brisela/commands.h"

namespace brisela::tools {
namespace {

int run_help(const Args& args);

const Command kCommands[] = {
    {"info", "info [--voice PATH]      language record, language features and the voice's features", run_info},
    {"regexp", "regexp --list | regexp [--latin1] NAME TEXT   stored patterns: sizes, or 1/0 for a match", run_regexp},
    {"tokens", "tokens [--latin1] TEXT   one line per token: whitespace|prepunctuation|name|postpunctuation", run_tokens},
    {"words", "words [--lang es-ES|es-US] [--say-as KIND [--format F]] [--json] TEXT   each token read as words", run_words},
    {"voxdb", "voxdb PATH               a voice database: header, sections, codec, identity, diphones, \"content\"", run_voxdb},
    {"graph", "graph [--voice V] [--min-distance N] PHONES...   diphone candidates with join class and marks", run_graph},
    {"unit", "unit [--voice V] --block OFFSET:LENGTH [--skip S] [--count C] OUT.wav   decode one stored block", run_unit},
    {"phones", "phones [--lang es-ES|es-US] [--xsampa] [--utt] [--json] TEXT   each word's phones; --utt the whole utterance", run_phones},
    {"xsampa", "xsampa TEXT              the phone list of an X-SAMPA text", run_xsampa},
    {"silk-decode", "silk-decode [--rate HZ] [--wav] IN.silk OUT   decode a speech stream file to PCM (or WAV)", run_silk_decode},
    {"utt", "utt [--voice PATH] [--json] TEXT   every segment of the utterance with its duration and end", run_utt},
    {"help", "help                     this list", run_help},
};

int run_help(const Args&) {
    std::printf("usage: brisela COMMAND [ARGS]\n\ncommands:\n");
    for (const Command& c : kCommands) std::printf("  %s\n", c.usage);
    return 0;
}

std::string executable_dir() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    buf[n] = '\0';
    std::string path(buf);
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

std::string plugin_path() {
    if (const char* p = std::getenv("BRISELA_PLUGIN")) return p;
    return executable_dir() + "/voice_es_brisela.so";
}

std::string default_voice_dir() { return executable_dir() + "/voices"; }

bool plugin_loaded(const testhost::Plugin& plugin) {
    if (plugin.ok()) return true;
    std::fprintf(stderr, "brisela: cannot load %s: %s\n", plugin_path().c_str(), plugin.error().c_str());
    return false;
}

std::string join_args(const Args& args, std::size_t from) {
    std::string text;
    for (std::size_t k = from; k < args.size(); ++k) text += (text.empty() ? "" : " ") + args[k];
    return text;
}

}  // namespace brisela::tools

int main(int argc, char** argv) {
    using namespace brisela::tools;
    if (argc < 2) {
        run_help({});
        return 2;
    }
    Args args(argv + 2, argv + argc);
    for (const Command& c : kCommands) {
        if (std::strcmp(c.name, argv[1]) == 0) return c.run(args);
    }
    std::fprintf(stderr, "brisela: unknown command '%s' (try 'brisela help')\n", argv[1]);
    return 2;
}
