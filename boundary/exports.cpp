// The plug-in's three exports. Everything else in the library is hidden; the
// host reaches it through the function values these put into feature sets.
#include "boundary/boundary.h"

extern "C" {

[[gnu::visibility("default")]] extern const brisela::language language_data;
constexpr brisela::language language_data = brisela::boundary::kLanguageData;

[[gnu::visibility("default")]] brisela::voice* register_voice(const char* path) noexcept {
    try {
        return brisela::boundary::build_voice(path);
    } catch (...) {
        return nullptr;
    }
}

[[gnu::visibility("default")]] void unregister_voice(brisela::voice* v) noexcept {
    try {
        brisela::boundary::destroy_voice(v);
    } catch (...) {
    }
}

}  // extern "C"
