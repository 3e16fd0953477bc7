// What every fuzz target of this folder defines and shares: the libFuzzer
// entry point, the target's built-in seeds (replayed when no corpus is given
// and written out to make the seed corpora), and a cursor that takes the
// target's choices from the front of an input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace brisela::fuzz {

using Bytes = std::vector<std::uint8_t>;

// A seed input of the target: a short file name (letters, digits, '-', '_')
// and its bytes.
struct Seed {
    std::string name;
    Bytes bytes;
};

// Valid minimal inputs of the reader and hand-made edge cases, defined by each target.
std::vector<Seed> seeds();

// Takes bytes from the front of an input; past the end it yields zeros.
class Choices {
public:
    Choices(const std::uint8_t* data, std::size_t size_bytes) : data_(data), size_bytes_(size_bytes) {}
    std::uint8_t u8() { return position_ < size_bytes_ ? data_[position_++] : 0; }
    std::uint16_t u16() {
        std::uint16_t lo = u8();
        return static_cast<std::uint16_t>(lo | (u8() << 8));
    }
    std::uint32_t u32() {
        std::uint32_t lo = u16();
        return lo | (std::uint32_t{u16()} << 16);
    }
    // The bytes not yet taken.
    const std::uint8_t* rest() const { return data_ + position_; }
    std::size_t rest_bytes() const { return size_bytes_ - position_; }
    // Up to n bytes, fewer at the end.
    Bytes take(std::size_t n) {
        if (n > rest_bytes()) n = rest_bytes();
        Bytes b(data_ + position_, data_ + position_ + n);
        position_ += n;
        return b;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_bytes_;
    std::size_t position_ = 0;
};

inline Bytes bytes_of(const std::string& text) { return Bytes(text.begin(), text.end()); }
inline Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A copy of bytes in a heap block of exactly that size (plus an optional NUL),
// so that the address checker sees a read one byte past the end.
class ExactCopy {
public:
    ExactCopy(const std::uint8_t* data, std::size_t size_bytes, bool add_nul = false);
    ~ExactCopy();
    ExactCopy(const ExactCopy&) = delete;
    ExactCopy& operator=(const ExactCopy&) = delete;
    const std::uint8_t* data() const { return data_; }
    const char* text() const { return reinterpret_cast<const char*>(data_); }
    std::size_t size_bytes() const { return size_bytes_; }

private:
    std::uint8_t* data_;
    std::size_t size_bytes_;
};

// Stops the process through the sanitizer's and libFuzzer's abort handling,
// which records the input, when a target finds a broken promise of a reader.
[[noreturn]] void fail(const char* what);

}  // namespace brisela::fuzz
