// Training examples: one per ordinary segment, holding the segment's answers
// to every question (as codes into a per-question dictionary of answer texts,
// and as numbers for '<' questions), its phone's statistics row and its
// target duration.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "boundary/utterance.h"
#include "tools/train-durations/questions.h"

namespace brisela::train {

struct Dataset {
    std::vector<float> z;              // target z-score: (target ms - mean) / deviation
    std::vector<float> target_ms;
    std::vector<std::uint8_t> phone;   // statistics row used (row 0 for phones not in the table)
    std::vector<std::uint8_t> held_out;
    std::vector<std::uint16_t> codes[kQuestionCount];
    std::vector<float> numbers[kQuestionCount];  // '<' questions only
    std::vector<std::string> texts[kQuestionCount];
    std::unordered_map<std::string, std::uint16_t> index[kQuestionCount];

    std::size_t size() const { return z.size(); }
    // Adds the segment with its target; throws std::runtime_error for an
    // answer the tree could not compare.
    void add(const item* segment, double target_ms, bool is_held_out);
};

// The statistics row of a phone name: the first row with that name, else row 0.
int stats_row(const char* phone_name);
double row_mean_ms(int row);
double row_stddev_ms(int row);

}  // namespace brisela::train
