// Answers of a segment to the duration tree's questions, through path_value
// exactly as the compact tree walk asks them.
#include "tools/train-durations/questions.h"

#include <cstdio>
#include <stdexcept>

#include "core/core.h"

namespace brisela::train {
using namespace core;

// Looks the path up once and converts by the question's operator, not by the value's type alone:
// '<' needs a number, '=' a text.
Answer answer_question(const item* segment, int q) {
    const val* v = path_value(segment, question_path(q));
    Answer a;
    int type = value_type(v);
    if (is_less_question(q)) {
        // Text is let through as well, because value_as_float is applied to it below.
        if (type != kTypeInt && type != kTypeFloat && type != kTypeString)
            throw std::runtime_error(std::string("question ") + kQuestions[q] + ": answer is not a number or text");
        a.number = value_as_float(v);
        char buf[32];
        // Six significant digits at most, so 3 becomes "3" and 0.1234567 becomes "0.123457";
        // number keeps the full value.
        std::snprintf(buf, sizeof buf, "%g", a.number);
        a.text = buf;
        return a;
    }
    if (type == kTypeInt) {
        a.text = std::to_string(value_as_int(v));
    } else if (type == kTypeString) {
        a.text = value_as_string(v);
    } else {
        throw std::runtime_error(std::string("question ") + kQuestions[q] + ": answer of type " +
                                 std::to_string(type) + " cannot be compared by '='");
    }
    return a;
}

}  // namespace brisela::train
