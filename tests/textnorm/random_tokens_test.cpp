// Random tokens through the installed "tokentowords_func": whatever the text,
// neighbours and say-as request, the call returns new non-empty words without
// spaces and never reads outside its texts (the sanitizer build runs this).
// The seed comes from BRISELA_SEED and is printed on failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "tests/textnorm/textnorm_fixture.h"

namespace brisela::textnorm_test {
namespace {

// A value that is not a number gives seed 0, since strtoul answers 0 for it. With the variable
// unset the fixed default makes runs repeat the same sentences.
std::uint32_t test_seed() {
    const char* s = std::getenv("BRISELA_SEED");
    return s ? static_cast<std::uint32_t>(std::strtoul(s, nullptr, 10)) : 20261218u;
}

// Characters that steer the classifier's tests, plus any byte now and then.
const char kAlphabet[] =
    "0123456789000111.,.,:/-+%'\"eEaAmMpPxXivIVdyIVXLCDMabcno\xBA\xAA$\xA4\xA3\xA5?^_\xBF\xA1!()#"
    "\xE1\xF1\xD1\xDC\xDF\xBC\xBE\x01\x7F\xA0 \x80";

const char* const kSayAs[] = {"characters", "number", "cardinal", "ordinal", "digits",
                              "fraction",   "time",   "date",     "other"};
// The empty entry stands for a say-as request with no format at all: the loop then leaves
// "interpret-as-format" unset.
const char* const kFormats[] = {"glyphs", "dmy", "ymd", "m", "yd", "x", ""};
const char* const kPuncs[] = {"", ".", ",", "?", ".,", "..", "!"};

TEST(RandomTokens, AlwaysSoundWords) {
    const std::uint32_t seed = test_seed();
    SCOPED_TRACE("BRISELA_SEED=" + std::to_string(seed));
    std::mt19937 rng(seed);
    // One generator feeds every choice, so adding, removing or moving a pick changes all that
    // follows for a given seed. The plain remainder keeps a seed portable: mt19937 is fixed by the
    // standard, the library distributions are not. n must not be 0.
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    for (int sentence = 0; sentence < 300; ++sentence) {
        TokenHost host(pick(2) ? "es-ES" : "es-US");
        const int count = 1 + static_cast<int>(pick(6));
        for (int k = 0; k < count; ++k) {
            std::string name;
            // One token in four may reach 40 characters, the others at most 10.
            const std::size_t length = 1 + pick(pick(4) == 0 ? 40 : 10);
            for (std::size_t c = 0; c < length; ++c) {
                // Neither branch can give a NUL, which would cut the name short: the byte is 1 to
                // 255, and the minus 1 leaves out the literal's terminator.
                name += pick(20) == 0 ? static_cast<char>(1 + pick(255)) : kAlphabet[pick(sizeof kAlphabet - 1)];
            }
            item* t = host.token(name.c_str(), kPuncs[pick(std::size(kPuncs))]);
            if (pick(2) == 0) core::item_feature_set_string(t, "prepunctuation", "\xBF");
            if (pick(4) == 0) {
                core::item_feature_set_string(t, "interpret-as", kSayAs[pick(std::size(kSayAs))]);
                const char* format = kFormats[pick(std::size(kFormats))];
                if (format[0]) core::item_feature_set_string(t, "interpret-as-format", format);
            }
        }
        // Calls start only when the whole sentence is in place, so a token sees its neighbours on
        // both sides.
        relation* r = testhost::relation_of(host.utt(), "Token");
        for (item* t = r->head; t; t = t->next) {
            // Copied before the call, so a failure shows the input even if the call changes the
            // name.
            const std::string name = core::item_feature_string(t, "name");
            SCOPED_TRACE("token \"" + name + "\"");
            val* list = host.call(t);
            for (val* c = list; c; c = core::value_tail(c)) {
                val* w = core::value_head(c);
                ASSERT_EQ(core::value_type(w), kTypeString);
                EXPECT_EQ(w->first.atom.ref_count, 1) << "a new val held by the list only";
                const std::string word = core::value_as_string(w);
                EXPECT_FALSE(word.empty());
                EXPECT_EQ(word.find(' '), std::string::npos) << "\"" << word << "\"";
            }
            core::value_release(list);
        }
    }
}

}  // namespace
}  // namespace brisela::textnorm_test
