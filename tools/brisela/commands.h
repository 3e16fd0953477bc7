// The brisela command's subcommands. Each lives in its own cmd_*.cpp with its
// command-line description (options, operands, --help text) and is listed
// once in the table of main.cpp; main.cpp parses the arguments with the
// tools' one option parser (tools/cli) and runs the command inside
// cli::run_command, so every command reports errors and exit statuses alike:
// 0 done, 1 a failure while working, 2 a bad call.
#pragma once

#include <string>
#include <vector>

#include "tools/cli/command_line.h"
#include "tools/testhost/testhost.h"

namespace brisela::tools {

using Args = std::vector<std::string>;

// Path of the plug-in beside the running executable (or $BRISELA_PLUGIN).
std::string plugin_path();
// Path of the default voice database directory beside the running executable.
std::string default_voice_dir();
// Throws cli::Failure with the reason when the plug-in did not load.
void require_loaded(const testhost::Plugin& plugin);
// Registers the voice of a database; when the voice refuses it, throws
// cli::Failure with the reason (the loader's own message is already on
// standard error when it printed one).
voice* register_voice_or_fail(const testhost::Plugin& plugin, const std::string& path);
// Why the voice refuses the database at path although the loader says
// nothing (another name or identity): the name and identity found, the
// ones accepted and, for a directory, the layout read (and, when the file is
// missing there, the databases found under other identities). "" when there
// is nothing to add to the loader's own message.
std::string silent_refusal_reason(const std::string& path);
// The database file the loader reads for a path: for a directory DIR,
// DIR/vox_es_brisela/IDENTITY/vox_es_brisela22v with the first identity the
// voice accepts; any other path is the file itself.
std::string voice_database_file(const std::string& path);
// The common options of the commands that register a voice: --voice PATH.
extern const cli::Option kVoiceOption;

cli::CommandSyntax info_syntax();
cli::CommandSyntax voxdb_syntax();
cli::CommandSyntax graph_syntax();
cli::CommandSyntax unit_syntax();
cli::CommandSyntax regexp_syntax();
cli::CommandSyntax tokens_syntax();
cli::CommandSyntax words_syntax();
cli::CommandSyntax phones_syntax();
cli::CommandSyntax xsampa_syntax();
cli::CommandSyntax silk_decode_syntax();
cli::CommandSyntax utt_syntax();
cli::CommandSyntax say_syntax();

int run_info(const cli::ParsedArgs& args);
int run_voxdb(const cli::ParsedArgs& args);
int run_graph(const cli::ParsedArgs& args);
int run_unit(const cli::ParsedArgs& args);
int run_regexp(const cli::ParsedArgs& args);
int run_tokens(const cli::ParsedArgs& args);
int run_words(const cli::ParsedArgs& args);
int run_phones(const cli::ParsedArgs& args);
int run_xsampa(const cli::ParsedArgs& args);
int run_silk_decode(const cli::ParsedArgs& args);
int run_utt(const cli::ParsedArgs& args);
int run_say(const cli::ParsedArgs& args);

}  // namespace brisela::tools
