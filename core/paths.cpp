// Feature paths: a walk from an item through relations and neighbours that
// ends in a feature name, answered by a feature function of the item's
// language, then of its utterance, then by the item's stored features.
// Evaluation allocates nothing: the path is read in place, token by token.
//
// With a PathMemo (paths.h) the climbs and the lookups by name remember what
// they found for the rest of the caller's call; without one every path is
// evaluated on its own, which is the plain form the memo must agree with.
#include "core/paths.h"

#include <cassert>
#include <cstdint>
#include <cstring>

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
        if (std::strncmp(p->name, name.text, name.bytes) == 0 && p->name[name.bytes] == '\0')
            return value_as_item(p->value);
    }
    return nullptr;
}

const item* up(const item* i, PathMemo* memo) { return item_up(i, memo); }

// One navigation step; tokens that are not steps leave the item where it is.
const item* step(const item* i, Token token, PathTokens& tokens, PathMemo* memo) {
    switch (token.bytes ? token.text[0] : '\0') {
    case 'n':
        if (token.bytes == 1) return item_following(i);
        if (token.is("nn", 2)) return item_following(item_following(i));
        break;
    case 'p':
        if (token.bytes == 1) return item_preceding(i);
        if (token.is("pp", 2)) return item_preceding(item_preceding(i));
        if (token.is("parent", 6)) return up(i, memo);
        break;
    case 'd':
        if (token.is("daughter", 8)) return item_down(i);
        if (token.is("daughtern", 9)) return item_down_last(i);
        break;
    case 'R':
        if (token.bytes == 1) {
            bool ignored;
            return item_in_token(i, tokens.next(ignored));
        }
        break;
    default: break;
    }
    return i;
}

bool relation_is(const item* i, const char* name) {
    const char* r = item_relation_name(i);
    return r && r[0] == name[0] && std::strcmp(r, name) == 0;
}

// The function of a feature-function set's entry that takes a memo, or none.
MemoFeatureFn memo_form(const val* entry, MemoFeatures memo_features) {
    if (value_type(entry) != kTypeFFunc) return nullptr;
    for (std::size_t k = 0; k < memo_features.count; ++k) {
        const MemoFeature& f = memo_features.table[k];
        if (reinterpret_cast<void*>(f.plain) == entry->second.object) return f.with_memo;
    }
    return nullptr;
}

val* evaluate(const item* i, const char* path, PathMemo* memo) {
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
    MemoFeatureFn with_memo = nullptr;
    if (const language* lang = memo ? memo->language_of(i) : lang_dat_core_data_of(i, nullptr)) {
        fn = memo ? memo->function_in(lang->ffuncs, name, token.bytes, &with_memo) : features_get(lang->ffuncs, name);
    }
    if (!fn) {
        if (const utterance* u = item_owner_utterance(i))
            fn = memo ? memo->function_in(u->ffuncs, name, token.bytes, &with_memo) : features_get(u->ffuncs, name);
    }
    val* result;
    if (with_memo) {
        result = with_memo(const_cast<item*>(i), memo);
    } else {
        result = fn ? value_as_ffunc(fn)(const_cast<item*>(i)) : item_feature(i, name);
    }
    return result ? result : value_default_zero();
}

}  // namespace

// ---- the memo ----

std::size_t PathMemo::slot(const void* p, std::size_t slots) {
    auto x = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p));
    x ^= x >> 6;
    x ^= x >> 13;
    return static_cast<std::size_t>(x) & (slots - 1);
}

item* PathMemo::parent_of(const item* i) { return item_up(i, this); }

const item* PathMemo::first_sibling_known(const item* i) const {
    const std::size_t k = slot(i, kSiblings);
    return (siblings_written_ >> k & 1u) && siblings_[k].from == i ? siblings_[k].first : nullptr;
}

void PathMemo::remember_first_sibling(const item* i, const item* first) {
    const std::size_t k = slot(i, kSiblings);
    siblings_[k] = {i, first};
    siblings_written_ |= std::uint64_t{1} << k;
}

language* PathMemo::language_of(const item* i) {
    if (!i) return nullptr;
    const std::size_t k = slot(i, kLanguages);
    if ((languages_written_ >> k & 1u) && languages_[k].from == i) return languages_[k].lang;
    language* lang = lang_dat_core_data_of(i, this);
    languages_[k] = {i, lang};
    languages_written_ |= std::uint32_t{1} << k;
    return lang;
}

val* PathMemo::function_in(const features* set, const char* name, std::size_t name_bytes, MemoFeatureFn* with_memo) {
    if (name_bytes > kFunctionNameBytes) {
        val* found = features_get(set, name);
        *with_memo = memo_form(found, features_);
        return found;
    }
    std::uint64_t h = 1469598103934665603ull ^ static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(set));
    for (std::size_t k = 0; k < name_bytes; ++k) h = (h ^ static_cast<unsigned char>(name[k])) * 1099511628211ull;
    const std::size_t k = static_cast<std::size_t>(h ^ (h >> 29)) & (kFunctions - 1);
    Function& known = functions_[k];
    if ((functions_written_ >> k & 1u) && known.set == set && known.name_bytes == name_bytes &&
        std::memcmp(known.name, name, name_bytes) == 0) {
        *with_memo = known.with_memo;
        return known.found;
    }
    val* found = features_get(set, name);
    known.set = set;
    known.found = found;
    known.with_memo = memo_form(found, features_);
    known.name_bytes = name_bytes;
    std::memcpy(known.name, name, name_bytes);
    functions_written_ |= std::uint32_t{1} << k;
    *with_memo = known.with_memo;
    return found;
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
        while (const item* parent = up(i, memo)) i = parent;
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
