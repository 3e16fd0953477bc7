// Fuzz target of text normalisation: the input is one token (its name, its
// "punc" and "prepunctuation", a say-as request, neighbouring tokens) or a
// whole text cut into tokens by the test host's tokenizer; every token is
// handed to the installed "tokentowords_func" in order, as the host does, so
// that what a call writes on a token is read by the next. Each answer must be
// a list of string vals; it is released.
//
//   byte 0   bits 0-3: say-as kind (none, or a row of kSayAs; 15: the text of field 6)
//            bit 4: a token before; bit 5: a token after; bit 6: the tokens
//            say "language_code" "es-US"; bit 7: the host's tokenizer on
//            field 1 instead
//   1 ...    fields separated by zero bytes: name, punc, interpret-as-format,
//            the name before, the name after, interpret-as, prepunctuation
#include <string>

#include "core/core.h"
#include "tests/fuzz/fuzz_target.h"
#include "tests/fuzz/language_functions.h"
#include "tools/testhost/host_tokens.h"
#include "tools/testhost/testhost.h"

namespace brisela::fuzz {
namespace {

using namespace core;

const char* const kSayAs[15] = {nullptr,  "characters", "number", "cardinal", "ordinal",
                                "digits", "fraction",   "time",   "date",     "characters",
                                "date",   "telephone",  "",       "number",   "date"};

std::vector<std::string> fields_of(Choices& in, std::size_t count) {
    std::vector<std::string> f(count);
    std::size_t k = 0;
    while (in.rest_bytes() > 0 && k < count) {
        std::uint8_t b = in.u8();
        if (b == 0) {
            ++k;
        } else {
            f[k].push_back(static_cast<char>(b));
        }
    }
    return f;
}

void call(ItemFn fn, item* token) {
    val* words = fn(token);
    if (!is_string_list(words)) fail("tokentowords_func answered something other than a list of strings");
    value_release(words);
}

}  // namespace

std::vector<Seed> seeds() {
    auto input = [](std::uint8_t flags, std::initializer_list<std::string> fields) {
        Bytes b{flags};
        bool first = true;
        for (const std::string& f : fields) {
            if (!first) b.push_back(0);
            first = false;
            b.insert(b.end(), f.begin(), f.end());
        }
        return b;
    };
    return {
        {"number", input(0, {"1234567", ""})},
        {"money", input(0, {"12,50\xA4", "."})},
        {"date", input(0, {"12/10/1492", ""})},
        {"time", input(32, {"10:30", "", "", "", "horas"})},
        {"abbreviation", input(16, {"Sr.", "", "", "el"})},
        {"say-as-characters", input(1, {"ABC\xD1", ""})},
        {"say-as-glyphs", input(9, {"a.b-c", "", "glyphs"})},
        {"say-as-date-format", input(10, {"10-12-2024", "", "dmy"})},
        {"say-as-roman-ordinal", input(4, {"XIV", ""})},
        {"say-as-fraction", input(6, {"3/4", ""})},
        {"say-as-other", input(15, {"hola", "", "", "", "", "address"})},
        {"question", input(0, {"verdad?^", "?"})},
        {"opening-question", input(32, {"Vienes", "", "", "", "hoy?", "", "\xBF"})},
        {"host-text", input(128, {"\xBF" "Cu\xE1nto cuesta? 3,5 \xA4, el 12/10/1492 a las 10:30h. 1\xBA IV"})},
        {"us-number", input(64 | 16, {"1,234.5", "", "", "son"})},
        {"long-number", input(0, {std::string(400, '9'), ""})},
        {"symbols", input(0, {"%&@#*+=<>", ""})},
    };
}

}  // namespace brisela::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brisela;
    using namespace brisela::fuzz;
    static ItemFn fn = installed_function<ItemFn>("tokentowords_func", kTypeItemFunc);
    if (!fn) return 0;
    language* lang = installed_language().record();

    Choices in(data, size);
    std::uint8_t flags = in.u8();
    std::vector<std::string> f = fields_of(in, 7);
    testhost::TestUtterance u;

    if (flags & 128) {
        testhost::append_tokens(u.get(), f[0].c_str(), lang);
        if (relation* r = testhost::relation_of(u.get(), "Token"))
            for (item* t = r->head; t; t = t->next) {
                if (flags & 64) core::item_feature_set_string(t, "language_code", "es-US");
                call(fn, t);
            }
        return 0;
    }

    auto token = [&](const std::string& name, const std::string& punc) {
        item* t = u.token(name.c_str(), lang);
        core::item_feature_set_string(t, "punc", punc.c_str());
        if (flags & 64) core::item_feature_set_string(t, "language_code", "es-US");
        return t;
    };
    if (flags & 16) token(f[3], "");
    item* t = token(f[0], f[1]);
    if (flags & 32) token(f[4], "");
    int kind = flags & 15;
    const char* say_as = kind == 15 ? f[5].c_str() : kSayAs[kind];
    if (say_as) core::item_feature_set_string(t, "interpret-as", say_as);
    if (kind == 9 || kind == 10 || !f[2].empty()) core::item_feature_set_string(t, "interpret-as-format", f[2].c_str());
    if (!f[6].empty()) core::item_feature_set_string(t, "prepunctuation", f[6].c_str());
    for (item* k = testhost::relation_of(u.get(), "Token")->head; k; k = k->next) call(fn, k);
    return 0;
}
