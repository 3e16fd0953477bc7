// The demo voice's units: every diphone rendered by the formant synthesizer
// in a neutral carrier, "pau LEFT RIGHT pau" at the table's durations and a
// flat 200 Hz, then cut from the middle of LEFT to the middle of RIGHT with
// kMarginMs of audio beyond either cut (the overlap-add's grains reach into
// it). A pause on either side of the pair is part of the pair itself: the
// carrier then has a longer pause on that side. Voiced pitch marks are the
// synthesizer's glottal closures; unvoiced stretches get marks at the hop.
#include <algorithm>
#include <cmath>

#include "tools/build-voice/build_voice.h"
#include "tools/formant/formant.h"
#include "tools/say/say.h"

namespace brisela::build {

namespace {

constexpr double kMarginMs = 15;
constexpr double kCarrierPauseMs = 80;
constexpr double kPairPauseMs = 140;  // a pause that is one of the pair's phones
constexpr double kCarrierF0Hz = 200;

bool is_vowel(const std::string& phone) {
    const formant::PhoneTarget* row = formant::find_phone_target(phone);
    return row && row->kind == formant::PhoneKind::vowel;
}

// Syllable position of a phone in the carrier: vowels are nuclei, a
// consonant before a vowel an onset, after one a coda.
std::uint8_t position_in_carrier(const std::string& phone, const std::string& before, const std::string& after) {
    if (phone == "pau") return 0;
    if (is_vowel(phone)) return 2;
    if (is_vowel(after)) return 1;
    return is_vowel(before) ? 3 : 1;
}

}  // namespace

bool render_diphone_units(const std::vector<std::string>& diphones, int rate_hz,
                          std::vector<tools::CatalogueInput>* out, std::string* error) {
    out->clear();
    std::uint16_t source = 0;
    for (const std::string& name : diphones) {
        std::size_t dash = name.find('-');
        if (dash == std::string::npos || dash == 0 || dash + 1 == name.size()) {
            *error = "not a diphone: " + name;
            return false;
        }
        const std::string left = name.substr(0, dash), right = name.substr(dash + 1);
        std::vector<formant::TimedPhone> carrier;
        if (left != "pau") carrier.push_back({"pau", kCarrierPauseMs});
        carrier.push_back({left, left == "pau" ? kPairPauseMs : 0});
        carrier.push_back({right, right == "pau" ? kPairPauseMs : 0});
        if (right != "pau") carrier.push_back({"pau", kCarrierPauseMs});
        const std::size_t li = left == "pau" ? 0 : 1;  // the left phone's place in the carrier

        formant::RenderOptions options;
        options.rate_hz = rate_hz;
        options.f0_hz = kCarrierF0Hz;
        options.seed = 0x9E3779B9u ^ source;
        formant::Rendering r;
        if (!formant::render_phones(carrier, options, &r, error)) return false;

        auto start_of = [&](std::size_t k) { return k == 0 ? 0 : r.phone_ends[k - 1]; };
        const std::int32_t mid_left = (start_of(li) + r.phone_ends[li]) / 2;
        const std::int32_t boundary = r.phone_ends[li];
        const std::int32_t mid_right = (start_of(li + 1) + r.phone_ends[li + 1]) / 2;
        const std::int32_t margin = static_cast<std::int32_t>(std::lround(rate_hz * kMarginMs / 1000.0));
        const std::int32_t from = std::max(0, mid_left - margin);
        const std::int32_t to = std::min(static_cast<std::int32_t>(r.samples.size()), mid_right + margin);

        tools::CatalogueInput u;
        u.samples.assign(r.samples.begin() + from, r.samples.begin() + to);
        u.start = static_cast<std::uint32_t>(mid_left - from);
        u.boundary = static_cast<std::uint32_t>(boundary - from);
        u.end = static_cast<std::uint32_t>(mid_right - from);
        std::vector<std::int32_t> closures;
        for (std::int32_t c : r.glottal_closures)
            if (c >= from && c < to) closures.push_back(c - from);
        u.marks = say::complete_marks(closures, u.samples.size(), rate_hz);
        u.phones[0] = u.phones[1] = "pau";
        u.phones[2] = left;
        u.phones[3] = right;
        u.phones[4] = u.phones[5] = "pau";
        u.syllable_position[0] = position_in_carrier(left, "pau", right);
        u.syllable_position[1] = position_in_carrier(right, left, "pau");
        u.source = source++;
        u.source_position = 1;
        out->push_back(std::move(u));
    }
    return true;
}

}  // namespace brisela::build
