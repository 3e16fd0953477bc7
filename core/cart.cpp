// Decision trees. The general tree ("cart" vals from the host) asks feature
// paths of an item and compares the answers with stored vals by one of five
// operators, caching each path's answer for the length of one walk. The
// compact duration tree packs each node into 4 bytes and compares answers
// with short texts. In both, a true answer goes to the
// next node in the array and a false one to the node's stored index.
#include "core/cart.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

#include "core/features.h"
#include "core/items.h"
#include "core/paths.h"
#include "core/regexp.h"
#include "core/text.h"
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

// A compact-tree text: at most 64 bytes, NUL-padded. A text that fills all
// 64 bytes is copied so that it ends; the others are read in place.
class ZdurText {
public:
    ZdurText(const zdur_cart* model, std::uint8_t index) : text_(model->strings[index]) {
        // A NUL in the last byte ends any text (the padding is zeros).
        if (text_[kZdurStringBytes - 1] != '\0' && !std::memchr(text_, '\0', kZdurStringBytes)) {
            std::memcpy(copy_, text_, kZdurStringBytes);
            copy_[kZdurStringBytes] = '\0';
            text_ = copy_;
        }
    }
    const char* text() const { return text_; }
    // Read in place: the text lives as long as the model (a path memo may
    // know it by its address), not only as long as this reader.
    bool is_in_place() const { return text_ != copy_; }

private:
    const char* text_;
    char copy_[kZdurStringBytes + 1];
};

// The answer cache of one walk of a general tree: each distinct path text is
// evaluated once, its answer shared while the walk lasts and released at the
// end, as a feature set keyed by the path texts would do. It lives on the
// stack: a tree names at most 256 feature paths (its feature index is one
// byte), and every path is looked up by its index first, by its text when
// the index is new.
class AnswerCache {
public:
    explicit AnswerCache(const cart* tree) : tree_(tree) {}
    AnswerCache(const AnswerCache&) = delete;
    AnswerCache& operator=(const AnswerCache&) = delete;
    ~AnswerCache() {
        for (std::size_t k = count_; k-- > 0;) value_release(answers_[k].value);
    }

    val* answer(const item* i, std::uint8_t feature, PathMemo* memo) {
        if (!is_started_) {
            std::memset(by_feature_, 0xFF, sizeof by_feature_);
            is_started_ = true;
        }
        if (by_feature_[feature] != kNone) return answers_[by_feature_[feature]].value;
        const char* path = tree_->feature_names[feature];
        for (std::size_t k = 0; k < count_; ++k) {
            if (std::strcmp(answers_[k].path, path) == 0) {
                by_feature_[feature] = static_cast<std::uint16_t>(k);
                return answers_[k].value;
            }
        }
        val* v = value_share(path_value(i, path, memo));
        answers_[count_] = {path, v};
        by_feature_[feature] = static_cast<std::uint16_t>(count_++);
        return v;
    }

private:
    static constexpr std::uint16_t kNone = 0xFFFF;
    struct Answer {
        const char* path;
        val* value;
    };
    const cart* tree_;
    bool is_started_ = false;
    std::size_t count_ = 0;
    std::uint16_t by_feature_[256];
    Answer answers_[256];
};

}  // namespace

const compiled_regexp* const kTreePatterns[1] = {&dotted_initials_pattern};

val* cart_evaluate(const item* i, const cart* tree) { return cart_evaluate(i, tree, nullptr); }

val* cart_evaluate(const item* i, const cart* tree, PathMemo* memo) {
    AnswerCache cache(tree);
    const cart_node* node = &tree->nodes[0];
    std::size_t index = 0;
    while (node->op != kLeafOperator) {
        const val* answer = cache.answer(i, node->feature, memo);
        index = answer_is_true(node->op, answer, node->value) ? index + 1 : node->no_branch;
        node = &tree->nodes[index];
    }
    return node->value;
}

std::int16_t zdur_tree_walk(const zdur_cart* model, const item* i) {
    // The questions of one walk are all asked of the same item.
    PathMemo memo;
    return zdur_tree_walk(model, i, &memo);
}

std::int16_t zdur_tree_walk(const zdur_cart* model, const item* i, PathMemo* memo) {
    std::size_t index = 0;
    while (model->nodes[index].question != kLeafQuestion) {
        const zdur_node& node = model->nodes[index];
        const ZdurText question(model, node.question);
        const ZdurText value(model, node.value);
        const char* q = question.text();
        const val* answer = path_value(i, q + (q[0] != '\0' ? 1 : 0), question.is_in_place() ? memo : nullptr);
        bool is_true;
        if (q[0] == '<' || q[0] == '>') {
            const double x = static_cast<double>(value_as_float(answer));
            const double v = memo && value.is_in_place() ? memo->decimal_of(value.text()) : std::strtod(value.text(), nullptr);
            is_true = q[0] == '<' ? x < v : x > v;
        } else if (value_type(answer) == kTypeInt) {
            is_true = value_as_int(answer) == static_cast<std::int32_t>(std::strtol(value.text(), nullptr, 10));
        } else {
            is_true = is_same_text(value_as_string(answer), value.text());
        }
        index = is_true ? index + 1 : node.branch;
    }
    return static_cast<std::int16_t>(model->nodes[index].branch);
}

}  // namespace brisela::core
