// The stored patterns on a thread with a 64 KiB stack, as a host synthesising
// on small-stack threads calls them: texts that hold the matcher's
// backtracking up to its bound (a thousand and more repeated groups) and far
// past it are answered as on any other thread, and the stack does not
// overflow (which would end the test binary).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/core.h"
#include "tests/long_input.h"
#include "tests/small_stack.h"

namespace brisela::core {
namespace {

struct DeepText {
    const char* id;
    const compiled_regexp* pattern;
    const char* prefix;
    const char* unit;
    int count;
    const char* suffix;
    int expected;
    const char* note;
};

const DeepText kDeepTexts[] = {
    {"deep.1", &dotted_letters_pattern, "", "A.", 400, "", 1, "400 groups: once past 64 KiB of recursion"},
    {"deep.2", &number_pattern, "1", ".000", 1000, ",5", 1, "1,000 groups: once past 128 KiB"},
    {"deep.3", &dot_grouping_pattern, "1", ".000", 1300, "", 1, "near the backtracking bound"},
    {"deep.4", &ordinal_number_pattern, "1", ".000", 1330, "\xBA", 1, "the most groups the bound lets match"},
    {"deep.5", &ordinal_number_pattern, "1", ".000", 1331, "\xBA", 0, "one group past the bound"},
    {"deep.6", &comma_grouping_pattern, "1", ",000", 100000, "", 0, "far past the bound"},
    {"deep.7", &amount_code_pattern, "1", ".000", 1200, "EUR", 1, "an amount of money"},
    {"deep.8", &dotted_initials_pattern, "", "a.", 1300, "b", 1, "a starred group"},
    {"deep.9", &vowel_pattern, "", "x", 100000, "e", 1, "a closure gives back 100,000 characters"},
};

TEST(RegexpSmallStack, DeepTextsAnswerAsOnAnyThread) {
    std::vector<std::string> texts;
    for (const DeepText& c : kDeepTexts) texts.push_back(test::repeated_text(c.prefix, c.unit, c.count, c.suffix));
    std::vector<int> answers(texts.size(), -1);
    // The thread does nothing but match: no test assertions on the small stack.
    ASSERT_TRUE(test::run_on_small_stack([&] {
        for (std::size_t k = 0; k < texts.size(); ++k)
            answers[k] = regexp_match(kDeepTexts[k].pattern, texts[k].c_str());
    }));
    for (std::size_t k = 0; k < texts.size(); ++k) {
        EXPECT_EQ(answers[k], kDeepTexts[k].expected) << kDeepTexts[k].id << " (" << kDeepTexts[k].note << ")";
        EXPECT_EQ(regexp_match(kDeepTexts[k].pattern, texts[k].c_str()), answers[k]) << kDeepTexts[k].id;
    }
}

}  // namespace
}  // namespace brisela::core
