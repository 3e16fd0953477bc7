// brisela info: loads the plug-in like a host, initialises a writable language
// record and registers the voice, then prints what a host integrator checks
// first: the language record, the language features with their types and the
// voice's features with their values, all in set order (newest first).
#include <algorithm>
#include <cstdio>
#include <string>

#include "core/core.h"
#include "tools/brisela/commands.h"
#include "tools/brisela/json_view.h"
#include "tools/brisela/latin9.h"
#include "tools/cli/output.h"
#include "tools/testhost/testhost.h"

namespace brisela::tools {
namespace {

std::string type_label(const val* v) { return value_type_label(v); }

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
void print_features(cli::Output& out, const features* set, bool with_values) {
    std::size_t width = 0;
    for (const feature_pair* p = set ? set->head : nullptr; p; p = p->next) {
        width = std::max(width, std::string(p->name).size());
    }
    for (const feature_pair* p = set ? set->head : nullptr; p; p = p->next) {
        std::string shown = with_values ? value_text(p->value) : type_label(p->value);
        out.print("  %-*s  %s\n", static_cast<int>(width), p->name, shown.c_str());
    }
}

}  // namespace

cli::CommandSyntax info_syntax() {
    cli::CommandSyntax s;
    s.program = "brisela info";
    s.synopsis = {"[--voice PATH] [--json] [-o FILE]"};
    s.description =
        "Prints the language record's name and locales, the language feature names with their val types\n"
        "in set order, then registers the voice and prints the voice's features in set order with their\n"
        "values. A database the voice cannot use exits with status 1 and says why: the loader's message,\n"
        "or, for a file of another name or identity (which the loader refuses without a word), the name\n"
        "and identity found and the ones the voice accepts.\n";
    s.options = {kVoiceOption, cli::kJsonOption, cli::kOutputOption};
    s.max_operands = 0;
    return s;
}

int run_info(const cli::ParsedArgs& args) {
    const std::string voice_path = args.value("voice", default_voice_dir());
    const bool is_json = args.has("json");
    cli::Output out(args.value("output"));
    testhost::Plugin plugin(plugin_path());
    require_loaded(plugin);
    const language* exported = plugin.language_data();
    testhost::Language lang(exported);
    Json doc;
    if (is_json) {
        Json locales = Json::array();
        for (const char* const* l = exported->locales; l && *l; ++l) locales.push_back(*l);
        doc["language"] = {{"name", exported->name ? exported->name : ""}, {"locales", locales}};
        doc["language_features"] = features_json(lang.feats());
        doc["feature_function_count"] = core::features_count(lang.ffuncs());
    } else {
        out.print("language: %s\n", exported->name ? exported->name : "(none)");
        out.print("locales:");
        for (const char* const* l = exported->locales; l && *l; ++l) out.print(" %s", *l);
        out.print("\n");
        out.print("language features (%d):\n", core::features_count(lang.feats()));
        print_features(out, lang.feats(), false);
        out.print("language feature functions: %d\n", core::features_count(lang.ffuncs()));
    }

    // The loader prints its own message to the error stream when the database is unusable.
    out.flush();
    voice* v = register_voice_or_fail(plugin, voice_path);
    if (is_json) {
        doc["voice"] = {{"path", voice_path}, {"features", features_json(v->feats)}};
        out.write(json_text(doc));
    } else {
        out.print("voice: %s\n", voice_path.c_str());
        out.print("voice features (%d):\n", core::features_count(v->feats));
        print_features(out, v->feats, true);
    }
    plugin.unregister_voice(v);
    out.finish();
    return 0;
}

}  // namespace brisela::tools
