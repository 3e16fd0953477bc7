// The type table shared with the host: row r has type id 2r+1, a name and the
// function that deletes the payload when the last reference to an atom goes.
#include "core/core.h"

extern "C" {
// Delete functions of objects owned by the voice subsystem.
void brisela_diphonedb_delete(void* db);
// These two and the one above are declared with the shape of a delete function, taking a void
// pointer and returning nothing, so they stand in the table directly, without a casting wrapper
// like those below.
void brisela_wavesynth_delete(void* ws);
void brisela_audiotag_delete(void* tag);
}

namespace brisela::core {
namespace {

// Fills the slot of types whose atom only points at its object: when the last reference goes, the
// cell is freed and the object stays with whoever else holds it.
extern "C" void delete_nothing(void*) {}
extern "C" void delete_utterance(void* p) { utterance_delete(static_cast<utterance*>(p)); }
extern "C" void delete_wave(void* p) { wave_delete(static_cast<wave*>(p)); }
extern "C" void delete_track(void* p) { track_delete(static_cast<track*>(p)); }
extern "C" void delete_features(void* p) { features_delete(static_cast<features*>(p)); }
// Frees one block and nothing that it may point to, so a metric payload has to be a single
// allocation that mem_free accepts.
extern "C" void delete_metric(void* p) { mem_free(p); }

}  // namespace

// Indexed by type id divided by two, so position is the contract: id 7 gives 7 / 2 = 3, the
// utterance row. Inserting or removing a row in the middle would shift the ids of all later rows
// and send payloads to the wrong delete function. A null delete function makes value_release free
// the cell and leave the payload alone; a null name makes type_name return null, as for an id
// outside the table.
const val_type_row val_type_table[kTypeRowCount] = {
    {"int", delete_nothing},                         /*  1 */
    {"float", delete_nothing},                       /*  3 */
    {"string", delete_nothing},                      /*  5 (the text is freed by value_release) */
    {"utterance", delete_utterance},                 /*  7 */
    {"wave", delete_wave},                           /*  9 */
    {"track", delete_track},                         /* 11 */
    {"", nullptr},                                   /* 13 */
    {"uttfunc", delete_nothing},                     /* 15 */
    {"ffunc", delete_nothing},                       /* 17 */
    {"relation", delete_nothing},                    /* 19 */
    {"item", delete_nothing},                        /* 21 */
    {"cart", delete_nothing},                        /* 23 */
    {"phoneset", delete_nothing},                    /* 25 */
    {"lexicon", delete_nothing},                     /* 27 */
    {"dur_stats", delete_nothing},                   /* 29 */
    {"diphonedb", brisela_diphonedb_delete},         /* 31 */
    {nullptr, nullptr},                              /* 33 */
    {"wavesynth", brisela_wavesynth_delete},         /* 35 */
    {"audiotag", brisela_audiotag_delete},           /* 37 */
    {nullptr, nullptr},                              /* 39 */
    {"userdata", delete_nothing},                    /* 41 */
    {"itemfunc", delete_nothing},                    /* 43 */
    {"features", delete_features},                   /* 45 */
    {"phonefunc", delete_nothing},                   /* 47 */
    {"xsampafunc", delete_nothing},                  /* 49 */
    {"allwordposfunc", delete_nothing},              /* 51 */
    {"zdur_cart", delete_nothing},                   /* 53 */
    {"valfunc", delete_nothing},                     /* 55 */
    {"string_tokenizer_new_func", delete_nothing},   /* 57 */
    {"join_cost_func", delete_nothing},              /* 59 */
    {"blacklist", delete_nothing},                   /* 61 */
    {"tokenizer_expand_str_func", delete_nothing},   /* 63 */
    {"lang_dat_core_data", delete_nothing},          /* 65 */
    {"metric", delete_metric},                       /* 67 */
};

}  // namespace brisela::core
