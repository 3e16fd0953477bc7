// brisela words: reads a text aloud as the plug-in's text normaliser does.
// It loads the plug-in like a host, initialises a writable language record
// (with "language_code" set from --lang), cuts the text into sentences and
// each sentence into Token items with the language's "text_" sets, and calls
// the installed "tokentowords_func" on every token in order. Output: one line
// per token, "token → words", or with --json the tokens with their words and
// their features after the call. Output is UTF-8.
#include <cstdio>
#include <string>
#include <vector>

#include "core/core.h"
#include "tools/brisela/commands.h"
#include "tools/brisela/json_view.h"
#include "tools/brisela/latin9.h"
#include "tools/cli/output.h"
#include "tools/cli/text_input.h"
#include "tools/say/say.h"
#include "tools/testhost/host_tokens.h"
#include "tools/testhost/testhost.h"

namespace brisela::tools {
namespace {

constexpr char kProgram[] = "brisela words";

// The --lang value, checked.
std::string language_code_of(const cli::ParsedArgs& args) {
    const std::string code = args.value("lang", "es-ES");
    if (code != "es-ES" && code != "es-US") throw cli::UsageError("--lang is es-ES or es-US, not '" + code + "'");
    return code;
}

}  // namespace

cli::CommandSyntax words_syntax() {
    cli::CommandSyntax s;
    s.program = kProgram;
    s.synopsis = {"[--lang es-ES|es-US] [--say-as KIND [--format F]] [--json] [-o FILE] TEXT...",
                  "[OPTIONS] -f FILE | --stdin"};
    s.description =
        "Cuts the text into tokens the way a host does with the language's \"text_\" sets (whitespace;\n"
        "\"¡¿\" into the token feature \"prepunctuation\"; trailing punctuation into \"punc\"), calls\n"
        "\"tokentowords_func\" token by token and prints one line per token: the token, '→' and its\n"
        "words. --json prints the tokens with their words and all their features after the call.\n";
    s.options = {
        {"lang", 0, "es-ES|es-US", "the language code (\"language_code\"), default es-ES"},
        {"say-as", 0, "KIND", "set \"interpret-as\" on every token (digits, characters, date, ...)"},
        {"format", 0, "F", "set \"interpret-as-format\" on every token (needs --say-as)"},
        cli::kJsonOption,
        cli::kOutputOption,
    };
    for (const cli::Option& o : cli::text_options()) s.options.push_back(o);
    s.operand_names = "TEXT";
    return s;
}

int run_words(const cli::ParsedArgs& args) {
    const std::string language_code = language_code_of(args);
    const std::string say_as = args.value("say-as"), format = args.value("format");
    if (args.has("format") && !args.has("say-as")) throw cli::UsageError("--format needs --say-as");
    const bool is_json = args.has("json");
    const std::string text = cli::read_text(args);
    cli::Output out(args.value("output"));

    testhost::Plugin plugin(plugin_path());
    require_loaded(plugin);
    testhost::Language lang(plugin.language_data());
    core::features_set_string(lang.feats(), "language_code", language_code.c_str());
    val* fn = core::features_get(lang.feats(), "tokentowords_func");
    if (!fn || core::value_type(fn) != kTypeItemFunc) throw cli::Failure("the language has no \"tokentowords_func\"");
    auto token_to_words = reinterpret_cast<ItemFn>(core::value_as_object(fn, kTypeItemFunc));

    Json tokens = Json::array();
    const std::vector<std::string> sentences = say::split_sentences(text);
    cli::Progress progress(kProgram, sentences.size());
    for (std::size_t k = 0; k < sentences.size(); ++k) {
        progress.at(k);
        testhost::TestUtterance utt;
        testhost::append_tokens(utt.get(), sentences[k].c_str(), lang.record());
        relation* token_relation = testhost::relation_of(utt.get(), "Token");
        for (item* t = token_relation ? token_relation->head : nullptr; t; t = t->next) {
            if (!say_as.empty()) {
                core::item_feature_set_string(t, "interpret-as", say_as.c_str());
                if (!format.empty()) core::item_feature_set_string(t, "interpret-as-format", format.c_str());
            }
            const std::string name = core::item_feature_string(t, "name");  // as it was before the call
            val* list = token_to_words(t);
            std::vector<std::string> words;
            for (const val* c = list; c; c = core::value_tail(c)) words.push_back(core::value_as_string(core::value_head(c)));
            core::value_release(list);
            if (is_json) {
                Json word_list = Json::array();
                for (const std::string& w : words) word_list.push_back(text_json(w));
                tokens.push_back({{"name", text_json(name)},
                                  {"words", word_list},
                                  {"features", features_json(t->contents->feats)}});
                continue;
            }
            std::string line = latin9_to_utf8(name) + " \u2192";
            for (const std::string& w : words) line += " " + latin9_to_utf8(w);
            out.write(line + "\n");
        }
    }
    if (is_json) out.write(json_text({{"tokens", tokens}}));
    out.finish();
    return 0;
}

}  // namespace brisela::tools
