// Fuzz target of the regular-expression matcher: the input is a text (cut at
// its first zero byte, as every text of the plug-in is) matched against each
// of the 22 stored patterns, by regexp_match and by regexp_execute, whose
// groups must lie inside the text and agree with the match answer. The
// answers are also compared with the C library's POSIX matcher on the
// pattern texts the programs were compiled from (data/pattern_texts.txt), for
// texts short enough that the stored matcher's backtracking bound cannot apply
// (where the C library has that matcher: not on Windows).
#if __has_include(<regex.h>)
#include <regex.h>
#define BRISELA_POSIX_REGEX 1
#else
#define BRISELA_POSIX_REGEX 0
#endif

#include <cstring>

#include <cstdio>
#include <fstream>
#include <string>

#include "core/core.h"
#include "core/regexp.h"
#include "tests/fuzz/fuzz_target.h"

namespace brisela::fuzz {
namespace {

// Texts up to this length need far less backtracking than the matcher's bound.
constexpr std::size_t kMaxOracleBytes = 200;

#if BRISELA_POSIX_REGEX
// The 22 pattern texts compiled by the C library, in table order; none when
// the pattern file is missing or a row does not compile.
struct Oracle {
    regex_t compiled[22];
    bool ok = false;

    Oracle() {
        std::ifstream in(std::string(BRISELA_SOURCE_DIR) + "/data/pattern_texts.txt");
        std::vector<std::pair<std::string, std::string>> defines;
        std::vector<std::string> patterns;
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == '#') continue;
            if (line.rfind("define ", 0) == 0) {
                std::size_t sp = line.find(' ', 7);
                defines.push_back({line.substr(7, sp - 7), line.substr(sp + 1)});
                continue;
            }
            std::size_t first = line.find(' '), second = line.find(' ', first + 1);
            if (first == std::string::npos || second == std::string::npos) return;
            std::string text = line.substr(second + 1);
            for (const auto& [word, replacement] : defines)
                for (std::size_t at; (at = text.find(word)) != std::string::npos;) text.replace(at, word.size(), replacement);
            std::string bytes;
            for (std::size_t k = 0; k < text.size(); ++k) {
                if (text[k] == '\\' && k + 3 < text.size() && text[k + 1] == 'x') {
                    bytes.push_back(static_cast<char>(std::stoi(text.substr(k + 2, 2), nullptr, 16)));
                    k += 3;
                } else {
                    bytes.push_back(text[k]);
                }
            }
            patterns.push_back(bytes);
        }
        if (patterns.size() != 22) return;
        for (std::size_t k = 0; k < 22; ++k) {
            if (regcomp(&compiled[k], patterns[k].c_str(), REG_EXTENDED | REG_NOSUB) != 0) {
                std::fprintf(stderr, "regexp_fuzz: pattern row %zu does not compile: no comparison\n", k);
                return;
            }
        }
        ok = true;
    }
    bool matches(int row, const char* text) const { return regexec(&compiled[row], text, 0, nullptr, 0) == 0; }
};
#else
struct Oracle {
    bool ok = false;
    bool matches(int, const char*) const { return false; }
};
#endif

const Oracle& oracle() {
    static Oracle o;
    return o;
}

}  // namespace

std::vector<Seed> seeds() {
    return {
        {"time", bytes_of("23:59p.m.")},
        {"date", bytes_of("12/octubre/1492")},
        {"amount", bytes_of("1.234.567,89EUR")},
        {"symbol-amount", bytes_of("\xA4" "12,5")},
        {"number", bytes_of("-1,000,000.5e-12")},
        {"ordinal", bytes_of("21\xBA")},
        {"dotted", bytes_of("E.E.U.U.")},
        {"word", bytes_of("ma\xF1" "ana")},
        {"roman", bytes_of("MCMXCIV")},
        {"fraction", bytes_of("3/4")},
        {"long-grouping", bytes_of(std::string("1") + std::string(3000, '.') + "000")},
        {"deep-grouping", [] {
             std::string s = "1";
             for (int k = 0; k < 3000; ++k) s += ".000";
             return bytes_of(s);
         }()},
        {"empty", {}},
        {"high-bytes", {0xFF, 0xE0, 0x80, 0xA0, '.', 0xBD}},
    };
}

}  // namespace brisela::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brisela;
    using namespace brisela::fuzz;
    ExactCopy text(data, size, true);
    const char* t = text.text();
    const char* end = t + size;  // the NUL (or an earlier zero byte) lies at or before it
    const bool compare = oracle().ok && std::strlen(t) <= kMaxOracleBytes;
    int row = 0;
    for (const core::StoredPattern& p : core::kStoredPatterns) {
        int matched = core::regexp_match(p.pattern, t);
        if (compare && oracle().matches(row, t) != (matched == 1)) {
            std::fprintf(stderr, "pattern %s, text \"%s\": stored %d\n", p.name, t, matched);
            fail("a stored program and its pattern text disagree");
        }
        ++row;
        core::regexp_match_state* st = core::regexp_execute(p.pattern, t);
        if ((st != nullptr) != (matched == 1)) fail("regexp_execute and regexp_match disagree");
        if (st) {
            for (int g = 0; g < core::kRegexpGroups; ++g) {
                const char* a = st->group_start[g];
                const char* b = st->group_end[g];
                if ((a && (a < t || a > end)) || (b && (b < t || b > end))) fail("a group outside the text");
                if (a && b && a > b) fail("a group that ends before it starts");
            }
            core::mem_free(st);
        }
    }
    return 0;
}
