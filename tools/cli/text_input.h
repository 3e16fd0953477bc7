// Text for the text commands: from the command's operands, a file (-f FILE)
// or standard input (--stdin), as UTF-8 or (--latin1) ISO-8859-15, checked
// and converted to the ISO-8859-15 the plug-in reads. A byte sequence that is
// not UTF-8, a character that ISO-8859-15 cannot hold or a NUL byte stops the
// command with its byte offset, or (--replace) becomes a space, counted in
// one warning. Progress is the line a command shows on a terminal while it
// works through a long text sentence by sentence.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tools/cli/command_line.h"

namespace brisela::cli {

// -f/--file FILE and --stdin.
extern const std::vector<Option> kTextSourceOptions;
// --latin1 and --replace.
extern const std::vector<Option> kTextEncodingOptions;
// Both lists, sources first.
std::vector<Option> text_options();

// The command's text as ISO-8859-15: its operands from `first_operand` on,
// joined by single spaces, or the file, or standard input (exactly one of
// them, else a UsageError); a text of nothing but whitespace is a UsageError
// (`empty`, followed by how to give one). A file that cannot be read or a
// fault in the text is a Failure.
std::string read_text(const ParsedArgs& args, std::size_t first_operand = 0, const std::string& empty = "no text");
// The same checks and conversion for bytes the command got otherwise.
std::string decode_text(const ParsedArgs& args, const std::string& bytes);
// Whether the text holds nothing but whitespace.
bool is_blank(const std::string& latin9);

// "PROGRAM: sentence K of N" on standard error while a long text is worked
// through, when standard error is a terminal.
class Progress {
public:
    Progress(const std::string& program, std::size_t total);
    ~Progress();
    void at(std::size_t index);  // 0-based
    void end();                  // ends the line (the destructor does it otherwise)

private:
    std::string program_;
    std::size_t total_;
    bool is_shown_;
};

}  // namespace brisela::cli
