// Decision trees. The general tree ("cart" vals from the host) asks feature
// paths of an item and compares the answers with stored vals by one of five
// operators, caching each path's answer for the length of one walk on the
// utterance's heap. The compact duration tree packs each node into 4 bytes
// and compares answers with short texts. In both, a true answer goes to the
// next node in the array and a false one to the node's stored index.
#include "core/cart.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

#include "core/features.h"
#include "core/items.h"
#include "core/paths.h"
#include "core/regexp.h"
#include "core/values.h"

namespace brisela::core {
namespace {

constexpr std::uint8_t kLeafOperator = 255;
constexpr std::uint8_t kLeafQuestion = 255;

enum CartOperator : std::uint8_t {
    kOpEquals = 0,
    kOpInList = 1,
    kOpLessThan = 2,
    kOpGreaterThan = 3,
    kOpMatchesPattern = 4,
};

bool answer_is_true(std::uint8_t op, const val* answer, const val* operand) {
    switch (op) {
    case kOpEquals: return value_equals(answer, operand) != 0;
    case kOpInList: return is_list_cell(operand) && value_list_contains(answer, operand) != 0;
    case kOpLessThan: return value_less_than(answer, operand) != 0;
    case kOpGreaterThan: return value_greater_than(answer, operand) != 0;
    case kOpMatchesPattern: {
        // An index outside the table is a missing pattern: no match, and no
        // read past the table.
        const char* text = value_as_string(answer);
        const std::int32_t index = value_as_int(operand);
        if (index < 0 || index >= static_cast<std::int32_t>(std::size(kTreePatterns))) return false;
        return regexp_match(kTreePatterns[index], text) != 0;
    }
    default: fatal_exit();
    }
}

// A compact-tree text: at most 64 bytes, NUL-padded; copied so that a text
// filling all 64 bytes still ends.
struct ZdurText {
    char bytes[kZdurStringBytes + 1];
};
ZdurText zdur_text(const zdur_cart* model, std::uint8_t index) {
    ZdurText t;
    std::memcpy(t.bytes, model->strings[index], kZdurStringBytes);
    t.bytes[kZdurStringBytes] = '\0';
    return t;
}

}  // namespace

const compiled_regexp* const kTreePatterns[1] = {&dotted_initials_pattern};

val* cart_evaluate(const item* i, const cart* tree) {
    // The cache is made at the first question, so a tree that is one leaf
    // allocates nothing. Names are the tree's path texts, which outlive it.
    features* cache = nullptr;
    const cart_node* node = &tree->nodes[0];
    std::size_t index = 0;
    while (node->op != kLeafOperator) {
        const char* path = tree->feature_names[node->feature];
        if (cache == nullptr) {
            const utterance* u = item_owner_utterance(i);
            cache = features_new_on(u != nullptr ? u->heap : nullptr);
        }
        val* answer = features_get(cache, path);
        if (answer == nullptr) {
            answer = path_value(i, path);
            features_set(cache, path, answer);
        }
        index = answer_is_true(node->op, answer, node->value) ? index + 1 : node->no_branch;
        node = &tree->nodes[index];
    }
    if (cache != nullptr) features_delete(cache);
    return node->value;
}

std::int16_t zdur_tree_walk(const zdur_cart* model, const item* i) {
    std::size_t index = 0;
    while (model->nodes[index].question != kLeafQuestion) {
        const zdur_node& node = model->nodes[index];
        const ZdurText question = zdur_text(model, node.question);
        const ZdurText value = zdur_text(model, node.value);
        const val* answer = path_value(i, question.bytes + (question.bytes[0] != '\0' ? 1 : 0));
        bool is_true;
        if (question.bytes[0] == '<') {
            is_true = static_cast<double>(value_as_float(answer)) < std::strtod(value.bytes, nullptr);
        } else if (question.bytes[0] == '>') {
            is_true = static_cast<double>(value_as_float(answer)) > std::strtod(value.bytes, nullptr);
        } else if (value_type(answer) == kTypeInt) {
            is_true = value_as_int(answer) == static_cast<std::int32_t>(std::strtol(value.bytes, nullptr, 10));
        } else {
            is_true = std::strcmp(value_as_string(answer), value.bytes) == 0;
        }
        index = is_true ? index + 1 : node.branch;
    }
    return static_cast<std::int16_t>(model->nodes[index].branch);
}

}  // namespace brisela::core
