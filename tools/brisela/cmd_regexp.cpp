// `brisela regexp`: lists the stored regular expressions with their program
// sizes, or tests one of them against a text (UTF-8 from the command line,
// converted to ISO-8859-15, or raw bytes with --latin1) and prints 1 or 0.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/regexp.h"
#include "tools/brisela/commands.h"
#include "tools/brisela/latin9.h"

namespace brisela::tools {

int run_regexp(const Args& args) {
    if (args.size() == 1 && args[0] == "--list") {
        for (const core::StoredPattern& s : core::kStoredPatterns)
            std::printf("%s %d\n", s.name, static_cast<int>(s.pattern->program_size));
        return 0;
    }
    bool raw = false;
    std::size_t first = 0;
    if (!args.empty() && args[0] == "--latin1") raw = true, first = 1;
    if (args.size() != first + 2) {
        std::fprintf(stderr, "usage: brisela regexp --list | brisela regexp [--latin1] NAME TEXT\n");
        return 2;
    }
    const core::compiled_regexp* pattern = nullptr;
    for (const core::StoredPattern& s : core::kStoredPatterns)
        if (args[first] == s.name) pattern = s.pattern;
    if (pattern == nullptr) {
        std::fprintf(stderr, "brisela regexp: no stored pattern '%s' (try 'brisela regexp --list')\n",
                     args[first].c_str());
        return 2;
    }
    const std::string text = raw ? args[first + 1] : utf8_to_latin9(args[first + 1]);
    std::printf("%d\n", core::regexp_match(pattern, text.c_str()));
    return 0;
}

}  // namespace brisela::tools
