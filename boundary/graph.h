// The host's segment description and the diphone graph the voice builds from a
// list of them (candidates for each adjacent pair found in the diphone index),
// as declared in the contract header.
#pragma once

#include "boundary/language.h"
#include "boundary/voxdb.h"

namespace brisela {

using ::diphone_candidate;
using ::diphone_graph;
using ::segment_desc;

// The diphone cost stored in every graph: compares (A1, A2) with (B1, B2).
using DiphoneCostFn = ::diphone_cost_fn;
// The function stored as "diphone_graph_func" (a userdata val). It takes the
// voice record that register_voice returned and reads the voice's feature set
// from its first field.
using DiphoneGraphFn = ::diphone_graph_fn;

static_assert(std::is_standard_layout_v<segment_desc> && std::is_trivially_copyable_v<segment_desc>);
static_assert(std::is_standard_layout_v<diphone_candidate> && std::is_trivially_copyable_v<diphone_candidate>);
static_assert(std::is_standard_layout_v<diphone_graph> && std::is_trivially_copyable_v<diphone_graph>);

}  // namespace brisela
