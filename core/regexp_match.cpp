// The backtracking matcher of the stored regular expressions. It walks a
// compiled program (magic byte, then nodes of opcode, 16-bit big-endian next
// offset and operand) over a NUL-terminated ISO-8859-15 text. All state of a
// match lives in one match state (allocated for regexp_execute, on the
// stack for regexp_match); the program is read-only, so any number of threads
// may match at once.
//
// The matcher keeps its choice points and group boundaries as entries of its
// own (a few on the stack, the rest on the heap) rather than as recursive
// calls, so its stack use is small and the same for any text; a host thread
// with a small stack can match anything. The backtracking depth is bounded
// (kRegexpMaxDepth): a text that would need more (a token of many thousand
// bytes such as "1.000.000..." repeated) is answered as no match.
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

// One choice point or group boundary of the match in progress: what the
// recursive form of the matcher keeps in a suspended call. A branch retries
// its next alternative from `start`; a repeat gives back one more character
// of its run and retries `node`; a group records where it starts or ends
// once the whole match has succeeded.
struct Pending {
    enum Kind : std::uint8_t { branch, repeat, group_start, group_end };
    const std::uint8_t* node;  // branch: the alternative being tried; repeat: the node after it
    const char* start;         // branch: the position to restore; repeat: where the run starts; group: the position
    int count;                 // repeat: characters of the run taken
    int min;                   // repeat: 0 (star) or 1 (plus)
    char must_follow;          // repeat: the character that must follow, or 0
    Kind kind;
    std::uint8_t group;        // group: its number
};

// The pending entries of one try: a few on the caller's stack, more on the
// heap, never more than kRegexpMaxDepth - 1, so the matcher's own stack use is
// the same for every text.
class PendingStack {
public:
    PendingStack() = default;
    ~PendingStack() {
        if (entries_ != local_) mem_free(entries_);
    }
    PendingStack(const PendingStack&) = delete;
    PendingStack& operator=(const PendingStack&) = delete;

    int size() const { return size_; }
    Pending& top() { return entries_[size_ - 1]; }
    Pending& at(int k) { return entries_[k]; }
    void pop() { --size_; }
    void push(const Pending& p) {
        if (size_ == capacity_) grow();
        entries_[size_++] = p;
    }

private:
    static constexpr int kLocalEntries = 48;

    void grow() {
        const int capacity = capacity_ * 2 < kRegexpMaxDepth ? capacity_ * 2 : kRegexpMaxDepth;
        auto* entries = static_cast<Pending*>(mem_alloc(capacity, sizeof(Pending)));
        std::memcpy(entries, entries_, sizeof(Pending) * static_cast<std::size_t>(size_));
        if (entries_ != local_) mem_free(entries_);
        entries_ = entries;
        capacity_ = capacity;
    }

    Pending local_[kLocalEntries];
    Pending* entries_ = local_;
    int size_ = 0;
    int capacity_ = kLocalEntries;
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

// How many times the simple node p matches in a row from `from`.
int count_repeats(const char* from, const std::uint8_t* p) {
    const char* scan = from;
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
    return static_cast<int>(scan - from);
}

// The largest count of a repeat, from `count` down to its minimum, at which
// the character that must follow the run is present; below the minimum when
// there is none.
int next_count(const Pending& r, int count) {
    while (count >= r.min && r.must_follow != '\0' && r.start[count] != r.must_follow) --count;
    return count;
}

enum class Outcome { matched, failed, too_deep };

// The matcher. It walks the nodes from `scan`; a choice point or a group
// boundary is pushed as a Pending entry and the walk goes on; on failure the
// latest entry decides where to resume. This is the recursive matcher (one
// call per choice point and per group boundary, the deepest call setting a
// group's positions first) with its calls kept as entries: the answers, the
// order of the tries and the group positions are the same. A try that would
// hold kRegexpMaxDepth calls at once is too deep and answers no match.
Outcome match(regexp_match_state* st, const std::uint8_t* scan, PendingStack& pending) {
    // Depth of the recursive form: the first call plus one per entry.
    auto push = [&](const Pending& p) {
        if (1 + pending.size() >= kRegexpMaxDepth) return false;
        pending.push(p);
        return true;
    };
    // The current position, kept here and stored in the state on success.
    const char* pos = st->position;
    const char* const text_start = st->text_start;
    for (;;) {
        bool failed = false;
        while (!failed) {
            if (scan == nullptr) regexp_failure("corrupted pointers");
            const std::uint8_t* next = next_node(scan);
            const std::uint8_t op = opcode_of(scan);
            const char current = *pos;
            switch (op) {
            case op_line_start:
                failed = pos != text_start;
                break;
            case op_line_end:
                failed = current != '\0';
                break;
            case op_any:
                if (current == '\0') failed = true; else ++pos;
                break;
            case op_any_of:
                if (current == '\0' || !in_set(operand_text(scan), current)) failed = true; else ++pos;
                break;
            case op_any_but:
                if (current == '\0' || in_set(operand_text(scan), current)) failed = true; else ++pos;
                break;
            case op_literal: {
                const char* literal = operand_text(scan);
                if (*literal != current) {
                    failed = true;
                    break;
                }
                const std::size_t literal_bytes = std::strlen(literal);
                if (literal_bytes > 1 && std::strncmp(literal, pos, literal_bytes) != 0) {
                    failed = true;
                } else {
                    pos += literal_bytes;
                }
                break;
            }
            case op_empty:
            case op_back:
                break;
            case op_branch:
                if (next != nullptr && opcode_of(next) == op_branch) {
                    if (!push({scan, pos, 0, 0, '\0', Pending::branch, 0})) return Outcome::too_deep;
                }
                next = operand_of(scan);  // the first (or only) alternative
                break;
            case op_star:
            case op_plus: {
                // Count the run first, then give characters back one at a time,
                // trying the rest only where the character that must follow is present.
                Pending r{next, pos, 0, op == op_star ? 0 : 1,
                          (next != nullptr && opcode_of(next) == op_literal) ? *operand_text(next) : '\0',
                          Pending::repeat, 0};
                r.count = next_count(r, count_repeats(pos, operand_of(scan)));
                if (r.count < r.min) {
                    failed = true;
                    break;
                }
                pos = r.start + r.count;
                if (!push(r)) return Outcome::too_deep;
                break;
            }
            case op_word_start:
                failed = !is_word_char(static_cast<unsigned char>(current)) ||
                         (pos != text_start && is_word_char(static_cast<unsigned char>(pos[-1])));
                break;
            case op_word_end:
                failed = is_word_char(static_cast<unsigned char>(current));
                break;
            case op_end:
                st->position = pos;
                return Outcome::matched;
            default:
                if (op > op_open && op < op_open + kRegexpGroups) {
                    const auto n = static_cast<std::uint8_t>(op - op_open);
                    if (!push({nullptr, pos, 0, 0, '\0', Pending::group_start, n})) return Outcome::too_deep;
                } else if (op > op_close && op < op_close + kRegexpGroups) {
                    const auto n = static_cast<std::uint8_t>(op - op_close);
                    if (!push({nullptr, pos, 0, 0, '\0', Pending::group_end, n})) return Outcome::too_deep;
                } else {
                    regexp_failure("memory corruption");
                }
            }
            if (!failed) scan = next;
        }
        // Back to the latest choice that has another try; a group boundary
        // passes the failure on.
        for (;;) {
            if (pending.size() == 0) return Outcome::failed;
            Pending& p = pending.top();
            if (p.kind == Pending::branch) {
                pos = p.start;
                const std::uint8_t* alternative = next_node(p.node);
                if (alternative != nullptr && opcode_of(alternative) == op_branch) {
                    p.node = alternative;
                    scan = operand_of(alternative);
                    break;
                }
            } else if (p.kind == Pending::repeat) {
                p.count = next_count(p, p.count - 1);
                if (p.count >= p.min) {
                    pos = p.start + p.count;
                    scan = p.node;
                    break;
                }
            }
            pending.pop();
        }
    }
}

bool try_at(regexp_match_state* st, const compiled_regexp* pattern, const char* at) {
    for (int g = 0; g < kRegexpGroups; ++g) st->group_start[g] = st->group_end[g] = nullptr;
    st->position = at;
    PendingStack pending;
    if (match(st, pattern->program + 1, pending) != Outcome::matched) return false;
    // The groups still pending, innermost first, as the recursive form returns.
    for (int k = pending.size() - 1; k >= 0; --k) {
        const Pending& p = pending.at(k);
        if (p.kind == Pending::group_start && st->group_start[p.group] == nullptr) st->group_start[p.group] = p.start;
        if (p.kind == Pending::group_end && st->group_end[p.group] == nullptr) st->group_end[p.group] = p.start;
    }
    st->group_start[0] = at;
    st->group_end[0] = st->position;
    return true;
}

// The match into a state of the caller's; false when there is none.
bool execute_into(const compiled_regexp* pattern, const char* text, regexp_match_state* st) {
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
        if (s == nullptr) return false;
    }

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
    return found;
}

}  // namespace

regexp_match_state* regexp_execute(const compiled_regexp* pattern, const char* text) {
    auto* st = mem_new<regexp_match_state>();
    if (!execute_into(pattern, text, st)) {
        mem_free(st);
        return nullptr;
    }
    return st;
}

// A yes or no needs no state of the caller's: it lives here.
int regexp_match(const compiled_regexp* pattern, const char* text) {
    if (pattern == nullptr) return 0;
    regexp_match_state st{};
    return execute_into(pattern, text, &st) ? 1 : 0;
}

}  // namespace brisela::core
