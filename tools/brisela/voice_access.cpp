// Loading the plug-in and registering its voice for the brisela commands,
// with the diagnosis of the databases the loader refuses without a word: a
// file of another name or identity gives none silently (that is the loader's
// contract), so the command opens the file itself and says what it found and
// what the voice accepts.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/brisela/commands.h"
#include "voice/editions.h"
#include "voice/voice.h"

namespace brisela::tools {
namespace {

// The file the loader reads for a path: a directory's own voice path (with
// the first accepted identity, as the voice's "checksum" gives it), else the
// path itself.
std::string database_file(const std::string& path, bool* is_directory) {
    std::error_code ec;
    *is_directory = std::filesystem::is_directory(path, ec);
    if (!*is_directory) return path;
    return path + "/" + vox::kVoiceName + "/" + std::to_string(vox::kEditionIdentities[0]) + "/" +
           vox::kVoiceName + "22v";
}

std::string directory_layout() {
    return "a voice directory DIR holds DIR/" + std::string(vox::kVoiceName) + "/IDENTITY/" + vox::kVoiceName +
           "22v, read with IDENTITY " + std::to_string(vox::kEditionIdentities[0]);
}

// What a voice directory without the file the loader reads holds instead:
// the databases of the voice's name under other identity directories.
std::string other_databases(const std::string& dir) {
    // Joined with '/' as the loader joins them, so that the names read alike on every system.
    std::vector<std::string> found;
    std::error_code ec;
    const std::string voice_dir = dir + "/" + vox::kVoiceName;
    for (std::filesystem::directory_iterator it(voice_dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string file = voice_dir + "/" + it->path().filename().string() + "/" + vox::kVoiceName + "22v";
        std::error_code file_ec;
        if (std::filesystem::is_regular_file(file, file_ec)) found.push_back(file);
    }
    std::sort(found.begin(), found.end());
    std::string list;
    for (const std::string& f : found) list += (list.empty() ? "" : ", ") + f;
    return list;
}

// The loader compares the identities as signed 32-bit numbers.
bool is_accepted_identity(std::uint32_t identity) {
    for (std::uint32_t accepted : vox::kEditionIdentities)
        if (static_cast<std::int32_t>(accepted) == static_cast<std::int32_t>(identity)) return true;
    return false;
}

}  // namespace

const cli::Option kVoiceOption = {"voice", 0, "PATH",
                                  "the voice database: a file, or a directory DIR holding "
                                  "DIR/vox_es_brisela/IDENTITY/vox_es_brisela22v (default: the build's)"};

void require_loaded(const testhost::Plugin& plugin) {
    if (!plugin.ok()) throw cli::Failure("cannot load " + plugin_path() + ": " + plugin.error());
}

std::string silent_refusal_reason(const std::string& path) {
    bool is_directory = false;
    const std::string file_path = database_file(path, &is_directory);
    voxdb_file* file = vox::voxdb_open(file_path.c_str());
    if (!file) {
        // The loader named the file it tried; a directory also gets its layout.
        if (!is_directory) return "";
        const std::string others = other_databases(path);
        return "no voice database in " + path + ": " + directory_layout() +
               (others.empty() ? "" : "; found " + others + " instead");
    }
    const std::string name = file->name ? file->name : "";
    const std::uint32_t identity = file->identity;
    vox::voxdb_close(file);
    const bool is_name_accepted = vox::voice_name_matches(vox::kVoiceName, name.c_str());
    const bool is_identity_accepted = is_accepted_identity(identity);
    if (is_name_accepted && is_identity_accepted) return "";
    std::string why = "the voice refuses " + file_path + ":";
    if (!is_name_accepted)
        why += " its database name is \"" + name + "\", the voice takes \"" + vox::kVoiceName +
               "\" (or that name followed by '_' and more);";
    if (!is_identity_accepted)
        why += " its identity is " + std::to_string(identity) + ", the voice takes " +
               std::to_string(vox::kEditionIdentities[0]) + " or " + std::to_string(vox::kEditionIdentities[1]) + ";";
    why.pop_back();
    if (is_directory) why += " (" + directory_layout() + ")";
    return why;
}

std::string voice_database_file(const std::string& path) {
    bool is_directory = false;
    return database_file(path, &is_directory);
}

voice* register_voice_or_fail(const testhost::Plugin& plugin, const std::string& path) {
    std::fflush(stdout);  // the loader's message goes to standard error in order
    voice* v = plugin.register_voice(path.c_str());
    if (!v) throw cli::Failure(silent_refusal_reason(path));
    return v;
}

}  // namespace brisela::tools
