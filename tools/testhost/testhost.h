// The test host: builds utterances, relations and items in the host's layouts
// and drives the plug-in through its language record and voice record, the
// way an outside speech engine does. Used by the tests, the benchmarks and the
// brisela command.
#pragma once

#include <string>
#include <vector>

#include "boundary/graph.h"
#include "boundary/language.h"
#include "boundary/utterance.h"

namespace brisela::testhost {

// ---- building utterances (plain functions in the host's layouts) ----
utterance* utterance_new();  // process-heap record, its own private heap
relation* relation_new(utterance* u, const char* name);  // creates and registers the relation
relation* relation_of(utterance* u, const char* name);   // the relation, or none
// Appends an item at the end of the relation's top level. With `same_as`, the
// new item shares that item's contents (the same thing in another relation).
item* relation_append(relation* r, item* same_as = nullptr);
// Appends a daughter at the end of parent's daughters.
item* item_append_daughter(item* parent, item* same_as = nullptr);
// Appends an item right after `last`, the last daughter of its parent: what
// item_append_daughter does, for a builder that knows the last daughter
// (it does not walk the daughters to find it).
item* item_append_after(item* last, item* same_as = nullptr);

// ---- a writable language record, filled by the plug-in's init ----
class Language {
public:
    explicit Language(const language* exported);  // copies the record, gives it two sets, calls init
    ~Language();
    Language(const Language&) = delete;
    Language& operator=(const Language&) = delete;
    language* record() { return &record_; }
    features* feats() { return record_.feats; }
    features* ffuncs() { return record_.ffuncs; }

private:
    language record_;
};

// File name of the plug-in as the build makes it on this platform.
#ifdef _WIN32
inline constexpr const char* kPluginFileName = "voice_es_brisela.dll";
#else
inline constexpr const char* kPluginFileName = "voice_es_brisela.so";
#endif

// ---- the plug-in, loaded like a real host does (dlopen, or LoadLibraryA on Windows) ----
class Plugin {
public:
    explicit Plugin(const std::string& path);  // check ok() afterwards
    ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;
    bool ok() const { return handle_ != nullptr; }
    const std::string& error() const { return error_; }
    const language* language_data() const { return language_data_; }
    voice* register_voice(const char* path) const { return register_(path); }
    void unregister_voice(voice* v) const { unregister_(v); }

private:
    void* handle_ = nullptr;
    std::string error_;
    const language* language_data_ = nullptr;
    voice* (*register_)(const char*) = nullptr;
    void (*unregister_)(voice*) = nullptr;
};

// Frees a graph that "diphone_graph_func" handed over, as the host's
// wavesynth delete does: the candidates' host data, the candidates, the graph.
void free_diphone_graph(diphone_graph* g);

// Unregisters a voice of the plug-in's when it goes.
class VoiceHold {
public:
    VoiceHold(const Plugin& plugin, voice* v) : plugin_(plugin), voice_(v) {}
    ~VoiceHold() { plugin_.unregister_voice(voice_); }
    VoiceHold(const VoiceHold&) = delete;
    VoiceHold& operator=(const VoiceHold&) = delete;

private:
    const Plugin& plugin_;
    voice* voice_;
};

// ---- a whole utterance for tests: tokens, words, phrases, syllables, segments ----
// Owns the utterance and deletes it (through utterance_delete) when it goes.
class TestUtterance {
public:
    TestUtterance();
    ~TestUtterance();
    TestUtterance(const TestUtterance&) = delete;
    TestUtterance& operator=(const TestUtterance&) = delete;

    utterance* get() { return utt_; }
    relation* rel(const char* name);  // created on first use

    // A token with "name" (and "lang_dat_core_data" when lang is given).
    item* token(const char* name, language* lang = nullptr);
    // A word under the token (in "Token") and in "Word" and "SylStructure".
    item* word(item* token, const char* name);
    // A syllable of the word in "Syllable" and under the word in "SylStructure".
    item* syllable(item* word, int stress = 0);
    // A segment of the syllable in "Segment" and under the syllable in "SylStructure".
    item* segment(item* syllable, const char* name);
    // A phrase in "Phrase" (or another phrase relation such as "PhrPun") with "name".
    item* phrase(const char* name, const char* relation_name = "Phrase");
    // Adds the word as the phrase's last daughter (in the phrase's relation).
    item* phrase_add(item* phrase, item* word);

private:
    utterance* utt_;
};

}  // namespace brisela::testhost
