// `brisela words`, the command-line host of the text normaliser: it loads the
// plug-in, cuts a UTF-8 text into tokens and prints each token's words.
// Skipped when the command has not been built beside the tests.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "tools/testhost/host_os.h"
#include "tools/testhost/testhost.h"

namespace {

using brisela::testhost::CommandResult;

// Runs `brisela words` with the arguments, each passed unchanged; standard error goes with the output.
CommandResult run_words(const std::vector<std::string>& arguments) {
    using namespace brisela::testhost;
    std::string line = quote_argument(program_path(BRISELA_BUILD_DIR, "brisela")) + " words";
    for (const std::string& a : arguments) line += " " + quote_argument(a);
    return run_command(line);
}

class WordsCommand : public testing::Test {
protected:
    void SetUp() override {
        const std::string dir = BRISELA_BUILD_DIR;
        if (!std::filesystem::exists(brisela::testhost::program_path(dir, "brisela")) ||
            !std::filesystem::exists(dir + "/" + brisela::testhost::kPluginFileName)) {
            GTEST_SKIP() << "brisela or the plug-in is not built in " << dir;
        }
    }
};

// UTF-8 bytes written as escapes: "\xE2\x86\x92" is the arrow, "\xC3\xA9" e acute.
TEST_F(WordsCommand, OneLinePerToken) {
    CommandResult r = run_words({"El 25/12/2010 pagu\xC3\xA9 \xE2\x82\xAC" "3,50 a las 10:30. \xC2\xBFVienes?"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out,
              "El \xE2\x86\x92 el\n"
              "25/12/2010 \xE2\x86\x92 veinticinco de diciembre de dos mil diez\n"
              "pagu\xC3\xA9 \xE2\x86\x92 pagu\xC3\xA9\n"
              "\xE2\x82\xAC" "3,50 \xE2\x86\x92 tres euros y cincuenta c\xC3\xA9ntimos\n"
              "a \xE2\x86\x92 a\n"
              "las \xE2\x86\x92 las\n"
              "10:30 \xE2\x86\x92 diez treinta\n"
              "Vienes \xE2\x86\x92 vienes\n");
}

TEST_F(WordsCommand, LanguageAndSayAs) {
    CommandResult r = run_words({"--lang", "es-US", "05/06/2010"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "05/06/2010 \xE2\x86\x92 seis de mayo de dos mil diez\n");
    r = run_words({"--say-as", "digits", "2024"});
    EXPECT_EQ(r.out, "2024 \xE2\x86\x92 dos cero dos cuatro\n");
    r = run_words({"--say-as", "characters", "--format", "glyphs", "A\xC3\xB1o"});
    EXPECT_EQ(r.out, "A\xC3\xB1o \xE2\x86\x92 a may\xC3\xBAscula e\xC3\xB1" "e min\xC3\xBAscula o min\xC3\xBAscula\n");
}

// The JSON is an object of tokens, each feature {"name", "type", "value"} in
// set order (it was an array of tokens with the features as an object of
// values; the commands share one schema now).
TEST_F(WordsCommand, JsonShowsFeaturesAfterTheCall) {
    CommandResult r = run_words({"--json", "Sr. bien?^"});
    ASSERT_EQ(r.status, 0) << r.out;
    const nlohmann::json doc = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_TRUE(doc.is_object()) << r.out;
    const nlohmann::json& tokens = doc["tokens"];
    ASSERT_EQ(tokens.size(), 2u) << r.out;
    EXPECT_EQ(tokens[0]["name"], "Sr");
    EXPECT_EQ(tokens[0]["words"], nlohmann::json::array({"se\xC3\xB1or"}));
    auto feature = [](const nlohmann::json& token, const std::string& name) {
        for (const nlohmann::json& f : token["features"])
            if (f["name"] == name) return f;
        return nlohmann::json();
    };
    EXPECT_EQ(feature(tokens[0], "punc"), nlohmann::json({{"name", "punc"}, {"type", "string"}, {"value", ""}}))
        << "the abbreviation's period is taken from its punctuation";
    EXPECT_EQ(feature(tokens[1], "endtone")["value"], "H");
    EXPECT_EQ(feature(tokens[1], "name")["value"], "bien");
    EXPECT_EQ(feature(tokens[1], "lang_dat_core_data")["value"], nullptr) << "an object has no JSON value";
}

TEST_F(WordsCommand, BadUsage) {
    EXPECT_EQ(run_words({}).status, 2);
    EXPECT_EQ(run_words({"--lang", "fr-FR", "hola"}).status, 2);
    EXPECT_EQ(run_words({"--format", "glyphs", "hola"}).status, 2) << "a format needs a say-as kind";
    EXPECT_EQ(run_words({"--bogus", "hola"}).status, 2) << "an unknown option is an error, never text";
}

}  // namespace
