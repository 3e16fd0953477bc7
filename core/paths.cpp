// Feature paths: a walk from an item through relations and neighbours that
// ends in a feature name, answered by a feature function of the item's
// language, then of its utterance, then by the item's stored features.
// Evaluation allocates nothing: the path is split in a fixed local buffer.
#include "core/paths.h"

#include <cstring>

namespace brisela::core {
namespace {

// Splits a path copy into tokens ending at '.' or ':'. After the last token
// the current token is the empty text, with no separator after it.
class PathTokens {
public:
    explicit PathTokens(const char* path) {
        std::size_t n = path ? std::strlen(path) : 0;
        if (n >= kPathBytes) fatal_exit();
        if (n) std::memcpy(buffer_, path, n);
        buffer_[n] = '\0';
        end_ = buffer_ + n;
        cursor_ = buffer_;
    }

    // The next token; had_separator tells whether a separator followed it.
    const char* next(bool& had_separator) {
        char* start = cursor_;
        char* p = start;
        while (p < end_ && *p != '.' && *p != ':') ++p;
        if (p < end_) {
            *p = '\0';
            had_separator = true;
            cursor_ = p + 1;
        } else {
            had_separator = false;
            cursor_ = end_;
        }
        return start;
    }

private:
    char buffer_[kPathBytes];
    char* end_;
    char* cursor_;
};

// One navigation step; tokens that are not steps leave the item where it is.
const item* step(const item* i, const char* token, PathTokens& tokens) {
    switch (token[0]) {
    case 'n':
        if (token[1] == '\0') return item_following(i);
        if (std::strcmp(token, "nn") == 0) return item_following(item_following(i));
        break;
    case 'p':
        if (token[1] == '\0') return item_preceding(i);
        if (std::strcmp(token, "pp") == 0) return item_preceding(item_preceding(i));
        if (std::strcmp(token, "parent") == 0) return item_up(i);
        break;
    case 'd':
        if (std::strcmp(token, "daughter") == 0) return item_down(i);
        if (std::strcmp(token, "daughtern") == 0) return item_down_last(i);
        break;
    case 'R':
        if (token[1] == '\0') {
            bool ignored;
            const char* relation_name = tokens.next(ignored);
            return item_in(i, relation_name);
        }
        break;
    default: break;
    }
    return i;
}

bool relation_is(const item* i, const char* name) {
    const char* r = item_relation_name(i);
    return r && std::strcmp(r, name) == 0;
}

}  // namespace

item* path_item(const item* i, const char* path) {
    PathTokens tokens(path);
    bool had_separator;
    const char* token = tokens.next(had_separator);
    while (i) {
        if (token[0] == '\0') return const_cast<item*>(i);
        i = step(i, token, tokens);
        token = tokens.next(had_separator);
    }
    return nullptr;
}

val* path_value(const item* i, const char* path) {
    PathTokens tokens(path);
    bool had_separator;
    const char* token = tokens.next(had_separator);
    while (i && had_separator) {
        i = step(i, token, tokens);
        token = tokens.next(had_separator);
    }
    if (!i) return value_default_zero();
    const char* name = token;

    val* fn = nullptr;
    if (const language* lang = lang_dat_core_data_of(i)) fn = features_get(lang->ffuncs, name);
    if (!fn) {
        if (const utterance* u = item_owner_utterance(i)) fn = features_get(u->ffuncs, name);
    }
    val* result = fn ? value_as_ffunc(fn)(const_cast<item*>(i)) : item_feature(i, name);
    return result ? result : value_default_zero();
}

std::int32_t path_int(const item* i, const char* path) { return value_as_int(path_value(i, path)); }

const char* path_string(const item* i, const char* path) { return value_as_string(path_value(i, path)); }

language* lang_dat_core_data_of(const item* i) {
    if (!i) return nullptr;
    if (relation_is(i, "Syllable") || relation_is(i, "Segment")) {
        i = item_in(i, "SylStructure");
        if (!i) return nullptr;
    }
    if (!relation_is(i, "Phrase")) {
        while (const item* parent = item_up(i)) i = parent;
    }
    if (!relation_is(i, "Token")) {
        i = item_up(item_in(i, "Token"));
        if (!i) return nullptr;
    }
    val* v = item_feature(i, "lang_dat_core_data");
    return v ? value_as_lang_dat_core_data(v) : nullptr;
}

}  // namespace brisela::core
