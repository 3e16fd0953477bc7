// brisela info: loads the plug-in like a host, initialises a writable language
// record and registers the voice, then prints what a host integrator checks
// first: the language record, the language features with their types and the
// voice's features with their values, all in set order (newest first).
#include <algorithm>
#include <cstdio>
#include <string>

#include "core/core.h"
#include "tools/brisela/commands.h"
#include "tools/brisela/latin9.h"
#include "tools/testhost/testhost.h"

namespace brisela::tools {
namespace {

constexpr char kInfoUsage[] = "usage: brisela info [--voice PATH]\n";

std::string type_label(const val* v) {
    if (!v) return "none";
    if (core::is_list_cell(v)) return "list";
    const char* name = core::type_name(core::value_type(v));
    return name && *name ? name : "type " + std::to_string(core::value_type(v));
}

// A Latin-9 text for the terminal: UTF-8, quoted, control bytes as \xNN.
std::string quoted(const char* latin9) {
    std::string out = "\"";
    for (const char* p = latin9; *p; ++p) {
        auto byte = static_cast<unsigned char>(*p);
        if (byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte < 0xA0)) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        } else if (byte == '"' || byte == '\\') {
            out += '\\';
            out += static_cast<char>(byte);
        } else {
            out += latin9_to_utf8(std::string(1, static_cast<char>(byte)));
        }
    }
    return out + "\"";
}

std::string value_text(const val* v) {
    if (!v) return "none";
    if (core::is_list_cell(v)) {
        std::string out = "list of";
        for (const val* c = v; c && core::is_list_cell(c); c = c->second.tail) out += " " + type_label(c->first.head);
        return out;
    }
    switch (core::value_type(v)) {
        case kTypeInt: return "int " + std::to_string(v->second.int_value);
        case kTypeFloat: {
            char buf[32];
            std::snprintf(buf, sizeof buf, "float %g", static_cast<double>(v->second.float_value));
            return buf;
        }
        case kTypeString: return "string " + quoted(v->second.string_value ? v->second.string_value : "");
        default: return type_label(v);
    }
}

// One line per feature, head first: the name, then its type (with_values:
// its value for ints, floats and strings).
void print_features(const features* set, bool with_values) {
    std::size_t width = 0;
    for (const feature_pair* p = set ? set->head : nullptr; p; p = p->next) {
        width = std::max(width, std::string(p->name).size());
    }
    for (const feature_pair* p = set ? set->head : nullptr; p; p = p->next) {
        std::string shown = with_values ? value_text(p->value) : type_label(p->value);
        std::printf("  %-*s  %s\n", static_cast<int>(width), p->name, shown.c_str());
    }
}

}  // namespace

int run_info(const Args& args) {
    std::string voice_path = default_voice_dir();
    for (std::size_t k = 0; k < args.size(); ++k) {
        if (args[k] == "--voice" && k + 1 < args.size()) {
            voice_path = args[++k];
        } else {
            std::fprintf(stderr, "%s", kInfoUsage);
            return 2;
        }
    }

    testhost::Plugin plugin(plugin_path());
    if (!plugin_loaded(plugin)) return 1;
    const language* exported = plugin.language_data();
    std::printf("language: %s\n", exported->name ? exported->name : "(none)");
    std::printf("locales:");
    for (const char* const* l = exported->locales; l && *l; ++l) std::printf(" %s", *l);
    std::printf("\n");

    testhost::Language lang(exported);
    std::printf("language features (%d):\n", core::features_count(lang.feats()));
    print_features(lang.feats(), false);
    std::printf("language feature functions: %d\n", core::features_count(lang.ffuncs()));

    // The loader prints its own message to the error stream when the database is unusable.
    std::fflush(stdout);
    voice* v = plugin.register_voice(voice_path.c_str());
    if (!v) return 1;
    std::printf("voice: %s\n", voice_path.c_str());
    std::printf("voice features (%d):\n", core::features_count(v->feats));
    print_features(v->feats, true);
    plugin.unregister_voice(v);
    return 0;
}

}  // namespace brisela::tools
