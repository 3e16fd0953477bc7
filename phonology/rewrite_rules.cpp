// The context-sensitive rewrite-rule engine shared by letter-to-sound and the
// X-SAMPA conversion. At each position the rules are tried in table order; the
// first whose letters occur there and whose left context matches the text
// before (read backwards) and right context the text after (read forwards)
// emits its output and consumes its letters. Contexts backtrack over the
// alternatives of every set, and a set holding only "*" or "+" repeats the set
// before it (zero or more, one or more times).
#include <cstring>

#include "phonology/phonology.h"

namespace brisela::phonology {

namespace {

enum class Repeat { none, star, plus };

bool is_empty_set(RuleSet set) { return set == nullptr || set[0] == nullptr; }

Repeat repeat_of(RuleSet set) {
    if (is_empty_set(set) || set[1] != nullptr) return Repeat::none;
    if (std::strcmp(set[0], "*") == 0) return Repeat::star;
    if (std::strcmp(set[0], "+") == 0) return Repeat::plus;
    return Repeat::none;
}

int context_set_count(RuleContext ctx) {
    int k = 0;
    if (!ctx) return 0;
    while (!is_empty_set(ctx[k])) ++k;
    return k;
}

struct Text {
    const char* bytes;
    std::size_t count;
};

bool ends_at(const Text& t, std::size_t end, const char* alt, std::size_t alt_bytes) {
    return alt_bytes <= end && std::memcmp(t.bytes + end - alt_bytes, alt, alt_bytes) == 0;
}

bool starts_at(const Text& t, std::size_t start, const char* alt, std::size_t alt_bytes) {
    return start <= t.count && alt_bytes <= t.count - start &&
           std::memcmp(t.bytes + start, alt, alt_bytes) == 0;
}

// Sets ctx[0..last] must match a text ending at `end`. When `in_repeat`, the
// set at `last` is a repeat marker whose repeated set has already matched
// once, so more repetitions or the sets before it may follow.
bool match_left(const Text& t, std::size_t end, RuleContext ctx, int last, bool in_repeat = false) {
    if (last < 0) return true;
    Repeat rep = last >= 1 ? repeat_of(ctx[last]) : Repeat::none;
    if (rep != Repeat::none) {
        RuleSet set = ctx[last - 1];
        if ((rep == Repeat::star || in_repeat) && match_left(t, end, ctx, last - 2)) return true;
        for (int a = 0; set[a]; ++a) {
            std::size_t n = std::strlen(set[a]);
            if (n == 0) continue;  // an empty repetition would never end
            if (ends_at(t, end, set[a], n) && match_left(t, end - n, ctx, last, true)) return true;
        }
        return false;
    }
    RuleSet set = ctx[last];
    for (int a = 0; set[a]; ++a) {
        std::size_t n = std::strlen(set[a]);
        if (ends_at(t, end, set[a], n) && match_left(t, end - n, ctx, last - 1)) return true;
    }
    return false;
}

// Sets ctx[first..count) must match a text starting at `start`. When
// `in_repeat`, ctx[first] has matched at least once and ctx[first + 1] is its
// repeat marker.
bool match_right(const Text& t, std::size_t start, RuleContext ctx, int first, int count,
                 bool in_repeat = false) {
    if (first >= count) return true;
    RuleSet set = ctx[first];
    Repeat rep = first + 1 < count ? repeat_of(ctx[first + 1]) : Repeat::none;
    if (rep != Repeat::none) {
        if ((rep == Repeat::star || in_repeat) && match_right(t, start, ctx, first + 2, count)) return true;
        for (int a = 0; set[a]; ++a) {
            std::size_t n = std::strlen(set[a]);
            if (n == 0) continue;
            if (starts_at(t, start, set[a], n) && match_right(t, start + n, ctx, first, count, true))
                return true;
        }
        return false;
    }
    for (int a = 0; set[a]; ++a) {
        std::size_t n = std::strlen(set[a]);
        if (starts_at(t, start, set[a], n) && match_right(t, start + n, ctx, first + 1, count)) return true;
    }
    return false;
}

}  // namespace

bool rule_fits(const rewrite_rule& rule, const char* text, std::size_t text_bytes, std::size_t p) {
    Text t{text, text_bytes};
    std::size_t n = std::strlen(rule.letters);
    if (n == 0 || !starts_at(t, p, rule.letters, n)) return false;
    if (!match_left(t, p, rule.left, context_set_count(rule.left) - 1)) return false;
    return match_right(t, p + n, rule.right, 0, context_set_count(rule.right));
}

std::size_t rewrite_rules_apply(const char* text, const rewrite_rule* rules, char* out,
                                std::size_t out_bytes) {
    if (out_bytes == 0) return 0;
    std::size_t written = 0;
    out[0] = '\0';
    if (!text) return 0;
    std::size_t n = std::strlen(text);
    std::size_t p = 0;
    while (p < n) {
        const rewrite_rule* hit = nullptr;
        for (const rewrite_rule* r = rules; r->left; ++r) {
            if (static_cast<unsigned char>(r->letters[0]) != static_cast<unsigned char>(text[p])) continue;
            if (rule_fits(*r, text, n, p)) {
                hit = r;
                break;
            }
        }
        if (!hit) {
            ++p;
            continue;
        }
        std::size_t emit = std::strlen(hit->output);
        // The callers size the buffer for the longest output per input byte;
        // a smaller buffer truncates at a whole output rather than overrun.
        if (written + emit + 1 > out_bytes) break;
        std::memcpy(out + written, hit->output, emit);
        written += emit;
        out[written] = '\0';
        p += std::strlen(hit->letters);
    }
    return written;
}

}  // namespace brisela::phonology
