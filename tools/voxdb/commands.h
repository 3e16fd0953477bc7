// The voxdb command's subcommands (main.cpp dispatches): `default` and
// `write` (main.cpp), `units` (units_command.cpp), `list`
// (list_command.cpp). Each has its command-line description for the tools'
// one option parser and runs under cli::run_command.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/cli/command_line.h"

namespace brisela::tools {

cli::CommandSyntax voxdb_units_syntax();
int run_voxdb_units(const cli::ParsedArgs& args);

cli::CommandSyntax voxdb_list_syntax();
int run_voxdb_list(const cli::ParsedArgs& args);

// The options of the writer that name a number of the database header, checked
// against what the format and the voice take.
std::uint32_t codec_of(const cli::ParsedArgs& args, std::uint32_t fallback);
std::uint32_t rate_of(const cli::ParsedArgs& args, std::uint32_t fallback);
std::uint32_t identity_of(const cli::ParsedArgs& args, std::uint32_t fallback);
// Writes a database's bytes to path through the tools' checked output: the
// file appears whole or not at all; throws cli::Failure with the reason.
void write_database(const std::string& path, const std::vector<std::uint8_t>& bytes);
// The warnings of a database the voice will not load (another name or
// identity), printed once everything else is checked.
void warn_if_refused(const std::string& program, const std::string& name, std::uint32_t identity);
// Diphone names from "a-b,c-d"; each at most 15 bytes (a UsageError otherwise).
std::vector<std::string> diphones_of(const std::string& list);

}  // namespace brisela::tools
