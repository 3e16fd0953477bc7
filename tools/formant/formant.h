// A cascade/parallel formant synthesizer for the demo voice: phones of the
// voice's phone set, with durations and a pitch, become 16-bit samples, the
// phone boundaries and the glottal closure instants of every voiced period.
// The voicing source is a train of glottal flow pulses without jitter; noise
// feeds aspiration (through the cascade) and frication (through the parallel
// resonators); the vocal tract is a cascade of formant resonators with a
// nasal pole-zero pair. render_phones.cpp is the top of the pipeline.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/formant/phone_targets.h"

namespace brisela::formant {

// The row of a phone, or none.
const PhoneTarget* find_phone_target(const std::string& name);

struct TimedPhone {
    std::string name;
    double duration_ms = 0;  // 0: the table's carrier duration
};

struct RenderOptions {
    int rate_hz = 16000;
    double f0_hz = 200;        // a flat pitch
    std::uint32_t seed = 1;    // of the noise source, so that renderings repeat exactly
};

struct Rendering {
    std::vector<std::int16_t> samples;
    std::vector<std::int32_t> phone_ends;        // sample where each phone ends
    std::vector<std::int32_t> glottal_closures;  // samples of the closure of every voiced period
};

// False, with the reason, for a phone outside the table.
bool render_phones(const std::vector<TimedPhone>& phones, const RenderOptions& options, Rendering* out,
                   std::string* error);

// ---- the two stages, for render_phones and the tests ----

// The synthesizer's controls for one frame of kFrameMs.
inline constexpr double kFrameMs = 1.0;
struct Frame {
    double f0_hz;
    double voicing_db;      // AV; 0 is silence
    double aspiration_db;   // AH, through the cascade
    double formant_hz[4];
    double bandwidth_hz[4];
    double nasal_zero_hz;   // equal to the nasal pole: the pair cancels
    NoisePeak noise[2];
    double flat_db;
};
// The frames of a phone sequence: targets, transitions between them and the
// time structure of stops, taps and trills.
std::vector<Frame> articulate(const std::vector<TimedPhone>& phones, const std::vector<const PhoneTarget*>& rows,
                              double f0_hz);
// The samples of the frames; glottal closures are appended to closures.
std::vector<float> synthesize(const std::vector<Frame>& frames, int rate_hz, std::uint32_t seed,
                              std::vector<std::int32_t>* closures);

}  // namespace brisela::formant
