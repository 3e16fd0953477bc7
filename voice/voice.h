// The voice subsystem's interface: the voice database file, the unit catalogue
// and blacklists, the diphone graph, audio decoding objects and durations.
#pragma once

#include "boundary/graph.h"
#include "boundary/language.h"
#include "boundary/voxdb.h"
#include "voice/editions.h"

namespace brisela::core {
class PathMemo;  // core/paths.h
}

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
// The function stored as "diphone_graph_func": candidates for adjacent pairs of
// segments, read with the voice's features (its "diphonedb", join costs and
// "tb_min_distance").
diphone_graph* diphone_graph_build(voice* v, const segment_desc* segments, std::int32_t count);
void diphone_graph_delete(diphone_graph* graph);
// The join cost of one half: wanted description a against stored description b (not symmetric).
int half_cost(const segment_desc& a, const segment_desc& b);
// half_cost(a1, b1) + half_cost(a2, b2) + the pair penalty; stored in every graph.
int diphone_cost(const segment_desc& a1, const segment_desc& a2, const segment_desc& b1,
                 const segment_desc& b2);

// ---- durations ----
// The function stored as "duration_func": writes the cumulative "end" (seconds) on every segment.
extern "C" utterance* duration_func(utterance* u);
// A segment's duration in milliseconds from a compact model (mean + rounded deviation x z / 1000).
std::int32_t zdur_segment_ms(const zdur_cart* model, const item* segment);
// The same, the paths evaluated through the caller's memo.
std::int32_t zdur_segment_ms(const zdur_cart* model, const item* segment, core::PathMemo* memo);
// Length in seconds of a pause after a "BB" break, before the extra when speech follows.
float bb_pause_len(utterance* u);
// The voice's built-in compact duration model, stored as "zdur_cart".
extern const zdur_cart kBuiltinDurationModel;

}  // namespace brisela::vox

// C-linkage forms stored in records, vals and the type table.
extern "C" void brisela_diphonedb_delete(void* db);
extern "C" void brisela_wavesynth_delete(void* ws);
extern "C" void brisela_audiotag_delete(void* tag);
extern "C" brisela::diphone_graph* brisela_diphone_graph_build(brisela::voice* v,
                                                               const brisela::segment_desc* segments,
                                                               std::int32_t count);
extern "C" int brisela_diphone_cost(const brisela::segment_desc* a1, const brisela::segment_desc* a2,
                                    const brisela::segment_desc* b1, const brisela::segment_desc* b2);
