/*
 * A host written in C11 against the contract header alone: it loads the
 * plug-in as a host does (dlopen, or LoadLibraryA on Windows), copies the
 * language record into a writable one with two feature sets and calls its
 * init, builds an utterance with one token, reads the token through
 * "tokentowords_func" and each word through "wordtosegments_func", registers
 * the voice, decodes the first stored unit through the database's codec
 * functions, and releases everything it was handed and everything it built.
 *
 *   c_host PLUGIN VOICE_DIR TOKEN EXPECTED
 *
 * EXPECTED is the words' phone lists as the host prints them: each word's
 * phones separated by spaces, words by " | ". Exit status 0 when the output
 * matches and every step worked; 1 otherwise, with the reason on stderr.
 *
 * Memory: everything the host builds and everything it frees of the plug-in's
 * comes from the process heap (calloc/free, HeapAlloc/HeapFree on
 * GetProcessHeap() on Windows). On Windows the utterance's private heap is a
 * HeapCreate heap, destroyed with HeapDestroy at the end; elsewhere the
 * utterance uses the process heap (none).
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <brisela/voice_plugin.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

/* ---- the platform: loading and the process heap ---- */

#ifdef _WIN32
typedef HMODULE library;
static library open_library(const char *path) { return LoadLibraryA(path); }
static void *find_symbol(library l, const char *name) {
    FARPROC p = GetProcAddress(l, name);
    void *out;
    memcpy(&out, &p, sizeof out);
    return out;
}
static void close_library(library l) { FreeLibrary(l); }
static void *process_alloc(size_t bytes) { return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, bytes ? bytes : 1); }
static void process_free(void *block) {
    if (block && !HeapFree(GetProcessHeap(), 0, block)) {
        fprintf(stderr, "c_host: HeapFree failed (%lu)\n", (unsigned long)GetLastError());
        exit(1);
    }
}
#else
typedef void *library;
static library open_library(const char *path) { return dlopen(path, RTLD_NOW | RTLD_LOCAL); }
static void *find_symbol(library l, const char *name) { return dlsym(l, name); }
static void close_library(library l) { dlclose(l); }
static void *process_alloc(size_t bytes) { return calloc(1, bytes ? bytes : 1); }
static void process_free(void *block) { free(block); }
#endif

static void *must_alloc(size_t bytes) {
    void *p = process_alloc(bytes);
    if (!p) {
        fprintf(stderr, "c_host: out of memory\n");
        exit(1);
    }
    return p;
}

static char *copy_text(const char *s) {
    size_t n = strlen(s) + 1;
    char *out = (char *)must_alloc(n);
    memcpy(out, s, n);
    return out;
}

/* ---- vals and feature sets, as the host makes and releases them ---- */

static int is_atom(const val *v) { return (v->first.atom.type & 1) != 0; }

static val *new_atom(int16_t type) {
    val *v = (val *)must_alloc(sizeof(val));
    v->first.atom.type = type;
    v->first.atom.ref_count = 1;
    return v;
}

static val *new_string(const char *s) {
    val *v = new_atom(BRISELA_TYPE_STRING);
    v->second.string_value = copy_text(s);
    return v;
}

static val *new_object(int16_t type, void *object) {
    val *v = new_atom(type);
    v->second.object = object;
    return v;
}

/* Drops one reference. Strings own their text; the objects this host puts in
 * vals (items, relations, the language record) are freed by their owners.
 * Constants (count -1) are never freed. A list releases every cell. */
static void release(val *v) {
    while (v) {
        if (is_atom(v)) {
            if (v->first.atom.ref_count < 0) return;
            if (--v->first.atom.ref_count > 0) return;
            if (v->first.atom.type == BRISELA_TYPE_STRING) process_free(v->second.string_value);
            process_free(v);
            return;
        }
        val *tail = v->second.tail;
        release(v->first.head);
        process_free(v);
        v = tail;
    }
}

static features *new_features(heap *h) {
    features *f = (features *)must_alloc(sizeof(features));
    f->heap = h;
    return f;
}

static val *feature(const features *f, const char *name) {
    const feature_pair *p;
    for (p = f ? f->head : NULL; p; p = p->next)
        if (strcmp(p->name, name) == 0) return p->value;
    return NULL;
}

/* Adds a pair in front (names are static texts, as the contract wants). */
static void set_feature(features *f, const char *name, val *v) {
    feature_pair *p = (feature_pair *)must_alloc(sizeof(feature_pair));
    p->name = name;
    p->value = v;
    p->next = f->head;
    f->head = p;
}

/* Pairs live on the set's heap: the process heap here, or on Windows the
 * utterance's heap, which is destroyed as a whole. */
static void delete_features(features *f, int pairs_on_process_heap) {
    feature_pair *p, *next;
    if (!f) return;
    for (p = f->head; p; p = next) {
        next = p->next;
        release(p->value);
        if (pairs_on_process_heap) process_free(p);
    }
    if (pairs_on_process_heap) process_free(f);
}

/* ---- the utterance ---- */

typedef struct host_utterance {
    utterance *utt;
    heap *private_heap; /* none: the process heap */
    relation *token_rel;
    relation *word_rel;
    item *items[64];
    item_contents *contents[64];
    int item_count, contents_count;
} host_utterance;

static void *utt_alloc(host_utterance *hu, size_t bytes) {
#ifdef _WIN32
    if (hu->private_heap) {
        void *p = HeapAlloc((HANDLE)hu->private_heap, HEAP_ZERO_MEMORY, bytes);
        if (!p) exit(1);
        return p;
    }
#endif
    (void)hu;
    return must_alloc(bytes);
}

static features *utt_features(host_utterance *hu) {
    features *f = (features *)utt_alloc(hu, sizeof(features));
    f->heap = hu->private_heap;
    return f;
}

static relation *new_relation(host_utterance *hu, const char *name) {
    relation *r = (relation *)utt_alloc(hu, sizeof(relation));
    r->name = copy_text(name);
    r->feats = utt_features(hu);
    r->utt = hu->utt;
    set_feature(hu->utt->relations, name, new_object(BRISELA_TYPE_RELATION, r));
    return r;
}

static item *new_item(host_utterance *hu, relation *r, item_contents *shared) {
    item *i = (item *)utt_alloc(hu, sizeof(item));
    if (hu->item_count == 64) exit(1);
    hu->items[hu->item_count++] = i;
    i->rel = r;
    if (!shared) {
        shared = (item_contents *)utt_alloc(hu, sizeof(item_contents));
        shared->feats = utt_features(hu);
        shared->relations = utt_features(hu);
        hu->contents[hu->contents_count++] = shared;
    }
    i->contents = shared;
    set_feature(shared->relations, r->name, new_object(BRISELA_TYPE_ITEM, i));
    return i;
}

static void append(relation *r, item *i) {
    i->prev = r->tail;
    if (r->tail) r->tail->next = i;
    else r->head = i;
    r->tail = i;
}

/* The new item becomes parent's last daughter; only the first holds "up". */
static void append_daughter(item *parent, item *i) {
    item *last = parent->down;
    if (!last) {
        parent->down = i;
        i->up = parent;
        return;
    }
    while (last->next) last = last->next;
    last->next = i;
    i->prev = last;
}

static void host_utterance_init(host_utterance *hu) {
    memset(hu, 0, sizeof *hu);
#ifdef _WIN32
    hu->private_heap = (heap *)HeapCreate(0, 0, 0);
    if (!hu->private_heap) exit(1);
#endif
    hu->utt = (utterance *)utt_alloc(hu, sizeof(utterance));
    hu->utt->heap = hu->private_heap;
    hu->utt->feats = utt_features(hu);
    hu->utt->ffuncs = utt_features(hu);
    hu->utt->relations = utt_features(hu);
    hu->token_rel = new_relation(hu, "Token");
    hu->word_rel = new_relation(hu, "Word");
}

static void host_utterance_free(host_utterance *hu) {
    int on_process = hu->private_heap == NULL;
    int k;
    for (k = 0; k < hu->contents_count; ++k) {
        delete_features(hu->contents[k]->feats, on_process);
        delete_features(hu->contents[k]->relations, on_process);
        if (on_process) process_free(hu->contents[k]);
    }
    for (k = 0; k < hu->item_count && on_process; ++k) process_free(hu->items[k]);
    process_free(hu->token_rel->name);
    process_free(hu->word_rel->name);
    delete_features(hu->token_rel->feats, on_process);
    delete_features(hu->word_rel->feats, on_process);
    if (on_process) {
        process_free(hu->token_rel);
        process_free(hu->word_rel);
    }
    delete_features(hu->utt->feats, on_process);
    delete_features(hu->utt->ffuncs, on_process);
    delete_features(hu->utt->relations, on_process);
    if (on_process) process_free(hu->utt);
#ifdef _WIN32
    if (hu->private_heap && !HeapDestroy((HANDLE)hu->private_heap)) {
        fprintf(stderr, "c_host: HeapDestroy failed\n");
        exit(1);
    }
#endif
}

/* ---- phone lists as text ---- */

static void append_text(char *out, size_t room, const char *s) {
    size_t used = strlen(out);
    if (used + strlen(s) + 1 > room) {
        fprintf(stderr, "c_host: output too long\n");
        exit(1);
    }
    strcat(out, s);
}

static int list_to_text(const val *list, char *out, size_t room) {
    const val *cell;
    int first = 1;
    for (cell = list; cell; cell = cell->second.tail) {
        const val *head;
        if (is_atom(cell)) return 0;
        head = cell->first.head;
        if (!head || !is_atom(head) || head->first.atom.type != BRISELA_TYPE_STRING) return 0;
        if (!first) append_text(out, room, " ");
        append_text(out, room, head->second.string_value);
        first = 0;
    }
    return 1;
}

/* ---- the run ---- */

static int fail(const char *why) {
    fprintf(stderr, "c_host: %s\n", why);
    return 1;
}

/* Decodes the first stored unit of the database (its block starts section 1). */
static int decode_first_unit(voice *v) {
    val *dbv = feature(v->feats, "diphonedb");
    diphonedb *db;
    voxdb_file *file;
    codec_stream *stream;
    int ok = 0;
    if (!dbv || !is_atom(dbv) || dbv->first.atom.type != BRISELA_TYPE_DIPHONEDB) return fail("no diphonedb");
    db = (diphonedb *)dbv->second.object;
    file = db->file;
    if (!file || !file->section1 || file->section1_size == 0) return fail("no unit blocks");
    stream = (codec_stream *)must_alloc(sizeof(codec_stream));
    stream->file = file;
    if (file->codec_open && !file->codec_open(stream)) {
        process_free(stream);
        return fail("codec_open failed");
    }
    if (file->decode_unit_parts) {
        track *t = file->decode_unit_parts(stream, file->section1, (int32_t)file->section1_size);
        if (t) {
            int32_t k;
            ok = t->count >= 0;
            for (k = 0; k < t->count; ++k) process_free(t->buffers[k]);
            process_free(t->buffers);
            process_free(t->ends);
            process_free(t);
        }
    } else if (file->decode_unit_samples) {
        int16_t out[256];
        ok = file->decode_unit_samples(stream, file->section1, (int32_t)file->section1_size, 0, out, 256) == 0;
    }
    if (file->codec_close) file->codec_close(stream);
    process_free(stream);
    return ok ? 0 : fail("the first unit did not decode");
}

int main(int argc, char **argv) {
    library lib;
    const language *exported;
    register_voice_fn register_voice_p;
    unregister_voice_fn unregister_voice_p;
    language lang;
    val *fv;
    itemfunc_fn to_words, to_segments;
    host_utterance hu;
    item *token;
    val *words, *w;
    char text[4096] = "";
    voice *v;
    int status = 0;

    if (argc != 5) {
        fprintf(stderr, "usage: c_host PLUGIN VOICE_DIR TOKEN EXPECTED\n");
        return 2;
    }
    lib = open_library(argv[1]);
    if (!lib) return fail("cannot load the plug-in");
    exported = (const language *)find_symbol(lib, "language_data");
    {
        void *r = find_symbol(lib, "register_voice");
        void *u = find_symbol(lib, "unregister_voice");
        memcpy(&register_voice_p, &r, sizeof r);
        memcpy(&unregister_voice_p, &u, sizeof u);
    }
    if (!exported || !register_voice_p || !unregister_voice_p) return fail("an export is missing");

    /* A writable copy of the language record, with the host's two sets. */
    lang = *exported;
    lang.feats = new_features(NULL);
    lang.ffuncs = new_features(NULL);
    lang.init(&lang);

    fv = feature(lang.feats, "tokentowords_func");
    if (!fv || fv->first.atom.type != BRISELA_TYPE_ITEMFUNC) return fail("no tokentowords_func");
    memcpy(&to_words, &fv->second.object, sizeof to_words);
    fv = feature(lang.feats, "wordtosegments_func");
    if (!fv || fv->first.atom.type != BRISELA_TYPE_ITEMFUNC) return fail("no wordtosegments_func");
    memcpy(&to_segments, &fv->second.object, sizeof to_segments);

    /* One token with its language; its words under it in "Token" and in "Word". */
    host_utterance_init(&hu);
    token = new_item(&hu, hu.token_rel, NULL);
    append(hu.token_rel, token);
    set_feature(token->contents->feats, "name", new_string(argv[3]));
    set_feature(token->contents->feats, "punc", new_string(""));
    set_feature(token->contents->feats, "lang_dat_core_data", new_object(BRISELA_TYPE_LANG_DAT_CORE_DATA, &lang));

    words = to_words(token);
    if (!words) status = fail("no words");
    for (w = words; w && !status; w = w->second.tail) {
        item *word = new_item(&hu, hu.word_rel, NULL);
        item *under_token = new_item(&hu, hu.token_rel, word->contents);
        val *phones;
        append(hu.word_rel, word);
        append_daughter(token, under_token);
        set_feature(word->contents->feats, "name", new_string(w->first.head->second.string_value));
        phones = to_segments(word);
        if (text[0]) append_text(text, sizeof text, " | ");
        if (!list_to_text(phones, text, sizeof text)) status = fail("a phone list is not a list of strings");
        release(phones);
    }
    release(words);
    host_utterance_free(&hu);
    printf("%s\n", text);
    if (!status && strcmp(text, argv[4]) != 0) status = fail("the phones differ from the expected ones");

    /* The voice, and one unit of its database. */
    v = register_voice_p(argv[2]);
    if (!v) {
        status = fail("register_voice refused the database");
    } else {
        if (decode_first_unit(v) != 0) status = 1;
        unregister_voice_p(v);
    }
    unregister_voice_p(NULL);

    delete_features(lang.feats, 1);
    delete_features(lang.ffuncs, 1);
    close_library(lib);
    return status;
}
