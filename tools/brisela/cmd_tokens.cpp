// `brisela tokens`: cuts a text with a default token stream and prints one
// line per token, "whitespace|prepunctuation|name|postpunctuation". The text
// is UTF-8 (converted to ISO-8859-15) or ISO-8859-15 bytes with --latin1;
// output is UTF-8, with bytes below 0x20 and '|' written as \xNN.
#include <cstdio>
#include <string>

#include "core/token_stream.h"
#include "tools/brisela/commands.h"
#include "tools/brisela/json_view.h"
#include "tools/brisela/latin9.h"
#include "tools/cli/output.h"
#include "tools/cli/text_input.h"

namespace brisela::tools {
namespace {

// Makes one field printable on its own line: control bytes and the '|' separator are escaped, so a
// newline in the whitespace field shows as \x0A and does not break the line.
std::string shown(const char* latin9) {
    std::string out;
    for (const char* p = latin9; *p != '\0'; ++p) {
        // Without the unsigned type, accented letters (0x80 and up) could be negative and pass the
        // test for control bytes.
        const unsigned char b = static_cast<unsigned char>(*p);
        if (b < 0x20 || b == '|') {
            // Room for the backslash, the x, two hex digits and the closing NUL.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", b);
            out += escaped;
        } else {
            // ISO-8859-15 has one byte per character, so converting byte by byte is sound; the
            // result may be longer, as 0xA4 becomes the three bytes of the euro sign.
            out += latin9_to_utf8(std::string(1, static_cast<char>(b)));
        }
    }
    return out;
}

}  // namespace

cli::CommandSyntax tokens_syntax() {
    cli::CommandSyntax s;
    s.program = "brisela tokens";
    s.synopsis = {"[--latin1] [--json] [-o FILE] TEXT...", "[OPTIONS] -f FILE | --stdin"};
    s.description =
        "Cuts the text with a default token stream and prints one line per token:\n"
        "whitespace|prepunctuation|name|postpunctuation (bytes below 0x20 and '|' written \\xNN).\n";
    s.options = {cli::kJsonOption, cli::kOutputOption};
    for (const cli::Option& o : cli::text_options()) s.options.push_back(o);
    s.operand_names = "TEXT";
    return s;
}

int run_tokens(const cli::ParsedArgs& args) {
    const std::string text = cli::read_text(args);
    const bool is_json = args.has("json");
    cli::Output out(args.value("output"));
    Json tokens = Json::array();
    // text stays in scope until after the stream is closed, so the bytes handed over here remain
    // valid throughout the loop.
    core::token_stream* ts = core::token_stream_open_text(text.c_str());
    while (!core::token_stream_at_end(ts)) {
        // This call has to come before the fields of ts are read: it moves the stream on, and the
        // whitespace and punctuation then belong to the name just returned.
        const char* name = core::token_stream_next(ts);
        if (is_json) {
            tokens.push_back({{"whitespace", text_json(ts->whitespace)},
                              {"prepunctuation", text_json(ts->prepunctuation)},
                              {"name", text_json(name)},
                              {"postpunctuation", text_json(ts->postpunctuation)}});
            continue;
        }
        out.print("%s|%s|%s|%s\n", shown(ts->whitespace).c_str(), shown(ts->prepunctuation).c_str(),
                  shown(name).c_str(), shown(ts->postpunctuation).c_str());
    }
    core::token_stream_close(ts);
    // The JSON form is one document and can only be written once the last token is known, while
    // the text form is written token by token.
    if (is_json) out.write(json_text({{"tokens", tokens}}));
    out.finish();
    return 0;
}

}  // namespace brisela::tools
