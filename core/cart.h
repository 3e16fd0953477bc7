// Decision trees: the general tree (type "cart") with its five operators and
// per-call answer cache, and the compact duration tree of 4-byte nodes.
#pragma once

#include <cstdint>

#include "boundary/utterance.h"

namespace brisela::core {

struct compiled_regexp;

class PathMemo;  // core/paths.h

// The leaf's val; it belongs to the tree.
val* cart_evaluate(const item* i, const cart* tree);
// The leaf's signed 16-bit value.
std::int16_t zdur_tree_walk(const zdur_cart* model, const item* i);
// The same, with the paths evaluated through the caller's memo.
val* cart_evaluate(const item* i, const cart* tree, PathMemo* memo);
std::int16_t zdur_tree_walk(const zdur_cart* model, const item* i, PathMemo* memo);

// Patterns that operator 4 indexes; index 0 is dotted_initials_pattern.
extern const compiled_regexp* const kTreePatterns[1];

}  // namespace brisela::core
