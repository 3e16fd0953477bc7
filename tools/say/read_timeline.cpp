// The timed utterance as plain data: what the signal stages need of the
// utterance once "duration_func" has written every segment's "end".
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "core/core.h"
#include "tools/say/say.h"

namespace brisela::say {
using namespace core;

namespace {

// Flattens the utterance's linked relations into the vectors of a Timeline, whose entries refer to
// each other by index. positions_of first numbers the items of four relations, and read_timeline
// then walks each relation and uses those maps to turn links into indices. The order of the passes
// matters: the syllable range of a phrase is computed from finished words, and positions inside a
// syllable from finished segments. A feature that does not hold a string reads as empty.
const char* string_feature(const item* i, const char* name) {
    val* v = item_feature(i, name);
    return value_type(v) == kTypeString ? value_as_string(v) : "";
}

// Positions of the things of a relation, by their shared contents.
std::unordered_map<const item_contents*, int> positions_of(utterance* u, const char* name) {
    std::unordered_map<const item_contents*, int> out;
    relation* r = nullptr;
    if (val* v = features_get(u->relations, name)) r = value_as_relation(v);
    int n = 0;
    // The key is the contents and not the item, because one word or syllable has a separate item
    // in each relation it belongs to, all sharing the contents. Without the relation the map stays
    // empty and every lookup gives -1.
    for (item* i = r ? r->head : nullptr; i; i = i->next) out[i->contents] = n++;
    return out;
}

// Answers -1 for a null item or one outside the relation. Callers choose what that means: segments
// keep the -1, while words, syllables and phrases replace it with 0.
int position_of(const std::unordered_map<const item_contents*, int>& m, const item* i) {
    if (!i) return -1;
    auto it = m.find(i->contents);
    return it == m.end() ? -1 : it->second;
}

relation* relation_or_none(utterance* u, const char* name) {
    val* v = features_get(u->relations, name);
    return v ? value_as_relation(v) : nullptr;
}

}  // namespace

Timeline read_timeline(utterance* u, const phoneset* ps) {
    Timeline t;
    // Each later pass appends in the same relation order as the numbering here, so a position from
    // these maps is also the index in the matching Timeline vector. Skipping an item in a pass
    // would shift the indices after it.
    auto word_at = positions_of(u, "Word");
    auto syllable_at = positions_of(u, "Syllable");
    auto segment_at = positions_of(u, "Segment");
    auto phrase_at = positions_of(u, "Phrase");

    relation* tokens = relation_or_none(u, "Token");
    for (item* i = tokens ? tokens->head : nullptr; i; i = i->next) {
        Token tok;
        tok.name = string_feature(i, "name");
        tok.punc = string_feature(i, "punc");
        tok.prepunctuation = string_feature(i, "prepunctuation");
        tok.first_word = position_of(word_at, item_down(i));
        for (item* w = item_down(i); w; w = w->next) ++tok.word_count;
        if (tok.first_word < 0) tok.first_word = static_cast<int>(t.words.size());
        t.tokens.push_back(tok);
    }

    relation* words = relation_or_none(u, "Word");
    for (item* w = words ? words->head : nullptr; w; w = w->next) {
        Word word;
        word.name = string_feature(w, "name");
        word.gpos = string_feature(w, "gpos");
        word.phrase = std::max(0, position_of(phrase_at, item_up(item_in(w, "Phrase"))));
        item* first = item_down(item_in(w, "SylStructure"));
        word.first_syllable = position_of(syllable_at, first);
        for (item* s = first; s; s = s->next) ++word.syllable_count;
        // A word without syllables also gets 0, so only syllable_count tells it from a word that
        // starts at syllable 0.
        if (word.first_syllable < 0) word.first_syllable = 0;
        t.words.push_back(word);
    }

    relation* syllables = relation_or_none(u, "Syllable");
    for (item* s = syllables ? syllables->head : nullptr; s; s = s->next) {
        Syllable syl;
        syl.is_stressed = item_feature_int(s, "stress") != 0;
        syl.endtone = string_feature(s, "endtone");
        item* in_structure = item_in(s, "SylStructure");
        item* first = item_down(in_structure);
        syl.first_segment = std::max(0, position_of(segment_at, first));
        for (item* g = first; g; g = g->next) ++syl.segment_count;
        // A syllable reaches its phrase through its word: up in SylStructure to the word, across
        // to that word's item in Phrase, then up again.
        syl.phrase = std::max(0, position_of(phrase_at, item_up(item_in(item_up(in_structure), "Phrase"))));
        t.syllables.push_back(syl);
    }

    relation* phrases = relation_or_none(u, "Phrase");
    for (item* p = phrases ? phrases->head : nullptr; p; p = p->next) {
        Phrase ph;
        ph.name = string_feature(p, "name");
        ph.endtone = string_feature(p, "endtone");
        ph.first_word = std::max(0, position_of(word_at, item_down(p)));
        for (item* w = item_down(p); w; w = w->next) ++ph.word_count;
        t.phrases.push_back(ph);
    }
    for (std::size_t k = 0; k < t.phrases.size(); ++k) {
        Phrase& ph = t.phrases[k];
        ph.first_syllable = -1;
        for (int w = ph.first_word; w < ph.first_word + ph.word_count && w < int(t.words.size()); ++w) {
            // An empty word has first_syllable 0 and would spoil the range: in a phrase starting
            // at syllable 4 it would make the count 0 + 0 - 4.
            if (t.words[w].syllable_count == 0) continue;
            if (ph.first_syllable < 0) ph.first_syllable = t.words[w].first_syllable;
            // Recomputed at each word, so the last word with syllables decides. Words covering
            // syllables 4 to 5 and 6 to 8 give first 4 and count 2, then 6 + 3 - 4 = 5.
            ph.syllable_count = t.words[w].first_syllable + t.words[w].syllable_count - ph.first_syllable;
        }
        if (ph.first_syllable < 0) ph.first_syllable = 0;
    }

    relation* segments = relation_or_none(u, "Segment");
    double previous_end = 0;
    for (item* s = segments ? segments->head : nullptr; s; s = s->next) {
        Segment seg;
        seg.name = string_feature(s, "name");
        seg.start_s = previous_end;
        // Only ends are stored, so each start is the end before it: ends 0.08 and 0.20 give the
        // second segment 0.08 to 0.20. A segment without "end" gets zero length and leaves the
        // time line unbroken.
        seg.end_s = item_feature_has(s, "end") ? double(item_feature_float(s, "end")) : previous_end;
        previous_end = seg.end_s;
        seg.is_pause = seg.name == "pau";
        seg.is_vowel = std::strcmp(phone_feature_string(ps, seg.name.c_str(), "vc"), "+") == 0;
        seg.is_voiced = seg.is_vowel || std::strcmp(phone_feature_string(ps, seg.name.c_str(), "cvox"), "+") == 0;
        item* syl = item_up(item_in(s, "SylStructure"));
        // The parent in SylStructure is the syllable and its parent the word; each is looked up
        // through its item in its own relation. Segments outside that structure, such as pauses,
        // keep -1.
        seg.syllable = position_of(syllable_at, item_in(syl, "Syllable"));
        seg.word = position_of(word_at, item_in(item_up(syl), "Word"));
        t.segments.push_back(seg);
    }
    // Positions inside the syllable: consonants before the first vowel are
    // the onset, the vowels the nucleus, the rest the coda.
    for (const Syllable& syl : t.syllables) {
        // Consonant, consonant, vowel, consonant gives 1, 1, 2, 3. A syllable with no vowel is all
        // onset, and segments belonging to no syllable keep the default 0.
        bool seen_vowel = false;
        for (int k = syl.first_segment; k < syl.first_segment + syl.segment_count && k < int(t.segments.size()); ++k) {
            Segment& seg = t.segments[k];
            if (seg.is_vowel) {
                seen_vowel = true;
                seg.syllable_position = 2;
            } else {
                seg.syllable_position = seen_vowel ? 3 : 1;
            }
        }
    }
    return t;
}

}  // namespace brisela::say
