// The questions the voice's compact duration tree may ask, and the answers a
// segment gives to them: the same feature paths that the tree walk evaluates
// at run time, asked of real segment items.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "boundary/utterance.h"

namespace brisela::train {

// One question as stored in the string table: an operator character ('=' or
// '<') followed by the feature path.
inline constexpr const char* kQuestions[] = {
    "=n.name",
    "=name",
    "=p.name",
    "=nn.ph_cplace",
    "=R:SylStructure.parent.pos_in_word",
    "=R:SylStructure.parent.R:Syllable.n.syl_break",
    "=R:SylStructure.parent.R:Syllable.nn.stress",
    "=n.ph_cplace",
    "=pp.ph_vc",
    "=nn.ph_cvox",
    "=pp.ph_vfront",
    "=p.ph_cplace",
    "=p.ph_ctype",
    "=R:SylStructure.parent.parent.pos_in_phrase",
    "=R:SylStructure.parent.syl_codasize",
    "=R:SylStructure.parent.parent.gpos",
    "=R:SylStructure.parent.syl_break",
    "<R:SylStructure.parent.syl_num_phones",
    "=ph_ctype",
    "=p.ph_vheight",
    "=R:SylStructure.parent.R:Syllable.p.syl_break",
    "=R:SylStructure.parent.endtone",
    "=ph_cplace",
    "=pos_in_syl",
    "=R:SylStructure.parent.R:Syllable.n.endtone",
    "=ph_cvox",
    "=p.ph_vrnd",
    "=n.seg_onsetcoda",
    "=R:SylStructure.parent.R:Syllable.nn.accented",
};
inline constexpr int kQuestionCount = 29;
static_assert(sizeof(kQuestions) / sizeof(kQuestions[0]) == kQuestionCount);

inline bool is_less_question(int q) { return kQuestions[q][0] == '<'; }
inline const char* question_path(int q) { return kQuestions[q] + 1; }

// The answer of one segment to question q, in the form the tree compares:
// '=' questions compare a text (an int answer is written in decimal, which the
// walk's base-10 comparison accepts), '<' questions a number. Throws
// std::runtime_error for an answer the walk could not compare (a float or a
// non-text answer to an '=' question).
struct Answer {
    std::string text;
    double number = 0;
};
Answer answer_question(const item* segment, int q);

}  // namespace brisela::train
