// Dates: a text of day, month and year fields in a given order is split into
// its parts, the month is named (by number, Roman numeral or prefix of its
// name) and the parts are read "<day> de <month> de <year>".
#include <cstring>

#include "data/month_names.h"
#include "textnorm/textnorm.h"
#include "textnorm/word_list.h"

namespace brisela::textnorm {
using namespace core;

namespace {

bool is_date_separator(char c) { return c == '.' || c == '/' || c == '-'; }

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The month whose name begins with text, compared without regard to case.
const char* month_by_prefix(const char* text) {
    for (const char* name : data::kMonthNames) {
        std::size_t k = 0;
        while (text[k] && ascii_lower(text[k]) == name[k]) ++k;
        if (!text[k]) return name;
    }
    return nullptr;
}

}  // namespace

// Tries a number first, then a Roman numeral if the number came out as 0, then a prefix of at
// least three characters. The result points into the month table, so callers must not free it;
// null means no month was recognised.
const char* month_name(const char* text) {
    long v = leading_value(text, std::strlen(text));
    if (v == 0 && regexp_match(&roman_pattern, text) == 1) v = roman_to_int(text);
    if (v >= 1 && v <= static_cast<long>(data::kMonthCount)) return data::kMonthNames[v - 1];
    if (std::strlen(text) >= 3) return month_by_prefix(text);
    return nullptr;
}

// Each letter of order takes one non-empty field: "12/3/1999" with "dmy" gives day "12", month
// "3", year "1999". Runs of separators count as one, and fields beyond the last letter are
// ignored. The caller releases the parts with date_parts_free.
DateParts split_date(const char* text, const char* order, const compiled_regexp* month_pattern) {
    DateParts parts{nullptr, nullptr, nullptr};
    const char* p = text;
    for (const char* letter = order; *letter; ++letter) {
        while (*p && is_date_separator(*p)) ++p;
        if (!*p) break;
        const char* end = p;
        while (*end && !is_date_separator(*end)) ++end;
        std::size_t field_count = static_cast<std::size_t>(end - p);
        char* field = copy_bytes(p, field_count);
        long v = leading_value(field, field_count);
        char** slot = nullptr;
        if (*letter == 'm') {
            // A month numbered 1 to 12 passes without the pattern; a null pattern lets any field
            // through.
            if ((v >= 1 && v <= 12) || !month_pattern || regexp_match(month_pattern, field) == 1) {
                slot = &parts.month;
            }
        } else if (*letter == 'd') {
            if (v >= 1 && v <= 31) slot = &parts.day;
        } else if (*letter == 'y') {
            slot = &parts.year;
        }
        // The first accepted field keeps its slot; a rejected or repeated one is freed here, since
        // nothing else owns it.
        if (slot && !*slot) {
            *slot = field;
        } else {
            mem_free(field);
        }
        // A rejected field still uses up its letter, so "40/3/1999" with "dmy" has no day but
        // keeps its month.
        p = end;
    }
    return parts;
}

void date_parts_free(DateParts* parts) {
    mem_free(parts->day);
    mem_free(parts->month);
    mem_free(parts->year);
    *parts = DateParts{nullptr, nullptr, nullptr};
}

// Null parts are left out. A month that can't be named is added as written, without "de" around
// it.
val* date_parts_to_words(item*, const char* month, const char* day, const char* year) {
    WordList out;
    if (day) append_amount(out, day, std::strlen(day), 0);
    if (month) {
        if (const char* name = month_name(month)) {
            if (!out.empty()) out.add("de");
            out.add(name);
            if (!year) return out.take();
            if (*year) out.add("de");
        } else {
            out.add(month);
        }
    }
    if (year) {
        // Only a two-character year is widened: "07" is read as 2007, "85" as 1985.
        if (std::strlen(year) == 2) {
            // Two-digit years: 00-29 are this century's, 30-99 the last one's.
            char widened[5] = {'1', '9', year[0], year[1], '\0'};
            if (year[0] == '0' || year[0] == '1' || year[0] == '2') widened[0] = '2', widened[1] = '0';
            append_amount(out, widened, 4, 0);
        } else {
            append_amount(out, year, std::strlen(year), 0);
        }
    }
    return out.take();
}

val* date_to_words(item* i, const char* text, const char* order) {
    DateParts parts = split_date(text, order, &letters_pattern);
    val* words = date_parts_to_words(i, parts.month, parts.day, parts.year);
    date_parts_free(&parts);
    return words;
}

}  // namespace brisela::textnorm
