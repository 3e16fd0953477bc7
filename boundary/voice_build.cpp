// Construction of a voice: the description list, the voice's settings and
// resources, the opened voice database and the blacklists, in build order.
#include "boundary/boundary.h"
#include "core/core.h"
#include "phonology/phonology.h"
#include "voice/voice.h"

namespace brisela::boundary {
using namespace core;

// Fills a new voice's feature set from constant texts, lexicon, duration model and database, and
// tears it down again. build_voice writes the description first, then hands the same set to
// load_diphonedb with the caller's path. destroy_voice undoes a build, whether finished or stopped
// by a failed load.
const DescriptionEntry kVoiceDescription[10] = {
    {"name", vox::kVoiceName},
    {"voxdbname", vox::kVoiceName},
    {"checksum", vox::kChecksumText},
    {"voxdb_format", "22v"},
    {"voice_name", "Brisela"},
    {"voice_name_ascii", "Brisela"},
    {"voice_gender", "Female"},
    {"voice_age", "39"},
    {"language_code", "es-ES"},
    {"language_name", "Castilian Spanish"},
};

voice* build_voice(const char* path) {
    auto* v = mem_new<voice>();
    v->feats = features_new();
    features* f = v->feats;
    for (const DescriptionEntry& e : kVoiceDescription) features_set_string(f, e.name, e.text);
    features_set(f, "vox_lexicon", value_from_object(kTypeLexicon, phonology::voice_lexicon()));
    features_set_float(f, "duration_stretch", 1.0f);
    features_set(f, "duration_func", value_from_object(kTypeUttFunc, reinterpret_cast<const void*>(&vox::duration_func)));
    features_set(f, "zdur_cart", value_from_object(kTypeZdurCart, &vox::kBuiltinDurationModel));

    // On failure the partly filled set is released with the voice, so the caller gets null and
    // owns nothing.
    if (!vox::load_diphonedb(f, path)) {
        destroy_voice(v);
        return nullptr;
    }

    features_set(f, "diphone_graph_func",
                 value_from_object(kTypeUserdata, reinterpret_cast<const void*>(&brisela_diphone_graph_build)));
    features_set_int(f, "viterbi_beam", 50);
    // Blacklists follow the load because each record applies to a database of a given name and
    // identity.
    for (const blacklist_record& r : vox::kBuiltinBlacklists) vox::install_blacklist(&r, f);
    features_set_string(f, "eng_version", "1.6.71");
    return v;
}

// Accepts null. The set goes first, since its pointer is read from the voice.
void destroy_voice(voice* v) {
    if (!v) return;
    features_delete(v->feats);
    mem_free(v);
}

}  // namespace brisela::boundary
