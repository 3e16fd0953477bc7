// The backtracking matcher of the stored regular expressions. It walks a
// compiled program (magic byte, then nodes of opcode, 16-bit big-endian next
// offset and operand) over a NUL-terminated ISO-8859-15 text. All state of a
// match lives in one zero-filled match state allocated per call; the program
// is read-only, so any number of threads may match at once.
//
// The matcher recurses once per choice point and per group boundary, so a
// repeated group costs a few stack frames per repetition. The recursion depth
// is bounded: a text that would need deeper backtracking (a token of many
// thousand bytes such as "1.000.000..." repeated) is answered as no match
// instead of overflowing the host's stack.
#include <cstring>

#include "core/regexp.h"
#include "core/values.h"

namespace brisela::core {
namespace {

constexpr std::uint8_t kMagic = 0x9C;

enum Opcode : std::uint8_t {
    op_end = 0,
    op_line_start = 1,
    op_line_end = 2,
    op_any = 3,
    op_any_of = 4,
    op_any_but = 5,
    op_branch = 6,
    op_back = 7,
    op_literal = 8,
    op_empty = 9,
    op_star = 10,
    op_plus = 11,
    op_word_start = 12,
    op_word_end = 13,
    op_open = 20,   // op_open n is 20 + n, n = 1..19
    op_close = 40,  // op_close n is 40 + n, n = 1..19
};

// Deep enough for every realistic token (a repeated group of 4 bytes costs 3
// levels, so over 1,300 repetitions fit), shallow enough for a 1 MiB stack.
constexpr int kMaxRecursion = 4000;

// One match in progress: the caller's state plus the recursion bookkeeping.
struct Matcher {
    regexp_match_state* st;
    int depth;
    bool too_deep;  // set once the bound was hit; every try then fails
};

[[noreturn]] void regexp_failure(const char* detail) {
    error_message("regexp failure: %s\n", detail);
    fatal_exit();
}

// A node: byte 0 opcode, bytes 1-2 next offset, operand from byte 3.
inline std::uint8_t opcode_of(const std::uint8_t* node) { return node[0]; }
inline const std::uint8_t* operand_of(const std::uint8_t* node) { return node + 3; }
inline const char* operand_text(const std::uint8_t* node) { return reinterpret_cast<const char*>(node + 3); }

// The next node, or none when the offset is 0; op_back counts backwards.
const std::uint8_t* next_node(const std::uint8_t* node) {
    const unsigned offset = (static_cast<unsigned>(node[1]) << 8) | node[2];
    if (offset == 0) return nullptr;
    return opcode_of(node) == op_back ? node - offset : node + offset;
}

inline bool is_word_char(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

inline bool in_set(const char* set, char c) { return std::strchr(set, c) != nullptr; }

// How many times the simple node p matches in a row from the current
// position; the position is moved past the run.
int count_repeats(regexp_match_state* st, const std::uint8_t* p) {
    const char* scan = st->position;
    const char* set = operand_text(p);
    switch (opcode_of(p)) {
    case op_any:
        scan += std::strlen(scan);
        break;
    case op_literal:
        while (*set == *scan && *scan != '\0') ++scan;
        break;
    case op_any_of:
        while (*scan != '\0' && in_set(set, *scan)) ++scan;
        break;
    case op_any_but:
        while (*scan != '\0' && !in_set(set, *scan)) ++scan;
        break;
    default:
        regexp_failure("internal foulup");
    }
    const int count = static_cast<int>(scan - st->position);
    st->position = scan;
    return count;
}

bool match_nodes(Matcher* m, const std::uint8_t* scan);

bool match_from(Matcher* m, const std::uint8_t* scan) {
    if (m->too_deep) return false;
    if (m->depth >= kMaxRecursion) {
        m->too_deep = true;
        return false;
    }
    ++m->depth;
    const bool matched = match_nodes(m, scan);
    --m->depth;
    return matched && !m->too_deep;
}

bool match_nodes(Matcher* m, const std::uint8_t* scan) {
    regexp_match_state* st = m->st;
    while (scan != nullptr) {
        const std::uint8_t* next = next_node(scan);
        const std::uint8_t op = opcode_of(scan);
        const char current = *st->position;
        switch (op) {
        case op_line_start:
            if (st->position != st->text_start) return false;
            break;
        case op_line_end:
            if (current != '\0') return false;
            break;
        case op_any:
            if (current == '\0') return false;
            ++st->position;
            break;
        case op_any_of:
            if (current == '\0' || !in_set(operand_text(scan), current)) return false;
            ++st->position;
            break;
        case op_any_but:
            if (current == '\0' || in_set(operand_text(scan), current)) return false;
            ++st->position;
            break;
        case op_literal: {
            const char* literal = operand_text(scan);
            if (*literal != current) return false;
            const std::size_t literal_bytes = std::strlen(literal);
            if (literal_bytes > 1 && std::strncmp(literal, st->position, literal_bytes) != 0) return false;
            st->position += literal_bytes;
            break;
        }
        case op_empty:
        case op_back:
            break;
        case op_branch:
            if (next == nullptr || opcode_of(next) != op_branch) {
                next = operand_of(scan);  // a single alternative: no choice
            } else {
                const std::uint8_t* alternative = scan;
                do {
                    const char* saved = st->position;
                    if (match_from(m, operand_of(alternative))) return true;
                    st->position = saved;
                    alternative = next_node(alternative);
                } while (alternative != nullptr && opcode_of(alternative) == op_branch);
                return false;
            }
            break;
        case op_star:
        case op_plus: {
            // Count the run first, then give characters back one at a time,
            // recursing only where the character that must follow is present.
            const char must_follow = (next != nullptr && opcode_of(next) == op_literal) ? *operand_text(next) : '\0';
            const int min = op == op_star ? 0 : 1;
            const char* start = st->position;
            int count = count_repeats(st, operand_of(scan));
            while (count >= min) {
                if (must_follow == '\0' || *st->position == must_follow) {
                    if (match_from(m, next)) return true;
                }
                --count;
                st->position = start + count;
            }
            return false;
        }
        case op_word_start:
            if (!is_word_char(static_cast<unsigned char>(current))) return false;
            if (st->position != st->text_start && is_word_char(static_cast<unsigned char>(st->position[-1])))
                return false;
            break;
        case op_word_end:
            if (is_word_char(static_cast<unsigned char>(current))) return false;
            break;
        case op_end:
            return true;
        default:
            if (op > op_open && op < op_open + kRegexpGroups) {
                const int n = op - op_open;
                const char* saved = st->position;
                if (!match_from(m, next)) return false;
                if (st->group_start[n] == nullptr) st->group_start[n] = saved;
                return true;
            }
            if (op > op_close && op < op_close + kRegexpGroups) {
                const int n = op - op_close;
                const char* saved = st->position;
                if (!match_from(m, next)) return false;
                if (st->group_end[n] == nullptr) st->group_end[n] = saved;
                return true;
            }
            regexp_failure("memory corruption");
        }
        scan = next;
    }
    regexp_failure("corrupted pointers");
}

bool try_at(regexp_match_state* st, const compiled_regexp* pattern, const char* at) {
    for (int g = 0; g < kRegexpGroups; ++g) st->group_start[g] = st->group_end[g] = nullptr;
    st->position = at;
    Matcher m = {st, 0, false};
    if (!match_from(&m, pattern->program + 1)) return false;
    st->group_start[0] = at;
    st->group_end[0] = st->position;
    return true;
}

}  // namespace

regexp_match_state* regexp_execute(const compiled_regexp* pattern, const char* text) {
    if (pattern == nullptr || text == nullptr || pattern->program == nullptr) regexp_failure("NULL parameter");
    if (pattern->program_size < 1 || pattern->program[0] != kMagic) regexp_failure("corrupted program");

    if (pattern->must_text != nullptr) {
        const char* must = pattern->must_text;
        const std::size_t must_bytes = static_cast<std::size_t>(pattern->must_length < 0 ? 0 : pattern->must_length);
        const char* s = text;
        while ((s = std::strchr(s, must[0])) != nullptr) {
            if (std::strncmp(s, must, must_bytes) == 0) break;
            ++s;
        }
        if (s == nullptr) return nullptr;
    }

    auto* st = mem_new<regexp_match_state>();
    st->text_start = text;
    bool found = false;
    if (pattern->anchored) {
        found = try_at(st, pattern, text);
    } else if (pattern->first_char != '\0') {
        for (const char* s = text; !found && (s = std::strchr(s, pattern->first_char)) != nullptr; ++s)
            found = try_at(st, pattern, s);
    } else {
        for (const char* s = text;; ++s) {
            found = try_at(st, pattern, s);
            if (found || *s == '\0') break;
        }
    }
    if (!found) {
        mem_free(st);
        return nullptr;
    }
    return st;
}

int regexp_match(const compiled_regexp* pattern, const char* text) {
    if (pattern == nullptr) return 0;
    regexp_match_state* st = regexp_execute(pattern, text);
    if (st == nullptr) return 0;
    mem_free(st);
    return 1;
}

}  // namespace brisela::core
