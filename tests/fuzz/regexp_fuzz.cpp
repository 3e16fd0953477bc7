// Fuzz target of the regular-expression matcher: the input is a text (cut at
// its first zero byte, as every text of the plug-in is) matched against each
// of the 22 stored patterns, by regexp_match and by regexp_execute, whose
// groups must lie inside the text and agree with the match answer.
#include "core/core.h"
#include "core/regexp.h"
#include "tests/fuzz/fuzz_target.h"

namespace brisela::fuzz {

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
    for (const core::StoredPattern& p : core::kStoredPatterns) {
        int matched = core::regexp_match(p.pattern, t);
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
