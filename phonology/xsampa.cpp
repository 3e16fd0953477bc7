// X-SAMPA to phones, in six steps: each symbol is written in brackets with
// the suffixes that matter (`xsampa_bracket`); the rewrite rules map bracketed
// symbols to phones; stress digits move onto the next vowel
// (`stress_digit_move`); syllable marks with no vowel after them go
// (`syllable_mark_cleanup`); the text is split into a phone list; and the
// list is syllabified, keeping the marks already there.
#include <cstring>

#include "core/core.h"
#include "data/xsampa_tables.h"
#include "phonology/phonology.h"

namespace brisela::phonology {
using namespace core;

namespace {

constexpr std::size_t kRuleOutputBytesPerByte = 10;
constexpr std::size_t kRuleOutputExtraBytes = 7;

bool has_prefix(const char* text, const char* prefix) {
    return text[0] == prefix[0] && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool in_list(const char* text, const char* const* names) {
    for (; *names; ++names)
        if (std::strcmp(text, *names) == 0) return true;
    return false;
}

bool has_stress_record(const stress_info* stress) { return stress && stress[0].level != 0; }

bool is_stress_digit(char c, const stress_info* stress) {
    for (const stress_info* s = stress; s && s->level != 0; ++s)
        if (s->level > 0 && s->level <= 9 && c == static_cast<char>('0' + s->level)) return true;
    return false;
}

bool is_lower(char c) { return c >= 'a' && c <= 'z'; }

// Whether the run text[start..end) is one of the vowel names.
bool run_is_vowel(const char* text, std::size_t start, std::size_t end, const char* const* vowels) {
    for (; *vowels; ++vowels)
        if (std::strlen(*vowels) == end - start && std::memcmp(*vowels, text + start, end - start) == 0) return true;
    return false;
}

void erase_at(char* text, std::size_t at) { std::memmove(text + at, text + at + 1, std::strlen(text + at + 1) + 1); }

// Suffix reading after a symbol of class c: the suffixes found (each once),
// then the kept ones and the tone marks, each group in table order.
std::size_t append_suffixes(text_buffer* out, const char* rest, int symbol_class, const stress_info* stress) {
    bool found[data::kXsampaSuffixCount] = {};
    std::size_t consumed = 0;
    for (;;) {
        int hit = -1;
        for (int k = 0; k < data::kXsampaSuffixCount; ++k) {
            if (has_prefix(rest + consumed, data::kXsampaSuffixes[k].text)) {
                hit = k;
                break;
            }
        }
        if (hit < 0) break;
        found[hit] = true;
        consumed += std::strlen(data::kXsampaSuffixes[hit].text);
    }
    for (int k = 0; k < data::kXsampaSuffixCount; ++k) {
        const data::XsampaSuffix& s = data::kXsampaSuffixes[k];
        if (found[k] && (s.mask & symbol_class) && in_list(s.text, data::kXsampaKeptSuffixes))
            text_buffer_append_string(out, s.text);
    }
    if (has_stress_record(stress)) {
        for (int k = 0; k < data::kXsampaSuffixCount; ++k) {
            const data::XsampaSuffix& s = data::kXsampaSuffixes[k];
            if (found[k] && (s.mask & symbol_class) && in_list(s.text, data::kXsampaToneMarks)) {
                text_buffer_append_string(out, "[");
                text_buffer_append_string(out, s.text);
                text_buffer_append_string(out, "]");
            }
        }
    }
    return consumed;
}

}  // namespace

const rewrite_rule* xsampa_rules() { return data::kXsampaRules; }
const rewrite_rule* xquenz_to_xsampa_rules() { return data::kXquenzToXsampaRules; }
const stress_info* xquenz_stress_info() { return data::kXquenzStressInfo; }

char* xsampa_bracket(const char* text, const stress_info* stress) {
    text_buffer out;
    text_buffer_init(&out);
    text_buffer_append_string(&out, "[$]");
    const char* p = text ? text : "";
    while (*p) {
        const data::XsampaSymbol* sym = nullptr;
        for (const data::XsampaSymbol& s : data::kXsampaSymbols) {
            if (has_prefix(p, s.text)) {
                sym = &s;
                break;
            }
        }
        if (!sym) {
            ++p;  // spaces and unknown characters vanish
            continue;
        }
        text_buffer_append_string(&out, "[");
        text_buffer_append_string(&out, sym->text);
        text_buffer_append_string(&out, "]");
        p += std::strlen(sym->text);
        p += append_suffixes(&out, p, sym->symbol_class, stress);
    }
    text_buffer_append_string(&out, "[$]");
    char* result = string_copy(out.data);
    text_buffer_free(&out);
    return result;
}

// Both edits below are one pass that keeps or drops each byte and writes the
// kept ones over the text (the write position never passes the read
// position). The plain versions delete a byte by moving the rest of the text
// left, which is quadratic on a long run of marks; the result is the same.

void stress_digit_move(char* buffer, const char* const* vowel_names, const stress_info* stress) {
    std::size_t out = 0;
    char pending = '\0';  // a digit waiting for its vowel, not written yet
    std::size_t i = 0;
    while (buffer[i]) {
        const char c = buffer[i];
        if (is_stress_digit(c, stress)) {
            pending = c;  // a digit already pending is dropped
            ++i;
        } else if (c == '-') {
            pending = '\0';  // a stress mark with no vowel before the next syllable mark is lost
            buffer[out++] = c;
            ++i;
        } else if (is_lower(c) && pending != '\0') {
            std::size_t end = i;
            while (is_lower(buffer[end])) ++end;
            const bool is_vowel_run = run_is_vowel(buffer, i, end, vowel_names);
            std::memmove(buffer + out, buffer + i, end - i);
            out += end - i;
            if (is_vowel_run) {
                buffer[out++] = pending;  // the digit lands right after the vowel
                pending = '\0';
            }
            i = end;
        } else {
            buffer[out++] = c;
            ++i;
        }
    }
    buffer[out] = '\0';  // a digit still pending is dropped
}

void syllable_mark_cleanup(char* buffer, const char* const* vowel_names) {
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t out = 0;
    std::size_t pending = kNone;  // where the last kept mark was written, while no vowel followed it
    std::size_t i = 0;
    while (buffer[i]) {
        const char c = buffer[i];
        if (c == '-') {
            if (out == 0 || pending != kNone) {
                ++i;  // a leading mark, or a second mark with no vowel between: dropped
                continue;
            }
            pending = out;
            buffer[out++] = c;
            ++i;
        } else if (is_lower(c)) {
            std::size_t end = i;
            while (is_lower(buffer[end])) ++end;
            if (run_is_vowel(buffer, i, end, vowel_names)) {
                pending = kNone;
                std::memmove(buffer + out, buffer + i, end - i);
                out += end - i;
                i = end;
            } else {
                buffer[out++] = c;  // inside the run: the "i" of "ni" counts as a vowel here
                ++i;
            }
        } else {
            buffer[out++] = c;
            ++i;
        }
    }
    buffer[out] = '\0';
    if (pending != kNone) erase_at(buffer, pending);  // no vowel after the last mark
}

extern "C" val* xsampa_to_xquenz_func(const char* text) {
    const stress_info* stress = data::kXquenzStressInfo;
    char* bracketed = xsampa_bracket(text, stress);
    std::size_t bytes = kRuleOutputBytesPerByte * std::strlen(bracketed) + kRuleOutputExtraBytes;
    char* output = static_cast<char*>(mem_alloc(static_cast<std::int64_t>(bytes), 1));
    rewrite_rules_apply(bracketed, data::kXsampaRules, output, bytes);
    stress_digit_move(output, data::kPhoneVowelNames, stress);
    syllable_mark_cleanup(output, data::kPhoneVowelNames);
    val* list = phone_list_from_text(output);
    list = syllabify(spanish_phoneset(), list, spanish_syllable_break);
    mem_free(bracketed);
    mem_free(output);
    return list;
}

}  // namespace brisela::phonology
