// The brisela commands' JSON helpers (the schema is in json_view.h).
#include "tools/brisela/json_view.h"

#include <cstdio>
#include <cstdlib>

#include "core/core.h"
#include "tools/brisela/latin9.h"

namespace brisela::tools {

Json float_json(float x) {
    // The float's own digits (7 significant), not those of its double widening.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(x));
    return std::strtod(buf, nullptr);
}

Json text_json(const char* latin9) { return latin9_to_utf8(latin9 ? latin9 : ""); }

std::string value_type_label(const val* v) {
    if (!v) return "none";
    if (core::is_list_cell(v)) return "list";
    const char* name = core::type_name(core::value_type(v));
    return name && *name ? name : "type " + std::to_string(core::value_type(v));
}

Json features_json(const features* set) {
    Json out = Json::array();
    for (const feature_pair* p = set ? set->head : nullptr; p; p = p->next) {
        const val* v = p->value;
        Json value = nullptr;
        if (v && !core::is_list_cell(v)) {
            switch (core::value_type(v)) {
            case kTypeInt: value = v->second.int_value; break;
            case kTypeFloat: value = float_json(v->second.float_value); break;
            case kTypeString: value = text_json(v->second.string_value); break;
            default: break;
            }
        }
        out.push_back({{"name", text_json(p->name)}, {"type", value_type_label(v)}, {"value", value}});
    }
    return out;
}

std::string json_text(const Json& doc) {
    // Texts are UTF-8 already; a byte that is not (none should be) is replaced rather than thrown on.
    return doc.dump(1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace brisela::tools
