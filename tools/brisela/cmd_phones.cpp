// brisela phones: the pronunciation of a text as the plug-in gives it to a
// host. The plug-in is loaded like a host loads it; the text is cut into
// tokens, each token read as words ("tokentowords_func"), and each word given
// its phone list ("wordtosegments_func"). With --xsampa each word is also
// shown through the reverse rule table "xquenz_to_xsampa_rules"; with --utt a
// whole utterance is built as a host does (phrases, syllables, segments,
// pauses), the post-lexical rules and the end tones run, and words, syllables
// with stress, segments and phrase tones are printed (--json: as JSON).
// brisela xsampa: the phone list of an X-SAMPA text ("xsampa_to_xquenz_func").
// Texts are UTF-8 on the command line and ISO-8859-15 inside.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/core.h"
#include "phonology/phonology.h"
#include "tools/brisela/commands.h"
#include "tools/brisela/latin9.h"
#include "tools/testhost/host_tokens.h"
#include "tools/testhost/host_utterance.h"
#include "tools/testhost/testhost.h"

namespace brisela::tools {
namespace {

constexpr char kPhonesUsage[] = "usage: brisela phones [--lang es-ES|es-US] [--xsampa] [--utt] [--json] TEXT\n";
constexpr char kXsampaUsage[] = "usage: brisela xsampa TEXT\n";

struct PhonesOptions {
    std::string language_code = "es-ES";
    bool is_xsampa = false;
    bool is_utterance = false;
    bool is_json = false;
    std::string text;  // UTF-8
};

bool parse_phones_options(const Args& args, PhonesOptions& o) {
    std::size_t k = 0;
    for (; k < args.size(); ++k) {
        const std::string& a = args[k];
        if (a == "--lang" && k + 1 < args.size()) {
            o.language_code = args[++k];
            if (o.language_code != "es-ES" && o.language_code != "es-US") return false;
        } else if (a == "--xsampa") {
            o.is_xsampa = true;
        } else if (a == "--utt") {
            o.is_utterance = true;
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
    o.text = join_args(args, k);
    return true;
}

std::string utf8(const char* latin9) { return latin9_to_utf8(latin9 ? latin9 : ""); }

std::string json_string(const char* latin9) { return latin9_json_string(latin9); }

std::string phone_list_text(const val* list) {
    std::string s;
    for (const val* c = list; c; c = c->second.tail) {
        if (!s.empty()) s += ' ';
        s += core::value_as_string(c->first.head);
    }
    return s;
}

// A phone list written in X-SAMPA through the host's reverse rules: each
// phone bracketed and rewritten, '.' between syllables, '"' before a stressed one.
std::string xsampa_of(const val* list, const rewrite_rule* reverse) {
    std::string out;
    std::string syllable;
    bool is_stressed = false;
    auto flush = [&]() {
        if (syllable.empty()) return;
        if (!out.empty()) out += '.';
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
        while (!phone.empty() && phone.back() >= '0' && phone.back() <= '9') {
            is_stressed = true;
            phone.pop_back();
        }
        std::string bracketed = "[" + phone + "]";
        std::vector<char> buf(10 * bracketed.size() + 8);
        phonology::rewrite_rules_apply(bracketed.c_str(), reverse, buf.data(), buf.size());
        syllable += buf.data();
    }
    flush();
    return out;
}

template <class Fn>
Fn language_function(testhost::Language& lang, const char* name, int type_id) {
    val* v = core::features_get(lang.feats(), name);
    if (!v || core::value_type(v) != type_id) return nullptr;
    return reinterpret_cast<Fn>(v->second.object);
}

struct WordReading {
    std::string word;     // Latin-9
    std::string phones;   // "k a1 - s a"
    std::string xsampa;
};

int print_words(testhost::Language& lang, const PhonesOptions& o) {
    auto to_words = language_function<ItemFn>(lang, "tokentowords_func", kTypeItemFunc);
    auto to_segments = language_function<ItemFn>(lang, "wordtosegments_func", kTypeItemFunc);
    val* reverse_val = core::features_get(lang.feats(), "xquenz_to_xsampa_rules");
    if (!to_segments || (o.is_xsampa && !reverse_val)) {
        std::fprintf(stderr, "brisela: the language lacks \"wordtosegments_func\" or the X-SAMPA rules\n");
        return 1;
    }
    testhost::TestUtterance utt;
    const std::string text = utf8_to_latin9(o.text);
    testhost::append_tokens(utt.get(), text.c_str(), lang.record());
    relation* tokens = testhost::relation_of(utt.get(), "Token");
    std::vector<WordReading> readings;
    for (item* t = tokens ? tokens->head : nullptr; t; t = t->next) {
        val* words = to_words ? to_words(t)
                              : core::value_pair(core::value_from_string(core::item_feature_string(t, "name")), nullptr);
        for (const val* c = words; c; c = c->second.tail) {
            item* w = utt.word(t, core::value_as_string(c->first.head));
            val* phones = to_segments(w);
            WordReading r{core::item_feature_string(w, "name"), phone_list_text(phones), ""};
            if (o.is_xsampa) r.xsampa = xsampa_of(phones, static_cast<const rewrite_rule*>(reverse_val->second.object));
            core::value_release(phones);
            readings.push_back(std::move(r));
        }
        core::value_release(words);
    }
    if (o.is_json) {
        std::printf("[\n");
        for (std::size_t k = 0; k < readings.size(); ++k) {
            const WordReading& r = readings[k];
            std::printf("  {\"word\": %s, \"phones\": %s", json_string(r.word.c_str()).c_str(),
                        json_string(r.phones.c_str()).c_str());
            if (o.is_xsampa) std::printf(", \"xsampa\": %s", json_string(r.xsampa.c_str()).c_str());
            std::printf("}%s\n", k + 1 < readings.size() ? "," : "");
        }
        std::printf("]\n");
        return 0;
    }
    for (const WordReading& r : readings) {
        std::string line = utf8(r.word.c_str()) + " \u2192 " + r.phones;
        if (o.is_xsampa) line += "   /" + r.xsampa + "/";
        std::printf("%s\n", line.c_str());
    }
    return 0;
}

const char* string_feature(const item* i, const char* name) {
    val* v = core::item_feature(i, name);
    return core::value_type(v) == kTypeString ? core::value_as_string(v) : "";
}

std::string segment_names(const item* syllable) {
    std::string s;
    for (item* seg = core::item_down(core::item_in(syllable, "SylStructure")); seg; seg = seg->next)
        s += (s.empty() ? "" : " ") + std::string(string_feature(seg, "name"));
    return s;
}

void print_utterance_text(utterance* u) {
    relation* phrases = testhost::relation_of(u, "Phrase");
    int n = 0;
    for (item* p = phrases ? phrases->head : nullptr; p; p = p->next) {
        const char* tone = string_feature(p, "endtone");
        std::printf("phrase %d %s  endtone %s\n", ++n, string_feature(p, "name"), *tone ? tone : "-");
        for (item* w = core::item_down(p); w; w = w->next) {
            std::printf("  %s\n", utf8(string_feature(w, "name")).c_str());
            for (item* syl = core::item_down(core::item_in(w, "SylStructure")); syl; syl = syl->next) {
                const char* syl_tone = string_feature(syl, "endtone");
                std::printf("    syl stress %d: %s%s%s\n", core::item_feature_int(syl, "stress"), segment_names(syl).c_str(),
                            *syl_tone ? "  endtone " : "", syl_tone);
            }
        }
    }
    std::string segs;
    relation* segments = testhost::relation_of(u, "Segment");
    for (item* s = segments ? segments->head : nullptr; s; s = s->next) segs += (segs.empty() ? "" : " ") + std::string(string_feature(s, "name"));
    std::printf("segments: %s\n", segs.c_str());
}

void print_utterance_json(utterance* u) {
    std::printf("{\"phrases\": [");
    relation* phrases = testhost::relation_of(u, "Phrase");
    for (item* p = phrases ? phrases->head : nullptr; p; p = p->next) {
        std::printf("%s\n  {\"name\": %s, \"endtone\": %s, \"words\": [", p == phrases->head ? "" : ",",
                    json_string(string_feature(p, "name")).c_str(), json_string(string_feature(p, "endtone")).c_str());
        for (item* w = core::item_down(p); w; w = w->next) {
            std::printf("%s\n    {\"word\": %s, \"syllables\": [", w->prev ? "," : "", json_string(string_feature(w, "name")).c_str());
            for (item* syl = core::item_down(core::item_in(w, "SylStructure")); syl; syl = syl->next) {
                std::printf("%s{\"stress\": %d, \"segments\": %s}", syl->prev ? ", " : "", core::item_feature_int(syl, "stress"),
                            json_string(segment_names(syl).c_str()).c_str());
            }
            std::printf("]}");
        }
        std::printf("]}");
    }
    std::printf("],\n \"segments\": [");
    relation* segments = testhost::relation_of(u, "Segment");
    for (item* s = segments ? segments->head : nullptr; s; s = s->next)
        std::printf("%s%s", s->prev ? ", " : "", json_string(string_feature(s, "name")).c_str());
    std::printf("]}\n");
}

}  // namespace

int run_phones(const Args& args) {
    PhonesOptions o;
    if (!parse_phones_options(args, o)) {
        std::fprintf(stderr, "%s", kPhonesUsage);
        return 2;
    }
    testhost::Plugin plugin(plugin_path());
    if (!plugin_loaded(plugin)) return 1;
    testhost::Language lang(plugin.language_data());
    core::features_set_string(lang.feats(), "language_code", o.language_code.c_str());
    if (!o.is_utterance) return print_words(lang, o);

    testhost::TestUtterance utt;
    const std::string text = utf8_to_latin9(o.text);
    if (!testhost::build_host_utterance(utt.get(), text.c_str(), lang.record())) {
        std::fprintf(stderr, "brisela: the language lacks \"wordtosegments_func\"\n");
        return 1;
    }
    if (o.is_json) {
        print_utterance_json(utt.get());
    } else {
        print_utterance_text(utt.get());
    }
    return 0;
}

int run_xsampa(const Args& args) {
    if (args.empty()) {
        std::fprintf(stderr, "%s", kXsampaUsage);
        return 2;
    }
    std::string text = join_args(args, 0);
    testhost::Plugin plugin(plugin_path());
    if (!plugin_loaded(plugin)) return 1;
    testhost::Language lang(plugin.language_data());
    auto convert = language_function<XsampaFn>(lang, "xsampa_to_xquenz_func", kTypeXsampaFunc);
    if (!convert) {
        std::fprintf(stderr, "brisela: the language has no \"xsampa_to_xquenz_func\"\n");
        return 1;
    }
    const std::string latin9 = utf8_to_latin9(text);
    val* list = convert(latin9.c_str());
    std::printf("%s\n", list ? phone_list_text(list).c_str() : "(none)");
    core::value_release(list);
    return 0;
}

}  // namespace brisela::tools
