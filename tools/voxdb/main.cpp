// voxdb: writes voice database files. `voxdb default DIR` writes a tiny
// database without audio (the loader tests' fixture); `voxdb write ...` builds
// a database from section files and a diphone list for voice builders.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tools/testhost/host_os.h"
#include "tools/voxdb/encode_units.h"
#include "tools/voxdb/voxdb_writer.h"

namespace {

using brisela::tools::VoxdbLayout;
using brisela::tools::VoxdbPlan;

constexpr char kUsage[] =
    "usage:\n"
    "  voxdb default DIR\n"
    "      writes a tiny database without audio to DIR/vox_es_brisela/1461204773/vox_es_brisela22v\n"
    "  voxdb write --layout C|D --name NAME --rate HZ --codec ID --identity N\n"
    "              [--section ID:FILE ...] [--diphones a-b,c-d,...] [--names n1,n2,...] OUT\n"
    "      sections are written in the order given; --diphones makes section 3\n"
    "      (sorted), --names makes section 7\n"
    "  voxdb units --codec 2|8|12|14 [--rate HZ] [--identity N] [--quality Q]\n"
    "              [--diphones a-b,c-d,...] OUT INPUT...\n"
    "      a database whose units are the inputs, stored in the given coding\n";

int usage_error(const char* why) {
    std::fprintf(stderr, "voxdb: %s\n%s", why, kUsage);
    return 2;
}

bool parse_u32(const std::string& text, std::uint32_t* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    unsigned long long v = std::strtoull(text.c_str(), &end, 0);
    if (*end != '\0' || v > 0xFFFFFFFFull || text[0] == '-') return false;
    *out = static_cast<std::uint32_t>(v);
    return true;
}

std::vector<std::string> split_commas(const std::string& text) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) {
        if (!part.empty()) parts.push_back(part);
    }
    return parts;
}

bool read_file(const std::string& path, std::vector<std::uint8_t>* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

int run_default(int argc, char** argv) {
    if (argc != 1) return usage_error("default takes one directory");
    std::string path = brisela::tools::default_voice_path(argv[0]);
    if (!brisela::tools::write_voxdb_file(path, brisela::tools::default_voice_plan())) {
        std::fprintf(stderr, "voxdb: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}

int run_write(int argc, char** argv) {
    VoxdbPlan plan;
    std::string out;
    bool has_name = false, has_identity = false;
    for (int k = 0; k < argc; ++k) {
        std::string arg = argv[k];
        if (arg.rfind("--", 0) != 0) {
            if (!out.empty()) return usage_error("more than one output file");
            out = arg;
            continue;
        }
        if (k + 1 >= argc) return usage_error(("missing value after " + arg).c_str());
        std::string value = argv[++k];
        if (arg == "--layout") {
            if (value == "C") plan.layout = VoxdbLayout::C;
            else if (value == "D") plan.layout = VoxdbLayout::D;
            else return usage_error("--layout is C or D");
        } else if (arg == "--name") {
            plan.name = value;
            has_name = true;
        } else if (arg == "--rate") {
            if (!parse_u32(value, &plan.sample_rate)) return usage_error("--rate takes a number");
        } else if (arg == "--codec") {
            if (!parse_u32(value, &plan.codec)) return usage_error("--codec takes a number");
        } else if (arg == "--identity") {
            if (!parse_u32(value, &plan.identity)) return usage_error("--identity takes a number");
            has_identity = true;
        } else if (arg == "--section") {
            auto colon = value.find(':');
            std::uint32_t id = 0;
            std::vector<std::uint8_t> bytes;
            if (colon == std::string::npos || !parse_u32(value.substr(0, colon), &id)) {
                return usage_error("--section takes ID:FILE");
            }
            if (!read_file(value.substr(colon + 1), &bytes)) {
                std::fprintf(stderr, "voxdb: cannot read %s\n", value.substr(colon + 1).c_str());
                return 1;
            }
            plan.add(id, std::move(bytes));
        } else if (arg == "--diphones") {
            plan.add(3, brisela::tools::diphone_index_section(split_commas(value)));
        } else if (arg == "--names") {
            plan.add(7, brisela::tools::name_table_section(split_commas(value)));
        } else {
            return usage_error(("unknown option " + arg).c_str());
        }
    }
    if (out.empty()) return usage_error("no output file");
    if (!has_name || !has_identity) return usage_error("--name and --identity are required");
    brisela::tools::write_voxdb(plan);  // a plan that cannot be written throws its reason here
    if (!brisela::tools::write_voxdb_file(out, plan)) {
        std::fprintf(stderr, "voxdb: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    brisela::testhost::use_binary_standard_streams();
    if (argc < 2) return usage_error("no command");
    try {
        if (std::strcmp(argv[1], "default") == 0) return run_default(argc - 2, argv + 2);
        if (std::strcmp(argv[1], "write") == 0) return run_write(argc - 2, argv + 2);
        if (std::strcmp(argv[1], "units") == 0) return brisela::tools::run_units(argc - 2, argv + 2);
        if (std::strcmp(argv[1], "help") == 0) {
            std::printf("%s", kUsage);
            return 0;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "voxdb: %s\n", e.what());
        return 1;
    }
    return usage_error("unknown command");
}
