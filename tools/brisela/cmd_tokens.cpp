// `brisela tokens`: cuts a text with a default token stream and prints one
// line per token, "whitespace|prepunctuation|name|postpunctuation". The text
// is UTF-8 from the command line (converted to ISO-8859-15) or raw bytes with
// --latin1; output is UTF-8, with bytes below 0x20 and '|' written as \xNN.
#include <cstdio>
#include <string>

#include "core/token_stream.h"
#include "tools/brisela/commands.h"
#include "tools/brisela/latin9.h"

namespace brisela::tools {
namespace {

std::string shown(const char* latin9) {
    std::string out;
    for (const char* p = latin9; *p != '\0'; ++p) {
        const unsigned char b = static_cast<unsigned char>(*p);
        if (b < 0x20 || b == '|') {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", b);
            out += escaped;
        } else {
            out += latin9_to_utf8(std::string(1, static_cast<char>(b)));
        }
    }
    return out;
}

}  // namespace

int run_tokens(const Args& args) {
    bool raw = false;
    std::size_t first = 0;
    if (!args.empty() && args[0] == "--latin1") raw = true, first = 1;
    if (args.size() != first + 1) {
        std::fprintf(stderr, "usage: brisela tokens [--latin1] TEXT\n");
        return 2;
    }
    const std::string text = raw ? args[first] : utf8_to_latin9(args[first]);
    core::token_stream* ts = core::token_stream_open_text(text.c_str());
    while (!core::token_stream_at_end(ts)) {
        const char* name = core::token_stream_next(ts);
        std::printf("%s|%s|%s|%s\n", shown(ts->whitespace).c_str(), shown(ts->prepunctuation).c_str(),
                    shown(name).c_str(), shown(ts->postpunctuation).c_str());
    }
    core::token_stream_close(ts);
    return 0;
}

}  // namespace brisela::tools
