// Speech frame decoder: turns the compressed 20 ms speech frames stored in
// codec-14 voice databases into 16-bit samples at the caller's rate. The only
// header of voice/speech that other folders include.
//
// Use: allocate a block of silk_decoder_size bytes (suitably aligned for
// 8-byte values), silk_decoder_reset it at the start of each unit, then call
// silk_decode once per frame, repeating the call with the same payload while
// the control record's more_frames is 1. The decoder allocates nothing and
// keeps all its state in the block; blocks of different streams are
// independent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace brisela::speech {

// Control record shared with the caller.
//   offset size field              meaning
//   0      4    api_sample_rate    output rate in Hz, set by the caller (8000..48000)
//   4      4    frame_size         written: api_sample_rate / 50, samples of 20 ms at that rate
//   8      4    frames_per_packet  written: frame count of the last complete payload
//   12     4    more_frames        written: 1 while the current payload holds further frames
//   16     4    redundancy_offset  written: in-band redundancy offset, 0, 1 or 2 packets
struct silk_decoder_control {
    std::int32_t api_sample_rate;
    std::int32_t frame_size;
    std::int32_t frames_per_packet;
    std::int32_t more_frames;
    std::int32_t redundancy_offset;
};
static_assert(std::is_standard_layout_v<silk_decoder_control> && std::is_trivially_copyable_v<silk_decoder_control>);
static_assert(sizeof(silk_decoder_control) == 20 && offsetof(silk_decoder_control, api_sample_rate) == 0 &&
              offsetof(silk_decoder_control, frame_size) == 4 && offsetof(silk_decoder_control, frames_per_packet) == 8 &&
              offsetof(silk_decoder_control, more_frames) == 12 &&
              offsetof(silk_decoder_control, redundancy_offset) == 16);

// Answers of silk_decode; several may add up in one call.
inline constexpr std::int32_t kSilkOk = 0;
inline constexpr std::int32_t kSilkErrResampler = -1;     // resampling needed but no resampler is ready
inline constexpr std::int32_t kSilkErrApiRate = -10;      // api_sample_rate outside 8000..48000
inline constexpr std::int32_t kSilkErrTooLarge = -11;     // payload above 1024 bytes; the frame is concealed
inline constexpr std::int32_t kSilkErrDamaged = -12;      // payload damaged; the frame is concealed

// Largest payload the decoder takes, and the largest out count of one call (20 ms at 48 kHz).
inline constexpr std::int32_t kSilkMaxPayloadBytes = 1024;
inline constexpr std::int32_t kSilkMaxOutSamples = 960;

// Writes the size in bytes of the decoder state block; answers 0.
std::int32_t silk_decoder_size(std::int32_t* size_bytes);

// Resets the state block for a new stream (internal rate 24 kHz until the
// first payload says otherwise, the best path of silk_best_path); answers 0.
std::int32_t silk_decoder_reset(void* state);

// Instruction sets of the decoder's per-sample loops. plain is portable C++
// and the reference; sse41 and avx2 are hand-tuned versions that give the
// same samples bit for bit on CPUs that have the instructions.
enum class SilkPath : std::int32_t { plain = 0, sse41 = 1, avx2 = 2 };

// Whether this CPU (and build) runs a path.
bool silk_path_available(SilkPath path);

// The fastest path this CPU runs; silk_decoder_reset selects it.
SilkPath silk_best_path();

// Makes a reset state use another path (tests and benchmarks compare them);
// answers 0, or -1 when the path is not available (the state keeps its own).
std::int32_t silk_decoder_use_path(void* state, SilkPath path);

// The path a state uses.
SilkPath silk_decoder_path(const void* state);

// Internal rate in Hz (8000, 12000, 16000 or 24000) that the first frame of
// a payload announces, or 0 when the payload cannot say (empty, oversize,
// damaged first symbol). Reads nothing beyond payload_bytes; keeps no state.
std::int32_t silk_payload_rate(const std::uint8_t* payload, std::int32_t payload_bytes);

// Decodes one 20 ms frame of payload (payload_bytes bytes; ignored when
// is_lost is 1, then one frame is concealed). Writes *out_count samples at
// control->api_sample_rate to out, which must hold api_sample_rate / 50
// samples (kSilkMaxOutSamples at most), and updates *control. Answers 0 or
// the sum of the error codes above; with kSilkErrApiRate nothing is written
// and *out_count is 0. Bad payloads never stop decoding: the frame is
// concealed and the state stays usable. A payload of 0 bytes (payload may
// then be null) is not a lost frame: it is decoded from what the previous
// payload left in the state, fails with kSilkErrDamaged and is concealed,
// as the codec's own decoder does with it.
std::int32_t silk_decode(void* state, silk_decoder_control* control, std::int32_t is_lost, const std::uint8_t* payload,
                         std::int32_t payload_bytes, std::int16_t* out, std::int32_t* out_count);

}  // namespace brisela::speech
