// `brisela regexp`: lists the stored regular expressions with their program
// sizes, or tests one of them against a text (UTF-8, converted to
// ISO-8859-15, or ISO-8859-15 bytes with --latin1) and prints 1 or 0.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/regexp.h"
#include "tools/brisela/commands.h"
#include "tools/brisela/json_view.h"
#include "tools/cli/output.h"
#include "tools/cli/text_input.h"

namespace brisela::tools {

// The parser can only cap the operands at two, since --list takes none and a test takes both;
// run_regexp checks the exact count for each mode.
cli::CommandSyntax regexp_syntax() {
    cli::CommandSyntax s;
    s.program = "brisela regexp";
    s.synopsis = {"--list [--json]", "[--latin1] [--replace] [--json] NAME TEXT"};
    s.description =
        "--list prints one line per stored regular expression, in table order: NAME PROGRAM_SIZE. With a\n"
        "NAME it prints 1 when TEXT has the pattern's form, else 0. An unknown NAME exits with status 2.\n";
    s.options = {{"list", 0, nullptr, "list the stored patterns with their program sizes"}, cli::kJsonOption,
                 cli::kOutputOption};
    for (const cli::Option& o : cli::kTextEncodingOptions) s.options.push_back(o);
    s.operand_names = "NAME TEXT";
    s.max_operands = 2;
    return s;
}

int run_regexp(const cli::ParsedArgs& args) {
    const bool is_json = args.has("json");
    cli::Output out(args.value("output"));
    if (args.has("list")) {
        // A stray operand beside --list is an error, so a test typed with --list by mistake does
        // not pass for a listing.
        if (!args.operands().empty()) throw cli::UsageError("--list takes no NAME or TEXT");
        Json patterns = Json::array();
        for (const core::StoredPattern& s : core::kStoredPatterns) {
            // Text lines go out during the walk, while JSON entries wait for the finished array;
            // both keep the table's order.
            if (is_json) patterns.push_back({{"name", s.name}, {"program_size_bytes", s.pattern->program_size}});
            else out.print("%s %d\n", s.name, static_cast<int>(s.pattern->program_size));
        }
        if (is_json) out.write(json_text({{"patterns", patterns}}));
        out.finish();
        return 0;
    }
    if (args.operands().size() != 2) throw cli::UsageError("missing NAME TEXT (or --list)");
    const std::string& name = args.operands()[0];
    const core::compiled_regexp* pattern = nullptr;
    // Names are compared whole and with case. The walk does not stop at a hit, so if two entries
    // shared a name the later one would be used.
    for (const core::StoredPattern& s : core::kStoredPatterns)
        if (name == s.name) pattern = s.pattern;
    if (pattern == nullptr) throw cli::UsageError("no stored pattern '" + name + "'; 'brisela regexp --list' lists them");
    // The text must be in the patterns' single-byte encoding before matching; decode_text uses the
    // encoding options to decide how to read the operand.
    const std::string text = cli::decode_text(args, args.operands()[1]);
    const int match = core::regexp_match(pattern, text.c_str());
    // JSON reduces the matcher's result to true or false, while the text form prints the number it
    // returned.
    if (is_json) out.write(json_text({{"pattern", name}, {"text", text_json(text)}, {"match", match != 0}}));
    else out.print("%d\n", match);
    out.finish();
    return 0;
}

}  // namespace brisela::tools
