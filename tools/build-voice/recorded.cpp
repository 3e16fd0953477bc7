// Recorded diphones: a voice builder's recordings in place of the formant
// renderer. A directory holds, per recorded utterance NAME:
//   NAME.wav  the recording (any rate; resampled to the voice's)
//   NAME.lab  its phones with their end times, one per line: "END NAME",
//             "NAME END" or "END COLOUR NAME" (seconds), as the duration
//             trainer reads them (tools/train-durations); a stressed vowel
//             may carry its digit ("a1"); pau, sil, # and _ are pauses
//   NAME.txt  its transcript (UTF-8), which the label reader asks for
//   NAME.pm   optional: its glottal closures, one time in seconds per line;
//             without it the marks are found in the audio
// Every adjacent pair of labelled phones becomes a unit cut from the middle
// of one phone to the middle of the next, with the recording's context.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tools/build-voice/build_voice.h"
#include "tools/say/say.h"
#include "tools/train-durations/corpus.h"
#include "tools/wav/wav_file.h"

namespace brisela::build {

namespace {

constexpr double kMarginMs = 15;

struct LabelledPhone {
    std::string name;
    bool is_stressed;
    std::int32_t start, end;  // samples
};

std::string phone_of(const std::string& label, bool* is_stressed) {
    std::string p = label;
    *is_stressed = false;
    while (p.size() > 1 && p.back() >= '0' && p.back() <= '9') {
        *is_stressed = *is_stressed || p.back() != '0';
        p.pop_back();
    }
    if (p == "sil" || p == "#" || p == "_" || p == "pau") return "pau";
    return p;
}

bool is_vowel_name(const std::string& p) { return p == "a" || p == "e" || p == "i" || p == "o" || p == "u"; }

std::uint8_t syllable_position(const std::vector<LabelledPhone>& phones, std::size_t k) {
    const std::string& p = phones[k].name;
    if (p == "pau") return 0;
    if (is_vowel_name(p)) return 2;
    if (k + 1 < phones.size() && is_vowel_name(phones[k + 1].name)) return 1;
    return k > 0 && is_vowel_name(phones[k - 1].name) ? 3 : 1;
}

// Glottal closures of NAME.pm as samples; false when there is no such file.
bool read_marks(const std::string& path, int rate_hz, std::vector<std::int32_t>* out) {
    std::ifstream in(path);
    if (!in) return false;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        std::istringstream fields(line);
        double seconds;
        if (fields >> seconds) out->push_back(static_cast<std::int32_t>(std::lround(seconds * rate_hz)));
    }
    std::sort(out->begin(), out->end());
    return true;
}

}  // namespace

bool read_recorded_units(const std::string& dir, int rate_hz, std::vector<tools::CatalogueInput>* out,
                         std::string* error) {
    std::vector<train::LabelledUtterance> utterances;
    try {
        utterances = train::read_label_dir(dir);
    } catch (const std::exception& e) {
        *error = e.what();
        return false;
    }
    if (utterances.empty()) {
        *error = "no label files under " + dir;
        return false;
    }
    out->clear();
    const std::int32_t margin = static_cast<std::int32_t>(std::lround(rate_hz * kMarginMs / 1000.0));
    std::uint16_t source = 0;
    for (const train::LabelledUtterance& lu : utterances) {
        std::string base = lu.file.substr(0, lu.file.size() - 4);  // NAME.lab
        tools::WavAudio wav;
        if (!tools::read_wav(base + ".wav", &wav, error)) return false;
        std::vector<std::int16_t> audio =
            wav.rate_hz == rate_hz ? wav.samples : say::resample(wav.samples, wav.rate_hz, rate_hz);

        std::vector<LabelledPhone> phones;
        double end_ms = 0;
        for (const train::LabelPhone& p : lu.phones) {
            LabelledPhone lp;
            lp.name = phone_of(p.name, &lp.is_stressed);
            lp.start = static_cast<std::int32_t>(std::lround(end_ms * rate_hz / 1000.0));
            end_ms += p.ms;
            lp.end = std::min(static_cast<std::int32_t>(std::lround(end_ms * rate_hz / 1000.0)),
                              static_cast<std::int32_t>(audio.size()));
            if (lp.end > lp.start) phones.push_back(lp);
        }
        std::vector<std::int32_t> closures;
        std::vector<tools::PitchMark> marks =
            read_marks(base + ".pm", rate_hz, &closures)
                ? say::complete_marks(closures, audio.size(), rate_hz)
                : say::find_pitch_marks(audio.data(), audio.size(), rate_hz);

        auto name_at = [&](long k) -> std::string {
            return k >= 0 && k < long(phones.size()) ? phones[std::size_t(k)].name : "pau";
        };
        for (std::size_t k = 0; k + 1 < phones.size(); ++k) {
            const LabelledPhone& a = phones[k];
            const LabelledPhone& b = phones[k + 1];
            const std::int32_t mid_left = (a.start + a.end) / 2, mid_right = (b.start + b.end) / 2;
            const std::int32_t from = std::max(0, mid_left - margin);
            const std::int32_t to = std::min(static_cast<std::int32_t>(audio.size()), mid_right + margin);
            tools::CatalogueInput u;
            u.samples.assign(audio.begin() + from, audio.begin() + to);
            u.start = static_cast<std::uint32_t>(mid_left - from);
            u.boundary = static_cast<std::uint32_t>(a.end - from);
            u.end = static_cast<std::uint32_t>(mid_right - from);
            for (const tools::PitchMark& m : marks)
                if (m.position >= from && m.position < to) u.marks.push_back({m.position - from, m.is_voiced});
            u.phones[0] = name_at(long(k) - 2);
            u.phones[1] = name_at(long(k) - 1);
            u.phones[2] = a.name;
            u.phones[3] = b.name;
            u.phones[4] = name_at(long(k) + 2);
            u.phones[5] = name_at(long(k) + 3);
            u.is_stressed[0] = a.is_stressed;
            u.is_stressed[1] = b.is_stressed;
            u.syllable_position[0] = syllable_position(phones, k);
            u.syllable_position[1] = syllable_position(phones, k + 1);
            u.source = source;
            u.source_position = static_cast<std::uint16_t>(k);
            out->push_back(std::move(u));
        }
        ++source;
    }
    return true;
}

}  // namespace brisela::build
