// The token stream: how texts are cut into whitespace, prepunctuation, name
// and postpunctuation; pushback and its position arithmetic; buffer growth;
// the line count; a file source; and string_words.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/core.h"
#include "tools/testhost/alloc_counter.h"

namespace brisela::core {
namespace {

// Every token of a text as "whitespace|prepunctuation|name|postpunctuation",
// taken until the stream is at its end.
std::vector<std::string> tokens_of(const char* text, int max_name_length = -1) {
    token_stream* ts = token_stream_open_text(text);
    // Set after opening but before the first token is read; -1 means names have no length limit.
    ts->max_name_length = max_name_length;
    std::vector<std::string> out;
    // The cap of 100 tokens turns a stream that never reaches its end into a failed comparison
    // instead of an endless loop.
    while (!token_stream_at_end(ts) && out.size() < 100) {
        const char* name = token_stream_next(ts);
        // Starting from a std::string makes each + a concatenation. The parts are copied now
        // because the stream's buffers are reused by the next call.
        out.push_back(std::string(ts->whitespace) + "|" + ts->prepunctuation + "|" + name + "|" +
                      ts->postpunctuation);
    }
    token_stream_close(ts);
    return out;
}

struct TokenCase {
    const char* id;
    const char* text;
    int max_name_length;
    // One entry per token in the four-part form built by tokens_of; an empty list means the stream
    // is at its end straight after opening.
    std::vector<std::string> expected;
    const char* note;
};

// In "word." the name is first collected up to whitespace or a symbol, then its trailing
// postpunctuation is split off, always leaving at least one character: "..." becomes "." and "..".
// With a limit of 3, "abcdef" gives "abc" and pushes "def" back, whereas the lone "," after "abc"
// is attached as postpunctuation.
const TokenCase kTokenCases[] = {
    {"tokens.1", "(palabra)", -1, {"||(|", "||palabra|", "||)|"},
     "a single-character symbol ends every collection, even the prepunctuation"},
    {"tokens.2", "\xA1Hola,", -1, {"||\xA1Hola|,"}, "inverted exclamation mark is in no default set"},
    {"tokens.3", "...", -1, {"||.|.."}, "all postpunctuation: the first character stays"},
    {"tokens.4", "),", -1, {"||)|,"}, "the remainder is all postpunctuation and is appended"},
    {"tokens.5", "(word", -1, {"||(|", "||word|"}, "the remainder is pushed back and is the next token"},
    {"tokens.6", "word.", -1, {"||word|."}, ""},
    {"tokens.7", "  \tword", -1, {"  \t||word|"}, ""},
    {"tokens.8", "a b ", -1, {"||a|", " ||b|", " |||"}, "trailing whitespace needs one more call"},
    {"tokens.9", "a b", -1, {"||a|", " ||b|"}, "at the end right after the last word"},
    {"tokens.10", "\"Hola\"", -1, {"|\"|Hola|\""}, "quotes on both sides"},
    {"tokens.11", "\"", -1, {"||\"|"}, "prepunctuation alone becomes the name"},
    {"tokens.12", "\xBFQu\xE9?", -1, {"||\xBFQu\xE9|?"}, "bytes above 0x7F stay in the name"},
    {"tokens.13", "hola, mundo.", -1, {"||hola|,", " ||mundo|."}, ""},
    {"tokens.14", "", -1, {}, "empty text is at its end at once"},
    {"tokens.15", "'(x", -1, {"|'|(|", "||x|"}, "prepunctuation stops at the symbol"},
    {"tokens.16", "a\xA0" "b\x85" "c", -1, {"||a|", "\xA0||b|", "\x85||c|"}, "A0 and 85 are whitespace"},
    {"tokens.17", "abcdef", 3, {"||abc|", "||def|"}, "a cut name: the rest is pushed back"},
    {"tokens.18", "abc,", 3, {"||abc|,"}, "a cut name followed by postpunctuation only"},
    {"tokens.19", "\"'`", 2, {"||\"|'`"},
     "prepunctuation moved into the name up to the maximum; the rest is pushed back and read as remainder"},
    {"tokens.20", "{[]}", -1, {"||{|", "||[|", "||]|", "||}|"}, "each symbol alone"},
};

class TokenCases : public testing::TestWithParam<TokenCase> {};

TEST_P(TokenCases, CutsAsExpected) {
    const TokenCase& c = GetParam();
    EXPECT_EQ(tokens_of(c.text, c.max_name_length), c.expected) << c.id << " \"" << c.text << "\" " << c.note;
}

INSTANTIATE_TEST_SUITE_P(Default, TokenCases, testing::ValuesIn(kTokenCases),
                         [](const testing::TestParamInfo<TokenCase>& row) {
                             std::string id = row.param.id;
                             // The dot in an id such as "tokens.1" is not allowed in a test name.
                             for (char& ch : id) if (ch == '.') ch = '_';
                             return id;
                         });

TEST(TokenStream, NewStreamHasTheInitialValues) {
    // A stream made this way has no source yet, so both file and text are null and nothing has
    // been read ahead.
    token_stream* ts = token_stream_new();
    EXPECT_EQ(ts->file, nullptr);
    EXPECT_EQ(ts->text, nullptr);
    EXPECT_EQ(ts->pushback, nullptr);
    EXPECT_EQ(ts->position, 0);
    EXPECT_EQ(ts->line, 0);
    EXPECT_EQ(ts->current, 0);
    EXPECT_EQ(ts->max_name_length, -1);
    for (std::int32_t capacity : {ts->whitespace_capacity, ts->prepunctuation_capacity, ts->name_capacity,
                                  ts->postpunctuation_capacity, ts->remainder_capacity})
        EXPECT_EQ(capacity, 256);
    EXPECT_EQ(std::string(ts->whitespace_set), std::string(" \t\n\v\f\r\x85\xA0"));
    EXPECT_STREQ(ts->single_char_symbols, "(){}[]");
    EXPECT_STREQ(ts->prepunctuation_set, "\"'`({[");
    EXPECT_STREQ(ts->postpunctuation_set, "\"'`.,:;!?(){}[]");
    // -1 stands for the end of the input and takes up no bytes, which keeps it out of the position
    // arithmetic.
    EXPECT_EQ(ts->char_size(-1), 0);
    EXPECT_EQ(ts->char_size(0xF1), 1);
    int length = 0;
    EXPECT_EQ(ts->decode("\xF1", &length), 0xF1);  // bytes are 0-255, not negative
    EXPECT_EQ(length, 1);
    token_stream_close(ts);
}

TEST(TokenStream, TokenStartIsTheOffsetOfTheFirstByteAfterTheWhitespace) {
    token_stream* ts = token_stream_open_text("  \tword (x");
    EXPECT_STREQ(token_stream_next(ts), "word");
    // Two spaces and a tab occupy offsets 0 to 2, so "word" starts at 3.
    EXPECT_EQ(ts->token_start, 3);
    EXPECT_STREQ(token_stream_next(ts), "(");
    // "word" covers offsets 3 to 6 and the space 7, which puts the bracket at 8.
    EXPECT_EQ(ts->token_start, 8);
    EXPECT_STREQ(token_stream_next(ts), "x");
    EXPECT_EQ(ts->token_start, 9);  // the pushed-back word counts from its own first byte
    EXPECT_EQ(token_stream_at_end(ts), 1);
    EXPECT_STREQ(token_stream_next(ts), "");  // reading past the end keeps giving the empty name
    EXPECT_EQ(token_stream_at_end(ts), 1);
    token_stream_close(ts);
}

TEST(TokenStream, LineCountRisesWithEachLineFeed) {
    token_stream* ts = token_stream_open_text("uno\ndos\n\ntres");
    // Opening has already read the 'u' ahead, and only line feeds raise the count.
    EXPECT_EQ(ts->line, 0);
    token_stream_next(ts);
    EXPECT_EQ(ts->line, 1);  // the look-ahead is the line feed after "uno"
    token_stream_next(ts);
    token_stream_next(ts);
    // The second call stops with the feed after "dos" as look-ahead, giving 2. The third reads the
    // blank line's feed as whitespace, giving 3.
    EXPECT_EQ(ts->line, 3);
    token_stream_close(ts);
}

TEST(TokenStream, PushBackMovesThePositionBackAndReadsTheTextFirst) {
    token_stream* ts = token_stream_open_text("xyz");
    ASSERT_EQ(ts->current, 'x');
    // The first byte is read into current on opening, so the position is already 1 before any
    // token is taken.
    ASSERT_EQ(ts->position, 1);
    token_stream_push_back(ts, "ab");
    EXPECT_EQ(ts->current, 'a');
    // After the push, 'a' is current while "b" and the displaced 'x' wait in the pushback. Those 2
    // bytes are taken off the position: 1 - 2 = -1. A negative position is therefore valid until
    // they have been read again.
    EXPECT_EQ(ts->position, 1 - ((2 - 1) + 1));
    ASSERT_NE(ts->pushback, nullptr);
    // The copy is bounded by pushback_length, so the check does not count on a terminator.
    EXPECT_EQ(std::string(ts->pushback, ts->pushback_length), "bx");
    EXPECT_STREQ(token_stream_next(ts), "abxyz");
    // From -1, reading b, x, y and z brings the position to 3, the length of the original text.
    EXPECT_EQ(ts->position, 3);  // back where the text ends
    EXPECT_EQ(ts->pushback, nullptr);  // freed once read
    token_stream_close(ts);
}

TEST(TokenStream, PushBackStacksOnAnUnreadPushback) {
    token_stream* ts = token_stream_open_text("z");
    token_stream_push_back(ts, "b");
    // The first push leaves 'b' current and "z" waiting. The second displaces 'b' in front of "z",
    // so the text pushed last is read first.
    token_stream_push_back(ts, "a");
    EXPECT_EQ(std::string(ts->pushback, ts->pushback_length), "bz");
    EXPECT_STREQ(token_stream_next(ts), "abz");
    token_stream_close(ts);
}

TEST(TokenStream, PushBackOfOneCharacterAtTheEndBuffersNothing) {
    token_stream* ts = token_stream_open_text("");
    ASSERT_EQ(token_stream_at_end(ts), 1);
    token_stream_push_back(ts, "");  // nothing at all
    EXPECT_EQ(token_stream_at_end(ts), 1);
    token_stream_push_back(ts, "q");
    // 'q' goes straight into current. It has no further bytes to store, and the end mark it
    // replaces is not a character to save.
    EXPECT_EQ(ts->pushback, nullptr);
    EXPECT_EQ(ts->current, 'q');
    // Nothing waits behind current, so nothing is subtracted.
    EXPECT_EQ(ts->position, 0);
    EXPECT_STREQ(token_stream_next(ts), "q");
    EXPECT_EQ(token_stream_at_end(ts), 1);
    token_stream_close(ts);
}

TEST(TokenStream, LongWordIsReturnedWholeAndTheBufferGrowsByAFifthPlusOne) {
    const std::string word(1000, 'x');
    // The concatenated string is destroyed when this statement ends, so the reads below depend on
    // the stream having its own copy of the text.
    token_stream* ts = token_stream_open_text((word + " y").c_str());
    EXPECT_EQ(token_stream_next(ts), word);
    // 256 -> 308 -> 370 -> 445 -> 535 -> 643 -> 772 -> 927 -> 1113
    EXPECT_EQ(ts->name_capacity, 1113);
    EXPECT_STREQ(token_stream_next(ts), "y");
    token_stream_close(ts);

    // One byte more than the initial capacity of 256, which forces exactly one growth step: 256 +
    // 51 + 1 = 308.
    const std::string spaces(257, ' ');
    ts = token_stream_open_text((spaces + "z").c_str());
    EXPECT_STREQ(token_stream_next(ts), "z");
    EXPECT_EQ(ts->whitespace, spaces);
    EXPECT_EQ(ts->whitespace_capacity, 308);  // grown to c + c/5 + 1 for 257 bytes
    token_stream_close(ts);
}

TEST(TokenStream, GrowthIsRaisedToTheNeededSizeWhenAFifthIsTooLittle) {
    token_stream* ts = token_stream_open_text("");
    const std::string big(400, 'p');
    // The character sets are plain fields that can be replaced between opening and reading; an
    // empty set switches its rule off.
    ts->prepunctuation_set = "";
    ts->single_char_symbols = "";
    token_stream_push_back(ts, big.c_str());  // a pushed-back run is read whole
    EXPECT_EQ(token_stream_next(ts), big);
    token_stream_close(ts);

    // The run of dots is first collected as part of the name and then split off as
    // postpunctuation, leaving "a".
    ts = token_stream_open_text(("a" + std::string(400, '.')).c_str());
    EXPECT_STREQ(token_stream_next(ts), "a");
    EXPECT_EQ(ts->postpunctuation, std::string(400, '.'));
    // The capacity goes directly to the needed size; repeated steps of a fifth would have ended at
    // 445.
    EXPECT_EQ(ts->postpunctuation_capacity, 400);  // 256 + 51 + 1 = 308 is too little
    token_stream_close(ts);
}

TEST(TokenStream, FileSourceReadsBytesUntilTheEnd) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fputs("uno dos,\n\xF1u ", f);
    // Without the rewind the stream would start at the end of what was just written, and C
    // requires a repositioning between writing and reading the same file.
    std::rewind(f);
    token_stream* ts = token_stream_open_file(f);
    EXPECT_STREQ(token_stream_next(ts), "uno");
    EXPECT_STREQ(token_stream_next(ts), "dos");
    EXPECT_STREQ(ts->postpunctuation, ",");
    EXPECT_STREQ(token_stream_next(ts), "\xF1u");
    EXPECT_EQ(ts->line, 1);
    // The trailing space keeps the stream from being at its end after the last word, so one more
    // call consumes it and returns an empty name.
    EXPECT_STREQ(token_stream_next(ts), "");
    EXPECT_EQ(token_stream_at_end(ts), 1);
    token_stream_close(ts);  // closes the file
}

TEST(TokenStream, TypicalTokensNeedNoAllocation) {
    token_stream* ts = token_stream_open_text("  El 3 de mayo, (dijo) \xA1hola! ...");
    // Taken after opening, so the blocks for the stream itself are not counted.
    const std::uint64_t before = testhost::allocation_count();
    int count = 0;
    while (!token_stream_at_end(ts)) {
        token_stream_next(ts);
        ++count;
    }
    // Only the word pushed back after the opening bracket takes a block.
    EXPECT_EQ(testhost::allocation_count() - before, 1u);
    // The nine are El, 3, de, mayo, (, dijo, ), \xA1hola and the dots. Commas and other
    // postpunctuation belong to their word, and no trailing whitespace adds an empty token.
    EXPECT_EQ(count, 9);
    token_stream_close(ts);
}

std::vector<std::string> strings_of(val* list) {
    std::vector<std::string> out;
    for (val* c = list; c != nullptr; c = value_tail(c)) out.push_back(value_as_string(value_head(c)));
    return out;
}

struct WordsCase {
    const char* id;
    const char* text;
    std::vector<std::string> expected;
    const char* note;
};

// Brackets and full stops stay attached, unlike with the default sets. Trailing whitespace adds no
// empty word here, although the raw stream returns an empty name for it.
const WordsCase kWordsCases[] = {
    {"words.1", "  uno  dos\ttres\n", {"uno", "dos", "tres"}, ""},
    {"words.2", "(a) b.", {"(a)", "b."}, "no punctuation or symbol sets"},
    {"words.3", "", {}, "empty text"},
    {"words.4", "   ", {}, "whitespace only"},
    {"words.5", "ni\xF1o\xA0" "a\xF1o", {"ni\xF1o", "a\xF1o"}, "A0 separates"},
};

class WordsCases : public testing::TestWithParam<WordsCase> {};

TEST_P(WordsCases, SplitAtWhitespace) {
    const WordsCase& c = GetParam();
    val* words = string_words(c.text);
    EXPECT_EQ(strings_of(words), c.expected) << c.id << " \"" << c.text << "\" " << c.note;
    // The list belongs to the caller. The strings compared above are copies, so it can be released
    // here.
    value_release(words);
}

INSTANTIATE_TEST_SUITE_P(Default, WordsCases, testing::ValuesIn(kWordsCases),
                         [](const testing::TestParamInfo<WordsCase>& row) {
                             std::string id = row.param.id;
                             for (char& ch : id) if (ch == '.') ch = '_';
                             return id;
                         });

TEST(StringWords, LongWordsComeBackWhole) {
    // 300 bytes exceed the initial name capacity of 256, so the buffer has to grow. The short
    // second word then reuses the stream, and the first must still be intact in the list.
    const std::string a(300, 'a'), b(5, 'b');
    val* words = string_words((a + " " + b).c_str());
    EXPECT_EQ(strings_of(words), (std::vector<std::string>{a, b}));
    value_release(words);
}

}  // namespace
}  // namespace brisela::core
