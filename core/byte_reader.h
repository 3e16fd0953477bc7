// A bounded cursor over outside bytes (database sections, stored audio
// blocks): every read checks the bytes left first. A read past the end yields
// zero (or no pointer), consumes nothing and sets a sticky error that the
// caller checks once per block, so decode loops stay straight and no byte
// outside the buffer is touched. Integers are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brisela::core {

class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size_bytes)
        : data_(data), size_bytes_(data ? size_bytes : 0) {}

    std::size_t size_bytes() const { return size_bytes_; }
    std::size_t position() const { return position_; }
    std::size_t remaining_bytes() const { return size_bytes_ - position_; }
    bool at_end() const { return position_ == size_bytes_; }
    bool failed() const { return failed_; }
    // The bytes from the current position on (none when nothing is left).
    const std::uint8_t* here() const { return at_end() ? nullptr : data_ + position_; }

    std::uint8_t read_u8() {
        if (!has(1)) return 0;
        return data_[position_++];
    }
    std::uint16_t read_u16() {
        if (!has(2)) return 0;
        std::uint16_t v = static_cast<std::uint16_t>(data_[position_] | (data_[position_ + 1] << 8));
        position_ += 2;
        return v;
    }
    std::uint32_t read_u32() {
        if (!has(4)) return 0;
        std::uint32_t v = 0;
        for (int k = 3; k >= 0; --k) v = (v << 8) | data_[position_ + static_cast<std::size_t>(k)];
        position_ += 4;
        return v;
    }
    // The next count bytes, or none (and the sticky error) when fewer are left.
    const std::uint8_t* take(std::size_t count) {
        if (!has(count)) return nullptr;
        const std::uint8_t* p = data_ + position_;
        position_ += count;
        return p;
    }
    bool skip(std::size_t count) { return take(count) != nullptr || count == 0; }

private:
    bool has(std::size_t count) {
        if (failed_ || count > size_bytes_ - position_) {
            failed_ = true;
            return false;
        }
        return true;
    }

    const std::uint8_t* data_;
    std::size_t size_bytes_;
    std::size_t position_ = 0;
    bool failed_ = false;
};

}  // namespace brisela::core
