// brisela: the command-line host. It loads the plug-in the way a host does and
// offers the debugging views a host integrator reaches for.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

#include <brisela/version.h>

#include "tools/brisela/commands.h"
#include "tools/testhost/host_os.h"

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
    {"say", "say [--voice DB] [--lang L] [--rate HZ] [-f FILE | --stdin] [--json] [--plot PNG] [-o OUT.wav] [TEXT]   speak into a WAV file", run_say},
    {"help", "help                     this list", run_help},
};

int print_version() {
    std::printf("brisela %s\n", BRISELA_VERSION);
    std::printf("Castilian Spanish voice plug-in %s, voice \"Brisela\" (vox_es_brisela)\n",
                testhost::kPluginFileName);
    return 0;
}

int run_help(const Args&) {
    std::printf("usage: brisela COMMAND [ARGS]\n\ncommands:\n");
    for (const Command& c : kCommands) std::printf("  %s\n", c.usage);
    return 0;
}

#ifdef _WIN32
// The arguments as UTF-8, like a Linux command line: the C runtime's argv is
// in the ANSI code page, which cannot hold every character of a text.
std::vector<std::string> utf8_arguments() {
    std::vector<std::string> out;
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!wide) return out;
    for (int k = 0; k < count; ++k) {
        int n = ::WideCharToMultiByte(CP_UTF8, 0, wide[k], -1, nullptr, 0, nullptr, nullptr);
        std::string a(n > 0 ? static_cast<std::size_t>(n - 1) : 0, '\0');
        if (n > 1) ::WideCharToMultiByte(CP_UTF8, 0, wide[k], -1, a.data(), n, nullptr, nullptr);
        out.push_back(a);
    }
    ::LocalFree(wide);
    return out;
}
#endif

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

int main([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
    using namespace brisela::tools;
    brisela::testhost::use_binary_standard_streams();
#ifdef _WIN32
    std::vector<std::string> all = utf8_arguments();
#else
    std::vector<std::string> all(argv, argv + argc);
#endif
    if (all.size() < 2) {
        run_help({});
        return 2;
    }
    if (all[1] == "--help" || all[1] == "-h") return run_help({});
    if (all[1] == "--version") return print_version();
    Args args(all.begin() + 2, all.end());
    for (const Command& c : kCommands) {
        if (all[1] == c.name) return c.run(args);
    }
    std::fprintf(stderr, "brisela: unknown command '%s' (try 'brisela help')\n", all[1].c_str());
    return 2;
}
