// The voice subsystem's interface: the voice database file, the unit catalogue
// and blacklists, the diphone graph, audio decoding objects and durations.
#pragma once

#include "boundary/graph.h"
#include "boundary/language.h"
#include "boundary/voxdb.h"
#include "voice/editions.h"

namespace brisela::vox {

// ---- voice database file ----
diphonedb* load_diphonedb(features* voice_features, const char* path);
char* voxdb_make_path(const features* voice_features, const char* dir);
voxdb_file* voxdb_open(const char* path);
void voxdb_close(voxdb_file* f);
bool voice_name_matches(const char* voice_name, const char* database_name);

// ---- unit catalogue ----
int diphone_find(const diphonedb* db, const char* name);
extern const blacklist_record kBuiltinBlacklists[2];
void install_blacklist(const blacklist_record* record, features* voice_features);
void diphonedb_delete(diphonedb* db);

// ---- audio objects ----
void codec_stream_delete(codec_stream* stream);
void wavesynth_delete(void* wavesynth);
void audiotag_delete(void* audiotag);

// ---- diphone graph ----
void diphone_graph_delete(diphone_graph* graph);

}  // namespace brisela::vox
