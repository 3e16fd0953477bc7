// The voice builder: units of diphones, from the formant synthesizer (the
// demo voice) or from recordings with label files, stored in a voice
// database of any of the four codings with our writer and the unit
// catalogue of tools/voxdb/unit_catalogue.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/voxdb/unit_catalogue.h"
#include "voice/editions.h"

namespace brisela::build {

struct VoiceOptions {
    std::uint32_t codec = 2;
    int rate_hz = 16000;
    std::uint32_t identity = vox::kEditionIdentities[0];
    float vorbis_quality = 0.0f;
    bool marks_on_fly = false;
    std::string silk_modules;  // node_modules directory holding silk-wasm (codec 14)
};

// Every diphone of the built-in table (tools/build-voice/diphone_set.h).
std::vector<std::string> table_diphones();
// The diphones our front end gives for a text (ISO-8859-15), with a pause on
// either side of each of its phones.
std::vector<std::string> diphones_of_text(const std::string& latin9);

// The formant renderer: each diphone in its carrier, cut at the phone
// middles, with a margin either side, the glottal closures as voiced marks.
bool render_diphone_units(const std::vector<std::string>& diphones, int rate_hz,
                          std::vector<tools::CatalogueInput>* out, std::string* error);

// Recorded diphones: every NAME.wav of dir with its label file NAME.lab
// (and, when present, its pitch marks NAME.pm); each adjacent pair of
// labelled phones becomes a unit.
bool read_recorded_units(const std::string& dir, int rate_hz, std::vector<tools::CatalogueInput>* out,
                         std::string* error);

// Writes the database of the units in the options' coding.
bool write_voice(const std::vector<tools::CatalogueInput>& units, const VoiceOptions& options,
                 const std::string& path, std::string* error);
// Where a voice of that identity lives under a voices directory (the path the
// voice resolves from the directory).
std::string database_path_in(const std::string& dir, std::uint32_t identity);

// SILK frames of each unit's stored audio, encoded by the reference codec
// package under node (tools/build-voice/silk_encode.mjs). The unit's audio
// is preceded by kSilkLeadSamples of silence and followed by a frame of it;
// the decoded unit then starts after skip_samples.
bool silk_encode_units(const std::vector<std::vector<std::int16_t>>& pcm, int rate_hz,
                       const std::string& modules_dir, std::vector<std::vector<tools::Bytes>>* frames,
                       std::uint32_t* skip_samples, std::string* error);

}  // namespace brisela::build
