/*
 * The Brisela voice plug-in's binary contract with its host: every record the
 * host and the plug-in exchange, the function types of every installed
 * function, the value type ids and the three exports. One header for C11 and
 * C++ hosts and for the plug-in itself.
 *
 * Field orders, widths and type ids are fixed. Each record is pinned below its
 * declaration with its size and every field offset, written out for the 64-bit
 * and the 32-bit x86 builds (Linux LP64/ILP32 and Windows LLP64/ILP32 lay these
 * records out alike: nothing here is a long). The offset tables above the
 * records read "64-bit offset / 32-bit offset".
 *
 * Ownership in one paragraph: the host owns utterances and everything in them
 * (their private heap goes with the utterance); lists and vals returned by the
 * installed functions are new and belong to the caller; results of feature
 * functions are constants or held elsewhere and are not handed over; the voice
 * record and its feature set belong to the plug-in until unregister_voice;
 * diphone graphs and codec streams belong to the host. Every block is
 * zero-filled on the process heap or on a private heap.
 *
 * Text is ISO-8859-15, one byte per character; phone names are ASCII.
 */
#ifndef BRISELA_VOICE_PLUGIN_H
#define BRISELA_VOICE_PLUGIN_H

#include <stddef.h>
#include <stdint.h>

#if UINTPTR_MAX > 0xFFFFFFFFu
#define BRISELA_64 1
#else
#define BRISELA_64 0
#endif

#ifdef __cplusplus
#define BRISELA_LAYOUT(cond) static_assert(cond, #cond)
#define BRISELA_NOEXCEPT noexcept
#else
#define BRISELA_LAYOUT(cond) _Static_assert(cond, #cond)
#define BRISELA_NOEXCEPT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- value type ids ------------------------------------------------------
 * Row r of the type table has id 2r + 1; an atom's type id is always odd. */
enum brisela_type_id {
    BRISELA_TYPE_INT = 1,
    BRISELA_TYPE_FLOAT = 3,
    BRISELA_TYPE_STRING = 5,
    BRISELA_TYPE_UTTERANCE = 7,
    BRISELA_TYPE_WAVE = 9,
    BRISELA_TYPE_TRACK = 11,
    BRISELA_TYPE_UNNAMED13 = 13,
    BRISELA_TYPE_UTTFUNC = 15,
    BRISELA_TYPE_FFUNC = 17,
    BRISELA_TYPE_RELATION = 19,
    BRISELA_TYPE_ITEM = 21,
    BRISELA_TYPE_CART = 23,
    BRISELA_TYPE_PHONESET = 25,
    BRISELA_TYPE_LEXICON = 27,
    BRISELA_TYPE_DUR_STATS = 29,
    BRISELA_TYPE_DIPHONEDB = 31,
    BRISELA_TYPE_NO_ROW33 = 33,
    BRISELA_TYPE_WAVESYNTH = 35,
    BRISELA_TYPE_AUDIOTAG = 37,
    BRISELA_TYPE_NO_ROW39 = 39,
    BRISELA_TYPE_USERDATA = 41,
    BRISELA_TYPE_ITEMFUNC = 43,
    BRISELA_TYPE_FEATURES = 45,
    BRISELA_TYPE_PHONEFUNC = 47,
    BRISELA_TYPE_XSAMPAFUNC = 49,
    BRISELA_TYPE_ALLWORDPOSFUNC = 51,
    BRISELA_TYPE_ZDUR_CART = 53,
    BRISELA_TYPE_VALFUNC = 55,
    BRISELA_TYPE_STRING_TOKENIZER_NEW_FUNC = 57,
    BRISELA_TYPE_JOIN_COST_FUNC = 59,
    BRISELA_TYPE_BLACKLIST = 61,
    BRISELA_TYPE_TOKENIZER_EXPAND_STR_FUNC = 63,
    BRISELA_TYPE_LANG_DAT_CORE_DATA = 65,
    BRISELA_TYPE_METRIC = 67
};
#define BRISELA_TYPE_ROW_COUNT 34

/* Sizes of fixed-width areas. */
#define BRISELA_ZDUR_STRING_BYTES 64   /* one text of a compact duration model */
#define BRISELA_LEXICON_ENTRY_BYTES 24 /* part of speech, phone codes and 255 */
#define BRISELA_LEXICON_END 255        /* ends the phone codes of a lexicon entry */
#define BRISELA_DIPHONE_ENTRY_BYTES 20 /* one diphone index entry */
#define BRISELA_NAME_ENTRY_BYTES 32    /* one name table entry */

typedef struct val val;
typedef struct feature_pair feature_pair;
typedef struct features features;
typedef struct heap heap; /* a private heap: opaque to the plug-in's callers (a HeapCreate handle on Windows) */
typedef struct utterance utterance;
typedef struct relation relation;
typedef struct item item;
typedef struct item_contents item_contents;
typedef struct language language;
typedef struct voice voice;
typedef struct codec_stream codec_stream;
typedef struct track track;
typedef struct segment_desc segment_desc;
typedef struct diphone_graph diphone_graph;

/* ---- function types of the installed functions ---- */
typedef val *(*ffunc_fn)(item *);                 /* ffunc (17): item -> val, none means missing; not handed over */
typedef val *(*itemfunc_fn)(item *);              /* itemfunc (43): item -> a new list or val */
typedef utterance *(*uttfunc_fn)(utterance *);    /* uttfunc (15): utterance -> the same utterance */
typedef val *(*phonefunc_fn)(val *);              /* phonefunc (47): phone list -> the same list */
typedef val *(*xsampafunc_fn)(const char *);      /* xsampafunc (49): X-SAMPA text -> a new phone list */
typedef void (*delete_fn)(void *);                /* type-table delete function, called on the payload */
typedef void (*language_init_fn)(language *);     /* field 4 of the language record */
typedef void (*noop_fn)(void);                    /* field 5 of the language record */
typedef int (*codec_open_fn)(codec_stream *);     /* 1 with the decoder state in the stream, or 0 */
typedef void (*codec_close_fn)(codec_stream *);   /* destroys the decoder state; the stream stays */
/* A new track of the block's parts, or none. */
typedef track *(*decode_unit_parts_fn)(codec_stream *, const uint8_t *block, int32_t length_bytes);
/* 0, or a small negative code; out receives count_samples samples (zero-filled past the unit). */
typedef int (*decode_unit_samples_fn)(codec_stream *, const uint8_t *block, int32_t length_bytes,
                                      int32_t skip_samples, int16_t *out, int32_t count_samples);
/* Compares (A1, A2) with (B1, B2): a non-negative cost. */
typedef int (*diphone_cost_fn)(const segment_desc *a1, const segment_desc *a2, const segment_desc *b1,
                               const segment_desc *b2);
/* "diphone_graph_func" (a userdata val): the voice record that register_voice
 * returned, the wanted segments, their count -> a new graph owned by the caller. */
typedef diphone_graph *(*diphone_graph_fn)(voice *v, const segment_desc *segments, int32_t count);
/* The exports, for hosts that look them up by name. */
typedef voice *(*register_voice_fn)(const char *path);
typedef void (*unregister_voice_fn)(voice *v);

/* ---- the value cell ------------------------------------------------------
 *   offset      size
 *   0 / 0       2 / 2     atom: type id, 16-bit signed, always odd
 *   2 / 2       2 / 2     atom: reference count, 16-bit signed; -1 marks a constant
 *   0 / 0       8 / 4     list cell: head (overlays type and count; even when read as 16 bits)
 *   8 / 4       8 / 4     atom: payload (int / float in the low half, text, object);
 *                         list cell: tail
 * A cell is an atom exactly when the 16-bit number in its first two bytes is
 * odd. Strings own their text; list cells have no count and belong to whoever
 * holds the first cell. */
typedef struct val_header {
    int16_t type;
    int16_t ref_count;
} val_header;
BRISELA_LAYOUT(sizeof(val_header) == 4);
BRISELA_LAYOUT(offsetof(val_header, type) == 0);
BRISELA_LAYOUT(offsetof(val_header, ref_count) == 2);

typedef union val_first {
    val_header atom;
    val *head;
} val_first;

typedef union val_second {
    int32_t int_value;
    float float_value;
    char *string_value;
    void *object;
    val *tail;
} val_second;

struct val {
    val_first first;
    val_second second;
};
BRISELA_LAYOUT(sizeof(val) == (BRISELA_64 ? 16 : 8));
BRISELA_LAYOUT(offsetof(val, first) == 0);
BRISELA_LAYOUT(offsetof(val, second) == (BRISELA_64 ? 8 : 4));

/* ---- feature sets --------------------------------------------------------
 * Feature pair.
 *   0 / 0    name: static text, never copied or freed by the set
 *   8 / 4    value: the set holds one shared reference; never none
 *  16 / 8    next pair, none at the end */
struct feature_pair {
    const char *name;
    val *value;
    feature_pair *next;
};
BRISELA_LAYOUT(sizeof(feature_pair) == (BRISELA_64 ? 24 : 12));
BRISELA_LAYOUT(offsetof(feature_pair, name) == 0);
BRISELA_LAYOUT(offsetof(feature_pair, value) == (BRISELA_64 ? 8 : 4));
BRISELA_LAYOUT(offsetof(feature_pair, next) == (BRISELA_64 ? 16 : 8));

/* Feature set: newest name first; replacing a value keeps the pair in place.
 *   0 / 0    head: first pair, none when empty
 *   8 / 4    heap: private heap of header and pairs, none for the process heap */
struct features {
    feature_pair *head;
    heap *heap;
};
BRISELA_LAYOUT(sizeof(features) == (BRISELA_64 ? 16 : 8));
BRISELA_LAYOUT(offsetof(features, head) == 0);
BRISELA_LAYOUT(offsetof(features, heap) == (BRISELA_64 ? 8 : 4));

/* ---- utterances ----------------------------------------------------------
 * Utterance (owned by the host; deleted through the delete function of type 7).
 *   0 / 0    features: the utterance's feature set
 *   8 / 4    feature functions: set of ffunc vals
 *  16 / 8    relations: name -> relation val (type 19)
 *  24 / 12   heap: private heap of relations, items and contents */
struct utterance {
    features *feats;
    features *ffuncs;
    features *relations;
    heap *heap;
};
BRISELA_LAYOUT(sizeof(utterance) == (BRISELA_64 ? 32 : 16));
BRISELA_LAYOUT(offsetof(utterance, feats) == 0);
BRISELA_LAYOUT(offsetof(utterance, ffuncs) == (BRISELA_64 ? 8 : 4));
BRISELA_LAYOUT(offsetof(utterance, relations) == (BRISELA_64 ? 16 : 8));
BRISELA_LAYOUT(offsetof(utterance, heap) == (BRISELA_64 ? 24 : 12));

/* Relation.
 *   0 / 0    name: owned text on the process heap
 *   8 / 4    features: the relation's feature set
 *  16 / 8    utterance: the owner
 *  24 / 12   head: first top-level item, none when empty
 *  32 / 16   tail: last top-level item */
struct relation {
    char *name;
    features *feats;
    utterance *utt;
    item *head;
    item *tail;
};
BRISELA_LAYOUT(sizeof(relation) == (BRISELA_64 ? 40 : 20));
BRISELA_LAYOUT(offsetof(relation, name) == 0);
BRISELA_LAYOUT(offsetof(relation, feats) == (BRISELA_64 ? 8 : 4));
BRISELA_LAYOUT(offsetof(relation, utt) == (BRISELA_64 ? 16 : 8));
BRISELA_LAYOUT(offsetof(relation, head) == (BRISELA_64 ? 24 : 12));
BRISELA_LAYOUT(offsetof(relation, tail) == (BRISELA_64 ? 32 : 16));

/* Item: one membership of a thing in one relation.
 *   0 / 0    contents: shared item_contents
 *   8 / 4    relation
 *  16 / 8    next sibling
 *  24 / 12   prev sibling
 *  32 / 16   up: the parent; only the first daughter holds it
 *  40 / 20   down: first daughter */
struct item {
    item_contents *contents;
    relation *rel;
    item *next;
    item *prev;
    item *up;
    item *down;
};
BRISELA_LAYOUT(sizeof(item) == (BRISELA_64 ? 48 : 24));
BRISELA_LAYOUT(offsetof(item, contents) == 0);
BRISELA_LAYOUT(offsetof(item, rel) == (BRISELA_64 ? 8 : 4));
BRISELA_LAYOUT(offsetof(item, next) == (BRISELA_64 ? 16 : 8));
BRISELA_LAYOUT(offsetof(item, prev) == (BRISELA_64 ? 24 : 12));
BRISELA_LAYOUT(offsetof(item, up) == (BRISELA_64 ? 32 : 16));
BRISELA_LAYOUT(offsetof(item, down) == (BRISELA_64 ? 40 : 20));

/* Item contents, shared by all items of one thing; freed with its last item.
 *   0 / 0    features: the thing's features
 *   8 / 4    relations: relation name -> item val (type 21) */
struct item_contents {
    features *feats;
    features *relations;
};
BRISELA_LAYOUT(sizeof(item_contents) == (BRISELA_64 ? 16 : 8));
BRISELA_LAYOUT(offsetof(item_contents, feats) == 0);
BRISELA_LAYOUT(offsetof(item_contents, relations) == (BRISELA_64 ? 8 : 4));

/* ---- audio records -------------------------------------------------------
 * Track, as the audio decoders fill it. Part i spans end(i-1) (0 for i = 0) to end(i).
 *   0 / 0    4     not used by the plug-in (zero)
 *   4 / 4    4     not used by the plug-in (zero)
 *   8 / 8    4     count of parts
 *  16 / 12   8/4   ends: count cumulative end positions, samples
 *  24 / 16   8/4   buffers: count buffers of 16-bit samples */
struct track {
    int32_t reserved0;
    int32_t reserved1;
    int32_t count;
    int32_t *ends;
    int16_t **buffers;
};
BRISELA_LAYOUT(sizeof(track) == (BRISELA_64 ? 32 : 20));
BRISELA_LAYOUT(offsetof(track, reserved0) == 0);
BRISELA_LAYOUT(offsetof(track, reserved1) == 4);
BRISELA_LAYOUT(offsetof(track, count) == 8);
BRISELA_LAYOUT(offsetof(track, ends) == (BRISELA_64 ? 16 : 12));
BRISELA_LAYOUT(offsetof(track, buffers) == (BRISELA_64 ? 24 : 16));

/* Wave: the host's sample record. The plug-in only deletes it (type 9); its
 * sample buffer is the first pointer-sized field.
 *   0 / 0    samples */
typedef struct wave {
    void *samples;
} wave;
BRISELA_LAYOUT(offsetof(wave, samples) == 0);

/* ---- decision trees and duration models ----------------------------------
 * General decision tree node (type "cart", 23).
 *   0 / 0    1     feature: index into the feature names
 *   1 / 1    1     operator: 0..4 for a question, 255 for a leaf
 *   2 / 2    2     no-branch: node index for a false answer
 *   8 / 4    8/4   value: operand of a question, result of a leaf */
typedef struct cart_node {
    uint8_t feature;
    uint8_t op;
    uint16_t no_branch;
    val *value;
} cart_node;
BRISELA_LAYOUT(sizeof(cart_node) == (BRISELA_64 ? 16 : 8));
BRISELA_LAYOUT(offsetof(cart_node, feature) == 0);
BRISELA_LAYOUT(offsetof(cart_node, op) == 1);
BRISELA_LAYOUT(offsetof(cart_node, no_branch) == 2);
BRISELA_LAYOUT(offsetof(cart_node, value) == (BRISELA_64 ? 8 : 4));

/* General decision tree.
 *   0 / 0    nodes
 *   8 / 4    feature names: paths indexed by a node's feature index */
typedef struct cart {
    cart_node *nodes;
    const char *const *feature_names;
} cart;
BRISELA_LAYOUT(sizeof(cart) == (BRISELA_64 ? 16 : 8));
BRISELA_LAYOUT(offsetof(cart, nodes) == 0);
BRISELA_LAYOUT(offsetof(cart, feature_names) == (BRISELA_64 ? 8 : 4));

/* Compact duration tree node, 4 bytes.
 *   0   1   question string index; 255 marks a leaf
 *   1   1   value string index
 *   2   2   question: node index for a false answer; leaf: signed 16-bit value */
typedef struct zdur_node {
    uint8_t question;
    uint8_t value;
    uint16_t branch;
} zdur_node;
BRISELA_LAYOUT(sizeof(zdur_node) == 4);
BRISELA_LAYOUT(offsetof(zdur_node, question) == 0);
BRISELA_LAYOUT(offsetof(zdur_node, value) == 1);
BRISELA_LAYOUT(offsetof(zdur_node, branch) == 2);

/* Phone statistics entry of a compact duration model, 6 bytes.
 *   0   1   name index into the string table; 255 ends the table
 *   1   1   zero
 *   2   2   mean, ms (signed)
 *   4   2   standard deviation, ms (signed) */
typedef struct zdur_stat {
    uint8_t name_index;
    uint8_t zero;
    int16_t mean_ms;
    int16_t stddev_ms;
} zdur_stat;
BRISELA_LAYOUT(sizeof(zdur_stat) == 6);
BRISELA_LAYOUT(offsetof(zdur_stat, name_index) == 0);
BRISELA_LAYOUT(offsetof(zdur_stat, zero) == 1);
BRISELA_LAYOUT(offsetof(zdur_stat, mean_ms) == 2);
BRISELA_LAYOUT(offsetof(zdur_stat, stddev_ms) == 4);

/* Compact duration model (type "zdur_cart", 53): the triple a zdur_cart val points to.
 *   0 / 0    stats: phone statistics, 6-byte entries ended by name index 255
 *   8 / 4    strings: 64-byte NUL-padded texts
 *  16 / 8    nodes: 4-byte nodes */
typedef struct zdur_cart {
    const zdur_stat *stats;
    const char (*strings)[BRISELA_ZDUR_STRING_BYTES];
    const zdur_node *nodes;
} zdur_cart;
BRISELA_LAYOUT(sizeof(zdur_cart) == (BRISELA_64 ? 24 : 12));
BRISELA_LAYOUT(offsetof(zdur_cart, stats) == 0);
BRISELA_LAYOUT(offsetof(zdur_cart, strings) == (BRISELA_64 ? 8 : 4));
BRISELA_LAYOUT(offsetof(zdur_cart, nodes) == (BRISELA_64 ? 16 : 8));

/* One record of a "dur_stats" val (type 29): a none-terminated array of pointers to these.
 *   0 / 0    name
 *   8 / 4    mean, seconds
 *  12 / 8    standard deviation, seconds */
typedef struct dur_stat {
    const char *name;
    float mean;
    float stddev;
} dur_stat;
BRISELA_LAYOUT(sizeof(dur_stat) == (BRISELA_64 ? 16 : 12));
BRISELA_LAYOUT(offsetof(dur_stat, name) == 0);
BRISELA_LAYOUT(offsetof(dur_stat, mean) == (BRISELA_64 ? 8 : 4));
BRISELA_LAYOUT(offsetof(dur_stat, stddev) == (BRISELA_64 ? 12 : 8));

/* ---- the language and the voice -----------------------------------------
 * Language record: ten pointer-sized fields. The exported language_data is a
 * constant; the host copies it into a writable record with two feature sets
 * and calls the init function on the copy.
 *   0 / 0    name ("spanish")
 *   8 / 4    locales: none-terminated array of texts
 *  16 / 8    not used by the plug-in
 *  24 / 12   init function
 *  32 / 16   a function that does nothing
 *  40 / 20   language feature set (the host's record holds one)
 *  48 / 24   language feature-function set
 *  56 / 28   not used
 *  64 / 32   not used
 *  72 / 36   not used */
struct language {
    const char *name;
    const char *const *locales;
    void *unused3;
    language_init_fn init;
    noop_fn noop;
    features *feats;
    features *ffuncs;
    void *unused8;
    void *unused9;
    void *unused10;
};
BRISELA_LAYOUT(sizeof(language) == (BRISELA_64 ? 80 : 40));
BRISELA_LAYOUT(offsetof(language, name) == 0);
BRISELA_LAYOUT(offsetof(language, locales) == (BRISELA_64 ? 8 : 4));
BRISELA_LAYOUT(offsetof(language, unused3) == (BRISELA_64 ? 16 : 8));
BRISELA_LAYOUT(offsetof(language, init) == (BRISELA_64 ? 24 : 12));
BRISELA_LAYOUT(offsetof(language, noop) == (BRISELA_64 ? 32 : 16));
BRISELA_LAYOUT(offsetof(language, feats) == (BRISELA_64 ? 40 : 20));
BRISELA_LAYOUT(offsetof(language, ffuncs) == (BRISELA_64 ? 48 : 24));
BRISELA_LAYOUT(offsetof(language, unused8) == (BRISELA_64 ? 56 : 28));
BRISELA_LAYOUT(offsetof(language, unused9) == (BRISELA_64 ? 64 : 32));
BRISELA_LAYOUT(offsetof(language, unused10) == (BRISELA_64 ? 72 : 36));

/* Voice record, owned by the plug-in until unregister_voice.
 *   0 / 0    voice feature set
 *   8 / 4    zero, never read
 *  16 / 8    zero, never read */
struct voice {
    features *feats;
    void *unused2;
    void *unused3;
};
BRISELA_LAYOUT(sizeof(voice) == (BRISELA_64 ? 24 : 12));
BRISELA_LAYOUT(offsetof(voice, feats) == 0);
BRISELA_LAYOUT(offsetof(voice, unused2) == (BRISELA_64 ? 8 : 4));
BRISELA_LAYOUT(offsetof(voice, unused3) == (BRISELA_64 ? 16 : 8));

/* Phone set record (type "phoneset", 25). Static and read-only.
 *   0 / 0    name
 *   8 / 4    feature names: none-terminated array
 *  16 / 8    feature values: none-terminated array of constant string vals
 *  24 / 12   phone names (a none entry follows the last)
 *  32 / 16   silence phone name
 *  40 / 20   phone count (32-bit, padded in the 64-bit build)
 *  48 / 24   feature matrix: per phone, a row of 32-bit indices into the feature values
 *  56 / 28   sorted flag (32-bit, padded): 1 = phone names in ascending byte order */
typedef struct phoneset {
    const char *name;
    const char *const *feature_names;
    val *const *feature_values;
    const char *const *phone_names;
    const char *silence;
    int32_t phone_count;
    const int32_t *const *matrix;
    int32_t sorted;
} phoneset;
BRISELA_LAYOUT(sizeof(phoneset) == (BRISELA_64 ? 64 : 32));
BRISELA_LAYOUT(offsetof(phoneset, name) == 0);
BRISELA_LAYOUT(offsetof(phoneset, feature_names) == (BRISELA_64 ? 8 : 4));
BRISELA_LAYOUT(offsetof(phoneset, feature_values) == (BRISELA_64 ? 16 : 8));
BRISELA_LAYOUT(offsetof(phoneset, phone_names) == (BRISELA_64 ? 24 : 12));
BRISELA_LAYOUT(offsetof(phoneset, silence) == (BRISELA_64 ? 32 : 16));
BRISELA_LAYOUT(offsetof(phoneset, phone_count) == (BRISELA_64 ? 40 : 20));
BRISELA_LAYOUT(offsetof(phoneset, matrix) == (BRISELA_64 ? 48 : 24));
BRISELA_LAYOUT(offsetof(phoneset, sorted) == (BRISELA_64 ? 56 : 28));

/* ---- pronunciation data (constant) ---------------------------------------
 * A rule context is a none-terminated array (or one ended by an empty set) of
 * sets in reading order; a set is a none-terminated array of alternative texts. */
typedef const char *const *rule_set;
typedef const rule_set *rule_context;

/* Rewrite rule, four pointer-sized fields ("xquenz_to_xsampa_rules" is a table
 * of them). A table ends with a rule whose left context is none; "no context"
 * is a context whose first set is none.
 *   0 / 0    left context
 *   8 / 4    letters: the text the rule consumes, never empty
 *  16 / 8    right context
 *  24 / 12   output: phones each followed by "|", or empty */
typedef struct rewrite_rule {
    rule_context left;
    const char *letters;
    rule_context right;
    const char *output;
} rewrite_rule;
BRISELA_LAYOUT(sizeof(rewrite_rule) == (BRISELA_64 ? 32 : 16));
BRISELA_LAYOUT(offsetof(rewrite_rule, left) == 0);
BRISELA_LAYOUT(offsetof(rewrite_rule, letters) == (BRISELA_64 ? 8 : 4));
BRISELA_LAYOUT(offsetof(rewrite_rule, right) == (BRISELA_64 ? 16 : 8));
BRISELA_LAYOUT(offsetof(rewrite_rule, output) == (BRISELA_64 ? 24 : 12));

/* Lexicon entry: the word, then bytes: one part-of-speech byte, the phone
 * codes (indices into the table's phone names), and 255 after the last code.
 *   0 / 0    word
 *   8 / 4    part of speech, phone codes, 255 (24 bytes reserved) */
typedef struct lexicon_entry {
    const char *word;
    uint8_t bytes[BRISELA_LEXICON_ENTRY_BYTES];
} lexicon_entry;
BRISELA_LAYOUT(sizeof(lexicon_entry) == (BRISELA_64 ? 32 : 28));
BRISELA_LAYOUT(offsetof(lexicon_entry, word) == 0);
BRISELA_LAYOUT(offsetof(lexicon_entry, bytes) == (BRISELA_64 ? 8 : 4));

/* Lexicon entry table.
 *   0 / 0    entry count (32-bit, padded in the 64-bit build)
 *   8 / 4    entries: array of pointers sorted by word (unsigned bytes); equal words adjacent
 *  16 / 8    phone names indexed by phone code */
typedef struct lexicon_entries {
    int32_t count;
    const lexicon_entry *const *entries;
    const char *const *phone_names;
} lexicon_entries;
BRISELA_LAYOUT(sizeof(lexicon_entries) == (BRISELA_64 ? 24 : 12));
BRISELA_LAYOUT(offsetof(lexicon_entries, count) == 0);
BRISELA_LAYOUT(offsetof(lexicon_entries, entries) == (BRISELA_64 ? 8 : 4));
BRISELA_LAYOUT(offsetof(lexicon_entries, phone_names) == (BRISELA_64 ? 16 : 8));

/* Lexicon record (type "lexicon", 27; the voice's "vox_lexicon"), nine
 * pointer-sized fields; static, never freed.
 *   0 / 0          name (the voice name)
 *   8..40 / 4..20  fields 2 to 6: none
 *  48 / 24         entry table
 *  56 / 28         none
 *  64 / 32         none */
typedef struct lexicon {
    const char *name;
    void *unused2;
    void *unused3;
    void *unused4;
    void *unused5;
    void *unused6;
    const lexicon_entries *entries;
    void *unused8;
    void *unused9;
} lexicon;
BRISELA_LAYOUT(sizeof(lexicon) == (BRISELA_64 ? 72 : 36));
BRISELA_LAYOUT(offsetof(lexicon, name) == 0);
BRISELA_LAYOUT(offsetof(lexicon, unused2) == (BRISELA_64 ? 8 : 4));
BRISELA_LAYOUT(offsetof(lexicon, unused3) == (BRISELA_64 ? 16 : 8));
BRISELA_LAYOUT(offsetof(lexicon, unused4) == (BRISELA_64 ? 24 : 12));
BRISELA_LAYOUT(offsetof(lexicon, unused5) == (BRISELA_64 ? 32 : 16));
BRISELA_LAYOUT(offsetof(lexicon, unused6) == (BRISELA_64 ? 40 : 20));
BRISELA_LAYOUT(offsetof(lexicon, entries) == (BRISELA_64 ? 48 : 24));
BRISELA_LAYOUT(offsetof(lexicon, unused8) == (BRISELA_64 ? 56 : 28));
BRISELA_LAYOUT(offsetof(lexicon, unused9) == (BRISELA_64 ? 64 : 32));

/* Stress information record ("xquenz_stress_info" is a list of them): four
 * 32-bit ints; a list ends with a record whose level is 0.
 *   0   level: its decimal digit marks stress in phone names
 *   4   not read by the plug-in
 *   8   not read by the plug-in
 *  12   tone mask */
typedef struct stress_info {
    int32_t level;
    int32_t field2;
    int32_t field3;
    int32_t tone_mask;
} stress_info;
BRISELA_LAYOUT(sizeof(stress_info) == 16);
BRISELA_LAYOUT(offsetof(stress_info, level) == 0);
BRISELA_LAYOUT(offsetof(stress_info, field2) == 4);
BRISELA_LAYOUT(offsetof(stress_info, field3) == 8);
BRISELA_LAYOUT(offsetof(stress_info, tone_mask) == 12);

/* ---- the opened voice database -------------------------------------------
 * Read-only mapping of a file's first bytes.
 *   0 / 0    view: first mapped byte
 *   8 / 4    file handle (a descriptor on POSIX, a HANDLE on Windows)
 *  16 / 8    mapped length, bytes
 *  24 / 12   mapping handle (the mapping's base on POSIX, a HANDLE on Windows) */
typedef struct mapped_file {
    const uint8_t *view;
    intptr_t file;
    size_t length_bytes;
    void *mapping;
} mapped_file;
BRISELA_LAYOUT(sizeof(mapped_file) == (BRISELA_64 ? 32 : 16));
BRISELA_LAYOUT(offsetof(mapped_file, view) == 0);
BRISELA_LAYOUT(offsetof(mapped_file, file) == (BRISELA_64 ? 8 : 4));
BRISELA_LAYOUT(offsetof(mapped_file, length_bytes) == (BRISELA_64 ? 16 : 8));
BRISELA_LAYOUT(offsetof(mapped_file, mapping) == (BRISELA_64 ? 24 : 12));

/* The opened voice database file; all section pointers point into the mapping.
 * Fields 16 to 18 (sections 9, 8, 10) are contiguous: they are handed out as a zdur_cart.
 *  #   offset     meaning */
typedef struct voxdb_file {
    char *path;                                /*  1   0 / 0   owned copy of the opened path */
    char *name;                                /*  2   8 / 4   owned copy of the header name */
    mapped_file *mapping;                      /*  3  16 / 8 */
    uint32_t sample_rate;                      /*  4  24 / 12  Hz */
    uint32_t identity;                         /*  5  28 / 16 */
    const uint8_t *section11;                  /*  6  32 / 20  flag block */
    const uint8_t *section1;                   /*  7  40 / 24  unit blocks */
    uint32_t section1_size;                    /*  8  48 / 28  bytes */
    const uint8_t *section6;                   /*  9  56 / 32 */
    const uint8_t *section5;                   /* 10  64 / 36 */
    const uint8_t *section4;                   /* 11  72 / 40 */
    const uint8_t *section3;                   /* 12  80 / 44  diphone index */
    size_t diphone_count;                      /* 13  88 / 48  section 3 size / 20 */
    const uint8_t *section7;                   /* 14  96 / 52  name table */
    size_t name_count;                         /* 15 104 / 56  section 7 size / 32 */
    const uint8_t *section9;                   /* 16 112 / 60  duration statistics */
    const uint8_t *section8;                   /* 17 120 / 64  duration strings */
    const uint8_t *section10;                  /* 18 128 / 68  duration nodes */
    codec_open_fn codec_open;                  /* 19 136 / 72 */
    codec_close_fn codec_close;                /* 20 144 / 76 */
    decode_unit_parts_fn decode_unit_parts;    /* 21 152 / 80 */
    decode_unit_samples_fn decode_unit_samples; /* 22 160 / 84 */
    void *reserved;                            /* 23 168 / 88  stays zero */
    const uint8_t *section2;                   /* 24 176 / 92  codec set-up, none when its size is 0 */
    size_t section2_size;                      /* 25 184 / 96  bytes */
    int32_t section12_value;                   /* 26 192 / 100 signed byte, widened */
} voxdb_file;
BRISELA_LAYOUT(sizeof(voxdb_file) == (BRISELA_64 ? 200 : 104));
BRISELA_LAYOUT(offsetof(voxdb_file, path) == 0);
BRISELA_LAYOUT(offsetof(voxdb_file, name) == (BRISELA_64 ? 8 : 4));
BRISELA_LAYOUT(offsetof(voxdb_file, mapping) == (BRISELA_64 ? 16 : 8));
BRISELA_LAYOUT(offsetof(voxdb_file, sample_rate) == (BRISELA_64 ? 24 : 12));
BRISELA_LAYOUT(offsetof(voxdb_file, identity) == (BRISELA_64 ? 28 : 16));
BRISELA_LAYOUT(offsetof(voxdb_file, section11) == (BRISELA_64 ? 32 : 20));
BRISELA_LAYOUT(offsetof(voxdb_file, section1) == (BRISELA_64 ? 40 : 24));
BRISELA_LAYOUT(offsetof(voxdb_file, section1_size) == (BRISELA_64 ? 48 : 28));
BRISELA_LAYOUT(offsetof(voxdb_file, section6) == (BRISELA_64 ? 56 : 32));
BRISELA_LAYOUT(offsetof(voxdb_file, section5) == (BRISELA_64 ? 64 : 36));
BRISELA_LAYOUT(offsetof(voxdb_file, section4) == (BRISELA_64 ? 72 : 40));
BRISELA_LAYOUT(offsetof(voxdb_file, section3) == (BRISELA_64 ? 80 : 44));
BRISELA_LAYOUT(offsetof(voxdb_file, diphone_count) == (BRISELA_64 ? 88 : 48));
BRISELA_LAYOUT(offsetof(voxdb_file, section7) == (BRISELA_64 ? 96 : 52));
BRISELA_LAYOUT(offsetof(voxdb_file, name_count) == (BRISELA_64 ? 104 : 56));
BRISELA_LAYOUT(offsetof(voxdb_file, section9) == (BRISELA_64 ? 112 : 60));
BRISELA_LAYOUT(offsetof(voxdb_file, section8) == (BRISELA_64 ? 120 : 64));
BRISELA_LAYOUT(offsetof(voxdb_file, section10) == (BRISELA_64 ? 128 : 68));
BRISELA_LAYOUT(offsetof(voxdb_file, codec_open) == (BRISELA_64 ? 136 : 72));
BRISELA_LAYOUT(offsetof(voxdb_file, codec_close) == (BRISELA_64 ? 144 : 76));
BRISELA_LAYOUT(offsetof(voxdb_file, decode_unit_parts) == (BRISELA_64 ? 152 : 80));
BRISELA_LAYOUT(offsetof(voxdb_file, decode_unit_samples) == (BRISELA_64 ? 160 : 84));
BRISELA_LAYOUT(offsetof(voxdb_file, reserved) == (BRISELA_64 ? 168 : 88));
BRISELA_LAYOUT(offsetof(voxdb_file, section2) == (BRISELA_64 ? 176 : 92));
BRISELA_LAYOUT(offsetof(voxdb_file, section2_size) == (BRISELA_64 ? 184 : 96));
BRISELA_LAYOUT(offsetof(voxdb_file, section12_value) == (BRISELA_64 ? 192 : 100));

/* The unit catalogue (type "diphonedb", 31), read directly by the host.
 *  #   offset     meaning */
typedef struct diphonedb {
    const char *name;            /*  1   0 / 0   owned by the voxdb_file */
    uint32_t identity;           /*  2   8 / 4 */
    int32_t diphone_count;       /*  3  12 / 8 */
    const uint8_t *index;        /*  4  16 / 12  section 3: 20-byte entries sorted by name */
    const uint8_t *section4;     /*  5  24 / 16 */
    const uint8_t *section5;     /*  6  32 / 20 */
    const uint8_t *section6;     /*  7  40 / 24 */
    const uint8_t *name_table;   /*  8  48 / 28  section 7: 32-byte entries */
    voxdb_file *file;            /*  9  56 / 32  owned */
    size_t name_count;           /* 10  64 / 36 */
    int32_t content_index;       /* 11  72 / 40  entry "content" of section 7, or -1 */
    int32_t section12_value;     /* 12  76 / 44 */
} diphonedb;
BRISELA_LAYOUT(sizeof(diphonedb) == (BRISELA_64 ? 80 : 48));
BRISELA_LAYOUT(offsetof(diphonedb, name) == 0);
BRISELA_LAYOUT(offsetof(diphonedb, identity) == (BRISELA_64 ? 8 : 4));
BRISELA_LAYOUT(offsetof(diphonedb, diphone_count) == (BRISELA_64 ? 12 : 8));
BRISELA_LAYOUT(offsetof(diphonedb, index) == (BRISELA_64 ? 16 : 12));
BRISELA_LAYOUT(offsetof(diphonedb, section4) == (BRISELA_64 ? 24 : 16));
BRISELA_LAYOUT(offsetof(diphonedb, section5) == (BRISELA_64 ? 32 : 20));
BRISELA_LAYOUT(offsetof(diphonedb, section6) == (BRISELA_64 ? 40 : 24));
BRISELA_LAYOUT(offsetof(diphonedb, name_table) == (BRISELA_64 ? 48 : 28));
BRISELA_LAYOUT(offsetof(diphonedb, file) == (BRISELA_64 ? 56 : 32));
BRISELA_LAYOUT(offsetof(diphonedb, name_count) == (BRISELA_64 ? 64 : 36));
BRISELA_LAYOUT(offsetof(diphonedb, content_index) == (BRISELA_64 ? 72 : 40));
BRISELA_LAYOUT(offsetof(diphonedb, section12_value) == (BRISELA_64 ? 76 : 44));

/* Codec stream, created by the host and kept in its wavesynth.
 *   0 / 0    the voxdb_file
 *   8 / 4    file handle owned by the stream, may be none
 *  16 / 8    decoder state, none until codec_open */
struct codec_stream {
    voxdb_file *file;
    void *file_handle;
    void *decoder;
};
BRISELA_LAYOUT(sizeof(codec_stream) == (BRISELA_64 ? 24 : 12));
BRISELA_LAYOUT(offsetof(codec_stream, file) == 0);
BRISELA_LAYOUT(offsetof(codec_stream, file_handle) == (BRISELA_64 ? 8 : 4));
BRISELA_LAYOUT(offsetof(codec_stream, decoder) == (BRISELA_64 ? 16 : 8));

/* Unit blacklist block (the payload of each "blacklist" list cell's val, type
 * 61): a count, then that many unit numbers (interpreted by the host).
 *   0   count
 *   4   units */
typedef struct blacklist_block {
    int32_t count;
    int32_t units[2];
} blacklist_block;
BRISELA_LAYOUT(sizeof(blacklist_block) == 12);
BRISELA_LAYOUT(offsetof(blacklist_block, count) == 0);
BRISELA_LAYOUT(offsetof(blacklist_block, units) == 4);

/* ---- unit selection ------------------------------------------------------
 * Segment description, built by the host, one per segment; arrays have no
 * gaps. Fields marked "not read" are never read by the plug-in. All bytes
 * unsigned.
 *  #   offset     meaning */
struct segment_desc {
    float level;           /*  1   0 / 0    a non-negative level, compared as a relative difference */
    const char *name_ll;   /*  2   8 / 4    outer left context phone */
    const char *name_l;    /*  3  16 / 8    inner left context phone */
    const char *name;      /*  4  24 / 12   the segment's phone */
    const char *name_r;    /*  5  32 / 16   inner right context phone */
    const char *name_rr;   /*  6  40 / 20   outer right context phone */
    uint8_t group1[16];    /*  7  48 / 24   0 trio_prev, 1 trio, 2 trio_next, 5 class_code, 8 pair_prev,
                                            9 pair, 10 grade_c, 11 grade_d, 14 flag_e, 15 flag_f */
    uint8_t unread8[8];    /*  8  64 / 40   not read */
    const char *label_g;   /*  9  72 / 48 */
    uint8_t code_g;        /* 10  80 / 52 */
    void *unread11[2];     /* 11  88 / 56   not read */
    const char *label_h;   /* 12 104 / 64 */
    uint8_t group2[4];     /* 13 112 / 68   0 flag_i, 1 grade_j, 2 grade_k */
    void *unread14;        /* 14 120 / 72   not read */
    uint8_t group3[8];     /* 15 128 / 76   0 flag_l, 4 flag_m, 5 grade_n, 6 grade_o */
    const char *tone;      /* 16 136 / 84   "L*", "L", "H", ... */
    uint8_t group4[8];     /* 17 144 / 88   2 mark_prev, 3 mark, 4 mark_next */
    const char *vc;        /* 18 152 / 96   phone feature "vc": "+" vowel, "-" not */
    const char *cvox;      /* 19 160 / 100  phone feature "cvox": "-" unvoiced */
    const char *ctype;     /* 20 168 / 104  phone feature "ctype": consonant class letter */
    void *unread21;        /* 21 176 / 108  not read */
};
BRISELA_LAYOUT(sizeof(segment_desc) == (BRISELA_64 ? 184 : 112));
BRISELA_LAYOUT(offsetof(segment_desc, level) == 0);
BRISELA_LAYOUT(offsetof(segment_desc, name_ll) == (BRISELA_64 ? 8 : 4));
BRISELA_LAYOUT(offsetof(segment_desc, name_l) == (BRISELA_64 ? 16 : 8));
BRISELA_LAYOUT(offsetof(segment_desc, name) == (BRISELA_64 ? 24 : 12));
BRISELA_LAYOUT(offsetof(segment_desc, name_r) == (BRISELA_64 ? 32 : 16));
BRISELA_LAYOUT(offsetof(segment_desc, name_rr) == (BRISELA_64 ? 40 : 20));
BRISELA_LAYOUT(offsetof(segment_desc, group1) == (BRISELA_64 ? 48 : 24));
BRISELA_LAYOUT(offsetof(segment_desc, unread8) == (BRISELA_64 ? 64 : 40));
BRISELA_LAYOUT(offsetof(segment_desc, label_g) == (BRISELA_64 ? 72 : 48));
BRISELA_LAYOUT(offsetof(segment_desc, code_g) == (BRISELA_64 ? 80 : 52));
BRISELA_LAYOUT(offsetof(segment_desc, unread11) == (BRISELA_64 ? 88 : 56));
BRISELA_LAYOUT(offsetof(segment_desc, label_h) == (BRISELA_64 ? 104 : 64));
BRISELA_LAYOUT(offsetof(segment_desc, group2) == (BRISELA_64 ? 112 : 68));
BRISELA_LAYOUT(offsetof(segment_desc, unread14) == (BRISELA_64 ? 120 : 72));
BRISELA_LAYOUT(offsetof(segment_desc, group3) == (BRISELA_64 ? 128 : 76));
BRISELA_LAYOUT(offsetof(segment_desc, tone) == (BRISELA_64 ? 136 : 84));
BRISELA_LAYOUT(offsetof(segment_desc, group4) == (BRISELA_64 ? 144 : 88));
BRISELA_LAYOUT(offsetof(segment_desc, vc) == (BRISELA_64 ? 152 : 96));
BRISELA_LAYOUT(offsetof(segment_desc, cvox) == (BRISELA_64 ? 160 : 100));
BRISELA_LAYOUT(offsetof(segment_desc, ctype) == (BRISELA_64 ? 168 : 104));
BRISELA_LAYOUT(offsetof(segment_desc, unread21) == (BRISELA_64 ? 176 : 108));

/* One candidate: a found diphone joining wanted segments i and i + 1.
 *  #   offset      meaning */
typedef struct diphone_candidate {
    const uint8_t *entry;   /* 1    0 / 0     20-byte index entry inside the mapping */
    segment_desc left;      /* 2    8 / 4     copy of segment i */
    segment_desc right;     /* 3  192 / 116   copy of segment i + 1 */
    void *join;             /* 4  376 / 228   join cost function (payload of a join_cost_func val) */
    int32_t tb_mark;        /* 5  384 / 232   1 where the host may cut the search */
    void *host_data;        /* 6  392 / 236   owned by the host's search; freed with the graph */
    void *host_extra;       /* 7  400 / 240   for the host, zero when created */
} diphone_candidate;
BRISELA_LAYOUT(sizeof(diphone_candidate) == (BRISELA_64 ? 408 : 244));
BRISELA_LAYOUT(offsetof(diphone_candidate, entry) == 0);
BRISELA_LAYOUT(offsetof(diphone_candidate, left) == (BRISELA_64 ? 8 : 4));
BRISELA_LAYOUT(offsetof(diphone_candidate, right) == (BRISELA_64 ? 192 : 116));
BRISELA_LAYOUT(offsetof(diphone_candidate, join) == (BRISELA_64 ? 376 : 228));
BRISELA_LAYOUT(offsetof(diphone_candidate, tb_mark) == (BRISELA_64 ? 384 : 232));
BRISELA_LAYOUT(offsetof(diphone_candidate, host_data) == (BRISELA_64 ? 392 : 236));
BRISELA_LAYOUT(offsetof(diphone_candidate, host_extra) == (BRISELA_64 ? 400 : 240));

/* The graph handed to the host (kept in its wavesynth; freed by the wavesynth delete).
 *  #   offset     meaning */
struct diphone_graph {
    diphonedb *db;                  /* 1   0 / 0 */
    void *host1;                    /* 2   8 / 4   left zero for the host */
    diphone_cost_fn cost;           /* 3  16 / 8 */
    void *host2;                    /* 4  24 / 12  left zero */
    diphone_candidate *candidates;  /* 5  32 / 16 */
    int32_t candidate_count;        /* 6  40 / 20 */
    void *host3;                    /* 7  48 / 24  left zero */
};
BRISELA_LAYOUT(sizeof(diphone_graph) == (BRISELA_64 ? 56 : 28));
BRISELA_LAYOUT(offsetof(diphone_graph, db) == 0);
BRISELA_LAYOUT(offsetof(diphone_graph, host1) == (BRISELA_64 ? 8 : 4));
BRISELA_LAYOUT(offsetof(diphone_graph, cost) == (BRISELA_64 ? 16 : 8));
BRISELA_LAYOUT(offsetof(diphone_graph, host2) == (BRISELA_64 ? 24 : 12));
BRISELA_LAYOUT(offsetof(diphone_graph, candidates) == (BRISELA_64 ? 32 : 16));
BRISELA_LAYOUT(offsetof(diphone_graph, candidate_count) == (BRISELA_64 ? 40 : 20));
BRISELA_LAYOUT(offsetof(diphone_graph, host3) == (BRISELA_64 ? 48 : 24));

/* ---- the three exports ---------------------------------------------------
 * language_data: the constant language record (name "spanish", locales
 *   "es-ES" and "es-US", the init function).
 * register_voice: builds the voice from the voice database at path (a file,
 *   a directory holding vox_es_brisela/IDENTITY/vox_es_brisela22v, or none for
 *   the working directory); none when the database cannot be used.
 * unregister_voice: destroys a voice record; none is ignored. */
extern const language language_data;
voice *register_voice(const char *path) BRISELA_NOEXCEPT;
void unregister_voice(voice *v) BRISELA_NOEXCEPT;

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* BRISELA_VOICE_PLUGIN_H */
