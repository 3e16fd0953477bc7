// WAV files for every tool, through libsndfile: reading recorded or written
// audio as 16-bit mono, and writing 16-bit mono files that never exist half
// written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brisela::tools {

struct WavAudio {
    int rate_hz = 0;
    std::vector<std::int16_t> samples;  // mono: several channels are averaged
};

// Reads any PCM or floating-point WAV (or other file libsndfile reads).
bool read_wav(const std::string& path, WavAudio* out, std::string* error);
// The same from the bytes of a file.
bool decode_wav(const std::vector<std::uint8_t>& bytes, WavAudio* out, std::string* error);
// The bytes of a 16-bit mono WAV file.
bool encode_wav(const std::vector<std::int16_t>& samples, int rate_hz, std::vector<std::uint8_t>* out,
                std::string* error);
// Writes a 16-bit mono WAV file; "-" is standard output. A file is written
// beside its final name and renamed when complete, so a failure leaves no
// file (and an existing one untouched); a device or a pipe is written in place.
bool write_wav(const std::string& path, const std::vector<std::int16_t>& samples, int rate_hz, std::string* error);

}  // namespace brisela::tools
