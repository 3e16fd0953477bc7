// The trained tree in the voice's compact format: the string table (the phone
// names of the statistics first, in their order, then the questions, then the
// compared values) and the 4-byte nodes in walk order (a question's true
// branch follows it, its false branch is the stored index), with the checks
// that the format needs and the source file that holds the tables.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "boundary/utterance.h"
#include "tools/train-durations/grow_tree.h"

namespace brisela::train {

struct CompactTree {
    std::vector<std::string> strings;
    std::vector<zdur_node> nodes;
    int leaf_min = 0, leaf_max = 0, leaves = 0, less_questions = 0;
};

// Lays the tree out; throws std::runtime_error when it does not fit the
// format (more than 255 strings, a text of 64 bytes or more, more than 65535
// nodes).
CompactTree compact_tree(const Tree& tree);
// Throws std::runtime_error unless every successor and false index lies inside
// the array, every path ends at a leaf, and every string fits its entry.
void check_compact_tree(const CompactTree& t);
// The tables as a model the plug-in's walk reads (statistics of data/duration_stats.h).
struct CompactModelView {
    std::vector<std::array<char, kZdurStringBytes>> strings;
    zdur_cart model;
    explicit CompactModelView(const CompactTree& t);
};
// Writes the source file of the built-in model's tree.
void write_tree_source(const std::string& path, const CompactTree& t, const std::string& first_line);

}  // namespace brisela::train
