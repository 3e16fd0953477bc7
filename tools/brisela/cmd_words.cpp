// brisela words: reads a text aloud as the plug-in's text normaliser does.
// It loads the plug-in like a host, initialises a writable language record
// (with "language_code" set from --lang), cuts the text into Token items with
// the language's "text_" sets, and calls the installed "tokentowords_func" on
// every token in order. Output: one line per token, "token → words", or with
// --json the tokens with their words and their features after the call. The
// text is UTF-8 on the command line and ISO-8859-15 inside; output is UTF-8.
#include <cstdio>
#include <string>
#include <vector>

#include "core/core.h"
#include "tools/brisela/commands.h"
#include "tools/brisela/latin9.h"
#include "tools/testhost/host_tokens.h"
#include "tools/testhost/testhost.h"

namespace brisela::tools {
namespace {

constexpr char kWordsUsage[] =
    "usage: brisela words [--lang es-ES|es-US] [--say-as KIND [--format F]] [--json] TEXT\n";

struct WordsOptions {
    std::string language_code = "es-ES";
    std::string say_as;
    std::string format;
    bool is_json = false;
    std::string text;  // UTF-8
};

// Options, then the text (several arguments are joined by spaces).
bool parse_words_options(const Args& args, WordsOptions& o) {
    std::size_t k = 0;
    for (; k < args.size(); ++k) {
        const std::string& a = args[k];
        if (a == "--lang" && k + 1 < args.size()) {
            o.language_code = args[++k];
            if (o.language_code != "es-ES" && o.language_code != "es-US") return false;
        } else if (a == "--say-as" && k + 1 < args.size()) {
            o.say_as = args[++k];
        } else if (a == "--format" && k + 1 < args.size()) {
            o.format = args[++k];
        } else if (a == "--json") {
            o.is_json = true;
        } else if (a == "--") {
            ++k;
            break;
        } else if (a.rfind("--", 0) == 0) {
            return false;
        } else {
            break;
        }
    }
    if (k >= args.size()) return false;
    if (!o.format.empty() && o.say_as.empty()) return false;
    o.text = join_args(args, k);
    return true;
}

std::string utf8(const char* latin9) { return latin9_to_utf8(latin9 ? latin9 : ""); }

std::string json_string(const char* latin9) { return latin9_json_string(latin9); }

std::string json_value(const val* v) {
    if (!v) return "null";
    if (core::is_list_cell(v)) return "\"list\"";
    switch (core::value_type(v)) {
        case kTypeInt: return std::to_string(v->second.int_value);
        case kTypeFloat: {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v->second.float_value));
            return buf;
        }
        case kTypeString: return json_string(v->second.string_value);
        default: {
            const char* name = core::type_name(core::value_type(v));
            return json_string(name && *name ? name : "object");
        }
    }
}

struct TokenReading {
    std::string name;  // Latin-9, as it was before the call
    std::vector<std::string> words;
    item* token;
};

void print_lines(const std::vector<TokenReading>& readings) {
    for (const TokenReading& r : readings) {
        std::string line = utf8(r.name.c_str()) + " \u2192";
        for (const std::string& w : r.words) line += " " + utf8(w.c_str());
        std::printf("%s\n", line.c_str());
    }
}

void print_json(const std::vector<TokenReading>& readings) {
    std::printf("[\n");
    for (std::size_t k = 0; k < readings.size(); ++k) {
        const TokenReading& r = readings[k];
        std::string words;
        for (const std::string& w : r.words) words += (words.empty() ? "" : ", ") + json_string(w.c_str());
        std::string feats;
        // Features in set order, newest first, as the item holds them.
        for (const feature_pair* p = r.token->contents->feats->head; p; p = p->next) {
            feats += (feats.empty() ? "" : ", ") + json_string(p->name) + ": " + json_value(p->value);
        }
        std::printf("  {\"token\": %s, \"words\": [%s], \"features\": {%s}}%s\n", json_string(r.name.c_str()).c_str(),
                    words.c_str(), feats.c_str(), k + 1 < readings.size() ? "," : "");
    }
    std::printf("]\n");
}

}  // namespace

int run_words(const Args& args) {
    WordsOptions o;
    if (!parse_words_options(args, o)) {
        std::fprintf(stderr, "%s", kWordsUsage);
        return 2;
    }
    testhost::Plugin plugin(plugin_path());
    if (!plugin_loaded(plugin)) return 1;
    testhost::Language lang(plugin.language_data());
    core::features_set_string(lang.feats(), "language_code", o.language_code.c_str());
    val* fn = core::features_get(lang.feats(), "tokentowords_func");
    if (!fn || core::value_type(fn) != kTypeItemFunc) {
        std::fprintf(stderr, "brisela: the language has no \"tokentowords_func\"\n");
        return 1;
    }
    auto token_to_words = reinterpret_cast<ItemFn>(core::value_as_object(fn, kTypeItemFunc));

    testhost::TestUtterance utt;
    const std::string text = utf8_to_latin9(o.text);
    testhost::append_tokens(utt.get(), text.c_str(), lang.record());
    relation* tokens = testhost::relation_of(utt.get(), "Token");

    std::vector<TokenReading> readings;
    for (item* t = tokens ? tokens->head : nullptr; t; t = t->next) {
        if (!o.say_as.empty()) {
            core::item_feature_set_string(t, "interpret-as", o.say_as.c_str());
            if (!o.format.empty()) core::item_feature_set_string(t, "interpret-as-format", o.format.c_str());
        }
        TokenReading r{core::item_feature_string(t, "name"), {}, t};
        val* list = token_to_words(t);
        for (const val* c = list; c; c = core::value_tail(c)) r.words.push_back(core::value_as_string(core::value_head(c)));
        core::value_release(list);
        readings.push_back(std::move(r));
    }
    if (o.is_json) {
        print_json(readings);
    } else {
        print_lines(readings);
    }
    return 0;
}

}  // namespace brisela::tools
