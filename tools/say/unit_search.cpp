// Step 4 of a synthesis request: the voice's diphone graph, then the unit
// search over the catalogue's units of every found diphone.
//
// Costs (integers; lower is better):
//   target cost of a unit at a position (the diphone of segments i and i + 1):
//       kDurationWeight x (|ln(unit's left half / half of segment i's duration)|
//                          + |ln(unit's right half / half of segment i + 1's duration)|)
//     + kPitchWeight x (semitones between the unit's pitch and the contour's,
//                       for each voiced half, at the middle of the half's target span)
//     Pause halves have no duration term: every unit's pause half is silence.
//   join cost of unit u at position i - 1 followed by unit v at position i (they
//   share the phone of segment i):
//       0 when v continues u in the recording both were cut from;
//       else diphone_cost(U, V, V, U) x the join class's weight / 100, with U the
//       description of u's right half and V that of v's left half: the graph's
//       own cost compares the two recorded versions of the shared phone in both
//       directions (half_cost is not symmetric). The join class is the one the
//       graph chose for the candidate at position i - 1, from the phone where its
//       diphone joins the next.
// A diphone the database lacks is looked up again with substitute phones
// (kSubstitutes: the nearest phone the database may hold); one still missing
// leaves a gap, spoken as silence, after which the search starts afresh.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "core/core.h"
#include "tools/say/say.h"
#include "tools/testhost/testhost.h"

namespace brisela::say {

namespace {

constexpr double kDurationWeight = 20;
constexpr double kPitchWeight = 3;

// The host's join classes. Joins inside vowels are the most audible, inside
// voiceless consonants the least.
const JoinClass kJoinClasses[] = {
    {"conc_cost_trill", 100},
    {"conc_cost_vowel", 150},
    {"conc_cost_voiced", 100},
    {"conc_cost_glide", 125},
    {"conc_cost_unvoiced", 50},
};
static_assert(std::size(kJoinClasses) == kJoinClassCount);

// Substitute phones, tried in this order for a missing diphone: first the
// left phone, then the right one, then both.
struct Substitute {
    const char* phone;
    const char* instead;
};
const Substitute kSubstitutes[] = {
    {"b", "bh"}, {"bh", "b"},  {"ch", "t"}, {"d", "dh"}, {"dh", "d"}, {"g", "gh"}, {"gh", "g"},
    {"i", "j"},  {"j", "i"},   {"jj", "j"}, {"lj", "l"}, {"m", "n"},  {"n", "m"},  {"ng", "n"},
    {"ni", "n"}, {"r", "rr"},  {"rr", "r"}, {"s", "z"},  {"th", "s"}, {"u", "w"},  {"w", "u"},
    {"z", "s"},
};

const char* substitute_of(const char* phone) {
    for (const Substitute& s : kSubstitutes)
        if (std::strcmp(s.phone, phone) == 0) return s.instead;
    return nullptr;
}

diphone_graph* build_graph(voice* v, const segment_desc* descs, int count) {
    val* fv = core::features_get(v->feats, "diphone_graph_func");
    auto build = reinterpret_cast<DiphoneGraphFn>(core::value_as_userdata(fv));
    return build(v, descs, count);
}


std::string entry_name(const std::uint8_t* entry) {
    return std::string(reinterpret_cast<const char*>(entry), strnlen(reinterpret_cast<const char*>(entry), 12));
}

double semitones(double a, double b) { return 12.0 * std::abs(std::log2(a / b)); }

}  // namespace

const JoinClass* join_classes() { return kJoinClasses; }

std::vector<std::uint32_t> viterbi(const std::vector<SearchPosition>& positions, int beam, const JoinCostFn& join_cost,
                                   std::vector<int>* join_costs, int* total_cost) {
    struct State {
        std::uint32_t unit;
        long long cost;
        int back_position;  // -1: a path's first unit
        int back_index;
        int join;
    };
    const int n = int(positions.size());
    std::vector<std::vector<State>> lattice(static_cast<std::size_t>(n));
    int anchor = -1;  // the last position with states
    beam = std::max(1, beam);
    for (int i = 0; i < n; ++i) {
        const SearchPosition& p = positions[std::size_t(i)];
        std::vector<State>& here = lattice[std::size_t(i)];
        const bool follows = anchor == i - 1 && anchor >= 0;
        for (const SearchCandidate& c : p.candidates) {
            State best{c.unit, std::numeric_limits<long long>::max(), -1, 0, 0};
            if (follows) {
                const std::vector<State>& previous = lattice[std::size_t(anchor)];
                for (int k = 0; k < int(previous.size()); ++k) {
                    int j = join_cost(i, previous[std::size_t(k)].unit, c.unit);
                    long long cost = previous[std::size_t(k)].cost + j;
                    if (cost < best.cost) best = {c.unit, cost, anchor, k, j};
                }
            } else if (anchor >= 0) {
                // After a gap the path goes on from the best state before it, without a join.
                const std::vector<State>& previous = lattice[std::size_t(anchor)];
                auto it = std::min_element(previous.begin(), previous.end(),
                                           [](const State& a, const State& b) { return a.cost < b.cost; });
                best = {c.unit, it->cost, anchor, int(it - previous.begin()), 0};
            } else {
                best.cost = 0;
            }
            best.cost += c.target_cost;
            here.push_back(best);
        }
        if (here.empty()) continue;
        const std::size_t keep = p.is_cut ? 1 : std::size_t(beam);
        if (here.size() > keep) {
            std::partial_sort(here.begin(), here.begin() + long(keep), here.end(),
                              [](const State& a, const State& b) { return a.cost < b.cost; });
            here.resize(keep);
        }
        anchor = i;
    }

    std::vector<std::uint32_t> units(std::size_t(n), kNoUnit);
    join_costs->assign(std::size_t(n), 0);
    *total_cost = 0;
    if (anchor < 0) return units;
    const std::vector<State>& last = lattice[std::size_t(anchor)];
    int position = anchor;
    int index = int(std::min_element(last.begin(), last.end(), [](const State& a, const State& b) {
                        return a.cost < b.cost;
                    }) - last.begin());
    *total_cost = int(std::min<long long>(last[std::size_t(index)].cost, std::numeric_limits<int>::max()));
    while (position >= 0) {
        const State& s = lattice[std::size_t(position)][std::size_t(index)];
        units[std::size_t(position)] = s.unit;
        (*join_costs)[std::size_t(position)] = s.join;
        position = s.back_position;
        index = s.back_index;
    }
    return units;
}

FoundDiphones find_diphones(voice* v, const std::vector<segment_desc>& descs, const phoneset* ps) {
    FoundDiphones out;
    const int n = int(descs.size());
    if (n < 2) return out;
    const int positions = n - 1;
    out.positions.resize(std::size_t(positions));

    // The graph: one candidate per found diphone, in segment order.
    diphone_graph* graph = build_graph(v, descs.data(), n);
    out.cost = graph->cost;
    for (std::int32_t k = 0; k < graph->candidate_count; ++k) {
        const diphone_candidate& c = graph->candidates[k];
        int i = segment_number(c.left);
        if (i < 0 || i >= positions) continue;
        out.positions[std::size_t(i)] = {c.entry, static_cast<const JoinClass*>(c.join), c.tb_mark != 0, false};
    }
    testhost::free_diphone_graph(graph);

    // Missing diphones: substitutes, through the same graph function.
    for (int i = 0; i < positions; ++i) {
        FoundDiphone& f = out.positions[std::size_t(i)];
        if (f.entry) continue;
        const segment_desc& a = descs[std::size_t(i)];
        const segment_desc& b = descs[std::size_t(i + 1)];
        const char* sa = substitute_of(a.name);
        const char* sb = substitute_of(b.name);
        const std::pair<const char*, const char*> tries[] = {{sa, b.name}, {a.name, sb}, {sa, sb}};
        for (const auto& [left, right] : tries) {
            if (!left || !right) continue;
            segment_desc pair[2] = {a, b};
            pair[0].name = left;
            pair[1].name = right;
            for (segment_desc& d : pair) {
                d.vc = core::phone_feature_string(ps, d.name, "vc");
                d.cvox = core::phone_feature_string(ps, d.name, "cvox");
                d.ctype = core::phone_feature_string(ps, d.name, "ctype");
            }
            diphone_graph* g = build_graph(v, pair, 2);
            if (g->candidate_count > 0)
                f = {g->candidates[0].entry, static_cast<const JoinClass*>(g->candidates[0].join), false, true};
            testhost::free_diphone_graph(g);
            if (f.entry) break;
        }
    }
    return out;
}

SearchResult search_units(const FoundDiphones& found_diphones, const Timeline& t, const PitchContour& contour,
                          const tools::UnitCatalogue& catalogue, const phoneset* ps, const SearchSettings& settings) {
    SearchResult result;
    const std::vector<FoundDiphone>& found = found_diphones.positions;
    const int positions = int(found.size());
    if (positions == 0) return result;
    DiphoneCostFn cost = found_diphones.cost;

    // Candidates with their target costs; unit lengths are in samples of the database's rate.
    const double rate_hz = catalogue.sample_rate();
    std::vector<SearchPosition> lattice(static_cast<std::size_t>(positions));
    for (int i = 0; i < positions; ++i) {
        const FoundDiphone& f = found[std::size_t(i)];
        SearchPosition& p = lattice[std::size_t(i)];
        p.is_cut = f.is_cut;
        if (!f.entry) continue;
        std::uint32_t first = 0, count = 0;
        catalogue.units_of_entry(f.entry, &first, &count);
        const Segment& left = t.segments[std::size_t(i)];
        const Segment& right = t.segments[std::size_t(i + 1)];
        const double want[2] = {0.5 * (left.end_s - left.start_s), 0.5 * (right.end_s - right.start_s)};
        const double middle[2] = {0.75 * left.start_s + 0.25 * left.end_s, 0.25 * right.start_s + 0.75 * right.end_s};
        const bool is_pause[2] = {left.is_pause, right.is_pause};
        const bool is_voiced[2] = {left.is_voiced, right.is_voiced};
        for (std::uint32_t u = first; u < first + count; ++u) {
            if (std::find(settings.blacklist.begin(), settings.blacklist.end(), u) != settings.blacklist.end())
                continue;
            const tools::CatalogueUnit cu = catalogue.unit(u);
            const tools::UnitContext cx = catalogue.context(u);
            const double have[2] = {double(cu.boundary - cu.start) / rate_hz, double(cu.end - cu.boundary) / rate_hz};
            double target = 0;
            for (int h = 0; h < 2; ++h) {
                if (!is_pause[h] && want[h] > 0 && have[h] > 0)
                    target += kDurationWeight * std::abs(std::log(have[h] / want[h]));
                if (is_voiced[h] && cx.f0_hz_q4[h] > 0)
                    target += kPitchWeight * semitones(cx.f0_hz_q4[h] / 16.0, contour.at(middle[h]));
            }
            p.candidates.push_back({u, int(std::lround(target))});
        }
    }

    // The joins.
    std::unordered_map<std::uint64_t, segment_desc> halves;
    auto half = [&](std::uint32_t unit, int h) -> const segment_desc& {
        std::uint64_t key = (std::uint64_t(unit) << 1) | std::uint64_t(h);
        auto it = halves.find(key);
        if (it == halves.end()) it = halves.emplace(key, describe_unit_half(catalogue, unit, h, ps)).first;
        return it->second;
    };
    JoinCostFn join = [&](int i, std::uint32_t a, std::uint32_t b) -> int {
        const tools::UnitContext ca = catalogue.context(a);
        const tools::UnitContext cb = catalogue.context(b);
        if (ca.source == cb.source && cb.source_position == ca.source_position + 1) return 0;
        const segment_desc& u = half(a, 1);
        const segment_desc& w = half(b, 0);
        const JoinClass* jc = found[std::size_t(i - 1)].join;
        int weight = jc ? jc->weight_percent : 100;
        return cost(&u, &w, &w, &u) * weight / 100;
    };

    std::vector<int> join_costs;
    std::vector<std::uint32_t> units = viterbi(lattice, settings.beam, join, &join_costs, &result.total_cost);

    for (int i = 0; i < positions; ++i) {
        UnitChoice c;
        c.position = i;
        c.diphone = t.segments[std::size_t(i)].name + "-" + t.segments[std::size_t(i + 1)].name;
        c.unit = units[std::size_t(i)];
        c.candidate_count = int(lattice[std::size_t(i)].candidates.size());
        c.is_cut = lattice[std::size_t(i)].is_cut;
        c.join_cost = join_costs[std::size_t(i)];
        if (found[std::size_t(i)].entry) c.stored = entry_name(found[std::size_t(i)].entry);
        c.is_substitute = found[std::size_t(i)].is_substitute;
        for (const SearchCandidate& sc : lattice[std::size_t(i)].candidates)
            if (sc.unit == c.unit) c.target_cost = sc.target_cost;
        if (c.unit == kNoUnit) ++result.gap_count;
        result.choices.push_back(c);
    }
    return result;
}

}  // namespace brisela::say
