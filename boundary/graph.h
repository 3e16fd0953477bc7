// The host's segment description and the diphone graph the voice builds from a
// list of them: candidates for each adjacent pair found in the diphone index.
#pragma once

#include "boundary/language.h"
#include "boundary/voxdb.h"

namespace brisela {

extern "C" {

// Segment description, built by the host, one per segment; arrays have no gaps.
// Fields marked "not read" are never read by the plug-in. All bytes unsigned.
struct segment_desc {
    float level;                 //  1   0 / 0
    const char* name_ll;         //  2   8 / 4
    const char* name_l;          //  3  16 / 8
    const char* name;            //  4  24 / 12
    const char* name_r;          //  5  32 / 16
    const char* name_rr;         //  6  40 / 20
    std::uint8_t group1[16];     //  7  48 / 24  0 trio_prev, 1 trio, 2 trio_next, 5 class_code, 8 pair_prev,
                                 //              9 pair, 10 grade_c, 11 grade_d, 14 flag_e, 15 flag_f
    std::uint8_t unread8[8];     //  8  64 / 40  not read
    const char* label_g;         //  9  72 / 48
    std::uint8_t code_g;         // 10  80 / 52
    void* unread11[2];           // 11  88 / 56  not read
    const char* label_h;         // 12 104 / 64
    std::uint8_t group2[4];      // 13 112 / 68  0 flag_i, 1 grade_j, 2 grade_k
    void* unread14;              // 14 120 / 72  not read
    std::uint8_t group3[8];      // 15 128 / 76  0 flag_l, 4 flag_m, 5 grade_n, 6 grade_o
    const char* tone;            // 16 136 / 84
    std::uint8_t group4[8];      // 17 144 / 88  2 mark_prev, 3 mark, 4 mark_next
    const char* vc;              // 18 152 / 96
    const char* cvox;            // 19 160 / 100
    const char* ctype;           // 20 168 / 104
    void* unread21;              // 21 176 / 108 not read
};
static_assert(std::is_standard_layout_v<segment_desc> && std::is_trivially_copyable_v<segment_desc>);
static_assert(sizeof(segment_desc) == (k64 ? 184 : 112));
static_assert(offsetof(segment_desc, level) == 0 && offsetof(segment_desc, name_ll) == (k64 ? 8 : 4) &&
              offsetof(segment_desc, name_l) == (k64 ? 16 : 8) &&
              offsetof(segment_desc, name) == (k64 ? 24 : 12) &&
              offsetof(segment_desc, name_r) == (k64 ? 32 : 16) &&
              offsetof(segment_desc, name_rr) == (k64 ? 40 : 20) &&
              offsetof(segment_desc, group1) == (k64 ? 48 : 24) &&
              offsetof(segment_desc, unread8) == (k64 ? 64 : 40) &&
              offsetof(segment_desc, label_g) == (k64 ? 72 : 48) &&
              offsetof(segment_desc, code_g) == (k64 ? 80 : 52) &&
              offsetof(segment_desc, unread11) == (k64 ? 88 : 56) &&
              offsetof(segment_desc, label_h) == (k64 ? 104 : 64) &&
              offsetof(segment_desc, group2) == (k64 ? 112 : 68) &&
              offsetof(segment_desc, unread14) == (k64 ? 120 : 72) &&
              offsetof(segment_desc, group3) == (k64 ? 128 : 76) &&
              offsetof(segment_desc, tone) == (k64 ? 136 : 84) &&
              offsetof(segment_desc, group4) == (k64 ? 144 : 88) &&
              offsetof(segment_desc, vc) == (k64 ? 152 : 96) &&
              offsetof(segment_desc, cvox) == (k64 ? 160 : 100) &&
              offsetof(segment_desc, ctype) == (k64 ? 168 : 104) &&
              offsetof(segment_desc, unread21) == (k64 ? 176 : 108));

// The diphone cost stored in every graph: compares (A1, A2) with (B1, B2).
using DiphoneCostFn = int (*)(const segment_desc* a1, const segment_desc* a2, const segment_desc* b1,
                              const segment_desc* b2);

// One candidate: a found diphone joining wanted segments i and i + 1.
struct diphone_candidate {
    const std::uint8_t* entry;   // 1    0 / 0    20-byte index entry inside the mapping
    segment_desc left;           // 2    8 / 4    copy of segment i
    segment_desc right;          // 3  192 / 116  copy of segment i + 1
    void* join;                  // 4  376 / 228  join cost function (payload of a join_cost_func val)
    std::int32_t tb_mark;        // 5  384 / 232  1 where the host may cut the search
    void* host_data;             // 6  392 / 236  owned by the host's search; freed with the graph
    void* host_extra;            // 7  400 / 240  for the host, zero when created
};
static_assert(std::is_standard_layout_v<diphone_candidate> &&
              std::is_trivially_copyable_v<diphone_candidate>);
static_assert(sizeof(diphone_candidate) == (k64 ? 408 : 244) && offsetof(diphone_candidate, entry) == 0 &&
              offsetof(diphone_candidate, left) == (k64 ? 8 : 4) &&
              offsetof(diphone_candidate, right) == (k64 ? 192 : 116) &&
              offsetof(diphone_candidate, join) == (k64 ? 376 : 228) &&
              offsetof(diphone_candidate, tb_mark) == (k64 ? 384 : 232) &&
              offsetof(diphone_candidate, host_data) == (k64 ? 392 : 236) &&
              offsetof(diphone_candidate, host_extra) == (k64 ? 400 : 240));

// The graph handed to the host (kept in its wavesynth).
struct diphone_graph {
    diphonedb* db;                   // 1   0 / 0
    void* host1;                     // 2   8 / 4   left zero for the host
    DiphoneCostFn cost;              // 3  16 / 8
    void* host2;                     // 4  24 / 12  left zero
    diphone_candidate* candidates;   // 5  32 / 16
    std::int32_t candidate_count;    // 6  40 / 20
    void* host3;                     // 7  48 / 24  left zero
};
static_assert(std::is_standard_layout_v<diphone_graph> && std::is_trivially_copyable_v<diphone_graph>);
static_assert(sizeof(diphone_graph) == (k64 ? 56 : 28) && offsetof(diphone_graph, db) == 0 &&
              offsetof(diphone_graph, host1) == (k64 ? 8 : 4) &&
              offsetof(diphone_graph, cost) == (k64 ? 16 : 8) &&
              offsetof(diphone_graph, host2) == (k64 ? 24 : 12) &&
              offsetof(diphone_graph, candidates) == (k64 ? 32 : 16) &&
              offsetof(diphone_graph, candidate_count) == (k64 ? 40 : 20) &&
              offsetof(diphone_graph, host3) == (k64 ? 48 : 24));

// The function stored as "diphone_graph_func" (a userdata val). It takes the
// voice record that register_voice returned and reads the voice's feature set
// from its first field.
using DiphoneGraphFn = diphone_graph* (*)(voice* v, const segment_desc* segments, std::int32_t count);

}  // extern "C"
}  // namespace brisela
