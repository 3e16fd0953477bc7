// Training material: Spanish text (fortune files and manual pages, UTF-8,
// turned into ISO-8859-15 utterance texts) and label files of aligned
// recordings (one phone per line with its end time) with their transcripts.
#pragma once

#include <string>
#include <vector>

namespace brisela::train {

// Utterance texts of the fortune files in dir: entries are separated by "%"
// lines; attribution lines ("-- ...") are dropped; long entries are cut at
// sentence ends into texts of at most max_bytes.
std::vector<std::string> read_fortunes(const std::string& dir, std::size_t max_bytes);
// Utterance texts of the manual pages (gzip-compressed roff) under dir
// (man1/, man5/, ...): the running text of each paragraph, with requests,
// font changes and escapes removed; paragraphs that do not read as Spanish
// (untranslated English ones) are left out.
std::vector<std::string> read_man_pages(const std::string& dir, std::size_t max_bytes);

// One phone of a label file: its name and its duration in milliseconds.
struct LabelPhone {
    std::string name;
    double ms;
};
struct LabelledUtterance {
    std::string file;
    std::string text;  // transcript, ISO-8859-15
    std::vector<LabelPhone> phones;
};
// Label files NAME.lab under dir with their transcripts NAME.txt (UTF-8).
// A label line is "END NAME" or "NAME END" (seconds), or the three-field
// "END COLOUR NAME"; lines before a "#" line (a header), blank lines and
// lines starting with ';' are skipped. Throws std::runtime_error for a line
// it cannot read or a file without a transcript.
std::vector<LabelledUtterance> read_label_dir(const std::string& dir);
// Writes NAME.lab (end times in seconds, "END NAME") and NAME.txt.
void write_label_file(const std::string& dir, const std::string& name, const std::string& latin9_text,
                      const std::vector<LabelPhone>& phones);

}  // namespace brisela::train
