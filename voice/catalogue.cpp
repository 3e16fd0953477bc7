// The unit catalogue: binary search of the diphone index, the built-in unit
// blacklists and deletion of the catalogue with its mapped database.
#include <cstring>

#include "core/core.h"
#include "voice/voice.h"

namespace brisela::vox {
using namespace core;

namespace {

// Compares a wanted name with the name at the start of a 20-byte index entry,
// as unsigned bytes up to and including the first NUL. An entry with no NUL in
// its 20 bytes compares as if its name ended there.
int compare_entry_name(const char* wanted, const std::uint8_t* entry) {
    const auto* w = reinterpret_cast<const unsigned char*>(wanted);
    for (int k = 0; k < kDiphoneEntryBytes; ++k) {
        unsigned a = w[k], b = entry[k];
        if (a != b) return a < b ? -1 : 1;
        if (a == 0) return 0;
    }
    // The entry's 20 bytes are used up and equal to the wanted name's first 20:
    // a longer wanted name sorts after it.
    return w[kDiphoneEntryBytes] == 0 ? 0 : 1;
}

const blacklist_block kBlacklistBlock = {2, {375062, 375063}};

}  // namespace

const blacklist_record kBuiltinBlacklists[2] = {
    {kVoiceName, kEditionIdentities[0], &kBlacklistBlock},
    {kVoiceName, kEditionIdentities[1], &kBlacklistBlock},
};

int diphone_find(const diphonedb* db, const char* name) {
    if (!db || !name || !db->index || db->diphone_count <= 0) return -1;
    std::uint32_t lo = 0, hi = static_cast<std::uint32_t>(db->diphone_count);
    while (lo < hi) {
        std::uint32_t mid = lo + (hi - lo) / 2;
        int c = compare_entry_name(name, db->index + std::size_t{mid} * kDiphoneEntryBytes);
        if (c == 0) return static_cast<int>(mid);
        if (c < 0) hi = mid; else lo = mid + 1;
    }
    return -1;
}

void install_blacklist(const blacklist_record* record, features* voice_features) {
    if (!record) return;
    val* dbv = features_get(voice_features, "diphonedb");
    if (value_type(dbv) != kTypeDiphonedb) return;
    const diphonedb* db = value_as_diphonedb(dbv);
    if (!db->name || std::strcmp(db->name, record->database_name) != 0 || db->identity != record->identity) return;
    val* cell = value_pair(value_from_object(kTypeBlacklist, record->block), nullptr);
    val* existing = features_get(voice_features, "blacklist");
    if (is_list_cell(existing)) {
        value_list_concat(existing, cell);
    } else {
        features_set(voice_features, "blacklist", cell);
    }
}

void diphonedb_delete(diphonedb* db) {
    if (!db) return;
    voxdb_close(db->file);
    mem_free(db);
}

}  // namespace brisela::vox

extern "C" void brisela_diphonedb_delete(void* db) {
    brisela::vox::diphonedb_delete(static_cast<brisela::diphonedb*>(db));
}
