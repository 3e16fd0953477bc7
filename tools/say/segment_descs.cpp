// The host's segment descriptions: one per wanted segment, handed to the
// voice's "diphone_graph_func", and one per half of a stored unit, compared
// with the graph's diphone cost at every join the search considers.
//
// What this host puts in each field of segment_desc (the voice fixes only
// how fields are compared; strings are never null):
//   level           wanted: 0 (not known before the audio); stored: the RMS level of the half
//   name_ll..rr     the phone names two before to two after the segment ("pau" past the
//                   utterance); stored: the recording's context of the half
//   trio_prev       stress (0 or 1) of the previous segment's syllable
//   trio            stress of the segment's own syllable
//   trio_next       stress of the next segment's syllable (stored halves know only
//                   their own unit's two phones; the rest is 0)
//   class_code      position in the syllable: 0 pause, 1 onset, 2 nucleus, 3 coda
//   tone            the end tone on the last syllable of a phrase ("H", "L", "L*"), else ""
//   vc, cvox, ctype the phone set's features of the phone
//   unread21        (never read by the voice) the host's segment number
//   all other bytes and labels are 0 or "": this host has nothing to say in them
#include <cstdint>

#include "core/core.h"
#include "tools/say/say.h"

namespace brisela::say {

namespace {

const char kNone[] = "";
const char kPause[] = "pau";

void set_phone_features(segment_desc* d, const phoneset* ps) {
    d->vc = core::phone_feature_string(ps, d->name, "vc");
    d->cvox = core::phone_feature_string(ps, d->name, "cvox");
    d->ctype = core::phone_feature_string(ps, d->name, "ctype");
}

segment_desc empty_desc() {
    segment_desc d{};
    d.name_ll = d.name_l = d.name = d.name_r = d.name_rr = kPause;
    d.label_g = d.label_h = d.tone = kNone;
    return d;
}

std::uint8_t stress_of(const Timeline& t, long k) {
    if (k < 0 || k >= long(t.segments.size())) return 0;
    int s = t.segments[std::size_t(k)].syllable;
    return s >= 0 && t.syllables[std::size_t(s)].is_stressed ? 1 : 0;
}

}  // namespace

std::vector<segment_desc> describe_segments(const Timeline& t, const phoneset* ps) {
    const long n = long(t.segments.size());
    auto name_at = [&](long k) { return k >= 0 && k < n ? t.segments[std::size_t(k)].name.c_str() : kPause; };
    std::vector<segment_desc> out;
    out.reserve(std::size_t(n));
    for (long k = 0; k < n; ++k) {
        const Segment& s = t.segments[std::size_t(k)];
        segment_desc d = empty_desc();
        d.name_ll = name_at(k - 2);
        d.name_l = name_at(k - 1);
        d.name = s.name.c_str();
        d.name_r = name_at(k + 1);
        d.name_rr = name_at(k + 2);
        d.group1[0] = stress_of(t, k - 1);
        d.group1[1] = stress_of(t, k);
        d.group1[2] = stress_of(t, k + 1);
        d.group1[5] = s.syllable_position;
        if (s.syllable >= 0) d.tone = t.syllables[std::size_t(s.syllable)].endtone.c_str();
        set_phone_features(&d, ps);
        d.unread21 = reinterpret_cast<void*>(static_cast<std::intptr_t>(k));
        out.push_back(d);
    }
    return out;
}

int segment_number(const segment_desc& d) { return static_cast<int>(reinterpret_cast<std::intptr_t>(d.unread21)); }

segment_desc describe_unit_half(const tools::UnitCatalogue& catalogue, std::uint32_t unit, int half,
                                const phoneset* ps) {
    const tools::UnitContext c = catalogue.context(unit);
    const int h = half == 0 ? 0 : 1;
    segment_desc d = empty_desc();
    d.level = c.level[h];
    d.name_ll = catalogue.phone_name(c.phones[h]);
    d.name_l = catalogue.phone_name(c.phones[h + 1]);
    d.name = catalogue.phone_name(c.phones[h + 2]);
    d.name_r = catalogue.phone_name(c.phones[h + 3]);
    d.name_rr = catalogue.phone_name(c.phones[h + 4]);
    if (h == 0) {
        d.group1[1] = c.is_stressed[0];
        d.group1[2] = c.is_stressed[1];
    } else {
        d.group1[0] = c.is_stressed[0];
        d.group1[1] = c.is_stressed[1];
    }
    d.group1[5] = c.syllable_position[h];
    set_phone_features(&d, ps);
    return d;
}

}  // namespace brisela::say
