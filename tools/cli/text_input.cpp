// Reading and checking the text of a text command.
#include "tools/cli/text_input.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include "tools/brisela/latin9.h"

namespace brisela::cli {
namespace {

// More sentences than this show the progress line.
constexpr std::size_t kProgressSentences = 3;

// Every byte of a stream, read in blocks; false when a read failed.
bool read_stream(std::FILE* f, std::string* out) {
    char buf[1 << 16];
    // fread answers 0 both at the end and on an error; the error flag tells them apart. Blocks
    // read before an error stay in out.
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out->append(buf, n);
    return !std::ferror(f);
}

bool is_terminal(std::FILE* f) {
#ifdef _WIN32
    return ::_isatty(::_fileno(f)) != 0;
#else
    return ::isatty(::fileno(f)) != 0;
#endif
}

}  // namespace

// read_text looks these up by their long names, so a rename here has to be made there too.
const std::vector<Option> kTextSourceOptions = {
    {"file", 'f', "FILE", "read the text from FILE"},
    {"stdin", 0, nullptr, "read the text from standard input"},
};
const std::vector<Option> kTextEncodingOptions = {
    {"latin1", 0, nullptr, "the text is ISO-8859-15 (Latin-9), not UTF-8"},
    {"replace", 0, nullptr, "put a space for each byte that is not UTF-8 or character ISO-8859-15 lacks"},
};

std::vector<Option> text_options() {
    std::vector<Option> all = kTextSourceOptions;
    all.insert(all.end(), kTextEncodingOptions.begin(), kTextEncodingOptions.end());
    return all;
}

// Expects single-byte text, where 0xA0 is the no-break space. In UTF-8 that byte can be part of
// another character, so the check belongs after decode_text. An empty text counts as blank.
bool is_blank(const std::string& latin9) {
    for (char c : latin9)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f' && c != '\xA0') return false;
    return true;
}

std::string decode_text(const ParsedArgs& args, const std::string& bytes) {
    tools::Latin9Conversion c = tools::to_latin9_checked(bytes, args.has("latin1"), args.has("replace"));
    if (!c.is_ok) throw Failure(c.error + " (--replace puts a space instead)");
    // The warning goes to standard error, so it does not mix with a result on standard output.
    if (c.replaced_count > 0)
        std::fprintf(stderr, "%s: warning: %zu %s replaced by spaces\n", args.syntax().program.c_str(),
                     c.replaced_count, c.replaced_count == 1 ? "byte or character" : "bytes or characters");
    return c.latin9;
}

// Operands before first_operand belong to the command and are not text. The bytes come from one
// source, are converted, and only then tested for blankness, so a text that --replace reduced to
// spaces is refused as well.
std::string read_text(const ParsedArgs& args, std::size_t first_operand, const std::string& empty) {
    const bool has_file = args.has("file"), has_stdin = args.has("stdin");
    const bool has_operands = args.operands().size() > first_operand;
    // The flags add up as 0 or 1: "-f a.txt hola" makes 2 and is refused. With none the sum is 0,
    // the text stays empty and the blank check below reports it.
    if (int(has_file) + int(has_stdin) + int(has_operands) > 1)
        throw UsageError("give the text once: TEXT, -f FILE or --stdin");
    std::string bytes;
    if (has_file) {
        const std::string path = args.value("file");
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) throw Failure("cannot read " + path + ": " + std::strerror(errno));
        errno = 0;
        const bool is_read = read_stream(f, &bytes);
        // Saved before fclose, which may change errno.
        const int error = errno;
        std::fclose(f);
        if (!is_read) throw Failure("cannot read " + path + ": " + std::strerror(error ? error : EIO));
    } else if (has_stdin) {
#ifdef _WIN32
        ::_setmode(::_fileno(stdin), _O_BINARY);  // the bytes as they are, CR and all
#endif
        errno = 0;
        if (!read_stream(stdin, &bytes))
            throw Failure(std::string("cannot read standard input: ") + std::strerror(errno ? errno : EIO));
    } else {
        // Operands are joined with one space, so "hola" and "mundo" give "hola mundo"; spacing
        // between them in the shell is not kept.
        for (std::size_t k = first_operand; k < args.operands().size(); ++k)
            bytes += (k > first_operand ? " " : "") + args.operands()[k];
    }
    std::string latin9 = decode_text(args, bytes);
    if (is_blank(latin9)) throw UsageError(empty + ": give TEXT, -f FILE or --stdin");
    return latin9;
}

// The line appears from 4 sentences on, and only on a terminal, so a log file does not fill with
// carriage returns.
Progress::Progress(const std::string& program, std::size_t total)
    : program_(program), total_(total), is_shown_(total > kProgressSentences && is_terminal(stderr)) {}

Progress::~Progress() { end(); }

// Ends the progress line so that the next message starts on a new one. Clearing the flag makes a
// second call, such as the destructor's, do nothing, and silences at() from then on.
void Progress::end() {
    if (is_shown_) std::fprintf(stderr, "\n");
    is_shown_ = false;
}

void Progress::at(std::size_t index) {
    // The carriage return writes over the previous count. index starts at 0, so index 0 of 5 shows
    // as "sentence 1 of 5".
    if (is_shown_) std::fprintf(stderr, "\r%s: sentence %zu of %zu", program_.c_str(), index + 1, total_);
}

}  // namespace brisela::cli
