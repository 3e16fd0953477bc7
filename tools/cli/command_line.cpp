// The tools' option parser: getopt_long over a table built from the
// command's options, help and version texts, number checks, and the
// command runner that turns exceptions and failed writes into exit statuses.
#include "tools/cli/command_line.h"

#include <getopt.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <new>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

#include <brisela/version.h>

namespace brisela::cli {
namespace {

// getopt_long answers an option of the table as kFirstLong + its index.
constexpr int kFirstLong = 256;

// A null value_name makes parse treat the option as a plain switch and leaves help_text without a
// placeholder after the name.
const Option kHelpOption = {"help", 'h', nullptr, "print this help and exit"};
const Option kVersionOption = {"version", 0, nullptr, "print the version and exit"};

// help_text and parse both build their table here, so what is listed and what is accepted agree.
// The two shared options go after the command's own, which keep their indexes: with one own
// option, that one is 0, help is 1 and version is 2.
std::vector<Option> all_options(const CommandSyntax& syntax) {
    std::vector<Option> all = syntax.options;
    all.push_back(kHelpOption);
    all.push_back(kVersionOption);
    return all;
}

// An option without a letter gets four spaces, the width of "-o, ", so that the long names line up
// in the help.
std::string option_label(const Option& o) {
    std::string label = o.letter ? std::string("-") + o.letter + ", " : std::string("    ");
    label += std::string("--") + o.name;
    if (o.value_name) label += std::string(" ") + o.value_name;
    return label;
}

// The option an argument names: "-x" by its letter, "--name[=value]" by its name.
std::string shown_option(const std::string& arg) {
    // Only a long option is cut at its '=': "--rate=abc" is shown as "--rate", while "-x=3" stays
    // whole.
    std::size_t eq = arg.find('=');
    return arg.rfind("--", 0) == 0 && eq != std::string::npos ? arg.substr(0, eq) : arg;
}

// The strto* functions skip leading white space, take a '+' and turn an empty text into 0 with
// nothing left over. The number parsers refuse these forms through this check, since the test of
// the end pointer would let them pass.
bool is_blank_start(const std::string& text) {
    return text.empty() || text[0] == ' ' || text[0] == '\t' || text[0] == '\n' || text[0] == '+';
}

}  // namespace

// Tells an option given with an empty value from one not given, which value() with its default
// fallback cannot do.
bool ParsedArgs::has(const std::string& name) const {
    for (const Given& g : given_)
        if (g.name == name) return true;
    return false;
}

// Later occurrences overwrite earlier ones, so "--rate 8000 --rate 16000" answers "16000". A
// switch is stored with an empty value.
std::string ParsedArgs::value(const std::string& name, const std::string& fallback) const {
    std::string v = fallback;
    for (const Given& g : given_)
        if (g.name == name) v = g.value;
    return v;
}

std::vector<std::string> ParsedArgs::values(const std::string& name) const {
    std::vector<std::string> out;
    for (const Given& g : given_)
        if (g.name == name) out.push_back(g.value);
    return out;
}

// Only a value from the command line is checked against the range. The fallback is returned as it
// is, so a caller may pass one outside [lo, hi] to mean "not given".
std::int64_t ParsedArgs::integer(const std::string& name, std::int64_t lo, std::int64_t hi,
                                 std::int64_t fallback) const {
    return has(name) ? parse_integer(value(name), lo, hi, "--" + name) : fallback;
}

std::uint64_t ParsedArgs::unsigned_integer(const std::string& name, std::uint64_t hi, std::uint64_t fallback) const {
    return has(name) ? parse_unsigned(value(name), hi, "--" + name) : fallback;
}

double ParsedArgs::real(const std::string& name, double lo, double hi, double fallback) const {
    return has(name) ? parse_real(value(name), lo, hi, "--" + name) : fallback;
}

// The text is only built here. parse prints it for --help and run_program for "help", so both show
// the same.
std::string help_text(const CommandSyntax& syntax) {
    std::string out;
    for (std::size_t k = 0; k < syntax.synopsis.size(); ++k)
        out += std::string(k == 0 ? "Usage: " : "  or:  ") + syntax.program + " " + syntax.synopsis[k] + "\n";
    if (!syntax.description.empty()) out += "\n" + syntax.description;
    out += "\nOptions:\n";
    const std::vector<Option> all = all_options(syntax);
    std::size_t width = 0;
    for (const Option& o : all) width = std::max(width, option_label(o).size());
    // The column is as wide as the longest label but at most 30, so that one long option does not
    // push every help text to the right.
    width = std::min<std::size_t>(width, 30);
    for (const Option& o : all) {
        std::string label = option_label(o);
        out += "  " + label;
        // A label over the limit keeps its line and its help starts on the next, at the common
        // column. Otherwise the label is padded: with a width of 17 from "-o, --output FILE", the
        // 10 characters of "    --json" get 7 spaces. The comparison also keeps the subtraction
        // below from wrapping round.
        if (label.size() > width) out += "\n  " + std::string(width, ' ');
        else out += std::string(width - label.size(), ' ');
        out += "  " + std::string(o.help) + "\n";
    }
    if (!syntax.epilog.empty()) out += "\n" + syntax.epilog;
    return out;
}

std::string version_text(const std::string& tool) {
    return tool + " " + BRISELA_VERSION +
           "\nCastilian Spanish voice plug-in, voice \"Brisela\" (vox_es_brisela), and its tools\n";
}

// Builds the two getopt_long tables and an argv from the syntax, collects the options, then
// answers --help and --version before it counts the operands. The result keeps a pointer to
// syntax, which must therefore outlive it. getopt_long works on global state, so two calls must
// not run at the same time.
std::optional<ParsedArgs> parse(const CommandSyntax& syntax, const std::vector<std::string>& args) {
    const std::vector<Option> all = all_options(syntax);
    std::vector<option> longs;
    // "+": options end at the first operand; ":": a missing value answers ':'.
    std::string shorts = syntax.options_first ? "+:" : ":";
    for (std::size_t k = 0; k < all.size(); ++k) {
        const Option& o = all[k];
        // With a null flag pointer getopt_long returns the last field, so the code carries the
        // index into all: 256 for the first option, 257 for the second. Codes from 256 up cannot
        // collide with a letter.
        longs.push_back({o.name, o.value_name ? required_argument : no_argument, nullptr, kFirstLong + int(k)});
        if (o.letter) {
            shorts += o.letter;
            if (o.value_name) shorts += ':';
        }
    }
    // getopt_long has no length argument; the row of zeros ends the table.
    longs.push_back({nullptr, 0, nullptr, 0});

    // getopt_long starts at argv[1], so the program name has to fill the first place.
    std::vector<std::string> storage = {syntax.program};
    storage.insert(storage.end(), args.begin(), args.end());
    // The pointers lead into the strings of storage, which must not grow or change from here on.
    // getopt_long may reorder the pointers, but not the strings.
    std::vector<char*> argv;
    for (std::string& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    // The closing null pointer is not counted.
    const int argc = int(argv.size()) - 1;

    // Turns a code from getopt_long back into its option: from 256 up by index, below that by
    // letter. An option without a letter has 0 there, so code 0 is refused; it would otherwise
    // match the first such option. Answers null for an unknown code.
    auto by_code = [&](int code) -> const Option* {
        if (code >= kFirstLong && code < kFirstLong + int(all.size())) return &all[std::size_t(code - kFirstLong)];
        for (const Option& o : all)
            if (code != 0 && o.letter == code) return &o;
        return nullptr;
    };
    // By the time an error is reported, optind has usually moved past the argument at fault, hence
    // the step back. The lower bound keeps the program name out of the message.
    auto current = [&]() { return shown_option(argv[std::size_t(std::max(1, optind - 1))]); };

    ParsedArgs out(syntax);
    optind = 0;  // a fresh scan (the parser may have run before in this process)
    // Keeps getopt_long from printing its own messages; the errors are thrown below and printed by
    // run_command.
    opterr = 0;
    for (int c; (c = getopt_long(argc, argv.data(), shorts.c_str(), longs.data(), nullptr)) != -1;) {
        if (c == ':') {
            const Option* o = by_code(optopt);
            // Some getopt_long implementations (mingw's) answer ':' for a value
            // given to an option that takes none.
            if (o && !o->value_name) throw UsageError("--" + std::string(o->name) + " takes no value");
            throw UsageError(std::string(o ? "--" + std::string(o->name) : current()) + " needs a value" +
                             (o && o->value_name ? std::string(" (") + o->value_name + ")" : ""));
        }
        if (c == '?') {
            // '?' stands for two errors. If optopt leads to a known switch, it was given a value,
            // as in "--json=x". Otherwise the option is unknown, and a code between 1 and 255 is
            // its letter.
            const Option* o = by_code(optopt);
            if (o && !o->value_name) throw UsageError("--" + std::string(o->name) + " takes no value");
            if (optopt > 0 && optopt < kFirstLong) throw UsageError(std::string("unknown option '-") + char(optopt) + "'");
            throw UsageError("unknown option '" + current() + "'");
        }
        const Option* o = by_code(c);
        if (!o) throw UsageError("unknown option '" + current() + "'");
        // Options are stored under their long name, so "-o x", "--output x" and an unambiguous
        // short form such as "--out x" all answer to "output".
        out.add(o->name, o->value_name && optarg ? optarg : "");
    }
    // This comes before the operand checks, so --help works on a call that lacks its operands. A
    // bad option still wins, because the loop above has already thrown.
    if (out.has("help")) {
        std::fputs(help_text(syntax).c_str(), stdout);
        return std::nullopt;
    }
    if (out.has("version")) {
        // Only the first word names the tool: "brisela words" prints the version of "brisela".
        // Without a space, find answers npos and substr keeps the whole name.
        std::fputs(version_text(syntax.program.substr(0, syntax.program.find(' '))).c_str(), stdout);
        return std::nullopt;
    }
    // Unless options_first is set, getopt_long has by now moved the operands behind the options,
    // so they run from optind to the end in their given order. A "--" has been skipped.
    for (int k = optind; k < argc; ++k) out.add_operand(argv[std::size_t(k)]);
    const std::size_t n = out.operands().size();
    if (n < syntax.min_operands)
        throw UsageError("missing " + (syntax.operand_names.empty() ? std::string("arguments") : syntax.operand_names));
    // Operands count from 0, so index max_operands is the first one too many: with a maximum of 2
    // it is the third.
    if (n > syntax.max_operands)
        throw UsageError("unexpected argument '" + out.operands()[syntax.max_operands] + "'" +
                         (syntax.operand_names.empty() ? "" : " (expected " + syntax.operand_names + ")"));
    return out;
}

std::uint64_t parse_unsigned(const std::string& text, std::uint64_t hi, const std::string& what) {
    // Hex is chosen by prefix and everything else is read in base 10, so "0x10" is 16 and "010" is
    // 10, not octal 8. A bare "0x" has no digit and fails at the 'x'.
    const bool is_hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(text.c_str(), &end, is_hex ? 16 : 10);
    // strtoull accepts a minus sign and wraps the result round, so "-1" would become the largest
    // value; the sign is refused by hand. On overflow only errno tells, which is why it is cleared
    // before the call.
    if (is_blank_start(text) || text[0] == '-' || *end != '\0' || errno == ERANGE || v > hi)
        throw UsageError(what + " takes a whole number from 0 to " + std::to_string(hi) + ", not '" + text + "'");
    return v;
}

std::int64_t parse_integer(const std::string& text, std::int64_t lo, std::int64_t hi, const std::string& what) {
    char* end = nullptr;
    errno = 0;
    // The base is fixed at 10, so "0x10" stops at the 'x' and is refused, while a leading '-' is
    // allowed.
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (is_blank_start(text) || *end != '\0' || errno == ERANGE || v < lo || v > hi)
        throw UsageError(what + " takes a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                         ", not '" + text + "'");
    return v;
}

double parse_real(const std::string& text, double lo, double hi, const std::string& what) {
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    // strtod also reads "inf" and "nan". A NaN compares false with both limits and would pass the
    // range test, so isfinite has to catch it.
    if (is_blank_start(text) || *end != '\0' || errno == ERANGE || !std::isfinite(v) || v < lo || v > hi) {
        char range[64];
        std::snprintf(range, sizeof range, "from %g to %g", lo, hi);
        throw UsageError(what + " takes a number " + range + ", not '" + text + "'");
    }
    return v;
}

// UsageError must be caught before std::exception, its base, or a bad call would end with status
// 1. It also returns at once, whereas the other failures go on to the flush below, so that output
// already printed is still written out.
int run_command(const std::string& program, const std::function<int()>& body) {
    int status = 0;
    try {
        status = body();
    } catch (const UsageError& e) {
        std::fprintf(stderr, "%s: %s (see '%s --help')\n", program.c_str(), e.what(), program.c_str());
        return kStatusUsage;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s: out of memory\n", program.c_str());
        status = kStatusFailure;
    } catch (const std::exception& e) {
        // An empty reason: the message is already on standard error (the plug-in's loader printed it).
        if (*e.what()) std::fprintf(stderr, "%s: %s\n", program.c_str(), e.what());
        status = kStatusFailure;
    }
    // Cleared so that a value read after fflush belongs to this flush. The stream's error flag may
    // come from an earlier write whose errno is lost; error is then 0 and the general wording is
    // used.
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int error = errno;
    // Reported only for a command that otherwise succeeded; one that failed keeps its own status
    // and message.
    if ((!flushed || std::ferror(stdout)) && status == 0) {
        std::fprintf(stderr, "%s: cannot write standard output: %s\n", program.c_str(),
                     error ? std::strerror(error) : "a write failed");
        status = kStatusFailure;
    }
    return status;
}

std::string subcommand_list(const std::vector<Subcommand>& commands) {
    // The longest name sets the column. Since no name exceeds width, the padding is at least two
    // spaces and the subtraction cannot wrap round.
    std::size_t width = 0;
    for (const Subcommand& c : commands) width = std::max(width, std::strlen(c.name));
    std::string out;
    for (const Subcommand& c : commands)
        out += "  " + std::string(c.name) + std::string(width + 2 - std::strlen(c.name), ' ') + c.summary + "\n";
    return out;
}

CommandSyntax program_syntax(const std::string& program, std::vector<std::string> synopsis,
                             const std::string& summary, const std::vector<Subcommand>& commands) {
    CommandSyntax s;
    s.program = program;
    s.synopsis = std::move(synopsis);
    s.description = summary + "\n\nCommands:\n" + subcommand_list(commands) +
                    "\nEvery command takes --help. Exit status: 0 done, 1 a failure while working, 2 a bad call.\n";
    // The scan must stop at the command name, or the command's own options would be looked up in
    // the program's table and refused.
    s.options_first = true;
    s.operand_names = "COMMAND";
    return s;
}

// Works in two steps. The first parses the program's own options and finds the command; the second
// parses the remaining arguments against that command's syntax and runs it. Each has its own
// run_command, so an error carries the right prefix: "brisela" in the first, "brisela words" in
// the second.
int run_program(const CommandSyntax& program, const std::vector<Subcommand>& commands,
                const std::vector<std::string>& argv) {
    auto find = [&](const std::string& name) -> const Subcommand* {
        for (const Subcommand& c : commands)
            if (name == c.name) return &c;
        return nullptr;
    };
    const Subcommand* chosen = nullptr;
    std::vector<std::string> rest;
    const std::vector<std::string> args(argv.begin() + (argv.empty() ? 0 : 1), argv.end());
    const int status = run_command(program.program, [&] {
        std::optional<ParsedArgs> top = parse(program, args);
        if (!top) return 0;
        const std::vector<std::string>& operands = top->operands();
        if (operands.empty()) throw UsageError("no command");
        if (operands[0] == "help") {
            // "help" alone shows the program's text and "help words" that of the command. An
            // unknown name or a second one is a usage error.
            const Subcommand* c = operands.size() == 2 ? find(operands[1]) : nullptr;
            if (operands.size() > 2 || (operands.size() == 2 && !c)) throw UsageError("help takes one command name");
            std::fputs(help_text(c ? c->syntax() : program).c_str(), stdout);
            return 0;
        }
        chosen = find(operands[0]);
        if (!chosen) throw UsageError("unknown command '" + operands[0] + "'");
        // Copied, because the operands belong to top, which is gone when this function object
        // returns.
        rest.assign(operands.begin() + 1, operands.end());
        // Says that a command was chosen and is still to run. Exit statuses are 0 or more, so the
        // test below cannot mix them up.
        return -1;
    });
    if (status >= 0) return status;
    // Kept in a variable because the parsed arguments point to it while the command runs.
    const CommandSyntax syntax = chosen->syntax();
    return run_command(syntax.program, [&] {
        std::optional<ParsedArgs> parsed = parse(syntax, rest);
        return parsed ? chosen->run(*parsed) : 0;
    });
}

std::vector<std::string> utf8_arguments([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
#ifdef _WIN32
    // The C runtime's argv is in the ANSI code page, which cannot hold every
    // character of a text: the wide command line, converted.
    std::vector<std::string> out;
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    // An empty list is a valid answer for run_program, which then finds no command.
    if (!wide) return out;
    for (int k = 0; k < count; ++k) {
        // A length of -1 makes the count include the closing zero: a text of 2 UTF-8 bytes gives n
        // = 3 and a string of 2. An argument that cannot be converted becomes an empty one, so the
        // others keep their places.
        int n = ::WideCharToMultiByte(CP_UTF8, 0, wide[k], -1, nullptr, 0, nullptr, nullptr);
        std::string a(n > 0 ? static_cast<std::size_t>(n - 1) : 0, '\0');
        if (n > 1) ::WideCharToMultiByte(CP_UTF8, 0, wide[k], -1, a.data(), n, nullptr, nullptr);
        out.push_back(a);
    }
    ::LocalFree(wide);
    return out;
#else
    return std::vector<std::string>(argv, argv + argc);
#endif
}

}  // namespace brisela::cli
