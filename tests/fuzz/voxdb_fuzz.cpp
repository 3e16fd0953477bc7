// Fuzz target of the voice database reader: the input is a whole voice
// database file. It is loaded twice, the way the voice loads it (the voice's
// own feature set, its checksum and built-in duration model) and with a bare
// feature set, so that any identity is taken and the file's own duration
// model (sections 8 to 10) is installed. A loaded catalogue is
// searched for a few diphone names, given its blacklists, and its codec is
// opened and handed section 1 as a block, and the file's duration model (when
// the loader accepted it) is asked for a segment's duration. Everything is
// released.
#ifndef _WIN32
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "boundary/boundary.h"
#include "core/core.h"
#include "tests/fuzz/fuzz_target.h"
#include "tools/testhost/host_os.h"
#include "tools/testhost/testhost.h"
#include "tools/voxdb/voxdb_writer.h"
#include "voice/voice.h"

namespace brisela::fuzz {
namespace {

using namespace core;

#ifdef _WIN32
// The file the loader opens: one scratch file per process, rewritten per input.
class InputFile {
public:
    InputFile()
        : path_((std::filesystem::temp_directory_path() / ("voxdb_fuzz." + std::to_string(testhost::process_id())))
                    .string()) {}
    ~InputFile() { std::remove(path_.c_str()); }
    bool write(const std::uint8_t* data, std::size_t size_bytes) {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size_bytes));
        return bool(out);
    }
    const char* path() const { return path_.c_str(); }

private:
    std::string path_;
};
#else
// The file the loader opens: one memory file per process, rewritten per input.
class InputFile {
public:
    InputFile() {
        fd_ = memfd_create("voxdb_fuzz", 0);
        if (fd_ >= 0) {
            path_ = "/proc/self/fd/" + std::to_string(fd_);
        } else {
            path_ = "/tmp/voxdb_fuzz." + std::to_string(getpid());
            std::FILE* f = std::fopen(path_.c_str(), "w+b");
            fd_ = f ? dup(fileno(f)) : -1;
            if (f) std::fclose(f);
        }
    }
    bool write(const std::uint8_t* data, std::size_t size_bytes) {
        if (fd_ < 0 || ftruncate(fd_, 0) != 0) return false;
        std::size_t done = 0;
        while (done < size_bytes) {
            ssize_t n = pwrite(fd_, data + done, size_bytes - done, static_cast<off_t>(done));
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }
    const char* path() const { return path_.c_str(); }

private:
    int fd_ = -1;
    std::string path_;
};
#endif

// The voice's feature set as its construction has it when the loader runs.
features* voice_features() {
    features* f = features_new();
    for (const boundary::DescriptionEntry& e : boundary::kVoiceDescription) features_set_string(f, e.name, e.text);
    features_set_float(f, "duration_stretch", 1.0f);
    features_set(f, "zdur_cart", value_from_object(kTypeZdurCart, &vox::kBuiltinDurationModel));
    return f;
}

// Only a name: the loader takes any identity and the file's duration model.
features* bare_features() {
    features* f = features_new();
    features_set_string(f, "name", vox::kVoiceName);
    return f;
}

void search_catalogue(const diphonedb* db) {
    static const char* const kNames[] = {"pau-a", "a-pau", "a-b", "", "zz-zz", "abcdefghijklmnopqrstuvwxyz"};
    for (const char* n : kNames) {
        int k = vox::diphone_find(db, n);
        if (k < -1 || k >= db->diphone_count) fail("diphone_find answered an index outside the index");
    }
}

// Opens the codec the way the host does and decodes section 1 as one block.
void decode_section1(voxdb_file* file) {
    auto* stream = mem_new<codec_stream>();
    stream->file = file;
    bool opened = !file->codec_open || file->codec_open(stream) == 1;
    if (opened) {
        auto length = static_cast<std::int32_t>(file->section1_size > 0x7FFFFFFFu ? 0x7FFFFFFF : file->section1_size);
        if (file->decode_unit_parts) track_delete(file->decode_unit_parts(stream, file->section1, length));
        if (file->decode_unit_samples) {
            std::int16_t out[256];
            file->decode_unit_samples(stream, file->section1, length, 3, out, 256);
        }
    }
    vox::codec_stream_delete(stream);
}

void load_as_voice(const char* path) {
    features* f = voice_features();
    if (diphonedb* db = vox::load_diphonedb(f, path)) {
        search_catalogue(db);
        for (const blacklist_record& r : vox::kBuiltinBlacklists) vox::install_blacklist(&r, f);
        if (value_as_diphonedb(features_get(f, "diphonedb")) != db) fail("the loaded catalogue is not installed");
        decode_section1(db->file);
    }
    features_delete(f);
}

void load_bare(const char* path) {
    features* f = bare_features();
    if (diphonedb* db = vox::load_diphonedb(f, path)) {
        search_catalogue(db);
        val* z = features_get(f, "zdur_cart");
        if (!z) fail("a database loaded without the voice's model installs no duration model");
        testhost::TestUtterance u;
        item* w = u.word(u.token("casa"), "casa");
        item* syl = u.syllable(w, 1);
        u.segment(syl, "k");
        item* a = u.segment(syl, "a");
        vox::zdur_segment_ms(value_as_zdur_cart(z), a);
    }
    features_delete(f);
}

}  // namespace

// ---- seeds ------------------------------------------------------------------

namespace {

Bytes file_of(const tools::VoxdbPlan& plan) { return tools::write_voxdb(plan); }

void put_u32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<std::uint8_t>(v >> (8 * k));
}

tools::VoxdbPlan two_diphones() {
    return tools::minimal_voice_plan(vox::kVoiceName, vox::kEditionIdentities[0], {"pau-a", "a-pau"});
}

}  // namespace

std::vector<Seed> seeds() {
    std::vector<Seed> s;
    s.push_back({"minimal-d", file_of(two_diphones())});
    tools::VoxdbPlan c = two_diphones();
    c.layout = tools::VoxdbLayout::C;
    s.push_back({"minimal-c", file_of(c)});
    s.push_back({"default-voice", file_of(tools::default_voice_plan())});

    Bytes d = file_of(tools::default_voice_plan());
    s.push_back({"truncated-header", Bytes(d.begin(), d.begin() + 60)});
    s.push_back({"truncated-directory", Bytes(d.begin(), d.begin() + 104 + 20)});
    s.push_back({"truncated-sections", Bytes(d.begin(), d.end() - 7)});

    // Directory entries 104 + 12k: {id, offset, size}. A huge size on the index.
    Bytes huge = file_of(two_diphones());
    put_u32(huge, 104 + 12 * 2 + 8, 0xFFFFFFF0u);
    s.push_back({"huge-index-size", huge});
    Bytes far = file_of(two_diphones());
    put_u32(far, 104 + 12 * 2 + 4, 0xFFFFFF00u);
    s.push_back({"index-offset-past-file", far});
    Bytes count = file_of(two_diphones());
    put_u32(count, 52, 13);
    s.push_back({"section-count-13", count});

    // An index entry with no NUL in its 20 bytes.
    tools::VoxdbPlan nonul = two_diphones();
    tools::VoxdbSection* idx = nonul.find(3);
    for (std::size_t k = 0; k < 20; ++k) idx->bytes[20 + k] = 'z';
    s.push_back({"index-name-without-nul", file_of(nonul)});

    // A duration model whose statistics have no terminator and whose tree
    // points past its nodes.
    tools::VoxdbPlan bad = two_diphones();
    tools::DurationModel m;
    m.strings = {"name", "a"};
    m.stats = {{1, 80, 30}};
    m.nodes = {{0, 1, 7}, {255, 0, 100}};
    tools::add_duration_model(bad, m);
    tools::VoxdbSection* stats = bad.find(9);
    stats->bytes.resize(6);  // the 255 terminator cut off
    s.push_back({"duration-model-unterminated", file_of(bad)});

    tools::VoxdbPlan pcm8 = two_diphones();
    pcm8.codec = 8;
    s.push_back({"vorbis-without-setup", file_of(pcm8)});
    return s;
}

}  // namespace brisela::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static brisela::fuzz::InputFile file;
    if (!file.write(data, size)) return 0;
    brisela::fuzz::load_as_voice(file.path());
    brisela::fuzz::load_bare(file.path());
    return 0;
}
