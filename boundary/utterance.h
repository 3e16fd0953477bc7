// The utterance structure the host builds and the plug-in navigates
// (utterances, relations, items and their shared contents), tracks and waves,
// and the two decision-tree formats, as declared in the contract header.
#pragma once

#include "boundary/values.h"

namespace brisela {

using ::cart;
using ::cart_node;
using ::dur_stat;
using ::item_contents;
using ::relation;
using ::track;
using ::wave;
using ::zdur_cart;
using ::zdur_node;
using ::zdur_stat;

inline constexpr int kZdurStringBytes = BRISELA_ZDUR_STRING_BYTES;

static_assert(std::is_standard_layout_v<utterance> && std::is_trivially_copyable_v<utterance>);
static_assert(std::is_standard_layout_v<relation> && std::is_trivially_copyable_v<relation>);
static_assert(std::is_standard_layout_v<item> && std::is_trivially_copyable_v<item>);
static_assert(std::is_standard_layout_v<item_contents> && std::is_trivially_copyable_v<item_contents>);
static_assert(std::is_standard_layout_v<track> && std::is_trivially_copyable_v<track>);
static_assert(std::is_standard_layout_v<cart_node> && std::is_trivially_copyable_v<cart_node>);
static_assert(std::is_standard_layout_v<cart> && std::is_trivially_copyable_v<cart>);
static_assert(std::is_standard_layout_v<zdur_node> && std::is_trivially_copyable_v<zdur_node>);
static_assert(std::is_standard_layout_v<zdur_stat> && std::is_trivially_copyable_v<zdur_stat>);
static_assert(std::is_standard_layout_v<zdur_cart> && std::is_trivially_copyable_v<zdur_cart>);
static_assert(std::is_standard_layout_v<dur_stat> && std::is_trivially_copyable_v<dur_stat>);

}  // namespace brisela
