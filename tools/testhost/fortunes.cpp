/*
 * Joins the fortune files of a directory into one text in a repeatable order; a separate pass over
 * any such text cuts it into single fortunes.
 */
#include "tools/testhost/fortunes.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace brisela::testhost {

std::vector<std::string> fortune_files(const std::string& dir) {
    std::vector<std::string> paths;
    std::error_code error;
    for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // The name is appended to dir as it stands, so dir must end in a separator; a file called
        // just ".fortunes" is passed over.
        if (name.size() > 9 && name.compare(name.size() - 9, 9, ".fortunes") == 0) paths.push_back(dir + name);
    }
    // Directory iteration has no specified order.
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::string fortune_bytes(const std::string& dir, const std::string& between) {
    std::string out;
    for (const std::string& path : fortune_files(dir)) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        out += s.str();
        out += between;
    }
    return out;
}

std::vector<std::string> split_fortunes(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line, current;
    while (std::getline(in, line)) {
        if (line == "%") {
            if (!current.empty()) out.push_back(current);
            current.clear();
        } else {
            // getline drops the newline, so it is put back, even on a last line without one:
            // "a\n%\nb" gives "a\n" and "b\n".
            current += line + "\n";
        }
    }
    if (!current.empty()) out.push_back(current);
    return out;
}

}  // namespace brisela::testhost
