// brisela utt: builds a whole utterance from a text as a host does, then times
// it with the voice's own "duration_func" and "zdur_cart" (taken from a
// registered voice, the way a host hands the voice's settings to each
// utterance) and prints every segment with its word, duration and end.
#include <cstdio>
#include <string>

#include "core/core.h"
#include "tools/brisela/commands.h"
#include "tools/brisela/latin9.h"
#include "tools/testhost/host_utterance.h"
#include "tools/testhost/testhost.h"

namespace brisela::tools {

namespace {

constexpr char kUttUsage[] = "usage: brisela utt [--voice PATH] [--json] TEXT\n";

std::string json_text(const std::string& latin9) {
    std::string out = "\"";
    for (char c : latin9_to_utf8(latin9)) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
            continue;
        }
        out += c;
    }
    return out + "\"";
}

// The voice's settings an utterance needs for durations.
void copy_duration_settings(const features* voice_features, features* utt_features) {
    for (const char* name : {"zdur_cart", "dur_cart", "dur_stats", "pause_start_len", "pause_end_len",
                             "pause_base_len", "break_dur_model", "break_dur_cart"}) {
        if (val* v = core::features_get(voice_features, name)) core::features_set(utt_features, name, v);
    }
}

}  // namespace

int run_utt(const Args& args) {
    std::string voice_path = default_voice_dir();
    bool is_json = false;
    std::string text;
    for (std::size_t k = 0; k < args.size(); ++k) {
        if (args[k] == "--voice" && k + 1 < args.size()) {
            voice_path = args[++k];
        } else if (args[k] == "--json") {
            is_json = true;
        } else {
            text += (text.empty() ? "" : " ") + args[k];
        }
    }
    if (text.empty()) {
        std::fprintf(stderr, "%s", kUttUsage);
        return 2;
    }
    testhost::Plugin plugin(plugin_path());
    if (!plugin_loaded(plugin)) return 1;
    testhost::Language lang(plugin.language_data());
    voice* v = plugin.register_voice(voice_path.c_str());  // the loader prints why it fails
    if (!v) return 1;
    int status = 0;
    {
        testhost::TestUtterance utt;
        val* fn = core::features_get(v->feats, "duration_func");
        if (!testhost::build_host_utterance(utt.get(), utf8_to_latin9(text).c_str(), lang.record())) {
            std::fprintf(stderr, "brisela: the language lacks \"wordtosegments_func\"\n");
            status = 1;
        } else if (core::value_type(fn) != kTypeUttFunc) {
            std::fprintf(stderr, "brisela: the voice has no \"duration_func\"\n");
            status = 1;
        } else {
            copy_duration_settings(v->feats, utt.get()->feats);
            reinterpret_cast<UttFn>(fn->second.object)(utt.get());
            relation* segments = testhost::relation_of(utt.get(), "Segment");
            if (is_json) std::printf("{\"segments\": [");
            else std::printf("  #  segment  word                 dur ms     end s\n");
            float previous = 0.0f;
            int n = 0;
            for (item* s = segments ? segments->head : nullptr; s; s = s->next, ++n) {
                float end = core::item_feature_float(s, "end");
                const char* name = core::path_string(s, "name");
                const item* word = core::path_item(s, "R:SylStructure.parent.parent");
                std::string word_name = word ? core::path_string(word, "name") : "";
                double ms = (end - previous) * 1000.0;
                if (is_json) {
                    std::printf("%s\n  {\"name\": %s, \"word\": %s, \"duration\": %.6f, \"end\": %.6f}", n ? "," : "",
                                json_text(name).c_str(), word ? json_text(word_name).c_str() : "null",
                                static_cast<double>(end - previous), static_cast<double>(end));
                } else {
                    std::string shown = word ? latin9_to_utf8(word_name) : "-";
                    std::printf("%3d  %-7s  %-18s  %7.1f  %8.4f\n", n, name, shown.c_str(), ms, static_cast<double>(end));
                }
                previous = end;
            }
            if (is_json) std::printf("\n]}\n");
        }
    }
    plugin.unregister_voice(v);
    return status;
}

}  // namespace brisela::tools
