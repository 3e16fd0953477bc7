// Long texts are spoken sentence by sentence: this cuts a text into the
// pieces that become one utterance each.
//
// A sentence ends after a word whose last mark (closing quotes and brackets
// aside) is '.', '?' or '!' when the next word starts a sentence (a capital,
// a digit, an opening mark or a dash), and at a blank line. A '.' after a
// single letter or after a capitalised word of at most three letters
// ("J.", "Sr.", "Dra.") is taken for an abbreviation. A sentence longer than
// kMaxSentenceBytes is cut after its last comma, semicolon or colon that
// keeps the piece within the limit (else after a word), so that no utterance
// grows without bound.
#include <cctype>
#include <string>
#include <vector>

#include "tools/say/say.h"

namespace brisela::say {

namespace {

constexpr std::size_t kMaxSentenceBytes = 400;

bool is_space(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0xA0; }
// ISO-8859-15 capitals: A-Z, the accented capitals and the four Latin-9 additions.
bool is_capital(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || c == 0xA6 || c == 0xB4 || c == 0xBC ||
           c == 0xBE;
}
bool is_closing(unsigned char c) { return c == '"' || c == '\'' || c == ')' || c == ']' || c == 0xBB; }
bool starts_sentence(unsigned char c) {
    return is_capital(c) || std::isdigit(c) || c == 0xBF || c == 0xA1 || c == '"' || c == '\'' || c == '(' ||
           c == '[' || c == 0xAB || c == '-';
}

// Whether the word (without its final '.') reads as an abbreviation.
bool is_abbreviation(const std::string& word) {
    std::size_t letters = 0;
    for (unsigned char c : word) {
        if (c == '.' || is_closing(c) || c == '(' || c == '"') continue;
        if (std::isdigit(c)) return false;
        ++letters;
    }
    if (letters == 1) return true;
    return letters <= 3 && !word.empty() && is_capital(static_cast<unsigned char>(word[0]));
}

// Whether a sentence ends after this word, given the first byte of the next.
bool ends_sentence(const std::string& word, unsigned char next) {
    std::size_t k = word.size();
    while (k > 0 && is_closing(static_cast<unsigned char>(word[k - 1]))) --k;
    if (k == 0) return false;
    char mark = word[k - 1];
    if (mark != '.' && mark != '?' && mark != '!') return false;
    if (next != 0 && !starts_sentence(next)) return false;
    if (mark == '.' && k >= 2 && word[k - 2] != '.' && is_abbreviation(word.substr(0, k - 1))) return false;
    return true;
}

void add_sentence(std::vector<std::string>& out, std::string sentence) {
    while (sentence.size() > kMaxSentenceBytes) {
        std::size_t cut = std::string::npos;
        for (std::size_t k = kMaxSentenceBytes; k > kMaxSentenceBytes / 4; --k) {
            char c = sentence[k - 1];
            if ((c == ',' || c == ';' || c == ':') && k < sentence.size() && sentence[k] == ' ') {
                cut = k;
                break;
            }
        }
        if (cut == std::string::npos) cut = sentence.rfind(' ', kMaxSentenceBytes);
        if (cut == std::string::npos || cut == 0) cut = kMaxSentenceBytes;
        out.push_back(sentence.substr(0, cut));
        std::size_t rest = cut;
        while (rest < sentence.size() && sentence[rest] == ' ') ++rest;
        sentence = sentence.substr(rest);
    }
    if (!sentence.empty()) out.push_back(sentence);
}

}  // namespace

std::vector<std::string> split_sentences(const std::string& latin9_text) {
    std::vector<std::string> out;
    std::string sentence;
    std::size_t i = 0;
    const std::size_t n = latin9_text.size();
    while (i < n) {
        // A blank line ends the sentence.
        std::size_t newlines = 0;
        while (i < n && is_space(static_cast<unsigned char>(latin9_text[i]))) newlines += latin9_text[i++] == '\n';
        if (newlines >= 2 && !sentence.empty()) {
            add_sentence(out, sentence);
            sentence.clear();
        }
        if (i >= n) break;
        std::size_t start = i;
        while (i < n && !is_space(static_cast<unsigned char>(latin9_text[i]))) ++i;
        std::string word = latin9_text.substr(start, i - start);
        std::size_t next = i;
        while (next < n && is_space(static_cast<unsigned char>(latin9_text[next]))) ++next;
        unsigned char next_byte = next < n ? static_cast<unsigned char>(latin9_text[next]) : 0;
        if (!sentence.empty()) sentence += ' ';
        sentence += word;
        if (ends_sentence(word, next_byte)) {
            add_sentence(out, sentence);
            sentence.clear();
        }
    }
    if (!sentence.empty()) add_sentence(out, sentence);
    return out;
}

}  // namespace brisela::say
