// The diphone cost: hand-worked edge cases of the half cost and the pair
// penalty, and seeded random descriptions against a plain second
// implementation of the twenty steps written here.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "tests/voice/voice_fixtures.h"

namespace brisela {
namespace {

// Cases print as their id.
template <class T>
auto operator<<(std::ostream& os, const T& c) -> decltype(c.id, os) {
    // The trailing return type drops this operator for types without an id member, so their
    // printing is unaffected.
    return os << c.id;
}

// Named byte positions of the description's byte groups.
enum Field { kTrioPrev, kTrio, kTrioNext, kClass, kPairPrev, kPair, kGradeC, kGradeD, kFlagE, kFlagF,
             kFlagI, kGradeJ, kGradeK, kFlagL, kFlagM, kGradeN, kGradeO, kMarkPrev, kMark, kMarkNext };

// The case table and the second implementation both reach the bytes through this mapping. A wrong
// index would move them together, so only the comparison with vox::half_cost can reveal it.
std::uint8_t& at(segment_desc& s, Field f) {
    switch (f) {
    case kTrioPrev: return s.group1[0];
    case kTrio: return s.group1[1];
    case kTrioNext: return s.group1[2];
    case kClass: return s.group1[5];
    case kPairPrev: return s.group1[8];
    case kPair: return s.group1[9];
    case kGradeC: return s.group1[10];
    case kGradeD: return s.group1[11];
    case kFlagE: return s.group1[14];
    case kFlagF: return s.group1[15];
    case kFlagI: return s.group2[0];
    case kGradeJ: return s.group2[1];
    case kGradeK: return s.group2[2];
    case kFlagL: return s.group3[0];
    case kFlagM: return s.group3[4];
    case kGradeN: return s.group3[5];
    case kGradeO: return s.group3[6];
    case kMarkPrev: return s.group4[2];
    case kMark: return s.group4[3];
    case kMarkNext: return s.group4[4];
    }
    // Each Field value has a case above; this line only gives a function that returns a reference
    // something to bind to.
    return s.group1[3];
}
// The const_cast lets at() serve const descriptions; nothing is written through the reference.
int get(const segment_desc& s, Field f) { return at(const_cast<segment_desc&>(s), f); }

// A plain description: a vowel "a" between consonants, all bytes zero, level 1.
segment_desc base() {
    segment_desc s{};
    s.level = 1.0f;
    s.name_ll = "s";
    s.name_l = "t";
    s.name = "a";
    s.name_r = "m";
    s.name_rr = "o";
    s.label_g = "g";
    s.label_h = "h";
    s.tone = "NONE";
    // With vc "+" an unedited B takes the vowel branches and their heavy weights. A case that
    // wants the lowest consonant weights must set both vc and cvox.
    s.vc = "+";
    s.cvox = "+";
    s.ctype = "0";
    return s;
}

// ---- the second implementation, step by step ----
bool same(const char* a, const char* b) { return (!a && !b) || (a && b && std::string(a) == b); }
// A null string matches nothing here, whereas same() takes two nulls as equal.
bool is(const char* s, const char* t) { return s && std::string(s) == t; }
// Only the first character decides, so "+x" counts as "+", and null counts as neither sign.
bool starts(const char* s, char c) { return s && s[0] == c; }
int dist(int a, int b) { return std::abs(a - b); }
// The volatile store forces the value into a float and drops any extra precision the compiler kept
// in an intermediate result. Without it, a product close to a whole number could truncate
// differently from one target to another.
float single(float x) { volatile float v = x; return v; }
int trunc_single(float x) { return int(single(x)); }

// The comparison is not symmetric: B alone selects many of the branches, and several terms charge
// 1 against above 1 differently from the reverse. K gathers whole-number terms that are never
// negative, and the result is half of it.
int oracle_half(const segment_desc& A, const segment_desc& B) {
    long K;
    long c = 0;
    if (!same(A.name_rr, B.name_rr)) c += 3;
    if (!same(A.name_ll, B.name_ll)) c += 3;
    if (!same(A.name_l, B.name_l)) c += 7;
    if (!same(A.name_r, B.name_r)) c += 7;
    // c holds only the four context mismatches here, and the multipliers of steps 2 and 3 stack:
    // 20 becomes 60, then 360 for a vowel. If the contexts match, c stays 0 whatever the
    // multipliers.
    if (is(B.name, "r")) c = 3 * c;                                               // 2
    if (is(B.name_l, "r") || is(B.name_r, "r")) c = starts(B.vc, '+') ? 6 * c : 3 * c;  // 3
    // The byte distances join after the multipliers, so an r does not scale them.
    K = c + 3 * (dist(get(A, kTrioNext), get(B, kTrioNext)) + dist(get(A, kTrioPrev), get(B, kTrioPrev)) +
                 dist(get(A, kTrio), get(B, kTrio)));                            // 4
    if (get(A, kClass) != get(B, kClass)) {                                       // 5
        K += 5;
        if (starts(B.vc, '+')) K += 1000;
    }
    K += 2 * (dist(get(A, kPair), get(B, kPair)) + dist(get(A, kPairPrev), get(B, kPairPrev)));  // 6
    int ac = get(A, kGradeC), bc = get(B, kGradeC);                                // 7
    // Grades are compared only as 1 against above 1. A 0 is neither, so 0 against 5 adds nothing.
    if ((ac == 1 && bc > 1) || (ac > 1 && bc == 1)) K += 2;
    int ad = get(A, kGradeD), bd = get(B, kGradeD);                                // 8
    // Direction matters here, unlike in step 7: 10 when A has 1 and B more, 3 the other way round.
    if (ad == 1 && bd > 1) K += 10;
    if (ad > 1 && bd == 1) K += 3;
    if (get(A, kFlagE) != get(B, kFlagE)) K += 1;                                 // 9
    if (get(A, kFlagF) != get(B, kFlagF)) K += 1;
    // A differing label_g weighs as much as one unit of code distance: codes 2 and 5 with
    // different labels give 3 x (1 + 3) = 12.
    K += 3 * ((same(A.label_g, B.label_g) ? 0 : 1) + dist(A.code_g, B.code_g));   // 10
    if (get(A, kFlagI) != get(B, kFlagI)) K += 1;                                 // 11
    int aj = get(A, kGradeJ), bj = get(B, kGradeJ), ak = get(A, kGradeK), bk = get(B, kGradeK);  // 12
    if (aj == 1 && bj > 1) K += 2;
    if (aj > 1 && bj == 1) K += 1;
    if (ak == 1 && bk > 1) K += 2;
    if (ak > 1 && bk == 1) K += 1;
    if (get(A, kFlagL) != get(B, kFlagL)) K += 1;                                 // 13
    if (get(A, kMark) != get(B, kMark)) K += 50;
    if (get(A, kMarkPrev) != get(B, kMarkPrev)) K += 3;
    if (get(A, kMarkNext) != get(B, kMarkNext)) K += 3;
    // This comes on top of the 50 for differing marks: A's mark 1, B's mark 0 and different labels
    // add 60 together.
    if (get(B, kMark) == 0 && !same(A.label_h, B.label_h)) K += 10;               // 14
    if (get(A, kFlagM) != get(B, kFlagM)) K += 1;                                 // 15
    int an = get(A, kGradeN), bn = get(B, kGradeN), ao = get(A, kGradeO), bo = get(B, kGradeO);
    if ((an == 1 && bn > 1) || (an > 1 && bn == 1)) K += 1;
    if ((ao == 1 && bo > 1) || (ao > 1 && bo == 1)) K += 1;
    // The whole step depends on B's grade_k being 1; with any other value the tones add nothing
    // here.
    if (bk == 1) {                                                                // 16
        long V = same(A.tone, B.tone) ? 0 : 10;
        // These two lines override the default of 0 or 10, and the order of the sides counts: B
        // "L*" against A "L" is free, while the reverse costs 8.
        if (is(B.tone, "L*") && is(A.tone, "L")) V = 0;
        if (is(B.tone, "L") && is(A.tone, "L*")) V = 8;
        if (bd == 1) {
            long X = ad != 1 ? 10 : 0;
            // The low weights need a vc that does not start with '+' and a cvox that starts with
            // '-'. A null or "0" cvox therefore takes the high ones: X = 10 and V = 0 add 1500
            // here against 100 below.
            if (starts(B.vc, '+') || !starts(B.cvox, '-')) K += 150 * X + 250 * V;
            else K += 10 * X + 20 * V;
        } else if (get(B, kClass) != 0) {
            // Y is 0 only when A's grade_k is 0 or 1 and the classes agree. A class mismatch is
            // thus charged again after step 5, by 25 x 10 = 250 for a vowel.
            long Y = (ak <= 1 && get(A, kClass) == get(B, kClass)) ? 0 : 10;
            if (starts(B.vc, '+')) K += 25 * (Y + V);
            else if (starts(B.cvox, '-')) K += 10 * (Y + V);
            else K += 15 * (Y + V);
        }
        // This applies whichever branch ran above, so V can be charged three times: a vowel with
        // cvox "+", both grade_d 1, B's trio 1 and V = 10 gives 2500 + 400 + 10 = 2910.
        if (get(B, kTrio) == 1) K += starts(B.cvox, '-') ? 20 * V : 40 * V;
        K += V;
        if (ak != 1) K += 4;
    }
    // No difference is tested here, only A's grades j and k and tone and B's grades c and d, so
    // even identical descriptions can cost 500.
    if ((ak == 1 || aj == 1) && bd > 1 && bc > 1 && is(A.tone, "H")) K += 1000;   // 17
    // The return skips the level term, and only A's name is asked.
    if (is(A.name, "pau")) return trunc_single(single(float(K)) * 0.5f);          // 18
    float Q = A.level, R = B.level;                                               // 19
    // Two zero levels would divide 0 by 0, and the resulting NaN has no valid conversion to int. A
    // single zero level gives S = 1.
    if (!(Q == 0.0f && R == 0.0f)) {
        float S = single(std::fabs(single(single(Q - R) / single(Q + R))));
        // The bands add up. Each subtracted constant is slope times threshold, such as 360 x 0.35
        // = 126, so a band starts from 0 and the charge rises without a jump. Equal levels land
        // here with S = 0 and add nothing.
        if (Q >= R) {
            K += trunc_single(150.0f * S);
            // Each band is truncated before it is added: at S = 0.5 the 52.5 of this one counts as
            // 52. Truncating one combined sum could give a different total.
            if (S > 0.15f) K += trunc_single(single(150.0f * S) - 22.5f);
            if (S > 0.35f) K += trunc_single(single(360.0f * S) - 126.0f);
        } else {
            // A level below B's costs more than one above it: S = 0.5 adds 221 here against 181 in
            // the other branch.
            K += trunc_single(250.0f * S);
            if (S > 0.2f) K += trunc_single(single(120.0f * S) - 24.0f);
            if (S > 0.3f) K += trunc_single(single(150.0f * S) - 45.0f);
            if (S > 0.4f) K += trunc_single(single(300.0f * S) - 120.0f);
        }
    }
    return trunc_single(single(float(K)) * 0.5f);                                 // 20
}

// The pair penalty is added after both halves have been halved, so it counts in full.
int oracle_diphone(const segment_desc& a1, const segment_desc& a2, const segment_desc& b1,
                   const segment_desc& b2) {
    // The left description is read at its own trio and pair, the right one at its previous trio
    // and pair; all four must be 1.
    auto doubly = [](const segment_desc& l, const segment_desc& r) {
        return get(l, kTrio) == 1 && get(l, kPair) == 1 && get(r, kTrioPrev) == 1 && get(r, kPairPrev) == 1;
    };
    int sum = oracle_half(a1, b1) + oracle_half(a2, b2);
    if (doubly(a1, a2) && !doubly(b1, b2)) return sum + 350;
    if (!doubly(a1, a2) && doubly(b1, b2)) return sum + 5;
    return sum;
}

// ---- hand-worked cases ----
struct CostCase {
    const char* id;
    // Each edit gets a fresh base(), so cases cannot affect one another. Lambdas without captures
    // convert to these plain pointers.
    void (*edit_a)(segment_desc&);
    void (*edit_b)(segment_desc&);
    int expected;
    // Sums in the notes are K before halving: 221 in cost.5 becomes an expected 110.
    const char* note;
};

void none(segment_desc&) {}

// Several cases are mirrored, such as cost.4 and cost.5 or cost.16 and cost.17, because swapping
// the sides changes the charge. Keep both when editing one.
const CostCase kCostCases[] = {
    {"cost.1", none, none, 0, "identical descriptions cost 0"},
    {"cost.2", [](segment_desc& s) { at(s, kGradeK) = 1; at(s, kGradeD) = 2; at(s, kGradeC) = 2; s.tone = "H"; },
     [](segment_desc& s) { at(s, kGradeK) = 1; at(s, kGradeD) = 2; at(s, kGradeC) = 2; s.tone = "H"; }, 500,
     "identical but step 17 applies through grade_k"},
    {"cost.3", [](segment_desc& s) { at(s, kGradeJ) = 1; at(s, kGradeD) = 3; at(s, kGradeC) = 2; s.tone = "H"; },
     [](segment_desc& s) { at(s, kGradeJ) = 1; at(s, kGradeD) = 3; at(s, kGradeC) = 2; s.tone = "H"; }, 500,
     "identical but step 17 applies through grade_j"},
    {"cost.4", [](segment_desc& s) { s.level = 3.0f; }, none, 90, "Q > R: S = 0.5: 75 + 52 + 54 = 181, halved"},
    {"cost.5", none, [](segment_desc& s) { s.level = 3.0f; }, 110, "Q < R: S = 0.5: 125 + 36 + 30 + 30 = 221"},
    {"cost.6", [](segment_desc& s) { s.level = 0.0f; }, [](segment_desc& s) { s.level = 0.0f; }, 0,
     "both levels 0: no level term"},
    {"cost.7", [](segment_desc& s) { s.level = 0.0f; }, none, 315, "S = 1, Q < R: 250 + 96 + 105 + 180 = 631"},
    {"cost.8", [](segment_desc& s) { s.name = "pau"; s.level = 3.0f; }, [](segment_desc& s) { s.name = "pau"; },
     0, "a pause on the A side gets no level term"},
    {"cost.9", none, [](segment_desc& s) { s.name = "pau"; s.level = 3.0f; }, 110,
     "a pause on the B side keeps it"},
    {"cost.10", [](segment_desc& s) { s.name_ll = "x"; s.name_l = "x"; s.name_r = "x"; s.name_rr = "x"; }, none,
     10, "contexts: 3 + 3 + 7 + 7 = 20"},
    {"cost.11", [](segment_desc& s) { s.name_ll = "x"; s.name_l = "x"; s.name_r = "x"; s.name_rr = "x"; },
     [](segment_desc& s) { s.name = "r"; s.name_l = "r"; }, 180, "B is r with an r beside it, vowel: 20 x 3 x 6"},
    {"cost.12", [](segment_desc& s) { s.name_l = "x"; },
     [](segment_desc& s) { s.name_r = "r"; s.vc = "-"; s.cvox = "+"; }, 21,
     "r beside a consonant: (7 + 7) x 3 = 42"},
    {"cost.13", [](segment_desc& s) { at(s, kClass) = 2; }, none, 502, "class differs, B a vowel: 5 + 1000"},
    {"cost.14", [](segment_desc& s) { at(s, kClass) = 2; }, [](segment_desc& s) { s.vc = "-"; }, 2,
     "class differs, B no vowel: 5"},
    {"cost.15", [](segment_desc& s) { at(s, kTrio) = 4; at(s, kTrioPrev) = 1; at(s, kPair) = 3; },
     [](segment_desc& s) { at(s, kTrioNext) = 2; at(s, kPairPrev) = 1; }, 14, "3 x (2+1+4) + 2 x (3+1) = 29"},
    {"cost.16", [](segment_desc& s) { at(s, kGradeD) = 1; }, [](segment_desc& s) { at(s, kGradeD) = 2; }, 5,
     "grade_d 1 against above 1: 10"},
    {"cost.17", [](segment_desc& s) { at(s, kGradeD) = 2; }, [](segment_desc& s) { at(s, kGradeD) = 1; }, 1,
     "grade_d above 1 against 1: 3"},
    {"cost.18", [](segment_desc& s) { at(s, kGradeD) = 0; }, [](segment_desc& s) { at(s, kGradeD) = 2; }, 0,
     "grade 0 counts as neither"},
    {"cost.19", [](segment_desc& s) { at(s, kMark) = 1; }, none, 25, "mark differs: 50, label_h the same"},
    {"cost.20", [](segment_desc& s) { s.label_h = "x"; }, none, 5, "B.mark 0 and label_h differs: 10"},
    {"cost.21", [](segment_desc& s) { s.label_h = "x"; }, [](segment_desc& s) { at(s, kMark) = 1; }, 25,
     "B.mark 1: label_h not compared; mark differs 50"},
    {"cost.22", [](segment_desc& s) { at(s, kGradeK) = 1; s.tone = "L"; },
     [](segment_desc& s) { at(s, kGradeK) = 1; s.tone = "L*"; }, 0, "tone: B L* against A L gives V = 0"},
    {"cost.23", [](segment_desc& s) { at(s, kGradeK) = 1; s.tone = "L*"; },
     [](segment_desc& s) { at(s, kGradeK) = 1; s.tone = "L"; }, 4, "tone: B L against A L* gives V = 8"},
    {"cost.24", [](segment_desc& s) { at(s, kGradeK) = 1; s.tone = "H"; },
     [](segment_desc& s) { at(s, kGradeK) = 1; s.tone = "L"; }, 5, "tone: any other pair gives V = 10"},
    {"cost.25", [](segment_desc& s) { at(s, kGradeK) = 1; at(s, kGradeD) = 1; s.tone = "H"; },
     [](segment_desc& s) { at(s, kGradeK) = 1; at(s, kGradeD) = 1; s.tone = "L"; }, 1255,
     "B.grade_d 1, vowel: 250 V + V = 2510"},
    {"cost.26", [](segment_desc& s) { at(s, kGradeK) = 1; at(s, kGradeD) = 1; s.tone = "H"; },
     [](segment_desc& s) { at(s, kGradeK) = 1; at(s, kGradeD) = 1; s.tone = "L"; s.vc = "-"; s.cvox = "-"; }, 105,
     "B.grade_d 1, unvoiced consonant: 20 V + V = 210"},
    {"cost.27", [](segment_desc& s) { at(s, kGradeK) = 1; at(s, kGradeD) = 2; },
     [](segment_desc& s) { at(s, kGradeK) = 1; at(s, kGradeD) = 1; }, 751, "X = 10, vowel: 3 + 1500"},
    {"cost.28", [](segment_desc& s) { at(s, kGradeK) = 2; at(s, kClass) = 3; },
     [](segment_desc& s) { at(s, kGradeK) = 1; at(s, kClass) = 3; }, 127,
     "class term: Y = 10 (A.grade_k above 1), vowel: 1 + 250 + 4 = 255"},
    {"cost.29", [](segment_desc& s) { at(s, kGradeK) = 1; s.tone = "H"; },
     [](segment_desc& s) { at(s, kGradeK) = 1; s.tone = "L"; at(s, kTrio) = 1; at(s, kTrioPrev) = 0; }, 206,
     "B.trio 1, voiced: 3 (trio) + 40 V + V = 413"},
    {"cost.30", [](segment_desc& s) { s.level = 1.5f; }, none, 18, "Q > R: S = 0.2: 30 + trunc(7.5) = 37"},
};

class CostTest : public testing::TestWithParam<CostCase> {};

TEST_P(CostTest, HalfCostOfHandWorkedCases) {
    const CostCase& c = GetParam();
    segment_desc a = base(), b = base();
    c.edit_a(a);
    c.edit_b(b);
    EXPECT_EQ(vox::half_cost(a, b), c.expected) << c.id << " " << c.note;
    // Holding the oracle to the same hand-worked numbers gives the random comparison below a
    // checked reference.
    EXPECT_EQ(oracle_half(a, b), c.expected) << c.id << " (the second implementation) " << c.note;
}

INSTANTIATE_TEST_SUITE_P(JoinCost, CostTest, testing::ValuesIn(kCostCases), [](const auto& p) {
    std::string id = p.param.id;
    // GoogleTest allows no dots in parameterized test names, so cost.1 becomes cost_1.
    for (char& ch : id) if (ch == '.') ch = '_';
    return id;
});

TEST(JoinCost, PairPenaltyOfDoublyOneSides) {
    segment_desc one_left = base(), one_right = base(), plain = base();
    at(one_left, kTrio) = 1;
    at(one_left, kPair) = 1;
    at(one_right, kTrioPrev) = 1;
    at(one_right, kPairPrev) = 1;
    // The halves come from the tested function itself, so the expectations below isolate the
    // penalty. By the twenty steps each half has K = 3 + 2 = 5, cut to 2.
    int halves = vox::half_cost(one_left, plain) + vox::half_cost(one_right, plain);
    EXPECT_EQ(vox::diphone_cost(one_left, one_right, plain, plain), halves + 350);
    int reverse = vox::half_cost(plain, one_left) + vox::half_cost(plain, one_right);
    EXPECT_EQ(vox::diphone_cost(plain, plain, one_left, one_right), reverse + 5);
    // Both sides are doubly one, so neither penalty applies.
    EXPECT_EQ(vox::diphone_cost(one_left, one_right, one_left, one_right), 0);
    EXPECT_EQ(brisela_diphone_cost(&one_left, &one_right, &plain, &plain), halves + 350);
}

// ---- seeded random descriptions against the second implementation ----
unsigned seed_from_env() {
    const char* s = std::getenv("BRISELA_SEED");
    return s ? unsigned(std::strtoul(s, nullptr, 10)) : 20261218u;
}

segment_desc random_desc(std::mt19937& rng) {
    // "rr" shares its first letter with "r", which shows up a comparison that stops after one
    // character.
    static const char* kNames[] = {"a", "r", "pau", "s", "rr", "l", nullptr};
    static const char* kTones[] = {"L*", "L", "H", "H*", "NONE", nullptr};
    static const char* kSigns[] = {"+", "-", "0", "+x", nullptr};
    auto pick = [&](auto& table) { return table[rng() % std::size(table)]; };
    // Three draws in four stay within 0 to 2, so the tests for 1 and above 1 are met often; the
    // rest span the full byte.
    auto small = [&]() -> std::uint8_t { return rng() % 4 == 0 ? std::uint8_t(rng()) : std::uint8_t(rng() % 3); };
    segment_desc s{};
    s.name_ll = pick(kNames);
    s.name_l = pick(kNames);
    s.name = pick(kNames);
    s.name_r = pick(kNames);
    s.name_rr = pick(kNames);
    for (auto& b : s.group1) b = small();
    for (auto& b : s.group2) b = small();
    for (auto& b : s.group3) b = small();
    for (auto& b : s.group4) b = small();
    s.code_g = small();
    s.label_g = pick(kNames);
    s.label_h = pick(kNames);
    s.tone = pick(kTones);
    s.vc = pick(kSigns);
    s.cvox = pick(kSigns);
    // The oracle never reads ctype, so varying it checks that the cost does not depend on it.
    s.ctype = pick(kNames);
    // Zeros and small whole numbers make equal levels and the double zero frequent, which the
    // continuous range would hardly ever produce.
    switch (rng() % 4) {
    case 0: s.level = 0.0f; break;
    case 1: s.level = float(rng() % 5); break;
    default: s.level = std::uniform_real_distribution<float>(0.0f, 100.0f)(rng); break;
    }
    return s;
}

TEST(JoinCost, RandomDescriptionsAgreeWithTheSecondImplementation) {
    unsigned seed = seed_from_env();
    std::mt19937 rng(seed);
    for (int n = 0; n < 200000; ++n) {
        // The draws run in this order from one generator. Reordering them, here or in random_desc,
        // changes the cases that a given seed stands for.
        segment_desc a1 = random_desc(rng), a2 = random_desc(rng), b1 = random_desc(rng), b2 = random_desc(rng);
        if (rng() % 8 == 0) b1 = a1;  // near-identical pairs exercise the zero paths
        int got = vox::diphone_cost(a1, a2, b1, b2);
        int want = oracle_diphone(a1, a2, b1, b2);
        ASSERT_EQ(got, want) << "BRISELA_SEED=" << seed << " case " << n;
        // Agreement alone would not show a negative cost if both implementations had one.
        ASSERT_GE(got, 0) << "BRISELA_SEED=" << seed << " case " << n;
    }
}

}  // namespace
}  // namespace brisela
