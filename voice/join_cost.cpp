// The diphone cost stored in every diphone graph: two half costs, each
// comparing a wanted segment description with a stored one field by field,
// plus a penalty for pairs whose "doubly one" pattern differs. Runs for every
// unit the host's search considers, so it allocates nothing and uses only
// string equality, byte differences and a few single-precision operations.
#include <cmath>
#include <cstring>

#include "core/core.h"
#include "voice/voice.h"

namespace brisela::vox {

using core::to_single;

namespace {

// Absent strings compare equal only to each other.
bool same_text(const char* a, const char* b) {
    if (a == b) return true;
    if (!a || !b) return false;
    return std::strcmp(a, b) == 0;
}
int differs(const char* a, const char* b) { return same_text(a, b) ? 0 : 1; }
bool is_text(const char* s, const char* one) { return s && std::strcmp(s, one) == 0; }
bool starts_with(const char* s, char c) { return s && s[0] == c; }

unsigned distance(std::uint8_t a, std::uint8_t b) { return a > b ? a - b : b - a; }

// Field accessors into the byte groups.
std::uint8_t trio_prev(const segment_desc& s) { return s.group1[0]; }
std::uint8_t trio(const segment_desc& s) { return s.group1[1]; }
std::uint8_t trio_next(const segment_desc& s) { return s.group1[2]; }
std::uint8_t class_code(const segment_desc& s) { return s.group1[5]; }
std::uint8_t pair_prev(const segment_desc& s) { return s.group1[8]; }
std::uint8_t pair(const segment_desc& s) { return s.group1[9]; }
std::uint8_t grade_c(const segment_desc& s) { return s.group1[10]; }
std::uint8_t grade_d(const segment_desc& s) { return s.group1[11]; }
std::uint8_t flag_e(const segment_desc& s) { return s.group1[14]; }
std::uint8_t flag_f(const segment_desc& s) { return s.group1[15]; }
std::uint8_t flag_i(const segment_desc& s) { return s.group2[0]; }
std::uint8_t grade_j(const segment_desc& s) { return s.group2[1]; }
std::uint8_t grade_k(const segment_desc& s) { return s.group2[2]; }
std::uint8_t flag_l(const segment_desc& s) { return s.group3[0]; }
std::uint8_t flag_m(const segment_desc& s) { return s.group3[4]; }
std::uint8_t grade_n(const segment_desc& s) { return s.group3[5]; }
std::uint8_t grade_o(const segment_desc& s) { return s.group3[6]; }
std::uint8_t mark_prev(const segment_desc& s) { return s.group4[2]; }
std::uint8_t mark(const segment_desc& s) { return s.group4[3]; }
std::uint8_t mark_next(const segment_desc& s) { return s.group4[4]; }

// Grades compare as "exactly 1" against "above 1"; 0 is neither.
// Answers the penalty for A = 1 against B > 1, or for A > 1 against B = 1.
unsigned grade_penalty(std::uint8_t a, std::uint8_t b, unsigned one_above, unsigned above_one) {
    if (a == 1 && b > 1) return one_above;
    if (a > 1 && b == 1) return above_one;
    return 0;
}

// Truncation toward zero of a single-precision value that is non-negative.
unsigned truncate(float x) { return x > 0.0f ? static_cast<unsigned>(x) : 0u; }

// The level term: a relative level difference, weighted more when the stored
// level B is above the wanted level A.
unsigned level_term(float q, float r) {
    float sum = to_single(q + r);
    if (sum == 0.0f) return 0;  // both levels 0 (or opposite, which levels never are)
    float s = to_single(std::fabs(to_single(to_single(q - r) / sum)));
    if (!(s == s)) return 0;  // not a number: no level term
    auto term = [](float slope, float s_, float offset) {
        return truncate(to_single(to_single(slope * s_) - offset));
    };
    unsigned k = 0;
    if (q >= r) {
        k += truncate(to_single(150.0f * s));
        if (s > 0.15f) k += term(150.0f, s, 22.5f);
        if (s > 0.35f) k += term(360.0f, s, 126.0f);
    } else {
        k += truncate(to_single(250.0f * s));
        if (s > 0.2f) k += term(120.0f, s, 24.0f);
        if (s > 0.3f) k += term(150.0f, s, 45.0f);
        if (s > 0.4f) k += term(300.0f, s, 120.0f);
    }
    return k;
}

unsigned halve(unsigned k) { return truncate(to_single(static_cast<float>(k) * 0.5f)); }

bool is_doubly_one(const segment_desc& left, const segment_desc& right) {
    return trio(left) == 1 && pair(left) == 1 && trio_prev(right) == 1 && pair_prev(right) == 1;
}

}  // namespace

int half_cost(const segment_desc& a, const segment_desc& b) {
    // Context names: outer contexts weigh 3, inner ones 7; more when a trill is involved.
    unsigned c = 3 * (differs(a.name_rr, b.name_rr) + differs(a.name_ll, b.name_ll)) +
                 7 * (differs(a.name_l, b.name_l) + differs(a.name_r, b.name_r));
    if (is_text(b.name, "r")) c *= 3;
    if (is_text(b.name_l, "r") || is_text(b.name_r, "r")) c *= starts_with(b.vc, '+') ? 6 : 3;
    unsigned k = c + 3 * (distance(trio_next(a), trio_next(b)) + distance(trio_prev(a), trio_prev(b)) +
                          distance(trio(a), trio(b)));
    if (class_code(a) != class_code(b)) {
        k += 5;
        if (starts_with(b.vc, '+')) k += 1000;
    }
    k += 2 * (distance(pair(a), pair(b)) + distance(pair_prev(a), pair_prev(b)));
    k += grade_penalty(grade_c(a), grade_c(b), 2, 2);
    k += grade_penalty(grade_d(a), grade_d(b), 10, 3);
    k += (flag_e(a) != flag_e(b)) + (flag_f(a) != flag_f(b));
    k += 3 * (differs(a.label_g, b.label_g) + distance(a.code_g, b.code_g));
    k += flag_i(a) != flag_i(b);
    k += grade_penalty(grade_j(a), grade_j(b), 2, 1);
    k += grade_penalty(grade_k(a), grade_k(b), 2, 1);
    if (flag_l(a) != flag_l(b)) k += 1;
    if (mark(a) != mark(b)) k += 50;
    if (mark_prev(a) != mark_prev(b)) k += 3;
    if (mark_next(a) != mark_next(b)) k += 3;
    if (mark(b) == 0 && differs(a.label_h, b.label_h)) k += 10;
    if (flag_m(a) != flag_m(b)) k += 1;
    k += grade_penalty(grade_n(a), grade_n(b), 1, 1);
    k += grade_penalty(grade_o(a), grade_o(b), 1, 1);

    // Tone: weighed only when the stored segment has grade_k 1.
    if (grade_k(b) == 1) {
        unsigned v = differs(a.tone, b.tone) ? 10 : 0;
        if (is_text(b.tone, "L*") && is_text(a.tone, "L")) v = 0;
        if (is_text(b.tone, "L") && is_text(a.tone, "L*")) v = 8;
        if (grade_d(b) == 1) {
            unsigned x = grade_d(a) != 1 ? 10 : 0;
            if (starts_with(b.vc, '+') || !starts_with(b.cvox, '-')) k += 150 * x + 250 * v;
            else k += 10 * x + 20 * v;
        } else if (class_code(b) != 0) {
            unsigned y = (grade_k(a) <= 1 && class_code(a) == class_code(b)) ? 0 : 10;
            if (starts_with(b.vc, '+')) k += 25 * (y + v);
            else if (starts_with(b.cvox, '-')) k += 10 * (y + v);
            else k += 15 * (y + v);
        }
        if (trio(b) == 1) k += starts_with(b.cvox, '-') ? 20 * v : 40 * v;
        k += v;
        if (grade_k(a) != 1) k += 4;
    }
    if ((grade_k(a) == 1 || grade_j(a) == 1) && grade_d(b) > 1 && grade_c(b) > 1 && is_text(a.tone, "H"))
        k += 1000;
    if (is_text(a.name, "pau")) return static_cast<int>(halve(k));
    k += level_term(a.level, b.level);
    return static_cast<int>(halve(k));
}

int diphone_cost(const segment_desc& a1, const segment_desc& a2, const segment_desc& b1,
                 const segment_desc& b2) {
    int sum = half_cost(a1, b1) + half_cost(a2, b2);
    bool a_one = is_doubly_one(a1, a2), b_one = is_doubly_one(b1, b2);
    if (a_one && !b_one) return sum + 350;
    if (!a_one && b_one) return sum + 5;
    return sum;
}

}  // namespace brisela::vox

extern "C" int brisela_diphone_cost(const brisela::segment_desc* a1, const brisela::segment_desc* a2,
                                    const brisela::segment_desc* b1, const brisela::segment_desc* b2) {
    return brisela::vox::diphone_cost(*a1, *a2, *b1, *b2);
}
