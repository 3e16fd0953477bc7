// Clock times ("10:30", "12:05pm", "10:30a.m") and durations of minutes and
// seconds ("5'30\""). Hours are feminine (the noun is "hora"); a day-half
// suffix is spelt after the time, and a period it shares with the sentence
// end is taken from the token's "punc".
#include <cstring>

#include "textnorm/textnorm.h"
#include "textnorm/word_list.h"

namespace brisela::textnorm {
using namespace core;

val* time_to_words(item* i, const char* text) {
    char* t = fold_accents(text);
    WordList suffix_words;
    // The day-half suffix begins at the first "a", else at the last "p".
    char* p = std::strchr(t, 'a');
    if (!p) p = std::strrchr(t, 'p');
    if (p) {
        const char* suffix = p;
        if ((text_equals(p, "a.m") || text_equals(p, "p.m")) && item_feature_has(i, "punc") &&
            item_feature_string(i, "punc")[0] == '.') {
            // "a.m" followed by the sentence period is "a.m.": the period is the suffix's.
            suffix = p[0] == 'a' ? "am" : "pm";
            drop_abbreviation_period(i);
        }
        append_spelling(suffix_words, suffix, std::strlen(suffix));
        *p = '\0';
    }
    WordList out;
    if (char* colon = std::strchr(t, ':')) {
        const char* hours = t;
        std::size_t hours_count = static_cast<std::size_t>(colon - t);
        const char* minutes = colon + 1;
        append_number(out, hours, hours_count, NumberFlags::feminine | NumberFlags::apocope);
        if (!text_equals(minutes, "00")) {
            append_amount(out, minutes, std::strlen(minutes), 0);
        } else if ((hours_count == 1 && hours[0] == '0') ||
                   (hours_count == 2 && hours[0] == '0' && hours[1] == '0')) {
            out.add("cero");
        }
    } else {
        append_amount(out, t, std::strlen(t), 0);
    }
    mem_free(t);
    out.add_list(suffix_words.take());
    return out.take();
}

val* duration_to_words(item*, const char* text) {
    // Minutes, then seconds, separated by the apostrophe and the double quote mark.
    const char* fields[2] = {"0", "0"};
    std::size_t counts[2] = {1, 1};
    const char* p = text;
    for (int f = 0; f < 2; ++f) {
        while (*p == '\'' || *p == '"') ++p;
        if (!*p) break;
        const char* end = p;
        while (*end && *end != '\'' && *end != '"') ++end;
        fields[f] = p;
        counts[f] = static_cast<std::size_t>(end - p);
        p = end;
    }
    WordList seconds_words;
    long s = leading_value(fields[1], counts[1]);
    if (s > 0) {
        append_amount(seconds_words, fields[1], counts[1], NumberFlags::apocope);
        seconds_words.add(s == 1 ? "segundo" : "segundos");
    }
    long m = leading_value(fields[0], counts[0]);
    if (m > 0 || seconds_words.empty()) {
        WordList out;
        append_amount(out, fields[0], counts[0], NumberFlags::apocope);
        out.add(m == 1 ? "minuto" : "minutos");
        if (!seconds_words.empty()) {
            out.add("y");
            out.add_list(seconds_words.take());
        }
        return out.take();
    }
    return seconds_words.take();
}

}  // namespace brisela::textnorm
