// The test host's utterance builder, language record and plug-in loader.
#include "tools/testhost/testhost.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "core/core.h"

namespace brisela::testhost {
using namespace core;

namespace {

// Loading a library the platform's way: dlopen, or LoadLibraryA on Windows.
#ifdef _WIN32
void* open_library(const std::string& path) { return reinterpret_cast<void*>(::LoadLibraryA(path.c_str())); }
void* find_symbol(void* library, const char* name) {
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(library), name));
}
void close_library(void* library) { ::FreeLibrary(static_cast<HMODULE>(library)); }
std::string load_error() { return "LoadLibraryA failed with error " + std::to_string(::GetLastError()); }
#else
// RTLD_NOW resolves the library's function symbols here, so a missing one fails the load instead
// of a later call. RTLD_LOCAL keeps its symbols from serving libraries loaded afterwards.
void* open_library(const std::string& path) { return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }
void* find_symbol(void* library, const char* name) { return dlsym(library, name); }
void close_library(void* library) { dlclose(library); }
// dlerror clears the message it returns, so this is asked once per failure, before other dl calls.
std::string load_error() {
    const char* e = dlerror();
    return e ? e : "dlopen failed";
}
#endif

}  // namespace

utterance* utterance_new() {
    auto* u = mem_new<utterance>();
    // The heap comes first because the three sets, and later the relation and item records, are
    // allocated on it.
    u->heap = heap_create();
    u->feats = features_new_on(u->heap);
    u->ffuncs = features_new_on(u->heap);
    u->relations = features_new_on(u->heap);
    return u;
}

relation* relation_new(utterance* u, const char* name) {
    auto* r = static_cast<relation*>(mem_alloc_on(u->heap, 1, sizeof(relation)));
    r->name = string_copy(name);
    r->feats = features_new_on(u->heap);
    r->utt = u;
    // This entry is what relation_of finds, so callers look there before making a relation of the
    // same name.
    features_set(u->relations, r->name, value_from_object(kTypeRelation, r));
    return r;
}

relation* relation_of(utterance* u, const char* name) {
    val* v = features_get(u->relations, name);
    return v ? value_as_relation(v) : nullptr;
}

namespace {

// Makes an item that belongs to the relation but is not yet linked; the callers set its neighbours
// and parent.
item* new_item(relation* r, item* same_as) {
    heap* h = r->utt->heap;
    auto* i = static_cast<item*>(mem_alloc_on(h, 1, sizeof(item)));
    i->rel = r;
    if (same_as && same_as->contents) {
        i->contents = same_as->contents;
    } else {
        auto* c = static_cast<item_contents*>(mem_alloc_on(h, 1, sizeof(item_contents)));
        c->feats = features_new_on(h);
        c->relations = features_new_on(h);
        i->contents = c;
    }
    // Records the item in the shared contents under its relation's name, which lets item_in cross
    // from one relation to another. There is one entry per name, so a thing should appear only
    // once in each relation.
    features_set(i->contents->relations, r->name, value_from_object(kTypeItem, i));
    return i;
}

}  // namespace

item* relation_append(relation* r, item* same_as) {
    item* i = new_item(r, same_as);
    // The tail pointer saves walking the top level. It tracks top-level items only; daughters
    // never move it.
    if (r->tail) {
        r->tail->next = i;
        i->prev = r->tail;
    } else {
        r->head = i;
    }
    r->tail = i;
    return i;
}

item* item_append_daughter(item* parent, item* same_as) {
    item* last = item_down_last(parent);
    if (last) return item_append_after(last, same_as);
    item* i = new_item(parent->rel, same_as);
    parent->down = i;
    // Only the first daughter gets an up link. Later ones come through item_append_after, which
    // sets none, so the parent is reached by going back to the first sibling.
    i->up = parent;
    return i;
}

// last must have no next item, or its followers would be cut off. It must also be below the top
// level, because the relation's tail is not updated here.
item* item_append_after(item* last, item* same_as) {
    item* i = new_item(last->rel, same_as);
    last->next = i;
    i->prev = last;
    return i;
}

// ---- Language ----

Language::Language(const language* exported) : record_(*exported) {
    // The copied record still points at the exported record's sets. Fresh ones are put in before
    // init runs, so that init fills sets this object owns and the destructor can delete them.
    record_.feats = features_new();
    record_.ffuncs = features_new();
    if (record_.init) record_.init(&record_);
}

Language::~Language() {
    features_delete(record_.feats);
    features_delete(record_.ffuncs);
}

// ---- Plugin ----

Plugin::Plugin(const std::string& path) {
    handle_ = open_library(path);
    if (!handle_) {
        error_ = load_error();
        return;
    }
    // All three symbols are required. If one is missing the library is closed at once and ok() is
    // false, so callers check ok() before they use any of the pointers.
    language_data_ = static_cast<const language*>(find_symbol(handle_, "language_data"));
    register_ = reinterpret_cast<voice* (*)(const char*)>(find_symbol(handle_, "register_voice"));
    unregister_ = reinterpret_cast<void (*)(voice*)>(find_symbol(handle_, "unregister_voice"));
    if (!language_data_ || !register_ || !unregister_) {
        error_ = "the plug-in lacks language_data, register_voice or unregister_voice";
        close_library(handle_);
        // Cleared so that ok() answers false and the destructor does not close the library a
        // second time.
        handle_ = nullptr;
    }
}

Plugin::~Plugin() {
    // Code and data of the library may be unmapped here, so a VoiceHold, or a Language whose
    // functions come from the plug-in, must not be used after this object goes.
    if (handle_) close_library(handle_);
}

// ---- TestUtterance ----

TestUtterance::TestUtterance() : utt_(utterance_new()) {}

TestUtterance::~TestUtterance() {
    // The host deletes an utterance by releasing its last val.
    value_release(value_from_object(kTypeUtterance, utt_));
}

relation* TestUtterance::rel(const char* name) {
    relation* r = relation_of(utt_, name);
    return r ? r : relation_new(utt_, name);
}

item* TestUtterance::token(const char* name, language* lang) {
    item* t = relation_append(rel("Token"));
    item_feature_set_string(t, "name", name);
    if (lang) item_feature_set(t, "lang_dat_core_data", value_from_object(kTypeLangDatCoreData, lang));
    return t;
}

item* TestUtterance::word(item* token, const char* name) {
    item* w = relation_append(rel("Word"));
    item_feature_set_string(w, "name", name);
    if (token) item_append_daughter(token, w);
    relation_append(rel("SylStructure"), w);
    return w;
}

// The word must come from word(), which gives it the "SylStructure" item used here. The answer is
// the "Syllable" item; segment() finds its "SylStructure" counterpart through the shared contents.
item* TestUtterance::syllable(item* word, int stress) {
    item* s = relation_append(rel("Syllable"));
    item_feature_set_string(s, "name", "syl");
    item_feature_set_int(s, "stress", stress);
    item_append_daughter(item_in(word, "SylStructure"), s);
    return s;
}

item* TestUtterance::segment(item* syllable, const char* name) {
    item* s = relation_append(rel("Segment"));
    item_feature_set_string(s, "name", name);
    item_append_daughter(item_in(syllable, "SylStructure"), s);
    return s;
}

// Each call makes contents of its own, so a "Phrase" and a "PhrPun" made here share no features,
// unlike the pairs group_phrases makes.
item* TestUtterance::phrase(const char* name, const char* relation_name) {
    item* p = relation_append(rel(relation_name));
    item_feature_set_string(p, "name", name);
    return p;
}

item* TestUtterance::phrase_add(item* phrase, item* word) { return item_append_daughter(phrase, word); }

void free_diphone_graph(diphone_graph* g) {
    if (!g) return;
    // Each candidate's host data goes first, because its pointer lies in the candidates array
    // freed next.
    for (std::int32_t k = 0; k < g->candidate_count; ++k) core::mem_free(g->candidates[k].host_data);
    core::mem_free(g->candidates);
    core::mem_free(g);
}

}  // namespace brisela::testhost
