// The brisela command's subcommands. Each lives in its own cmd_*.cpp and is
// listed once in the table of main.cpp.
#pragma once

#include <string>
#include <vector>

#include "tools/testhost/testhost.h"

namespace brisela::tools {

using Args = std::vector<std::string>;

struct Command {
    const char* name;
    const char* usage;   // one line, shown by `brisela help`
    int (*run)(const Args& args);  // args after the subcommand name; answers the exit status
};

// Path of the plug-in beside the running executable (or $BRISELA_PLUGIN).
std::string plugin_path();
// Path of the default voice database directory beside the running executable.
std::string default_voice_dir();
// True when the plug-in loaded; otherwise prints why on standard error.
bool plugin_loaded(const testhost::Plugin& plugin);
// The arguments from position `from` on, joined by single spaces (the text of a command).
std::string join_args(const Args& args, std::size_t from);

int run_info(const Args& args);
int run_voxdb(const Args& args);
int run_graph(const Args& args);
int run_unit(const Args& args);
int run_regexp(const Args& args);
int run_tokens(const Args& args);
int run_words(const Args& args);
int run_phones(const Args& args);
int run_xsampa(const Args& args);
int run_silk_decode(const Args& args);
int run_utt(const Args& args);
int run_say(const Args& args);

}  // namespace brisela::tools
