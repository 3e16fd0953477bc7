// brisela phones: the pronunciation of a text as the plug-in gives it to a
// host. The plug-in is loaded like a host loads it; the text is cut into
// sentences, each into tokens, each token read as words
// ("tokentowords_func"), and each word given its phone list
// ("wordtosegments_func"). With --xsampa each word is also shown through the
// reverse rule table "xquenz_to_xsampa_rules"; with --utt each sentence
// becomes a whole utterance built as a host does (phrases, syllables,
// segments, pauses), the post-lexical rules and the end tones run, and
// words, syllables with stress, segments and phrase tones are printed
// (--json: as JSON).
// brisela xsampa: the phone list of an X-SAMPA text ("xsampa_to_xquenz_func").
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/core.h"
#include "phonology/phonology.h"
#include "tools/brisela/commands.h"
#include "tools/brisela/json_view.h"
#include "tools/brisela/latin9.h"
#include "tools/cli/output.h"
#include "tools/cli/text_input.h"
#include "tools/say/say.h"
#include "tools/testhost/host_tokens.h"
#include "tools/testhost/host_utterance.h"
#include "tools/testhost/testhost.h"

namespace brisela::tools {
namespace {

constexpr char kPhonesProgram[] = "brisela phones";

// The names are copied into strings, so the caller may release the list straight afterwards. A
// null list gives an empty vector; callers that must tell the two apart have to test the list
// itself.
std::vector<std::string> phone_names(const val* list) {
    std::vector<std::string> out;
    for (const val* c = list; c; c = c->second.tail) out.push_back(core::value_as_string(c->first.head));
    return out;
}

// The separator is added only once something has been written, so there is no space at either end:
// k and a1 give "k a1", and no names give an empty string.
std::string joined(const std::vector<std::string>& names) {
    std::string s;
    for (const std::string& n : names) s += (s.empty() ? "" : " ") + n;
    return s;
}

// No names give an empty array, not null; run_xsampa relies on that to show a refused text
// differently from an empty list.
Json names_json(const std::vector<std::string>& names) {
    Json out = Json::array();
    for (const std::string& n : names) out.push_back(text_json(n));
    return out;
}

// A phone list written in X-SAMPA through the host's reverse rules: each
// phone bracketed and rewritten, '.' between syllables, '"' before a stressed one.
std::string xsampa_of(const val* list, const rewrite_rule* reverse) {
    std::string out;
    std::string syllable;
    bool is_stressed = false;
    // Closes the syllable gathered so far and resets the stress flag for the next. The early
    // return means that a leading or doubled "-" adds no stray dot.
    auto flush = [&]() {
        if (syllable.empty()) return;
        if (!out.empty()) out += '.';
        // The stress mark comes after the dot and before the syllable. With rules that leave the
        // letters as they are, "k a1 - s a" becomes "ka" with a quote in front, then a dot, then
        // "sa".
        if (is_stressed) out += '"';
        out += syllable;
        syllable.clear();
        is_stressed = false;
    };
    for (const val* c = list; c; c = c->second.tail) {
        std::string phone = core::value_as_string(c->first.head);
        if (phone == "-") {
            flush();
            continue;
        }
        // Trailing digits belong to the phone list's notation, not to the phone, so they are
        // stripped before the rules see the name: "a1" is rewritten as "a". Any digit sets the
        // stress flag, and it holds for the whole syllable, wherever the vowel stands in it.
        while (!phone.empty() && phone.back() >= '0' && phone.back() <= '9') {
            is_stressed = true;
            phone.pop_back();
        }
        std::string bracketed = "[" + phone + "]";
        // Room for the rewritten text grows with the input: "[a]" has 3 characters and gets 38
        // bytes. The vector starts out zeroed, so it reads as an empty string if nothing is
        // written to it.
        std::vector<char> buf(10 * bracketed.size() + 8);
        phonology::rewrite_rules_apply(bracketed.c_str(), reverse, buf.data(), buf.size());
        syllable += buf.data();
    }
    // The last syllable has no "-" after it, so it must be closed here or it would be lost.
    flush();
    return out;
}

template <class Fn>
Fn language_function(testhost::Language& lang, const char* name, int type_id) {
    // A missing feature and one of the wrong type both give a null pointer, so an object is never
    // called as a kind of function it is not. The caller decides whether null is an error:
    // print_words works without "tokentowords_func" but not without "wordtosegments_func".
    val* v = core::features_get(lang.feats(), name);
    if (!v || core::value_type(v) != type_id) return nullptr;
    return reinterpret_cast<Fn>(v->second.object);
}

// One line per word, or the words as JSON: each sentence's tokens read as
// words, each word's phone list.
void print_words(testhost::Language& lang, const std::vector<std::string>& sentences, bool is_xsampa, bool is_json,
                 cli::Output& out) {
    auto to_words = language_function<ItemFn>(lang, "tokentowords_func", kTypeItemFunc);
    auto to_segments = language_function<ItemFn>(lang, "wordtosegments_func", kTypeItemFunc);
    val* reverse_val = core::features_get(lang.feats(), "xquenz_to_xsampa_rules");
    // The reverse rules are demanded only when X-SAMPA output was asked for; a language without
    // them can still list its phones.
    if (!to_segments || (is_xsampa && !reverse_val))
        throw cli::Failure("the language lacks \"wordtosegments_func\" or the X-SAMPA rules");
    Json words_json = Json::array();
    cli::Progress progress(kPhonesProgram, sentences.size());
    for (std::size_t k = 0; k < sentences.size(); ++k) {
        progress.at(k);
        // Each sentence gets its own utterance, which goes away at the end of the pass, so no item
        // pointer may be kept across sentences.
        testhost::TestUtterance utt;
        testhost::append_tokens(utt.get(), sentences[k].c_str(), lang.record());
        relation* tokens = testhost::relation_of(utt.get(), "Token");
        for (item* t = tokens ? tokens->head : nullptr; t; t = t->next) {
            // Without a token reader the token's name is wrapped in a one-element list, so the
            // loop and the release below treat both cases alike.
            val* words = to_words ? to_words(t)
                                  : core::value_pair(core::value_from_string(core::item_feature_string(t, "name")), nullptr);
            for (const val* c = words; c; c = c->second.tail) {
                // The word is first made an item under its token, because "wordtosegments_func"
                // takes an item and not a string.
                item* w = utt.word(t, core::value_as_string(c->first.head));
                val* phones = to_segments(w);
                const std::string word = core::item_feature_string(w, "name");
                const std::vector<std::string> names = phone_names(phones);
                std::string xsampa;
                // The X-SAMPA text is built from the value list itself, so this must come before
                // the list is released.
                if (is_xsampa) xsampa = xsampa_of(phones, static_cast<const rewrite_rule*>(reverse_val->second.object));
                core::value_release(phones);
                if (is_json) {
                    Json j = {{"name", text_json(word)}, {"phones", names_json(names)}};
                    if (is_xsampa) j["xsampa"] = text_json(xsampa);
                    words_json.push_back(j);
                    continue;
                }
                std::string line = latin9_to_utf8(word) + " \u2192 " + joined(names);
                if (is_xsampa) line += "   /" + latin9_to_utf8(xsampa) + "/";
                out.write(line + "\n");
            }
            // Released only after the loop, since c walks the cells of this very list.
            core::value_release(words);
        }
    }
    if (is_json) out.write(json_text({{"words", words_json}}));
}

// A feature that is not a string reads as empty text, so callers can test the first character
// instead of checking for null.
const char* string_feature(const item* i, const char* name) {
    val* v = core::item_feature(i, name);
    return core::value_type(v) == kTypeString ? core::value_as_string(v) : "";
}

std::vector<std::string> segment_names(const item* syllable) {
    std::vector<std::string> out;
    // The syllable is looked up in the SylStructure relation first, because its segments hang
    // below it there; the item passed in may come from another relation.
    for (item* seg = core::item_down(core::item_in(syllable, "SylStructure")); seg; seg = seg->next)
        out.push_back(string_feature(seg, "name"));
    return out;
}

// The phrase counter belongs to the caller, so numbering runs on across sentences: if the first
// sentence has phrases 1 and 2, the next one starts at 3.
void print_utterance_text(utterance* u, int* phrase_number, cli::Output& out) {
    relation* phrases = testhost::relation_of(u, "Phrase");
    for (item* p = phrases ? phrases->head : nullptr; p; p = p->next) {
        const char* tone = string_feature(p, "endtone");
        out.print("phrase %d %s  endtone %s\n", ++*phrase_number, string_feature(p, "name"), *tone ? tone : "-");
        for (item* w = core::item_down(p); w; w = w->next) {
            out.print("  %s\n", latin9_to_utf8(string_feature(w, "name")).c_str());
            // Words are reached as daughters of the phrase, but their syllables hang below them in
            // SylStructure, so each word has to change relation before going down.
            for (item* syl = core::item_down(core::item_in(w, "SylStructure")); syl; syl = syl->next) {
                const char* syl_tone = string_feature(syl, "endtone");
                // A syllable without an end tone prints neither the label nor a placeholder,
                // unlike a phrase, which shows "-".
                out.print("    syl stress %d: %s%s%s\n", core::item_feature_int(syl, "stress"),
                          joined(segment_names(syl)).c_str(), *syl_tone ? "  endtone " : "", syl_tone);
            }
        }
    }
    std::vector<std::string> segs;
    // The names come from the flat Segment relation and not from the syllables, so the pauses,
    // which belong to no word, are listed as well.
    relation* segments = testhost::relation_of(u, "Segment");
    for (item* s = segments ? segments->head : nullptr; s; s = s->next) segs.push_back(string_feature(s, "name"));
    out.print("segments: %s\n", joined(segs).c_str());
}

// The sentence in the shape `say --json` gives it: phrases naming their
// words, the words with their phrase's index and their syllables, the segments.
Json utterance_json(utterance* u, const std::string& text) {
    Json phrases_json = Json::array();
    Json words_json = Json::array();
    relation* phrases = testhost::relation_of(u, "Phrase");
    // Counts from 0 within this sentence and steps once per entry added to phrases_json, so a
    // word's "phrase" value is a valid index into that array. The text output numbers phrases
    // differently, from 1 and across sentences.
    int phrase_index = 0;
    for (item* p = phrases ? phrases->head : nullptr; p; p = p->next, ++phrase_index) {
        Json names = Json::array();
        for (item* w = core::item_down(p); w; w = w->next) {
            Json syllables = Json::array();
            for (item* syl = core::item_down(core::item_in(w, "SylStructure")); syl; syl = syl->next)
                syllables.push_back({{"stress", core::item_feature_int(syl, "stress")},
                                     {"endtone", string_feature(syl, "endtone")},
                                     {"segments", names_json(segment_names(syl))}});
            // The word is recorded twice: by name inside its phrase, and in full in the flat word
            // list, where the phrase index links the two.
            names.push_back(text_json(string_feature(w, "name")));
            words_json.push_back(
                {{"name", text_json(string_feature(w, "name"))}, {"phrase", phrase_index}, {"syllables", syllables}});
        }
        phrases_json.push_back(
            {{"name", string_feature(p, "name")}, {"endtone", string_feature(p, "endtone")}, {"words", names}});
    }
    Json segments = Json::array();
    relation* segment_relation = testhost::relation_of(u, "Segment");
    for (item* s = segment_relation ? segment_relation->head : nullptr; s; s = s->next)
        segments.push_back({{"name", string_feature(s, "name")}});
    return {{"text", text_json(text)}, {"phrases", phrases_json}, {"words", words_json}, {"segments", segments}};
}

}  // namespace

// No minimum operand count is set, because the text may come from a file or standard input
// instead.
cli::CommandSyntax phones_syntax() {
    cli::CommandSyntax s;
    s.program = kPhonesProgram;
    s.synopsis = {"[--lang es-ES|es-US] [--xsampa] [--utt] [--json] [-o FILE] TEXT...", "[OPTIONS] -f FILE | --stdin"};
    s.description =
        "Each word's phone list as the plug-in hands it to a host: the text cut into tokens, each token\n"
        "read as words (\"tokentowords_func\") and each word given its phones (\"wordtosegments_func\"):\n"
        "one line per word, 'casa → k a1 - s a' ('-' between syllables, '1' on the stressed vowel).\n"
        "--utt builds each sentence's whole utterance as a host does (phrases from punctuation, Syllable,\n"
        "Segment, SylStructure, Phrase and PhrPun relations, a pause at both ends), runs \"postlex_func\"\n"
        "and \"phrasesylendtone_func\", and prints each phrase with its end tone, its words, their\n"
        "syllables with stress, and the segment names.\n";
    s.options = {
        {"lang", 0, "es-ES|es-US", "the language code (\"language_code\"), default es-ES"},
        {"xsampa", 0, nullptr, "add each word in X-SAMPA (\"xquenz_to_xsampa_rules\")"},
        {"utt", 0, nullptr, "the whole utterance of each sentence: phrases, syllables, segments"},
        cli::kJsonOption,
        cli::kOutputOption,
    };
    for (const cli::Option& o : cli::text_options()) s.options.push_back(o);
    s.operand_names = "TEXT";
    return s;
}

int run_phones(const cli::ParsedArgs& args) {
    const std::string language_code = args.value("lang", "es-ES");
    // Only these two exact spellings pass, and the check comes before the plug-in is loaded, so a
    // mistyped code is reported as a usage error.
    if (language_code != "es-ES" && language_code != "es-US")
        throw cli::UsageError("--lang is es-ES or es-US, not '" + language_code + "'");
    const bool is_json = args.has("json"), is_utterance = args.has("utt"), is_xsampa = args.has("xsampa");
    // The whole-utterance output has no X-SAMPA column, so the combination is refused instead of
    // dropping the option silently.
    if (is_utterance && is_xsampa) throw cli::UsageError("--xsampa is for the word list, not --utt");
    const std::string text = cli::read_text(args);
    cli::Output out(args.value("output"));

    testhost::Plugin plugin(plugin_path());
    require_loaded(plugin);
    testhost::Language lang(plugin.language_data());
    // Set before any sentence is processed, so that the language's functions find the same code
    // for the whole text.
    core::features_set_string(lang.feats(), "language_code", language_code.c_str());
    const std::vector<std::string> sentences = say::split_sentences(text);
    if (!is_utterance) {
        print_words(lang, sentences, is_xsampa, is_json, out);
        out.finish();
        return 0;
    }

    Json sentences_json = Json::array();
    // Declared outside the loop so that print_utterance_text can carry the phrase count from one
    // sentence to the next.
    int phrase_number = 0;
    cli::Progress progress(kPhonesProgram, sentences.size());
    for (std::size_t k = 0; k < sentences.size(); ++k) {
        progress.at(k);
        testhost::TestUtterance utt;
        // A false result is reported as the missing phone function, the one the utterance cannot
        // be built without.
        if (!testhost::build_host_utterance(utt.get(), sentences[k].c_str(), lang.record()))
            throw cli::Failure("the language lacks \"wordtosegments_func\"");
        if (is_json) {
            sentences_json.push_back(utterance_json(utt.get(), sentences[k]));
            continue;
        }
        // The heading appears only when there are several sentences to tell apart; a single one
        // goes straight to its phrases.
        if (sentences.size() > 1) out.print("sentence %zu: %s\n", k + 1, latin9_to_utf8(sentences[k]).c_str());
        print_utterance_text(utt.get(), &phrase_number, out);
    }
    if (is_json) out.write(json_text({{"sentences", sentences_json}}));
    out.finish();
    return 0;
}

cli::CommandSyntax xsampa_syntax() {
    cli::CommandSyntax s;
    s.program = "brisela xsampa";
    s.synopsis = {"[--json] [-o FILE] TEXT...", "[OPTIONS] -f FILE | --stdin"};
    s.description =
        "The phone list of an X-SAMPA text through \"xsampa_to_xquenz_func\": 'brisela xsampa '\"ka.sa''\n"
        "prints 'k a1 - s a'; a text the function refuses prints '(none)'.\n";
    s.options = {cli::kJsonOption, cli::kOutputOption};
    for (const cli::Option& o : cli::text_options()) s.options.push_back(o);
    s.operand_names = "TEXT";
    return s;
}

// Makes one call on the whole text, without cutting it into sentences or tokens as run_phones
// does.
int run_xsampa(const cli::ParsedArgs& args) {
    const std::string latin9 = cli::read_text(args);
    cli::Output out(args.value("output"));
    testhost::Plugin plugin(plugin_path());
    require_loaded(plugin);
    testhost::Language lang(plugin.language_data());
    // Here the function is indispensable, so the null that language_function gives for a missing
    // or mistyped feature ends the command.
    auto convert = language_function<XsampaFn>(lang, "xsampa_to_xquenz_func", kTypeXsampaFunc);
    if (!convert) throw cli::Failure("the language has no \"xsampa_to_xquenz_func\"");
    val* list = convert(latin9.c_str());
    // Noted before the list is released. A null list means the text was refused and shows as
    // "(none)" or JSON null, while a list without phones would show as an empty line or an empty
    // array.
    const bool has_list = list != nullptr;
    const std::vector<std::string> names = phone_names(list);
    core::value_release(list);
    if (args.has("json")) {
        out.write(json_text({{"text", text_json(latin9)}, {"phones", has_list ? names_json(names) : Json(nullptr)}}));
    } else {
        out.write((has_list ? joined(names) : std::string("(none)")) + "\n");
    }
    out.finish();
    return 0;
}

}  // namespace brisela::tools
