// Reading the training material: directories through std::filesystem, the
// compressed manual pages through zlib (which reads an uncompressed file as
// it is, like `gzip -dcf`), so that any file name is read like any other.
#include "tools/train-durations/corpus.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#ifdef BRISELA_HAS_ZLIB
#include <zlib.h>
#endif

#include "tools/brisela/latin9.h"

namespace brisela::train {
using tools::latin9_to_utf8;
using tools::utf8_to_latin9;

namespace {

namespace fs = std::filesystem;

// The names in a directory, sorted, without the hidden ones; a directory
// that cannot be read is an error (an empty one is not).
std::vector<std::string> list_dir(const std::string& dir) {
    // The error code form is used for opening so that the exception can name the directory.
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) throw std::runtime_error("cannot read the directory " + dir + ": " + ec.message());
    std::vector<std::string> names;
    for (const fs::directory_entry& e : it) {
        std::string name = e.path().filename().string();
        if (!name.empty() && name[0] != '.') names.push_back(name);
    }
    // The file system gives names in no fixed order; sorting makes the order of the collected
    // texts the same from run to run.
    std::sort(names.begin(), names.end());
    return names;
}

// A symbolic link answers false, so a page reached through an alias in the same tree does not add
// its text a second time. A path that cannot be examined also answers false instead of throwing.
bool is_regular_file(const std::string& path) {
    std::error_code ec;  // the file itself, not what a link points to
    return fs::is_regular_file(fs::symlink_status(path, ec));
}
// Unlike is_regular_file, this follows links, so a section directory that is a link is still read.
bool is_dir(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// The lines of a manual page, gzip-compressed or not.
std::vector<std::string> man_page_lines(const std::string& path) {
    std::vector<std::string> lines;
#ifdef BRISELA_HAS_ZLIB
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) throw std::runtime_error("cannot read " + path);
    std::string line;
    char buf[4096];
    // gzgets stops after a newline or when the buffer is full and keeps the newline, so a missing
    // newline at the end of buf means that the line goes on in the next round.
    while (gzgets(f, buf, sizeof buf)) {
        line += buf;
        if (line.empty() || line.back() != '\n') continue;  // a line longer than the buffer
        lines.push_back(line);
        line.clear();
    }
    // gzgets answers null both at the end of the file and on an error, so only gzerror tells a
    // damaged file from a finished one.
    int error = Z_OK;
    const char* why = gzerror(f, &error);
    const bool is_bad = error != Z_OK && error != Z_STREAM_END;
    // The message belongs to the open file, so it is copied before gzclose releases it.
    const std::string reason = is_bad ? why : "";
    gzclose(f);
    if (is_bad) throw std::runtime_error(path + ": " + reason);
    // The last line of a file may lack its newline and is then still waiting here.
    if (!line.empty()) lines.push_back(line);
#else
    throw std::runtime_error("this build reads no compressed manual pages (it has no zlib): " + path);
#endif
    return lines;
}
bool ends_with(const std::string& s, const char* tail) {
    std::size_t n = std::strlen(tail);
    // The size test comes first, since a name shorter than the tail would make the subtraction
    // wrap around.
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

std::string collapse_spaces(const std::string& s) {
    std::string out;
    // Starting as if a space had just been seen drops leading blanks. Each later run gives one
    // space and the loop at the end removes a trailing one, so a tab, "a", two spaces, "b" and a
    // newline become "a b".
    bool space = true;
    for (char c : s) {
        bool is_space = c == ' ' || c == '\t' || c == '\n' || c == '\r';
        if (is_space) {
            if (!space) out += ' ';
            space = true;
        } else {
            out += c;
            space = false;
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// Cuts a text at sentence ends into pieces of at most max_bytes (a sentence
// longer than that stays whole).
void add_texts(std::vector<std::string>& out, const std::string& utf8, std::size_t max_bytes) {
    // The conversion comes first so that max_bytes counts Latin-9 bytes, one for each character,
    // and not the longer UTF-8 form.
    std::string text = collapse_spaces(utf8_to_latin9(utf8));
    std::string piece;
    std::size_t start = 0;
    // The loop goes one step past the last character so that the end of the text closes the final
    // sentence, with or without a punctuation mark.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        bool end = i == text.size() ||
                   ((text[i] == '.' || text[i] == '!' || text[i] == '?') && i + 1 < text.size() && text[i + 1] == ' ');
        if (!end) continue;
        // The sentence keeps its mark, and the one after it starts with the separating space, so
        // pieces can be joined directly. "Hola. Que tal?" gives "Hola." and " Que tal?", 5 and 9
        // bytes, which stay together when max_bytes is 14 and are parted when it is 13. A period
        // inside 3.14 has no space behind it and cuts nothing.
        std::string sentence = text.substr(start, i + (i < text.size() ? 1 : 0) - start);
        start = i + 1;
        // The test for an empty piece lets an overlong sentence through whole instead of pushing
        // an empty text before it.
        if (!piece.empty() && piece.size() + sentence.size() > max_bytes) {
            out.push_back(collapse_spaces(piece));
            piece.clear();
        }
        piece += sentence;
    }
    piece = collapse_spaces(piece);
    if (!piece.empty()) out.push_back(piece);
}

// The running text of a roff line: font escapes and other escapes removed.
std::string roff_text(const std::string& line) {
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        // Steps from the backslash to the character that selects the escape; a backslash at the
        // very end of the line is dropped.
        if (++i >= line.size()) break;
        char e = line[i];
        if (e == 'f') {  // \fB, \f(XX, \f[XX]
            // Each case leaves i on the last character of the escape, and the loop then steps past
            // it. In \f(CWx, i moves from f to W and the next character read is x.
            if (i + 1 < line.size() && line[i + 1] == '(') i += 3;
            else if (i + 1 < line.size() && line[i + 1] == '[') i = line.find(']', i);
            else ++i;
            // A bracketed font name that is never closed swallows the rest of the line.
            if (i == std::string::npos) break;
        } else if (e == '-' || e == 'e') {
            out += e == '-' ? '-' : '\\';
        } else if (e == '(') {  // \(xx special character
            // The name may be cut short at the end of the line; it then matches none of the known
            // names and becomes a space.
            std::string name = line.substr(i + 1, 2);
            i += 2;
            // An apostrophe stays inside its word, dashes are set off by spaces, and other special
            // characters become a space so that the words around them do not run together.
            if (name == "aq") out += '\'';
            else if (name == "em" || name == "en") out += " - ";
            else out += ' ';
        } else if (e == '*' || e == 'n') {  // strings and registers
            if (i + 1 < line.size() && line[i + 1] == '(') i += 3;
            else ++i;
        } else if (e == '"') {
            break;  // comment
        } else if (e == ' ' || e == '~') {
            out += ' ';
        }
        // \& \c \| \^ and the rest vanish.
    }
    return out;
}

// Whether a paragraph reads as Spanish: the manual pages hold untranslated
// English paragraphs, which would teach the tree English words spelt by the
// Spanish rules. Counts the commonest function words of each language.
bool looks_spanish(const std::string& latin9) {
    static const char* const kSpanish[] = {"de", "la", "el", "que", "en", "los", "se", "las", "del", "un", "una",
                                           "por", "con", "para", "es", "no", "al", "si", "o", "y"};
    static const char* const kEnglish[] = {"the", "of", "and", "to", "is", "in", "that", "for", "are", "with",
                                           "this", "be", "by", "it", "or", "an", "as", "if", "not", "on"};
    std::istringstream words(latin9);
    int spanish = 0, english = 0, total = 0;
    for (std::string w; words >> w;) {
        ++total;
        // Words are compared whole and as written, so a capitalised word or one with punctuation
        // attached adds to the total but to neither language.
        for (const char* s : kSpanish) spanish += w == s;
        for (const char* e : kEnglish) english += w == e;
    }
    // A paragraph of fewer than four words is too short to weigh and passes unless it holds an
    // English function word. Longer ones need more Spanish than English words, and at least one
    // Spanish function word in twelve: a paragraph of 24 words needs two.
    return total < 4 ? english == 0 : spanish > english && spanish * 12 >= total;
}

std::string strip_quotes(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != '"') out += c;
    return out;
}

}  // namespace

// Goes through the files in name order and collects each entry's lines until its separator.
// add_texts then joins the lines, converts them and cuts them to size.
std::vector<std::string> read_fortunes(const std::string& dir, std::size_t max_bytes) {
    std::vector<std::string> out;
    for (const std::string& name : list_dir(dir)) {
        std::string path = dir + "/" + name;
        // The .dat files that accompany fortune files are binary indexes, not text.
        if (!is_regular_file(path) || ends_with(name, ".dat")) continue;
        std::ifstream in(path, std::ios::binary);
        std::string line, entry;
        while (std::getline(in, line)) {
            if (line == "%") {
                add_texts(out, entry, max_bytes);
                entry.clear();
                continue;
            }
            // The trimmed copy serves only for the test, so that an indented attribution is
            // recognised too.
            std::string trimmed = collapse_spaces(line);
            if (trimmed.rfind("--", 0) == 0) continue;  // attribution
            // The newline keeps the last word of this line apart from the first of the next;
            // add_texts turns it into a space.
            entry += line + "\n";
        }
        // The last entry need not be followed by a separator. If it was, entry is empty here and
        // adds nothing.
        add_texts(out, entry, max_bytes);
    }
    return out;
}

std::vector<std::string> read_man_pages(const std::string& dir, std::size_t max_bytes) {
    std::vector<std::string> out;
    // Only the language test sees the converted text. add_texts gets the UTF-8 paragraph, because
    // it does the conversion itself.
    auto add_spanish = [&](const std::string& paragraph) {
        if (looks_spanish(utf8_to_latin9(paragraph))) add_texts(out, paragraph, max_bytes);
    };
    for (const std::string& section : list_dir(dir)) {
        std::string sdir = dir + "/" + section;
        if (!is_dir(sdir)) continue;
        for (const std::string& name : list_dir(sdir)) {
            std::string path = sdir + "/" + name;
            if (!is_regular_file(path)) continue;
            std::string paragraph;
            // Declared for each page, so an example block left open in one page does not silence
            // the next.
            bool in_example = false;
            for (std::string line : man_page_lines(path)) {
                while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
                if (!line.empty() && (line[0] == '.' || line[0] == '\'')) {
                    // Takes the request name without its control character, up to the first space:
                    // a line ".SH NOMBRE" gives "SH".
                    std::string req = line.substr(1, line.find(' ') == std::string::npos ? std::string::npos : line.find(' ') - 1);
                    // Between these requests stand code and command lines laid out by hand, which
                    // are not sentences.
                    if (req == "nf" || req == "EX") in_example = true;
                    if (req == "fi" || req == "EE") in_example = false;
                    bool breaks = req == "PP" || req == "P" || req == "LP" || req == "SH" || req == "SS" ||
                                  req == "TP" || req == "IP" || req == "sp" || req == "br" || req == "HP";
                    // Other requests, such as font changes, drop out with their arguments but
                    // leave the paragraph open, so the text around them is joined.
                    if (breaks) {
                        add_spanish(paragraph);
                        paragraph.clear();
                    }
                    continue;  // requests and their arguments (headings, option names) are not running text
                }
                // A blank line ends the paragraph even inside an example, while other example
                // lines are dropped.
                if (in_example || line.empty()) {
                    if (line.empty()) {
                        add_spanish(paragraph);
                        paragraph.clear();
                    }
                    continue;
                }
                // The escapes must be handled before the quotes are removed, since a backslash and
                // a quote start a roff comment. With the quote gone first, the comment would be
                // taken for running text.
                paragraph += strip_quotes(roff_text(line)) + "\n";
            }
            // The last paragraph of a page has no request or blank line after it to close it.
            add_spanish(paragraph);
        }
    }
    return out;
}

// For each label file, reads the transcript first, then all label lines, and turns the running end
// times into durations. The first file with an error ends the whole reading with an exception.
std::vector<LabelledUtterance> read_label_dir(const std::string& dir) {
    std::vector<LabelledUtterance> out;
    for (const std::string& name : list_dir(dir)) {
        if (!ends_with(name, ".lab")) continue;
        std::string base = dir + "/" + name.substr(0, name.size() - 4);
        LabelledUtterance u;
        u.file = base + ".lab";
        std::ifstream txt(base + ".txt", std::ios::binary);
        if (!txt) throw std::runtime_error(u.file + ": no transcript " + base + ".txt");
        std::stringstream ss;
        ss << txt.rdbuf();
        // A transcript is checked, not read with '?' for what Latin-9 lacks:
        // the front end would read the mark aloud and the phones never align.
        const tools::Latin9Conversion text = tools::to_latin9_checked(ss.str(), false, false);
        if (!text.is_ok) throw std::runtime_error(base + ".txt: " + text.error);
        u.text = collapse_spaces(text.latin9);

        std::ifstream lab(u.file, std::ios::binary);
        std::vector<std::string> lines;
        std::string line;
        // The header is optional, so the file is read through once to see whether a "#" line
        // exists. Without one, the labels begin at the first line.
        bool has_header = false;
        while (std::getline(lab, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (collapse_spaces(line) == "#") has_header = true;
            lines.push_back(line);
        }
        bool body = !has_header;
        double previous_end = 0;
        // Header, blank and comment lines are counted too, so that messages give the line's place
        // in the file.
        int number = 0;
        for (const std::string& l : lines) {
            ++number;
            std::string t = collapse_spaces(l);
            if (!body) {
                // Only the first "#" line ends the header. A later one is taken as a label line
                // and, having a single field, is rejected.
                body = t == "#";
                continue;
            }
            if (t.empty() || t[0] == ';') continue;
            std::istringstream fields(t);
            std::vector<std::string> f;
            for (std::string w; fields >> w;) f.push_back(w);
            // Accepts a field only if strtod uses all of it, so "0.25" is a number while "0.25x"
            // and a phone name starting with digits are not.
            auto number_of = [](const std::string& s, double& v) {
                char* end = nullptr;
                v = std::strtod(s.c_str(), &end);
                return end && *end == '\0' && end != s.c_str();
            };
            double end_s = 0;
            std::string phone;
            // The end time is looked for in the first field before the second, so a line of two
            // numbers is read as a time followed by a name.
            if (f.size() == 2 && number_of(f[0], end_s)) phone = f[1];
            else if (f.size() == 2 && number_of(f[1], end_s)) phone = f[0];
            else if (f.size() == 3 && number_of(f[0], end_s)) phone = f[2];
            else throw std::runtime_error(u.file + ":" + std::to_string(number) + ": cannot read \"" + t + "\"");
            // An end time equal to the previous one is accepted and gives a phone of 0 ms.
            if (end_s < previous_end)
                throw std::runtime_error(u.file + ":" + std::to_string(number) + ": end time goes backwards");
            // Labels hold only end times, so a phone lasts from the previous end to its own, the
            // first one from 0. An end of 0.30 after 0.25 gives 50 ms.
            u.phones.push_back({phone, (end_s - previous_end) * 1000.0});
            previous_end = end_s;
        }
        out.push_back(std::move(u));
    }
    return out;
}

// The output can be read back by read_label_dir: no "#" line is written, so every line counts as a
// label.
void write_label_file(const std::string& dir, const std::string& name, const std::string& latin9_text,
                      const std::vector<LabelPhone>& phones) {
    std::ofstream lab(dir + "/" + name + ".lab", std::ios::binary);
    double end = 0;
    char buf[64];
    for (const LabelPhone& p : phones) {
        // The sum is kept unrounded and only its printed form is rounded, so rounding errors do
        // not add up along the utterance. Phones of 100 and 50 ms end at 0.10000 and 0.15000.
        end += p.ms / 1000.0;
        std::snprintf(buf, sizeof buf, "%.5f", end);
        lab << buf << " " << p.name << "\n";
    }
    std::ofstream txt(dir + "/" + name + ".txt", std::ios::binary);
    // The caller's text is Latin-9, but transcripts are stored as UTF-8, which is what
    // read_label_dir expects.
    txt << latin9_to_utf8(latin9_text) << "\n";
    if (!lab || !txt) throw std::runtime_error("cannot write labels in " + dir);
}

}  // namespace brisela::train
