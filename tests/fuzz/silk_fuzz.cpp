// Fuzz target of the speech frame decoder: the input is a rate choice and a
// run of payloads, each {u16 prefix; bytes}: the prefix's top bit marks a lost
// frame, its low 15 bits give the payload size (cut at the end of the input).
// The state is reset once, then every payload is decoded, repeating the call
// while the control record says more frames follow. Payloads and the output
// buffer are exact heap blocks, so a read or write past them is seen.
//
//   byte 0, low 4 bits: 0..7 one of the eight output rates; 8 rate 0;
//   9 rate 7999; 10 rate 48001; 11 rate 11025; 12..15 a u16 rate from the next bytes
#include <cstdlib>
#include <new>
#include <string>

#include "tests/fuzz/fuzz_target.h"
#include "tools/voxdb/encode_units.h"
#include "voice/speech/speech_decoder.h"

namespace brisela::fuzz {
namespace {

namespace speech = brisela::speech;

constexpr std::int32_t kRates[8] = {8000, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
constexpr std::uint16_t kLostBit = 0x8000;
constexpr int kMaxCallsPerPayload = 5;  // a payload holds at most five frames

std::int32_t choose_rate(Choices& in) {
    int k = in.u8() & 15;
    if (k < 8) return kRates[k];
    switch (k) {
        case 8: return 0;
        case 9: return 7999;
        case 10: return 48001;
        case 11: return 11025;
        default: return in.u16();
    }
}

class State {
public:
    State() {
        std::int32_t size_bytes = 0;
        speech::silk_decoder_size(&size_bytes);
        if (size_bytes <= 0) fail("silk_decoder_size gave no size");
        memory_ = ::operator new(static_cast<std::size_t>(size_bytes), std::align_val_t{16});
    }
    ~State() { ::operator delete(memory_, std::align_val_t{16}); }
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    void* get() { return memory_; }

private:
    void* memory_;
};

}  // namespace

namespace {

// {u16 prefix; bytes} for each frame.
Bytes payloads(const std::vector<Bytes>& frames, bool lose_second = false) {
    Bytes b;
    for (std::size_t k = 0; k < frames.size(); ++k) {
        std::uint16_t prefix = static_cast<std::uint16_t>(frames[k].size());
        if (lose_second && k == 1) prefix |= kLostBit;
        b.push_back(static_cast<std::uint8_t>(prefix));
        b.push_back(static_cast<std::uint8_t>(prefix >> 8));
        b.insert(b.end(), frames[k].begin(), frames[k].end());
    }
    return b;
}

// The first few frames of a stand-alone SILK stream of the test material.
std::vector<Bytes> material_frames(const std::string& name, std::size_t count) {
    std::string path = std::string(BRISELA_SOURCE_DIR) + "/tests/material/out/" + name;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return {};
    Bytes stream;
    for (int c; (c = std::fgetc(f)) != EOF;) stream.push_back(static_cast<std::uint8_t>(c));
    std::fclose(f);
    std::vector<Bytes> frames;
    std::string error;
    if (!tools::read_silk_stream(stream, &frames, &error)) return {};
    if (frames.size() > count) frames.resize(count);
    return frames;
}

}  // namespace

std::vector<Seed> seeds() {
    std::vector<Seed> s;
    struct Material {
        const char* file;
        std::uint8_t rate_choice;
    };
    const Material kMaterial[] = {
        {"chirp_16000.silk", 2}, {"noise_8000.silk", 0}, {"speech_24000.silk", 6}, {"speech_12000.silk", 3},
        {"switch.silk", 7},
    };
    for (const Material& m : kMaterial) {
        std::vector<Bytes> frames = material_frames(m.file, 4);
        if (frames.empty()) continue;
        std::string name = m.file;
        name = name.substr(0, name.find('.'));
        s.push_back({name, concat({m.rate_choice}, payloads(frames))});
        if (name == "speech_24000") s.push_back({name + "-lost", concat({4}, payloads(frames, true))});
    }
    s.push_back({"empty-payload", {1, 0, 0}});
    s.push_back({"lost-only", {5, 0, 0x80, 0, 0x80}});
    s.push_back({"bad-rate", {9, 3, 0, 1, 2, 3}});
    s.push_back({"oversize-payload", concat({2, 0x01, 0x04}, Bytes(1025, 0x5A))});
    s.push_back({"size-past-input", {0, 0xFF, 0x7F, 1, 2, 3}});
    return s;
}

}  // namespace brisela::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brisela::fuzz;
    namespace speech = brisela::speech;
    static State state;
    Choices in(data, size);
    speech::silk_decoder_control control{};
    control.api_sample_rate = choose_rate(in);
    if (speech::silk_decoder_reset(state.get()) != 0) fail("silk_decoder_reset failed");

    // Exactly the samples of 20 ms at a valid rate; a token block otherwise (nothing may be written).
    const bool is_valid_rate = control.api_sample_rate >= 8000 && control.api_sample_rate <= 48000;
    const std::size_t out_samples = is_valid_rate ? static_cast<std::size_t>(control.api_sample_rate / 50) : 1;
    auto* out = static_cast<std::int16_t*>(std::malloc(out_samples * sizeof(std::int16_t)));
    while (in.rest_bytes() > 0) {
        std::uint16_t prefix = in.u16();
        Bytes payload = in.take(prefix & 0x7FFF);
        ExactCopy copy(payload.data(), payload.size());
        const std::int32_t is_lost = (prefix & 0x8000) ? 1 : 0;
        int calls = 0;
        do {
            std::int32_t ready = -1;
            std::int32_t answer = speech::silk_decode(state.get(), &control, is_lost, copy.data(),
                                                      static_cast<std::int32_t>(copy.size_bytes()), out, &ready);
            if (ready < 0 || static_cast<std::size_t>(ready) > (is_valid_rate ? out_samples : 0))
                fail("silk_decode gave a sample count outside the output block");
            if (!is_valid_rate && answer == 0) fail("silk_decode accepted a rate outside 8000..48000");
        } while (control.more_frames == 1 && ++calls < kMaxCallsPerPayload);
    }
    std::free(out);
    return 0;
}
