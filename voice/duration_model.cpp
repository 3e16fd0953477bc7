// The voice's built-in compact duration model: the phone statistics of
// data/duration_stats.h and the trained tree of data/duration_tree.h, as the
// triple a "zdur_cart" val points to.
#include "data/duration_stats.h"
#include "data/duration_tree.h"
#include "voice/voice.h"

namespace brisela::vox {

// Statistics rows name their phones by position in the string table.
static_assert(data::kDurationTreeStringCount >= data::kDurationPhoneCount);

const zdur_cart kBuiltinDurationModel = {
    data::kDurationStats,
    data::kDurationTreeStrings,
    data::kDurationTreeNodes,
};

}  // namespace brisela::vox
