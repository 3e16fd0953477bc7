// Best-first growth of the regression tree.
#include "tools/train-durations/grow_tree.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <queue>

namespace brisela::train {

namespace {

// The best division found for one leaf. A question of -1 means that none was found. An equality
// question uses code, a '<' question uses the threshold and its text.
struct Split {
    double gain = 0;
    int question = -1;
    std::uint16_t code = 0;
    double threshold = 0;
    std::string threshold_text;
};

// Decides the side of example e during growth and in tree_leaf alike, so both follow the same
// path. The numbers column is filled only for '<' questions, hence the test first.
bool answer_is_true(const Dataset& data, int q, std::uint16_t code, double threshold, std::uint32_t e) {
    if (is_less_question(q)) return static_cast<double>(data.numbers[q][e]) < threshold;
    return data.codes[q][e] == code;
}

// A threshold text strictly between two answers, as short as possible, that
// reads back (as the tree walk reads it) to a number in (lo, hi].
bool threshold_between(double lo, double hi, std::string& text, double& value) {
    char buf[32];
    for (int digits = 1; digits <= 9; ++digits) {
        // Rounds the midpoint to ever more digits until it separates the two. Between 2 and 3 the
        // midpoint is 2.5: one digit gives "2", which is not above 2, and two digits give "2.5". A
        // result equal to hi is fine, since the test is a strict less-than.
        std::snprintf(buf, sizeof buf, "%.*g", digits, (lo + hi) / 2);
        double v = std::strtod(buf, nullptr);
        if (v > lo && v <= hi) {
            text = buf;
            value = v;
            return true;
        }
    }
    return false;
}

// Tries every allowed division of the examples and keeps the one that lowers the squared error of
// z the most. That drop is the squared sum over the count for each side, added up, less the same
// term for the whole. For z of -1, -1, 1 and 1 split into equal pairs it is 4/2 + 4/2 - 0 = 4.
Split best_split(const Dataset& data, const std::vector<std::uint32_t>& examples, const GrowOptions& o) {
    Split best;
    double n = static_cast<double>(examples.size());
    // Fewer examples than this cannot fill two leaves. With a positive min_leaf the test also
    // keeps an empty set away from the division by n below.
    if (examples.size() < static_cast<std::size_t>(2 * o.min_leaf)) return best;
    double total = 0;
    for (std::uint32_t e : examples) total += data.z[e];
    double base = total * total / n;
    std::vector<double> sum;
    std::vector<int> count;
    for (int q = 0; q < kQuestionCount; ++q) {
        if (is_less_question(q)) {
            // The map sorts the answers, so one pass with running sums covers each cut between
            // neighbouring values without going through the examples again.
            std::map<float, std::pair<int, double>> by_value;
            for (std::uint32_t e : examples) {
                auto& cell = by_value[data.numbers[q][e]];
                ++cell.first;
                cell.second += data.z[e];
            }
            int left_n = 0;
            double left_sum = 0;
            for (auto it = by_value.begin(); it != by_value.end(); ++it) {
                left_n += it->second.first;
                left_sum += it->second.second;
                auto next = std::next(it);
                // Behind the largest value there is nothing left for the other side.
                if (next == by_value.end()) break;
                int right_n = static_cast<int>(n) - left_n;
                if (left_n < o.min_leaf || right_n < o.min_leaf) continue;
                double right_sum = total - left_sum;
                double gain = left_sum * left_sum / left_n + right_sum * right_sum / right_n - base;
                // The comparison is strict, so of equal gains the first one found stays, and a
                // split that gains nothing is never chosen.
                if (gain > best.gain) {
                    std::string text;
                    double value;
                    if (!threshold_between(it->first, next->first, text, value)) continue;
                    best = {gain, q, 0, value, text};
                }
            }
            continue;
        }
        // The dictionary covers the whole data set, so many codes may not occur among these
        // examples; their count stays 0.
        std::size_t codes = data.texts[q].size();
        sum.assign(codes, 0.0);
        count.assign(codes, 0);
        for (std::uint32_t e : examples) {
            std::uint16_t c = data.codes[q][e];
            sum[c] += data.z[e];
            ++count[c];
        }
        for (std::size_t c = 0; c < codes; ++c) {
            int yes_n = count[c];
            int no_n = static_cast<int>(n) - yes_n;
            if (yes_n < o.min_leaf || no_n < o.min_leaf) continue;
            if (data.texts[q][c].size() >= 64) continue;  // does not fit a string table entry
            double no_sum = total - sum[c];
            double gain = sum[c] * sum[c] / yes_n + no_sum * no_sum / no_n - base;
            if (gain > best.gain) best = {gain, q, static_cast<std::uint16_t>(c), 0, {}};
        }
    }
    return best;
}

}  // namespace

int Tree::leaf_count() const {
    int n = 0;
    for (const TreeNode& t : nodes) n += t.question < 0 ? 1 : 0;
    return n;
}

Tree grow_tree(const Dataset& data, const std::vector<std::uint32_t>& train, const GrowOptions& o,
               const std::function<void(int)>& progress) {
    Tree tree;
    std::vector<std::vector<std::uint32_t>> members;  // examples of each open leaf
    std::vector<Split> splits;
    // Adds a leaf with its mean and works out its best split at once. Nodes, splits and members
    // grow together, so one number indexes all three.
    auto open_leaf = [&](std::vector<std::uint32_t> examples) {
        TreeNode t;
        double s = 0;
        for (std::uint32_t e : examples) s += data.z[e];
        t.count = static_cast<int>(examples.size());
        t.mean_z = examples.empty() ? 0 : s / t.count;
        tree.nodes.push_back(t);
        splits.push_back(best_split(data, examples, o));
        members.push_back(std::move(examples));
        return static_cast<int>(tree.nodes.size() - 1);
    };
    using Entry = std::pair<double, int>;
    std::priority_queue<Entry> queue;
    auto consider = [&](int node) {
        // A leaf without a worthwhile split never enters the queue and stays a leaf for good, so
        // its example list is freed.
        if (splits[node].question >= 0 && splits[node].gain >= o.min_gain) queue.push({splits[node].gain, node});
        else members[node].clear(), members[node].shrink_to_fit();
    };
    consider(open_leaf(train));
    int leaves = 1;
    // The most profitable split anywhere in the tree is made first, so when max_leaves stops the
    // growth, the splits left undone are those with the smallest gains among the open leaves.
    while (!queue.empty() && leaves < o.max_leaves) {
        int node = queue.top().second;
        queue.pop();
        Split s = splits[node];
        std::vector<std::uint32_t> yes, no;
        for (std::uint32_t e : members[node]) (answer_is_true(data, s.question, s.code, s.threshold, e) ? yes : no).push_back(e);
        members[node].clear();
        members[node].shrink_to_fit();
        TreeNode& t = tree.nodes[node];
        t.question = s.question;
        t.code = s.code;
        t.threshold = s.threshold;
        t.value = is_less_question(s.question) ? s.threshold_text : data.texts[s.question][s.code];
        int y = open_leaf(std::move(yes));
        int n = open_leaf(std::move(no));
        // The node is looked up again because open_leaf appends to tree.nodes and may have moved
        // it, which leaves the reference t dangling.
        tree.nodes[node].yes = y;
        tree.nodes[node].no = n;
        consider(y);
        consider(n);
        // A split replaces one leaf by two, so the count rises by one.
        ++leaves;
        // The callback must be set if the tree can reach 100 leaves, as it is called without a
        // test.
        if (leaves % 100 == 0) progress(leaves);
    }
    return tree;
}

// Follows the codes stored in the nodes, not their texts, so data must be the set the tree was
// grown from: another set may number the same answers differently. The root is there even for a
// tree that was never split.
const TreeNode& tree_leaf(const Tree& tree, const Dataset& data, std::uint32_t e) {
    const TreeNode* t = &tree.nodes[0];
    while (t->question >= 0)
        t = &tree.nodes[answer_is_true(data, t->question, t->code, t->threshold, e) ? t->yes : t->no];
    return *t;
}

}  // namespace brisela::train
