// Collecting training examples from segment items.
#include "tools/train-durations/dataset.h"

#include <cstring>
#include <stdexcept>

#include "core/core.h"
#include "data/duration_stats.h"

namespace brisela::train {

// A result of 0 may mean either the first phone or an unknown name; callers cannot tell them
// apart.
int stats_row(const char* phone_name) {
    for (int r = 0; r < data::kDurationPhoneCount; ++r)
        if (std::strcmp(data::kDurationPhones[r].name, phone_name) == 0) return r;
    return 0;
}
// The row is not checked and must come from stats_row or lie within the table.
double row_mean_ms(int row) { return data::kDurationPhones[row].mean_ms; }
double row_stddev_ms(int row) { return data::kDurationPhones[row].stddev_ms; }

void Dataset::add(const item* segment, double ms, bool is_held_out) {
    Answer answers[kQuestionCount];
    // All questions are answered before anything is stored, so an exception while answering leaves
    // the columns as they were.
    for (int q = 0; q < kQuestionCount; ++q) answers[q] = answer_question(segment, q);
    int row = stats_row(core::path_string(segment, "name"));
    for (int q = 0; q < kQuestionCount; ++q) {
        // A new text gets the next free position in texts as its code; a known one keeps its
        // earlier code.
        auto [it, added] = index[q].try_emplace(answers[q].text, static_cast<std::uint16_t>(texts[q].size()));
        if (added) {
            if (texts[q].size() >= 65535) throw std::runtime_error(std::string("too many answers to ") + kQuestions[q]);
            texts[q].push_back(answers[q].text);
        }
        codes[q].push_back(it->second);
        if (is_less_question(q)) numbers[q].push_back(static_cast<float>(answers[q].number));
    }
    // With a mean of 80 ms and a deviation of 20 ms, a target of 100 ms gives 1.0.
    z.push_back(static_cast<float>((ms - row_mean_ms(row)) / row_stddev_ms(row)));
    target_ms.push_back(static_cast<float>(ms));
    phone.push_back(static_cast<std::uint8_t>(row));
    held_out.push_back(is_held_out ? 1 : 0);
}

}  // namespace brisela::train
