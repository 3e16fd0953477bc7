// record-outputs: asks a plug-in, loaded by path, for its front-end outputs on
// every word of Debian's Spanish word list (/usr/share/dict/spanish, package
// wspanish) and every token of Debian's Spanish fortunes
// (/usr/share/games/fortunes/es, package fortunes-es), and writes them with
// their inputs as one gzip-compressed recording (see recording.h).
//
//   record-outputs PLUGIN OUT.gz [NOTE...]
//
// The notes are written into the file as "#" lines.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/core.h"
#include "tools/brisela/latin9.h"
#include "tools/record-outputs/recording.h"
#include "tools/testhost/fortunes.h"
#include "tools/testhost/host_tokens.h"

namespace {

using namespace brisela;

constexpr char kWordList[] = "/usr/share/dict/spanish";
using testhost::kFortuneDir;

std::vector<std::string> read_words() {
    std::vector<std::string> words;
    std::ifstream in(kWordList);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty()) words.push_back(tools::utf8_to_latin9(line));
    }
    return words;
}

// Every *.fortunes file in name order, one fortune per text (a "%" line ends one).
std::vector<std::string> read_fortunes() {
    return testhost::split_fortunes(tools::utf8_to_latin9(testhost::fortune_bytes(kFortuneDir)));
}

// The tokens of a text as the test host's tokenizer cuts them.
tools::RecordedUtterance tokens_of(const std::string& text, language* lang) {
    tools::RecordedUtterance u;
    testhost::TestUtterance utt;
    testhost::append_tokens(utt.get(), text.c_str(), lang);
    relation* r = testhost::relation_of(utt.get(), "Token");
    for (item* i = r ? r->head : nullptr; i; i = i->next) {
        tools::RecordedToken t;
        t.name = core::item_feature_string(i, "name");
        t.punc = core::item_feature_string(i, "punc");
        t.has_prepunctuation = core::item_feature_has(i, "prepunctuation") != 0;
        if (t.has_prepunctuation) t.prepunctuation = core::item_feature_string(i, "prepunctuation");
        u.tokens.push_back(std::move(t));
    }
    return u;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: record-outputs PLUGIN OUT.gz [NOTE...]\n");
        return 2;
    }
    tools::FrontEnd front_end(argv[1]);
    if (!front_end.ok()) {
        std::fprintf(stderr, "record-outputs: %s\n", front_end.error().c_str());
        return 1;
    }
    const std::vector<std::string> words = read_words();
    const std::vector<std::string> fortunes = read_fortunes();
    if (words.empty() || fortunes.empty()) {
        std::fprintf(stderr, "record-outputs: %s or %s is missing (scripts/setup-bench.sh installs them)\n", kWordList,
                     kFortuneDir);
        return 1;
    }

    tools::Recording r;
    for (int k = 3; k < argc; ++k) r.notes.push_back(argv[k]);
    r.notes.push_back(std::to_string(words.size()) + " words of " + kWordList + ", " + std::to_string(fortunes.size()) +
                      " fortunes of " + kFortuneDir);
    const std::vector<std::string> phones = front_end.phones_of_words(words);
    std::map<std::string, std::string> known;
    for (std::size_t k = 0; k < words.size(); ++k) {
        r.words.push_back({words[k], phones[k]});
        known.emplace(words[k], phones[k]);
    }

    // The tokens are cut with the language's own "text_" sets.
    language* lang = front_end.language_record();
    std::size_t token_count = 0;
    for (const std::string& f : fortunes) {
        tools::RecordedUtterance u = tokens_of(f, lang);
        std::vector<tools::RecordedPhones> word_phones;
        front_end.run_tokens(u, word_phones);
        u.whole_hash = front_end.whole_utterance_hash(u);
        for (const tools::RecordedPhones& w : word_phones) {
            auto [at, is_new] = known.emplace(w.word, w.phones);
            if (is_new) {
                r.token_words.push_back(w);
            } else if (at->second != w.phones) {
                std::fprintf(stderr, "record-outputs: the word \"%s\" has two phone lists\n", w.word.c_str());
                return 1;
            }
        }
        token_count += u.tokens.size();
        r.utterances.push_back(std::move(u));
    }
    r.notes.push_back(std::to_string(token_count) + " tokens, " + std::to_string(r.token_words.size()) +
                      " words of the tokens outside the word list");
    std::string error;
    if (!tools::write_recording(argv[2], r, error)) {
        std::fprintf(stderr, "record-outputs: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
