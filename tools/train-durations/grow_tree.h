// Growing a binary regression tree over the questions: each split asks one
// question with one value found in the data ("=" a text answer, "<" a
// threshold between two numeric answers), chosen for the largest drop in the
// squared error of the z-scores. Growth is best first and stops at the leaf
// budget, at the minimum leaf size or when no split improves enough.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/train-durations/dataset.h"

namespace brisela::train {

struct GrowOptions {
    int max_leaves = 3541;
    int min_leaf = 8;          // examples on each side of a split, at least
    double min_gain = 1e-3;    // drop in summed squared z error a split must bring
};

struct TreeNode {
    int question = -1;      // -1 for a leaf
    std::string value;      // compared text ('=') or threshold text ('<')
    std::uint16_t code = 0; // '=': the answer code that is true
    double threshold = 0;   // '<': answers below it are true
    int yes = -1, no = -1;  // children
    double mean_z = 0;      // of the examples that reach the node
    int count = 0;
};

struct Tree {
    std::vector<TreeNode> nodes;  // nodes[0] is the root
    int leaf_count() const;
};

// Grows a tree on the examples listed in train. progress is called now and
// then with the current number of leaves.
Tree grow_tree(const Dataset& data, const std::vector<std::uint32_t>& train, const GrowOptions& options,
               const std::function<void(int)>& progress);

// The leaf the example reaches.
const TreeNode& tree_leaf(const Tree& tree, const Dataset& data, std::uint32_t example);

}  // namespace brisela::train
