// The diphone graph: candidates for every adjacent segment pair found in the
// diphone index, with their join class and search marks, and the diphone cost.
#include "core/core.h"
#include "voice/voice.h"

namespace brisela::vox {
using namespace core;

void diphone_graph_delete(diphone_graph* graph) {
    if (!graph) return;
    for (std::int32_t i = 0; i < graph->candidate_count; ++i) mem_free(graph->candidates[i].host_data);
    mem_free(graph->candidates);
    mem_free(graph);
}

}  // namespace brisela::vox
