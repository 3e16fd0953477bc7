// The test host's tokenizer, which the text normalisation tests, the
// benchmark and `brisela words` cut their texts with: the language's
// whitespace, pre-punctuation and post-punctuation sets.
#include <gtest/gtest.h>

#include <string>

#include "tests/textnorm/textnorm_fixture.h"

namespace brisela::textnorm_test {
namespace {

// Tokens as "prepunctuation|name|punc" joined by spaces ("<none>" for no prepunctuation).
std::string cut(const char* text) {
    TokenHost host;
    std::string out;
    for (item* t : host.add(text)) {
        if (!out.empty()) out += ' ';
        out += feature(t, "prepunctuation") + "|" + feature(t, "name") + "|" + feature(t, "punc");
        EXPECT_NE(core::item_feature(t, "lang_dat_core_data"), nullptr);
    }
    return out;
}

const Case kCutCases[] = {
    {"cut.1", "\xA1Hola, mundo!", "\xA1|Hola|, <none>|mundo|!", ""},
    {"cut.2", "  uno\tdos\xA0tres\n", "<none>|uno| <none>|dos| <none>|tres|", "tab, no-break space, line feed"},
    {"cut.3", "\xBF" "Qu\xE9?", "\xBF|Qu\xE9|?", ""},
    {"cut.4", "?", "<none>|?|", "punctuation alone keeps a name"},
    {"cut.5", "\xBF?", "\xBF|?|", ""},
    {"cut.6", "...", "<none>|.|..", ""},
    {"cut.7", "E.E.U.U.", "<none>|E.E.U.U|.", ""},
    {"cut.8", "bien?^", "<none>|bien?^|", "markers are not punctuation"},
    {"cut.9", "", "", ""},
};
class HostTokens : public testing::TestWithParam<Case> {};
TEST_P(HostTokens, Cut) {
    const Case& c = GetParam();
    EXPECT_EQ(cut(c.input), c.expected) << c.note;
}
INSTANTIATE_TEST_SUITE_P(Table, HostTokens, testing::ValuesIn(kCutCases));

}  // namespace
}  // namespace brisela::textnorm_test
