// Feature paths: a walk from an item through relations and neighbours that
// ends in a feature name, answered by a feature function of the item's
// language, then of its utterance, then by the item's stored features.
// Evaluation allocates nothing: the path is read in place, token by token.
//
// With a PathMemo (paths.h) the climbs, the lookups by name and the reading
// of each path text into its steps are remembered for the rest of the
// caller's call, and so are, for a call that writes only times, the answers
// that cannot change; without one every path is evaluated on its own, which
// is the plain form the memo must agree with.
#include "core/paths.h"

#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/text.h"

namespace brisela::core {
namespace {

struct Token {
    const char* text;
    std::size_t bytes;
    bool is(const char* word, std::size_t word_bytes) const {
        return bytes == word_bytes && std::memcmp(text, word, word_bytes) == 0;
    }
};

// Splits a path into tokens ending at '.' or ':'. After the last token the
// current token is the empty text at the path's end, with no separator after
// it. The path is read where it lies (a token is a start and a byte count):
// the last token, the one a value path ends with, is NUL-terminated there.
class PathTokens {
public:
    explicit PathTokens(const char* path) : cursor_(path ? path : "") {
        std::size_t n = 0;
        while (n < static_cast<std::size_t>(kPathBytes) && cursor_[n]) ++n;
        if (n >= static_cast<std::size_t>(kPathBytes)) fatal_exit();
        end_ = cursor_ + n;
    }

    // The next token; had_separator tells whether a separator followed it.
    Token next(bool& had_separator) {
        const char* start = cursor_;
        const char* p = start;
        while (p < end_ && *p != '.' && *p != ':') ++p;
        had_separator = p < end_;
        cursor_ = had_separator ? p + 1 : end_;
        return {start, static_cast<std::size_t>(p - start)};
    }

    const char* end() const { return end_; }

private:
    const char* cursor_;
    const char* end_;
};

// item_in for a relation name that is a token of a path (not NUL-terminated).
item* item_in_token(const item* i, Token name) {
    if (!i || !i->contents || !i->contents->relations) return nullptr;
    for (const feature_pair* p = i->contents->relations->head; p; p = p->next) {
        std::size_t k = 0;
        while (k < name.bytes && p->name[k] == name.text[k]) ++k;
        if (k == name.bytes && p->name[k] == '\0') return value_as_item(p->value);
    }
    return nullptr;
}

const item* up(const item* i, PathMemo* memo) { return item_up(i, memo); }

// The feature a call that writes only times writes.
constexpr char kEndName[] = "end";

// The navigation tokens of the path table; any other token is no step.
enum StepKind : std::uint8_t {
    kNoStep,
    kNext,
    kPrevious,
    kNextNext,
    kPreviousPrevious,
    kParent,
    kDaughter,
    kDaughterLast,
    kRelation,  // "R": the next token names the relation
};

StepKind step_kind(Token token) {
    switch (token.bytes ? token.text[0] : '\0') {
    case 'n':
        if (token.bytes == 1) return kNext;
        if (token.is("nn", 2)) return kNextNext;
        break;
    case 'p':
        if (token.bytes == 1) return kPrevious;
        if (token.is("pp", 2)) return kPreviousPrevious;
        if (token.is("parent", 6)) return kParent;
        break;
    case 'd':
        if (token.is("daughter", 8)) return kDaughter;
        if (token.is("daughtern", 9)) return kDaughterLast;
        break;
    case 'R':
        if (token.bytes == 1) return kRelation;
        break;
    default: break;
    }
    return kNoStep;
}

// One step of a kind; relation is the relation's name for kRelation.
const item* take_step(const item* i, StepKind kind, Token relation, PathMemo* memo) {
    switch (kind) {
    case kNext: return item_following(i);
    case kPrevious: return item_preceding(i);
    case kNextNext: return item_following(item_following(i));
    case kPreviousPrevious: return item_preceding(item_preceding(i));
    case kParent: return up(i, memo);
    case kDaughter: return item_down(i);
    case kDaughterLast: return item_down_last(i);
    case kRelation: return item_in_token(i, relation);
    case kNoStep: break;
    }
    return i;
}

// One navigation step; tokens that are not steps leave the item where it is.
const item* step(const item* i, Token token, PathTokens& tokens, PathMemo* memo) {
    const StepKind kind = step_kind(token);
    Token relation{"", 0};
    if (kind == kRelation) {
        bool ignored;
        relation = tokens.next(ignored);
    }
    return take_step(i, kind, relation, memo);
}

bool relation_is(const item* i, const char* name) {
    const char* r = item_relation_name(i);
    return r && is_same_text(r, name);
}

// The memo's row of a feature-function set's entry, or none.
const MemoFeature* memo_row(const val* entry, MemoFeatures memo_features) {
    if (value_type(entry) != kTypeFFunc) return nullptr;
    for (std::size_t k = 0; k < memo_features.count; ++k) {
        const MemoFeature& f = memo_features.table[k];
        if (reinterpret_cast<void*>(f.plain) == entry->second.object) return &f;
    }
    return nullptr;
}

// The walk of a value path read into steps, as evaluate below walks the text:
// none when a step gives none, else the item that the name is asked of.
const item* walk_read_path(const item* i, const PathMemo::ReadPath& p, PathMemo* memo) {
    for (std::size_t k = 0; i && k < p.step_count; ++k) {
        const PathMemo::PathStep& s = p.steps[k];
        i = take_step(i, static_cast<StepKind>(s.kind), Token{p.path + s.name_offset, s.name_bytes}, memo);
    }
    return i;
}

// The entry under the path's name in a set, remembered in the read path for
// the last set asked.
val* function_of_read_path(PathMemo::FunctionFound& f, const features* set, const PathMemo::ReadPath& p,
                           PathMemo* memo) {
    if (f.set != set) {
        f.found = memo->function_in(set, p.path + p.name_offset, &f.row);
        f.set = set;
    }
    return f.found;
}

// The function's answer: its memo form when it has one.
val* call_function(const item* i, val* fn, const MemoFeature* row, PathMemo* memo) {
    if (!row) return value_as_ffunc(fn)(const_cast<item*>(i));
    return row->with_memo ? row->with_memo(const_cast<item*>(i), memo) : row->plain(const_cast<item*>(i));
}

val* evaluate_read_path(const item* from, PathMemo::ReadPath& p, PathMemo* memo) {
    const bool keeps = memo->keeps_answers();
    if (keeps && from && p.kept_from == from) return p.kept_answer;
    const item* i = walk_read_path(from, p, memo);
    if (!i) return value_default_zero();
    if (keeps && !p.is_written_name) {
        if (val* kept = memo->kept_answer(i, p.name_key)) {
            p.kept_from = from;
            p.kept_answer = kept;
            return kept;
        }
    }
    val* fn = nullptr;
    const MemoFeature* row = nullptr;
    if (const language* lang = memo->language_of(i)) {
        fn = function_of_read_path(p.in_language, lang->ffuncs, p, memo);
        row = p.in_language.row;
    }
    if (!fn) {
        if (const utterance* u = item_owner_utterance(i)) {
            fn = function_of_read_path(p.in_utterance, u->ffuncs, p, memo);
            row = p.in_utterance.row;
        }
    }
    val* result = fn ? call_function(i, fn, row, memo) : item_feature(i, p.path + p.name_offset);
    if (!result) result = value_default_zero();
    const bool is_fixed = fn ? row && row->is_timing_free : !p.is_written_name;
    if (keeps && is_fixed) {
        p.kept_from = from;
        p.kept_answer = result;
        memo->keep_answer(i, p.name_key, result);
    }
    return result;
}

val* evaluate(const item* i, const char* path, PathMemo* memo) {
    if (memo) {
        if (PathMemo::ReadPath* p = memo->read_path(path)) return evaluate_read_path(i, *p, memo);
    }
    PathTokens tokens(path);
    bool had_separator;
    Token token = tokens.next(had_separator);
    while (i && had_separator) {
        i = step(i, token, tokens, memo);
        token = tokens.next(had_separator);
    }
    if (!i) return value_default_zero();
    const char* name = token.text;
    assert(name + token.bytes == tokens.end());

    val* fn = nullptr;
    const MemoFeature* row = nullptr;
    if (const language* lang = memo ? memo->language_of(i) : lang_dat_core_data_of(i, nullptr)) {
        fn = memo ? memo->function_in(lang->ffuncs, name, &row) : features_get(lang->ffuncs, name);
    }
    if (!fn) {
        if (const utterance* u = item_owner_utterance(i))
            fn = memo ? memo->function_in(u->ffuncs, name, &row) : features_get(u->ffuncs, name);
    }
    val* result;
    if (fn && memo) {
        result = call_function(i, fn, row, memo);
    } else {
        result = fn ? value_as_ffunc(fn)(const_cast<item*>(i)) : item_feature(i, name);
    }
    return result ? result : value_default_zero();
}

}  // namespace

// ---- the memo ----

item* PathMemo::parent_of(const item* i) { return item_up(i, this); }

const item* PathMemo::first_sibling_known(const item* i) const {
    const std::size_t k = slot(i, kSiblings);
    return siblings_written_.has(k) && siblings_[k].from == i ? siblings_[k].first : nullptr;
}

void PathMemo::remember_first_sibling(const item* i, const item* first) {
    const std::size_t k = slot(i, kSiblings);
    siblings_[k] = {i, first};
    siblings_written_.set(k);
}

language* PathMemo::language_of(const item* i) {
    if (!i) return nullptr;
    const std::size_t k = slot(i, kLanguages);
    if (languages_written_.has(k) && languages_[k].from == i) return languages_[k].lang;
    language* lang = lang_dat_core_data_of(i, this);
    languages_[k] = {i, lang};
    languages_written_.set(k);
    return lang;
}

val* PathMemo::function_in(const features* set, const char* name, const MemoFeature** row) {
    const std::size_t k = slot(name, kFunctions) ^ slot(set, kFunctions);
    Function& known = functions_[k];
    if (!functions_written_.has(k) || known.set != set || known.name != name) {
        val* found = features_get(set, name);
        known = {set, name, found, row_of(found)};
        functions_written_.set(k);
    }
    *row = known.row;
    return known.found;
}

val* PathMemo::setting_in(const features* set, const char* name) {
    const MemoFeature* ignored;
    return function_in(set, name, &ignored);
}

const MemoFeature* PathMemo::row_of(const val* entry) const { return memo_row(entry, features_); }

PathMemo::ReadPath* PathMemo::read_new_path(const char* path, std::size_t k) {
    if (!path) return nullptr;
    ReadPath& p = paths_[k];
    const bool is_met = paths_written_.has(k) && p.path == path;
    constexpr std::uint8_t kTooLong = 0xFF;  // step_count of a path met that does not fit
    if (!is_met) {
        p.path = path;
        p.is_read = false;
        p.step_count = 0;
        paths_written_.set(k);
        return nullptr;
    }
    if (p.step_count == kTooLong) return nullptr;
    // Read as evaluate reads it: every token before the last is a step (or
    // none), "R" takes the next token as its relation's name.
    PathTokens tokens(path);
    ReadPath read{};
    read.path = path;
    read.is_read = true;
    bool had_separator;
    Token token = tokens.next(had_separator);
    while (had_separator) {
        const StepKind kind = step_kind(token);
        Token relation{path, 0};
        if (kind == kRelation) {
            bool ignored;
            relation = tokens.next(ignored);
        }
        if (kind != kNoStep) {
            if (read.step_count == kPathSteps) {
                p.step_count = kTooLong;
                return nullptr;
            }
            read.steps[read.step_count++] = {kind, static_cast<std::uint8_t>(relation.text - path),
                                             static_cast<std::uint8_t>(relation.bytes)};
        }
        token = tokens.next(had_separator);
    }
    assert(token.text + token.bytes == tokens.end());
    read.name_offset = static_cast<std::uint8_t>(token.text - path);
    read.name_bytes = static_cast<std::uint8_t>(token.bytes);
    read.is_written_name = std::strcmp(token.text, kEndName) == 0;
    for (const char* const* n = features_.written_names; n && *n && !read.is_written_name; ++n)
        read.is_written_name = std::strcmp(token.text, *n) == 0;
    read.name_key = name_key_of(token.text, token.bytes);
    p = read;
    paths_written_.set(k);
    return &p;
}

double PathMemo::decimal_of(const char* text) {
    const std::size_t k = slot(text, kDecimals);
    Decimal& d = decimals_[k];
    if (decimals_written_.has(k) && d.text == text) return d.value;
    d = {text, std::strtod(text, nullptr)};
    decimals_written_.set(k);
    return d.value;
}

const char* PathMemo::name_key_of(const char* name, std::size_t name_bytes) {
    for (std::size_t k = 0; k < name_key_count_; ++k) {
        const NameKey& n = name_keys_[k];
        if (n.name_bytes == name_bytes && std::memcmp(n.name, name, name_bytes) == 0) return n.name;
    }
    // A name beyond the table is its own key: its answers are not shared.
    if (name_key_count_ < kNameKeys) name_keys_[name_key_count_++] = {name, name_bytes};
    return name;
}

val* PathMemo::kept_answer(const item* i, const char* name_key) const {
    const std::size_t k = slot(i, kAnswers) ^ slot(name_key, kAnswers);
    const Answer& a = answers_[k];
    return answers_written_.has(k) && a.from == i && a.name_key == name_key ? a.answer : nullptr;
}

void PathMemo::keep_answer(const item* i, const char* name_key, val* answer) {
    const std::size_t k = slot(i, kAnswers) ^ slot(name_key, kAnswers);
    answers_[k] = {i, name_key, answer};
    answers_written_.set(k);
}

// ---- evaluation ----

item* path_item(const item* i, const char* path, PathMemo* memo) {
    PathTokens tokens(path);
    bool had_separator;
    Token token = tokens.next(had_separator);
    while (i) {
        if (token.bytes == 0) return const_cast<item*>(i);
        i = step(i, token, tokens, memo);
        token = tokens.next(had_separator);
    }
    return nullptr;
}

val* path_value(const item* i, const char* path, PathMemo* memo) { return evaluate(i, path, memo); }

std::int32_t path_int(const item* i, const char* path, PathMemo* memo) {
    return value_as_int(path_value(i, path, memo));
}

const char* path_string(const item* i, const char* path, PathMemo* memo) {
    return value_as_string(path_value(i, path, memo));
}

item* item_up(const item* i, PathMemo* memo) {
    if (!i) return nullptr;
    if (!i->prev) return i->up;
    // Most items have few siblings before them (the segments of a syllable,
    // the syllables of a word): those are walked back at once, as item_up
    // walks, before the memo is asked.
    constexpr int kPlainSteps = 8;
    const item* near = i->prev;
    for (int k = 0; k < kPlainSteps && near->prev; ++k) near = near->prev;
    if (!near->prev) {
        assert(near->up == item_up(i));
        return near->up;
    }
    const relation* r = i->rel;
    const item* back = i->prev;
    const item* forward = i;
    bool is_forward_done = false;  // the walk forward ended away from the tail
    const item* first;
    for (;;) {
        if (memo) {
            if (const item* known = memo->first_sibling_known(back)) {
                first = known;
                break;
            }
        }
        if (!back->prev) {
            first = back;
            break;
        }
        back = back->prev;
        if (!is_forward_done) {
            if (forward->next) {
                forward = forward->next;
            } else if (r && forward == r->tail && r->head) {
                first = r->head;
                break;
            } else {
                is_forward_done = true;
            }
        }
    }
    if (memo) memo->remember_first_sibling(i, first);
    assert(first->up == item_up(i));
    return first->up;
}

language* lang_dat_core_data_of(const item* i, PathMemo* memo) {
    if (!i) return nullptr;
    if (relation_is(i, "Syllable") || relation_is(i, "Segment")) {
        i = item_in(i, "SylStructure");
        if (!i) return nullptr;
    }
    if (!relation_is(i, "Phrase")) {
        const item* from = i;
        while (const item* parent = up(i, memo)) i = parent;
        // The item reached answers as the climb goes on from it: the memo
        // keeps that answer for every item that climbs to it.
        if (memo && i != from) return memo->language_of(i);
    }
    if (!relation_is(i, "Token")) {
        i = up(item_in(i, "Token"), memo);
        if (!i) return nullptr;
    }
    val* v = item_feature(i, "lang_dat_core_data");
    return v ? value_as_lang_dat_core_data(v) : nullptr;
}

item* path_item(const item* i, const char* path) { return path_item(i, path, nullptr); }
val* path_value(const item* i, const char* path) { return evaluate(i, path, nullptr); }
std::int32_t path_int(const item* i, const char* path) { return path_int(i, path, nullptr); }
const char* path_string(const item* i, const char* path) { return path_string(i, path, nullptr); }
language* lang_dat_core_data_of(const item* i) { return lang_dat_core_data_of(i, nullptr); }

}  // namespace brisela::core
