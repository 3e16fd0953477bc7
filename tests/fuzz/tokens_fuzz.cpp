// Fuzz target of the token stream: the input (after one flag byte) is a text,
// read token by token until the stream's end from an in-memory copy or as a
// file, with a chosen maximum name length and the stream's own or the
// language's sets, one token pushed back and read again; then the same text
// through string_words. Every buffer must hold its text within its capacity,
// a name must respect the maximum, and the stream must get to its end.
//
//   byte 0  bits 0-2: max name length (-1, 0, 1, 2, 3, 8, 50, 1000)
//           bit 3: the language's sets; bit 4: a file source; bit 5: push back
//           the first name; bit 6: no single-character symbols
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "boundary/boundary.h"
#include "core/core.h"
#include "tests/fuzz/fuzz_target.h"
#include "tools/testhost/host_os.h"
#include "tools/testhost/testhost.h"

namespace brisela::fuzz {
namespace {

using namespace core;

constexpr std::int32_t kMaxNameLengths[8] = {-1, 0, 1, 2, 3, 8, 50, 1000};

void check_buffer(const char* text, std::int32_t capacity, const char* what) {
    if (!text) fail(what);
    if (std::strlen(text) > static_cast<std::size_t>(capacity)) fail(what);
}

void check_stream(const token_stream* ts, const char* name) {
    if (name != ts->name) fail("token_stream_next answered something other than its name buffer");
    check_buffer(ts->whitespace, ts->whitespace_capacity, "whitespace buffer over its capacity");
    check_buffer(ts->prepunctuation, ts->prepunctuation_capacity, "prepunctuation buffer over its capacity");
    check_buffer(ts->name, ts->name_capacity, "name buffer over its capacity");
    check_buffer(ts->postpunctuation, ts->postpunctuation_capacity, "postpunctuation buffer over its capacity");
    check_buffer(ts->remainder, ts->remainder_capacity, "remainder buffer over its capacity");
    if (ts->max_name_length > 0 && std::strlen(name) > static_cast<std::size_t>(ts->max_name_length))
        fail("a name longer than the maximum name length");
}

const language* language_record() {
    static testhost::Language lang(&boundary::kLanguageData);
    return lang.record();
}

}  // namespace

std::vector<Seed> seeds() {
    return {
        {"words", concat({0}, bytes_of("Hola, \xA1" "qu\xE9 tal? (bien) ..."))},
        {"language-sets", concat({8}, bytes_of("\xBF" "D\xF3nde?\xA0 est\xE1s;  \t\n\"all\xED\"."))},
        {"short-names", concat({2 | 32}, bytes_of("abcdefgh ((x)), ...!? a"))},
        {"file-source", concat({16 | 5}, bytes_of("uno dos\ntres\r\ncuatro "))},
        {"only-punctuation", concat({3}, bytes_of("\"'`({[ ]})\"... ,,,"))},
        {"long-word", concat({6 | 64}, Bytes(700, 'a'))},
        {"empty", {1}},
        {"trailing-space", concat({7}, bytes_of("fin   "))},
    };
}

// A read-only stream over the bytes: a memory stream on POSIX; Windows has
// none, so the bytes go through a scratch file that is gone once the stream
// is closed.
std::FILE* open_memory_file(const std::uint8_t* bytes, std::size_t size_bytes) {
#ifdef _WIN32
    // "D": the C runtime deletes the file when the stream closes.
    std::string path = (std::filesystem::temp_directory_path() /
                        ("tokens_fuzz." + std::to_string(testhost::process_id()))).string();
    std::FILE* f = std::fopen(path.c_str(), "w+bD");
    if (!f) return nullptr;
    if (std::fwrite(bytes, 1, size_bytes, f) != size_bytes) {
        std::fclose(f);
        return nullptr;
    }
    std::rewind(f);
    return f;
#else
    return fmemopen(const_cast<std::uint8_t*>(bytes), size_bytes, "rb");
#endif
}

}  // namespace brisela::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brisela;
    using namespace brisela::fuzz;
    Choices in(data, size);
    std::uint8_t flags = in.u8();
    ExactCopy text(in.rest(), in.rest_bytes(), true);  // the NUL ends the text at any zero byte

    std::FILE* file = nullptr;
    core::token_stream* ts = nullptr;
    if (flags & 16) {
        file = open_memory_file(text.data(), text.size_bytes() ? text.size_bytes() : 1);
        if (!file) return 0;
        ts = core::token_stream_open_file(file);
    } else {
        ts = core::token_stream_open_text(text.text());
    }
    ts->max_name_length = kMaxNameLengths[flags & 7];
    if (flags & 8) {
        features* f = language_record()->feats;
        ts->whitespace_set = core::features_get_string(f, "text_whitespace");
        ts->prepunctuation_set = core::features_get_string(f, "text_prepunctuation");
        ts->postpunctuation_set = core::features_get_string(f, "text_postpunctuation");
        ts->single_char_symbols = core::features_get_string(f, "text_singlecharsymbols");
    }
    if (flags & 64) ts->single_char_symbols = "";

    // Every call reads at least one character unless the stream is at its end;
    // a pushed-back name is read twice.
    const std::size_t max_calls = 2 * (text.size_bytes() + 2);
    std::size_t calls = 0;
    bool pushed = false;
    while (!core::token_stream_at_end(ts)) {
        if (++calls > max_calls) fail("the token stream does not get to its end");
        const char* name = core::token_stream_next(ts);
        check_stream(ts, name);
        if ((flags & 32) && !pushed && name[0]) {
            pushed = true;
            Bytes copy(name, name + std::strlen(name) + 1);
            core::token_stream_push_back(ts, reinterpret_cast<const char*>(copy.data()));
        }
    }
    // Past the end, a call answers an empty name.
    if (core::token_stream_next(ts)[0] != '\0') fail("a name past the end of the stream");
    core::token_stream_close(ts);  // closes the file source

    val* words = core::string_words(text.text());
    for (val* c = words; c; c = core::value_tail(c))
        if (core::value_as_string(core::value_head(c))[0] == '\0') fail("string_words gave an empty word");
    core::value_release(words);
    return 0;
}
