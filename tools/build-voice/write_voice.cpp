// The units into a voice database of the chosen coding. Codecs 2, 8 and 12
// are written by our writer directly (Vorbis through its encoder helper);
// codec 14 first gets SILK frames of every unit from the reference codec
// package under node.
#include <cstdio>
#include <filesystem>

#include "tools/build-voice/build_voice.h"
#include "tools/cli/output.h"
#include "voice/codecs.h"

namespace brisela::build {

std::string database_path_in(const std::string& dir, std::uint32_t identity) {
    return dir + "/" + vox::kVoiceName + "/" + std::to_string(identity) + "/" + vox::kVoiceName + "22v";
}

bool write_voice(const std::vector<tools::CatalogueInput>& units, const VoiceOptions& options,
                 const std::string& path, std::string* error) {
    if (units.empty()) {
        *error = "no units to write";
        return false;
    }
    tools::CatalogueOptions c;
    c.codec = options.codec;
    c.sample_rate = static_cast<std::uint32_t>(options.rate_hz);
    c.identity = options.identity;
    c.marks_on_fly = options.marks_on_fly;
    c.encode.vorbis_quality = options.vorbis_quality;
    if (options.codec == vox::kCodecSilkXor) {
        if (options.rate_hz != 8000 && options.rate_hz != 12000 && options.rate_hz != 16000 &&
            options.rate_hz != 24000) {
            *error = "SILK units are stored at 8000, 12000, 16000 or 24000 Hz";
            return false;
        }
        std::vector<std::vector<std::int16_t>> pcm;
        for (const tools::CatalogueInput& u : units) pcm.push_back(u.samples);
        std::uint32_t skip = 0;
        if (!silk_encode_units(pcm, options.rate_hz, options.silk_modules, &c.encode.silk_units, &skip, error))
            return false;
        c.delay_samples = skip;
    }
    tools::VoxdbPlan plan;
    if (!tools::catalogue_plan(units, c, &plan, error)) return false;
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    // A device or a pipe is written in place; a file renamed over it would replace it.
    if (cli::is_special_file(path)) {
        if (tools::write_voxdb_file(path, plan)) return true;
        *error = "cannot write " + path;
        return false;
    }
    const std::string part = path + ".part";
    if (!tools::write_voxdb_file(part, plan)) {
        std::filesystem::remove(part, ec);
        *error = "cannot write " + path;
        return false;
    }
    std::filesystem::rename(part, path, ec);
    if (ec) {
        std::filesystem::remove(part, ec);
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace brisela::build
