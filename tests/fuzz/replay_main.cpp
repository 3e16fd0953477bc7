// The replay driver of a fuzz target: runs LLVMFuzzerTestOneInput once over
// every file of the corpus directories (or files) named on the command line,
// or over the target's built-in seeds when none is named. CI runs it on each
// target's corpus as an ordinary test; an input that breaks the reader stops
// the process through the sanitizers or an abort, after its name is printed.
//
//   NAME_replay [PATH...]         replay files and directories (recursively)
//   NAME_replay --write-seeds DIR write the built-in seeds as files into DIR
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_target.h"

namespace fs = std::filesystem;
using brisela::fuzz::Bytes;

namespace {

bool read_file(const fs::path& path, Bytes* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

void run_one(const std::string& what, const Bytes& bytes) {
    std::fprintf(stderr, "replay: %s (%zu bytes)\n", what.c_str(), bytes.size());
    std::fflush(stderr);
    // An exactly sized copy, so that a read past the input is seen.
    brisela::fuzz::ExactCopy copy(bytes.data(), bytes.size());
    LLVMFuzzerTestOneInput(copy.data(), copy.size_bytes());
}

int write_seeds(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    for (const brisela::fuzz::Seed& s : brisela::fuzz::seeds()) {
        std::ofstream out(dir / s.name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(s.bytes.data()), static_cast<std::streamsize>(s.bytes.size()));
        if (!out) {
            std::fprintf(stderr, "replay: cannot write %s\n", (dir / s.name).string().c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--write-seeds") return write_seeds(argv[2]);

    std::size_t count = 0;
    if (argc < 2) {
        for (const brisela::fuzz::Seed& s : brisela::fuzz::seeds()) {
            run_one("seed " + s.name, s.bytes);
            ++count;
        }
    }
    for (int a = 1; a < argc; ++a) {
        fs::path root = argv[a];
        std::vector<fs::path> files;
        std::error_code ec;
        if (fs::is_directory(root, ec)) {
            for (const auto& e : fs::recursive_directory_iterator(root, ec))
                if (e.is_regular_file()) files.push_back(e.path());
        } else if (fs::is_regular_file(root, ec)) {
            files.push_back(root);
        } else {
            std::fprintf(stderr, "replay: no such file or directory: %s\n", argv[a]);
            return 1;
        }
        std::sort(files.begin(), files.end());
        for (const fs::path& f : files) {
            Bytes bytes;
            if (!read_file(f, &bytes)) {
                std::fprintf(stderr, "replay: cannot read %s\n", f.string().c_str());
                return 1;
            }
            run_one(f.string(), bytes);
            ++count;
        }
    }
    std::printf("replayed %zu inputs\n", count);
    return 0;
}
