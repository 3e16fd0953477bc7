// The command line of every tool (brisela and its commands, voxdb,
// build-voice, train-durations): one option parser over getopt_long, so that
// --help and -h (usage on standard output, status 0), --version, "--" (the
// end of the options), "--opt=value" beside "--opt value", and the errors
// behave the same everywhere. A bad option, a missing operand or a malformed
// number is a UsageError: one line on standard error, status 2. A failure
// while working is a Failure: one line, status 1. run_command catches both
// and checks standard output once the command is done, so a write that
// failed (a full disk, a closed pipe) is never reported as success.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace brisela::cli {

inline constexpr int kStatusFailure = 1;
inline constexpr int kStatusUsage = 2;

// How the command was called is wrong (status 2).
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// The command failed while working (status 1).
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Option {
    const char* name;        // the long name, without "--"
    char letter;             // the short name, or 0
    const char* value_name;  // "HZ", "FILE", ...; none for an option without a value
    const char* help;        // one line for --help
};

struct CommandSyntax {
    std::string program;                // "brisela words": the prefix of every message
    std::vector<std::string> synopsis;  // usage lines, each after the program name
    std::string description;            // what the command does, for --help (lines end with '\n')
    std::vector<Option> options;        // --help, -h and --version are added to these
    std::string epilog;                 // for --help, after the options: exit status, examples
    std::string operand_names;          // "PATH", "IN OUT", "[TEXT...]": named in the operand errors
    std::size_t min_operands = 0;
    std::size_t max_operands = std::numeric_limits<std::size_t>::max();
    // Options end at the first operand (a command name, a text that begins
    // with a dash); otherwise options and operands may come in any order.
    bool options_first = false;
};

// The options as given, and the operands in order.
class ParsedArgs {
public:
    explicit ParsedArgs(const CommandSyntax& syntax) : syntax_(&syntax) {}

    bool has(const std::string& name) const;
    // The value of the option's last occurrence, or fallback.
    std::string value(const std::string& name, const std::string& fallback = "") const;
    // The values of every occurrence, in order.
    std::vector<std::string> values(const std::string& name) const;
    const std::vector<std::string>& operands() const { return operands_; }
    const CommandSyntax& syntax() const { return *syntax_; }

    // An option's value as a number in [lo, hi], or fallback when the option
    // is absent; a malformed or out-of-range value is a UsageError.
    std::int64_t integer(const std::string& name, std::int64_t lo, std::int64_t hi, std::int64_t fallback) const;
    std::uint64_t unsigned_integer(const std::string& name, std::uint64_t hi, std::uint64_t fallback) const;
    double real(const std::string& name, double lo, double hi, double fallback) const;

    void add(const std::string& name, const std::string& value) { given_.push_back({name, value}); }
    void add_operand(const std::string& operand) { operands_.push_back(operand); }

private:
    struct Given {
        std::string name, value;
    };
    const CommandSyntax* syntax_;
    std::vector<Given> given_;
    std::vector<std::string> operands_;
};

// The --help text: usage lines, description and the option table.
std::string help_text(const CommandSyntax& syntax);
// The version lines every tool prints for --version.
std::string version_text(const std::string& tool);

// Parses the arguments after the program (or command) name. Answers none
// after printing --help or --version (the command then exits with status 0);
// throws UsageError for an unknown option, a missing value or a wrong number
// of operands.
std::optional<ParsedArgs> parse(const CommandSyntax& syntax, const std::vector<std::string>& args);

// Numbers inside a value ("OFFSET:LENGTH", "ID:FILE"): decimal, or 0x hex
// for the unsigned ones; `what` names the value in the error.
std::uint64_t parse_unsigned(const std::string& text, std::uint64_t hi, const std::string& what);
std::int64_t parse_integer(const std::string& text, std::int64_t lo, std::int64_t hi, const std::string& what);
double parse_real(const std::string& text, double lo, double hi, const std::string& what);

// Runs a command: a UsageError prints "PROGRAM: reason (see 'PROGRAM
// --help')" and answers 2, a Failure or any other exception "PROGRAM:
// reason" and 1; then a failed write to standard output turns status 0 into
// 1 with "PROGRAM: cannot write standard output: ...".
int run_command(const std::string& program, const std::function<int()>& body);

// A program of several commands (brisela, voxdb, build-voice): "PROGRAM
// COMMAND [OPTIONS] [ARGUMENTS]", "PROGRAM help [COMMAND]", and the
// program's own --help and --version before the command.
struct Subcommand {
    const char* name;
    const char* summary;  // one line for the program's --help
    CommandSyntax (*syntax)();
    int (*run)(const ParsedArgs& args);  // answers the exit status
};
// The table as "  NAME  SUMMARY" lines, for a program's description.
std::string subcommand_list(const std::vector<Subcommand>& commands);
// The syntax of such a program: its synopsis lines, a one-line summary, the
// table and the exit statuses; a command's own options follow the command.
CommandSyntax program_syntax(const std::string& program, std::vector<std::string> synopsis,
                             const std::string& summary, const std::vector<Subcommand>& commands);
// Runs the command that the arguments (argv[0] included) name, parsed
// against its own syntax, inside run_command under its own program name
// ("brisela words").
int run_program(const CommandSyntax& program, const std::vector<Subcommand>& commands,
                const std::vector<std::string>& argv);

// The arguments as UTF-8 (on Windows from the wide command line, whose
// characters the ANSI code page may not hold); argv[0] included.
std::vector<std::string> utf8_arguments(int argc, char** argv);

}  // namespace brisela::cli
