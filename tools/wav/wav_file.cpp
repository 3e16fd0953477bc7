// WAV reading and writing over libsndfile's virtual I/O, so that memory,
// files and standard output go through the same code.
#include "tools/wav/wav_file.h"

#include <sndfile.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace brisela::tools {

namespace {

// A growable byte buffer seen by libsndfile as a file.
struct MemoryFile {
    std::vector<std::uint8_t> bytes;
    // A seek may leave this past the end of the bytes: a read there then returns 0, and a write
    // grows the buffer with zeros in the gap.
    sf_count_t position = 0;
};

sf_count_t mem_length(void* user) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size()); }
sf_count_t mem_seek(sf_count_t offset, int whence, void* user) {
    auto* m = static_cast<MemoryFile*>(user);
    sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->position : sf_count_t(m->bytes.size());
    // A target before the start is refused and the position stays as it was.
    if (base + offset < 0) return -1;
    m->position = base + offset;
    return m->position;
}
sf_count_t mem_read(void* out, sf_count_t count, void* user) {
    auto* m = static_cast<MemoryFile*>(user);
    sf_count_t left = sf_count_t(m->bytes.size()) - m->position;
    sf_count_t n = count < left ? count : left;
    // With the position past the end, left is negative and so is n, which must not reach memcpy as
    // a huge unsigned size.
    if (n <= 0) return 0;
    std::memcpy(out, m->bytes.data() + m->position, std::size_t(n));
    m->position += n;
    return n;
}
sf_count_t mem_write(const void* in, sf_count_t count, void* user) {
    auto* m = static_cast<MemoryFile*>(user);
    std::size_t end = std::size_t(m->position + count);
    // The buffer grows only when the write passes its end, so going back to fill in header sizes
    // overwrites in place: with 44 bytes held, 4 bytes written at position 4 end at 8 and the size
    // stays 44.
    if (end > m->bytes.size()) m->bytes.resize(end);
    std::memcpy(m->bytes.data() + m->position, in, std::size_t(count));
    m->position += count;
    return count;
}
sf_count_t mem_tell(void* user) { return static_cast<MemoryFile*>(user)->position; }

SF_VIRTUAL_IO memory_io() { return SF_VIRTUAL_IO{mem_length, mem_seek, mem_read, mem_write, mem_tell}; }

// Takes over f and closes it on success and on failure, so callers must not use it afterwards.
// After a read error, out keeps the rate and the samples decoded before it.
bool read_opened(SNDFILE* f, const SF_INFO& info, WavAudio* out, std::string* error) {
    out->rate_hz = info.samplerate;
    out->samples.clear();
    // sf_readf_short counts in frames, one sample per channel, so room for 4096 frames needs 4096
    // times the channel count.
    std::vector<short> frame(std::size_t(info.channels) * 4096);
    for (;;) {
        sf_count_t n = sf_readf_short(f, frame.data(), 4096);
        if (n <= 0) break;
        for (sf_count_t k = 0; k < n; ++k) {
            int sum = 0;
            for (int c = 0; c < info.channels; ++c) sum += frame[std::size_t(k * info.channels + c)];
            // The int sum keeps loud channels from overflowing: 30000 and 30000 add up to 60000
            // and give 30000. Division truncates towards zero, so 3 and -6 give -1.
            out->samples.push_back(static_cast<std::int16_t>(sum / info.channels));
        }
    }
    // The loop ends alike at the end of the data and on an error; only the handle's error state
    // tells them apart, and it must be read before the close.
    bool ok = sf_error(f) == SF_ERR_NO_ERROR;
    if (!ok) *error = sf_strerror(f);
    sf_close(f);
    return ok;
}

}  // namespace

bool read_wav(const std::string& path, WavAudio* out, std::string* error) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) {
        *error = path + ": " + sf_strerror(nullptr);
        return false;
    }
    return read_opened(f, info, out, error);
}

bool decode_wav(const std::vector<std::uint8_t>& bytes, WavAudio* out, std::string* error) {
    // Holds its own copy of the bytes, and must outlive f, whose callbacks point to it;
    // read_opened closes f before this returns.
    MemoryFile m{bytes, 0};
    SF_VIRTUAL_IO io = memory_io();
    SF_INFO info{};
    SNDFILE* f = sf_open_virtual(&io, SFM_READ, &info, &m);
    if (!f) {
        *error = sf_strerror(nullptr);
        return false;
    }
    return read_opened(f, info, out, error);
}

bool encode_wav(const std::vector<std::int16_t>& samples, int rate_hz, std::vector<std::uint8_t>* out,
                std::string* error) {
    MemoryFile m;
    SF_VIRTUAL_IO io = memory_io();
    SF_INFO info{};
    info.samplerate = rate_hz;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open_virtual(&io, SFM_WRITE, &info, &m);
    if (!f) {
        *error = sf_strerror(nullptr);
        return false;
    }
    // This call counts single samples, which equal frames here because there is one channel.
    sf_count_t n = sf_write_short(f, samples.data(), sf_count_t(samples.size()));
    bool ok = n == sf_count_t(samples.size());
    if (!ok) *error = sf_strerror(f);
    // The close stands first so that it runs even after a short write. It also completes the
    // header through the callbacks, so the bytes are taken only after it.
    ok = sf_close(f) == 0 && ok;
    *out = std::move(m.bytes);
    return ok;
}

bool write_wav(const std::string& path, const std::vector<std::int16_t>& samples, int rate_hz, std::string* error) {
    std::vector<std::uint8_t> bytes;
    // The whole file is encoded in memory first, so an encoding failure touches neither the disk
    // nor standard output.
    if (!encode_wav(samples, rate_hz, &bytes, error)) return false;
    // The reason of a failed write, from errno as the failing call left it.
    auto reason = [] { return std::string(": ") + std::strerror(errno ? errno : EIO); };
    // Clears any older error, so that a short write that sets no errno is reported as EIO and not
    // as something unrelated.
    errno = 0;
    if (path == "-") {
        bool ok = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
        // Buffered bytes may fail only when flushed, so a full count from fwrite is not yet
        // success.
        ok = std::fflush(stdout) == 0 && ok;
        if (!ok) *error = "cannot write the WAV file to standard output" + reason();
        return ok;
    }
    // A device or a pipe (/dev/null, /dev/stdout) is written in place: a
    // file renamed over it would replace it.
    std::error_code status_error;
    const std::filesystem::file_status st = std::filesystem::status(path, status_error);
    if (!status_error && std::filesystem::exists(st) && !std::filesystem::is_regular_file(st)) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        // A null f skips the close; an open one is closed even when the write fell short.
        ok = f && std::fclose(f) == 0 && ok;
        if (!ok) *error = "cannot write " + path + reason();
        return ok;
    }
    const std::string part = path + ".part";
    std::FILE* f = std::fopen(part.c_str(), "wb");
    if (!f) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    // Taken before later calls can change errno.
    const std::string write_reason = ok ? "" : reason();
    std::error_code ec;
    if (ok) std::filesystem::rename(part, path, ec);
    if (!ok || ec) {
        *error = "cannot write " + path + (ok ? ": " + ec.message() : write_reason);
        // The message is already built, since this call overwrites ec.
        std::filesystem::remove(part, ec);
        return false;
    }
    return true;
}

}  // namespace brisela::tools
