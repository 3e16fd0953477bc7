// The stand-alone SILK stream file that the reference encoder writes and
// voice builders hand to the tools, split into its payloads. Header-only, so
// that the tools, the tests and the benchmarks share it without a library.
//
// Layout:
//   offset  size  meaning
//   0       0/1   optional byte 0x02
//   +0      9     "#!SILK_V3"
//   +9      ...   frames: u16 little-endian payload size, then the payload;
//                 a size of 0xFFFF (-1 as a signed number) ends the stream
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace brisela::tools {

inline bool read_file_bytes(const std::string& path, std::vector<std::uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bytes.clear();
    std::uint8_t buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    const bool is_read = !std::ferror(f);
    const int error = errno;  // the failed read's reason, for the caller's message
    std::fclose(f);
    errno = error;
    return is_read;
}

// The payloads of a stream file, in order; false when the header is missing.
// A last frame that runs past the end of the file is left out and sets *cut.
inline bool split_silk_stream(const std::vector<std::uint8_t>& file, std::vector<std::vector<std::uint8_t>>& payloads,
                              bool* cut = nullptr) {
    static const char kMagic[] = "#!SILK_V3";
    if (cut) *cut = false;
    std::size_t pos = !file.empty() && file[0] == 0x02 ? 1 : 0;
    if (file.size() < pos + 9 || std::memcmp(file.data() + pos, kMagic, 9) != 0) return false;
    pos += 9;
    payloads.clear();
    while (file.size() - pos >= 2) {
        std::size_t size = file[pos] | (file[pos + 1] << 8);
        pos += 2;
        if (size == 0xFFFF) break;
        if (file.size() - pos < size) {
            if (cut) *cut = true;
            break;
        }
        payloads.emplace_back(file.begin() + static_cast<long>(pos), file.begin() + static_cast<long>(pos + size));
        pos += size;
    }
    return true;
}

}  // namespace brisela::tools
