// Fuzz target of pronunciation: the input text is a word handed to the
// installed "wordtosegments_func", whose phone list then goes through
// "syl_boundaries_func"; the text cut at spaces is a phone list of its own for
// "syl_boundaries_func"; and the text is X-SAMPA for "xsampa_to_xquenz_func".
// Every answer must be a list of string vals; all are released. Last, the
// text's first 64 bytes (enough for a sentence, and the target stays fast)
// are a sentence: the test host builds its whole utterance (tokens, words,
// syllables and segments, phrases, post-lexical rules, end tones) and the
// voice's "duration_func" times it with the built-in duration model. Entries
// that are not installed are skipped.
#include <algorithm>
#include <cstring>
#include <string>

#include "core/core.h"
#include "tests/fuzz/fuzz_target.h"
#include "tests/fuzz/language_functions.h"
#include "tools/testhost/host_utterance.h"
#include "tools/testhost/testhost.h"
#include "voice/voice.h"

namespace brisela::fuzz {
namespace {

using namespace core;

constexpr std::size_t kMaxSentenceBytes = 64;

// A new phone list from the space-separated pieces of text.
val* phone_list_of(const std::string& text) {
    val* reversed = nullptr;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t j = text.find(' ', i);
        if (j == std::string::npos) j = text.size();
        if (j > i) reversed = value_pair(value_from_string(text.substr(i, j - i).c_str()), reversed);
        i = j + 1;
    }
    return value_list_reverse(reversed);
}

val* mark_syllables(PhoneFn syl, val* list) {
    if (!syl || !list) return list;
    val* out = syl(list);
    if (out != list) fail("syl_boundaries_func answered another list");
    if (!is_string_list(out)) fail("syl_boundaries_func answered something other than a list of strings");
    return out;
}

}  // namespace

std::vector<Seed> seeds() {
    return {
        {"word", bytes_of("casa")},
        {"accented-word", bytes_of("camio\xF1" "eta")},
        {"exception-word", bytes_of("nuevomexicano")},
        {"phones", bytes_of("pau k a1 - s a pau")},
        {"xsampa", bytes_of("\"ka.sa")},
        {"xsampa-stress", bytes_of("%a.'mi.Go")},
        {"letters-and-digits", bytes_of("h2o-x\xBD" "y")},
        {"long-word", Bytes(300, 'r')},
        {"single", bytes_of("a")},
        {"empty", {}},
        {"marks-only", bytes_of("- - 1 -")},
        {"sentence", bytes_of("\xBF" "Qu\xE9 hora es? Son las 10:30, creo; y llueve.")},
    };
}

}  // namespace brisela::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brisela;
    using namespace brisela::fuzz;
    static ItemFn to_segments = installed_function<ItemFn>("wordtosegments_func", kTypeItemFunc);
    static PhoneFn syl = installed_function<PhoneFn>("syl_boundaries_func", kTypePhoneFunc);
    static XsampaFn xsampa = installed_function<XsampaFn>("xsampa_to_xquenz_func", kTypeXsampaFunc);
    ExactCopy text(data, size, true);

    if (to_segments) {
        testhost::TestUtterance u;
        item* w = u.word(u.token(text.text(), installed_language().record()), text.text());
        val* phones = to_segments(w);
        if (!is_string_list(phones)) fail("wordtosegments_func answered something other than a list of strings");
        core::value_release(mark_syllables(syl, phones));
    }
    core::value_release(mark_syllables(syl, phone_list_of(text.text())));
    if (xsampa) {
        val* phones = xsampa(text.text());
        if (!is_string_list(phones)) fail("xsampa_to_xquenz_func answered something other than a list of strings");
        core::value_release(phones);
    }
    if (to_segments) {
        std::string sentence(text.text(), std::min<std::size_t>(std::strlen(text.text()), kMaxSentenceBytes));
        testhost::TestUtterance u;
        testhost::build_host_utterance(u.get(), sentence.c_str(), installed_language().record());
        core::features_set(u.get()->feats, "zdur_cart",
                           core::value_from_object(kTypeZdurCart, &vox::kBuiltinDurationModel));
        vox::duration_func(u.get());
    }
    return 0;
}
