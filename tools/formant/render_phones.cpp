// The formant synthesizer's pipeline: phones are looked up in the target
// table, articulated into control frames, synthesized, and the samples
// rounded to 16 bits.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "tools/formant/formant.h"

namespace brisela::formant {

const PhoneTarget* find_phone_target(const std::string& name) {
    const PhoneTarget* end = kPhoneTargets + kPhoneTargetCount;
    // The binary search relies on the table's byte order and yields the first row not below the
    // name, so "c" lands on "ch"; the equality test then rejects it.
    const PhoneTarget* row = std::lower_bound(kPhoneTargets, end, name, [](const PhoneTarget& r, const std::string& n) {
        return std::strcmp(r.name, n.c_str()) < 0;
    });
    return row != end && name == row->name ? row : nullptr;
}

// On failure only the error is written and the rendering stays untouched.
bool render_phones(const std::vector<TimedPhone>& phones, const RenderOptions& options, Rendering* out,
                   std::string* error) {
    std::vector<TimedPhone> timed = phones;
    std::vector<const PhoneTarget*> rows;
    for (TimedPhone& p : timed) {
        const PhoneTarget* row = find_phone_target(p.name);
        if (!row) {
            *error = "no formant targets for the phone \"" + p.name + "\"";
            return false;
        }
        // Defaults are filled in before articulation because both the frames and the phone ends
        // below are computed from these durations.
        if (p.duration_ms <= 0) p.duration_ms = row->duration_ms;
        rows.push_back(row);
    }
    // Frames are whole milliseconds: phone ends are rounded to them.
    std::vector<Frame> frames = articulate(timed, rows, options.f0_hz);
    // The synthesizer appends closures, so those of an earlier rendering must go first.
    out->glottal_closures.clear();
    std::vector<float> x = synthesize(frames, options.rate_hz, options.seed, &out->glottal_closures);
    out->samples.resize(x.size());
    for (std::size_t k = 0; k < x.size(); ++k)
        out->samples[k] = static_cast<std::int16_t>(std::clamp(std::lround(x[k]), -32767l, 32767l));
    out->phone_ends.clear();
    double end_ms = 0;
    for (const TimedPhone& p : timed) {
        end_ms += p.duration_ms;
        // Rounding the running total, not each duration, keeps errors from accumulating: 90 ms
        // then 70 ms at 16000 Hz end at 1440 and 2560.
        out->phone_ends.push_back(static_cast<std::int32_t>(std::lround(end_ms * options.rate_hz / 1000.0)));
    }
    // A closure is recorded when its period starts, so it can fall past the last sample: at 200 Hz
    // and 16000 Hz it lies 48 samples ahead.
    std::erase_if(out->glottal_closures, [&](std::int32_t c) { return c >= std::int32_t(x.size()); });
    return true;
}

}  // namespace brisela::formant
