// The recorded front-end outputs: the file format and the driver that asks a
// plug-in for them.
//
// File lines (fields separated by tabs, each field escaped):
//   brisela-front-end-outputs 1      first line
//   # text                           a note on how the file was made
//   W word phones                    a word of the word list and its phone list
//   U hash                           a new utterance, with its whole-utterance hash
//   T name punc pre words changes [us_words us_changes]
//                                    a token of the last utterance; pre is "-" when the
//                                    token has no prepunctuation, else "+" and the text;
//                                    the "es-US" outputs only where they differ; words
//                                    "=" for the name as the one word, "~" for the name
//                                    with its ASCII capitals lowered
//   P word phones                    the phone list of a word the tokens gave
#include "tools/record-outputs/recording.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <map>

#include "core/core.h"
#include "tools/testhost/host_utterance.h"
#include "tools/voxdb/voxdb_writer.h"

namespace brisela::tools {
using namespace core;

namespace {

// Two halves meet in the Recording structures: a FrontEnd fills them by calling functions a loaded
// plug-in installed, and a writer and reader move them to and from disk. Phone and word lists
// become escaped text as soon as a call returns, so the file code stores those strings without
// escaping them again, while names, punctuation and feature changes are escaped on writing and
// unescaped on reading. A FrontEnd must report ok() before its other methods are used, because
// they dereference the language records and the voice without checking. The hash covers an
// utterance built afresh from the recorded tokens' text, not the items run_tokens worked on.
constexpr char kMagic[] = "brisela-front-end-outputs 1";

// ---- fields ----

std::vector<std::string> split_tabs(const std::string& line) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t tab = line.find('\t', start);
        out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return out;
        start = tab + 1;
    }
}

// The strings of a list joined by ' ', each escaped; "" for none.
std::string list_text(const val* list) {
    std::string out;
    for (const val* c = list; c; c = c->second.tail) {
        if (!out.empty()) out += ' ';
        const val* h = c->first.head;
        // "\?" marks an element that is not a string. It cannot be mistaken for real text, since
        // escape_field writes a backslash as "\x5C".
        out += value_type(h) == kTypeString ? escape_field(value_as_string(h)) : "\\?";
    }
    return out;
}

// ---- the plug-in's functions ----

template <class Fn>
Fn installed(language* lang, const char* name, int type_id) {
    val* v = features_get(lang->feats, name);
    return value_type(v) == type_id ? reinterpret_cast<Fn>(v->second.object) : nullptr;
}

// A token as the test host's tokenizer makes one.
item* append_token(testhost::TestUtterance& u, const RecordedToken& t, language* lang) {
    item* i = testhost::relation_append(u.rel("Token"));
    item_feature_set_string(i, "name", t.name.c_str());
    item_feature_set_string(i, "punc", t.punc.c_str());
    // The feature is left unset, not set to "", when the token has none, so the plug-in sees the
    // same difference that token_changes and the "-" field keep.
    if (t.has_prepunctuation) item_feature_set_string(i, "prepunctuation", t.prepunctuation.c_str());
    item_feature_set(i, "lang_dat_core_data", value_from_object(kTypeLangDatCoreData, lang));
    return i;
}

// The token features the calls may change, "feature=value" where they differ
// from the token as cut.
std::string token_changes(const item* i, const RecordedToken& t) {
    std::string out;
    auto add = [&](const char* name, bool had, const std::string& before) {
        val* v = item_feature(i, name);
        bool has = v != nullptr;
        std::string now = value_type(v) == kTypeString ? value_as_string(v) : (has ? "\\?" : "");
        // Presence and text are compared separately, so a feature newly set to "" still counts as
        // a change and is written "nsw=". One that was removed is written with "!", as in
        // "prepunctuation!". An untouched token gives an empty string.
        if (has == had && now == before) return;
        if (!out.empty()) out += ';';
        out += std::string(name) + (has ? "=" + now : "!");
    };
    add("name", true, t.name);
    add("punc", true, t.punc);
    add("prepunctuation", t.has_prepunctuation, t.prepunctuation);
    add("nsw", false, "");
    add("endtone", false, "");
    return out;
}

// FNV-1a: each byte is xored in before the multiplication, which wraps modulo 2^64. The state is
// carried in h from call to call, so the order of the calls is part of the result.
void hash_bytes(std::uint64_t& h, const void* bytes, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (std::size_t k = 0; k < n; ++k) h = (h ^ p[k]) * 1099511628211ull;
}
// The terminating zero byte is hashed too, so "ab" followed by "c" differs from "a" followed by
// "bc".
void hash_text(std::uint64_t& h, const char* text) { hash_bytes(h, text, std::strlen(text) + 1); }
void hash_string_feature(std::uint64_t& h, const item* i, const char* name) {
    val* v = item_feature(i, name);
    // A feature of another type and an absent one get markers of their own, so neither hashes like
    // an empty string, which contributes just its zero byte.
    hash_text(h, value_type(v) == kTypeString ? value_as_string(v) : (v ? "\x01?" : "\x01-"));
}

}  // namespace

std::string escape_field(const std::string& text) {
    std::string out;
    for (char c : text) {
        // The unsigned copy keeps bytes from 0x80 up out of the "below 0x21" test where char is
        // signed. Those bytes pass through unescaped.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x21 || b == 0x7F || c == '\\') {
            // Room for the four characters of "\xHH" and the terminating zero.
            char buf[5];
            std::snprintf(buf, sizeof buf, "\\x%02X", b);
            out += buf;
        } else {
            out += c;
        }
    }
    return out;
}

std::string unescape_field(const std::string& text) {
    std::string out;
    for (std::size_t k = 0; k < text.size(); ++k) {
        // An escape needs four characters, the last at k + 3. For "\x20" k is 0 and the size 4, so
        // it is decoded to a space. A backslash that starts no such sequence is copied as it
        // stands, which lets "\?" come through unchanged.
        if (text[k] == '\\' && k + 3 < text.size() && text[k + 1] == 'x') {
            out += static_cast<char>(std::strtol(text.substr(k + 2, 2).c_str(), nullptr, 16));
            // Skips three characters; the loop's own increment skips the fourth.
            k += 3;
        } else {
            out += text[k];
        }
    }
    return out;
}

// For the tokens "(" + "hola" + "," and "Ana" + "." the text is "(hola, Ana.". The parts are
// joined raw, without escaping, because whole_utterance_hash feeds this text to the host's
// tokenizer.
std::string utterance_text(const RecordedUtterance& u) {
    std::string out;
    for (const RecordedToken& t : u.tokens) {
        if (!out.empty()) out += ' ';
        out += t.prepunctuation + t.name + t.punc;
    }
    return out;
}

// ---- the file ----

namespace {

// Most tokens read as one word that is their name, or their name with its
// ASCII capitals lowered: "=" and "~" stand for those.
std::string ascii_lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}
std::string words_field(const RecordedToken& t, const std::string& words) {
    // The name is escaped for the comparison because the words already are. "=" is tried first, so
    // the name "casa" with the word "casa" gives "=", while "Casa" with "casa" gives "~".
    if (words == escape_field(t.name)) return "=";
    if (words == escape_field(ascii_lower(t.name))) return "~";
    return words;
}
// The inverse of words_field. It needs t.name, so the reader must fill in the name before it
// expands the words.
std::string words_of_field(const RecordedToken& t, const std::string& field) {
    if (field == "=") return escape_field(t.name);
    if (field == "~") return escape_field(ascii_lower(t.name));
    return field;
}

}  // namespace

bool write_recording(const std::string& path, const Recording& r, std::string& error) {
    // Opening for writing empties an existing file at once, so a later failure does not leave the
    // old contents in place.
    gzFile f = gzopen(path.c_str(), "wb9");
    if (!f) {
        error = "cannot write " + path;
        return false;
    }
    std::string out = std::string(kMagic) + "\n";
    for (const std::string& n : r.notes) out += "# " + n + "\n";
    // The phones go out as they are: list_text has escaped each name, and the spaces between them
    // must stay plain. A second escaping would turn those separators into "\x20".
    for (const RecordedPhones& w : r.words) out += "W\t" + escape_field(w.word) + "\t" + w.phones + "\n";
    for (const RecordedUtterance& u : r.utterances) {
        out += "U\t" + u.whole_hash + "\n";
        for (const RecordedToken& t : u.tokens) {
            out += "T\t" + escape_field(t.name) + "\t" + escape_field(t.punc) + "\t" +
                   (t.has_prepunctuation ? "+" + escape_field(t.prepunctuation) : std::string("-")) + "\t" +
                   words_field(t, t.words) + "\t" + escape_field(t.changes);
            // The language codes differ on a few tokens only.
            if (t.us_words != t.words || t.us_changes != t.changes)
                out += "\t" + words_field(t, t.us_words) + "\t" + escape_field(t.us_changes);
            out += "\n";
        }
    }
    for (const RecordedPhones& w : r.token_words) out += "P\t" + escape_field(w.word) + "\t" + w.phones + "\n";
    // The whole text is written in one call, and a count other than its size means failure.
    const bool ok = gzwrite(f, out.data(), static_cast<unsigned>(out.size())) == static_cast<int>(out.size());
    // gzclose stands first so that the file is closed even after a failed write. Its result
    // matters as well, because zlib may still be flushing buffered data at that point.
    if (gzclose(f) != Z_OK || !ok) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

bool read_recording(const std::string& path, Recording& r, std::string& error) {
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) {
        error = "cannot read " + path;
        return false;
    }
    std::string text;
    char buf[1 << 16];
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
    // gzread returns 0 at the end of the data and a negative number on an error, so the value that
    // ended the loop tells the two apart.
    const bool read_ok = n == 0;
    gzclose(f);
    if (!read_ok) {
        error = "cannot decompress " + path;
        return false;
    }
    // A file that cannot be opened or decompressed leaves the caller's r untouched. After this
    // point a malformed line returns false with the records read so far still in r.
    r = Recording{};
    std::size_t start = 0;
    std::size_t line_number = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // The last line may lack its newline.
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        ++line_number;
        if (line_number == 1) {
            if (line != kMagic) {
                error = path + " is not a recording of front-end outputs";
                return false;
            }
            continue;
        }
        // Notes are taken before the line is split, so a tab inside one is kept as text.
        if (line.rfind("# ", 0) == 0) {
            r.notes.push_back(line.substr(2));
            continue;
        }
        const std::vector<std::string> fields = split_tabs(line);
        const std::string& kind = fields[0];
        // A token needs six fields, or eight with the "es-US" pair, and an utterance to belong to.
        // The check that fields[3] is not empty protects the look at its first character here and
        // in the parsing below.
        const bool ok = (kind == "W" && fields.size() == 3) || (kind == "P" && fields.size() == 3) ||
                        (kind == "U" && fields.size() == 2) || (kind == "T" && (fields.size() == 6 || fields.size() == 8) && !r.utterances.empty() &&
                                                           !fields[3].empty() && (fields[3][0] == '+' || fields[3][0] == '-'));
        if (!ok) {
            error = path + ":" + std::to_string(line_number) + ": malformed line";
            return false;
        }
        if (kind == "W") {
            r.words.push_back({unescape_field(fields[1]), fields[2]});
        } else if (kind == "P") {
            r.token_words.push_back({unescape_field(fields[1]), fields[2]});
        } else if (kind == "U") {
            r.utterances.push_back({{}, fields[1]});
        } else {
            RecordedToken t;
            t.name = unescape_field(fields[1]);
            t.punc = unescape_field(fields[2]);
            t.has_prepunctuation = fields[3][0] == '+';
            // For "-" the rest is empty. A bare "+" also gives empty text but keeps
            // has_prepunctuation true, so a present but empty feature survives the round trip.
            t.prepunctuation = unescape_field(fields[3].substr(1));
            t.words = words_of_field(t, fields[4]);
            t.changes = unescape_field(fields[5]);
            // With six fields the "es-US" outputs equal the default ones, which is the condition
            // under which the writer leaves them out.
            t.us_words = fields.size() == 8 ? words_of_field(t, fields[6]) : t.words;
            t.us_changes = fields.size() == 8 ? unescape_field(fields[7]) : t.changes;
            r.utterances.back().tokens.push_back(std::move(t));
        }
    }
    return true;
}

// ---- the driver ----

FrontEnd::FrontEnd(const std::string& plugin_path) {
    plugin_ = std::make_unique<testhost::Plugin>(plugin_path);
    if (!plugin_->ok()) {
        error_ = plugin_path + ": " + plugin_->error();
        return;
    }
    lang_ = std::make_unique<testhost::Language>(plugin_->language_data());
    lang_us_ = std::make_unique<testhost::Language>(plugin_->language_data());
    features_set_string(lang_us_->feats(), "language_code", "es-US");
    scratch_ = std::make_unique<testhost::ScratchDir>("brisela-record");
    const std::string dir = scratch_->path();
    // The database must be on disk before register_voice is given its directory.
    if (!scratch_->ok() || !write_voxdb_file(default_voice_path(dir), default_voice_plan())) {
        error_ = "cannot write a voice database in a scratch directory";
        return;
    }
    voice_ = plugin_->register_voice(dir.c_str());
    if (!voice_) error_ = "the plug-in did not register the voice";
    for (const char* name : {"tokentowords_func", "wordtosegments_func"}) {
        // ok() is tested first so that an earlier error is not overwritten.
        if (ok() && !installed<ItemFn>(lang_->record(), name, kTypeItemFunc))
            error_ = std::string("the language lacks \"") + name + "\"";
    }
    // ok() also guards the dereference: a voice that failed to register has set error_, so voice_
    // is not null when its features are read.
    if (ok() && value_type(features_get(voice_->feats, "duration_func")) != kTypeUttFunc)
        error_ = "the voice lacks \"duration_func\"";
}

FrontEnd::~FrontEnd() {
    // The voice is handed back and both languages are destroyed while the plug-in is still loaded.
    // plugin_ is declared before the other owners, so it is destroyed after them. voice_ is null
    // when construction stopped early.
    if (voice_) plugin_->unregister_voice(voice_);
    lang_us_.reset();
    lang_.reset();
}

std::vector<std::string> FrontEnd::phones_of_words(const std::vector<std::string>& words) {
    auto to_segments = installed<ItemFn>(lang_->record(), "wordtosegments_func", kTypeItemFunc);
    constexpr std::size_t kWordsPerUtterance = 16;
    std::vector<std::string> out;
    out.reserve(words.size());
    // Forty words make groups of 16, 16 and 8, each in a new utterance. The results keep the order
    // of the input, one for each word, so callers can pair them by index.
    for (std::size_t first = 0; first < words.size(); first += kWordsPerUtterance) {
        testhost::TestUtterance u;
        for (std::size_t k = first; k < words.size() && k < first + kWordsPerUtterance; ++k) {
            item* w = u.word(u.token(words[k].c_str(), lang_->record()), words[k].c_str());
            val* phones = to_segments(w);
            out.push_back(list_text(phones));
            value_release(phones);
        }
    }
    return out;
}

void FrontEnd::run_tokens(RecordedUtterance& u, std::vector<RecordedPhones>& word_phones) {
    // Each pass builds its own utterance from the recorded inputs, so features changed under the
    // default code cannot reach the "es-US" pass.
    for (int pass = 0; pass < 2; ++pass) {
        language* lang = pass == 0 ? lang_->record() : lang_us_->record();
        auto to_words = installed<ItemFn>(lang, "tokentowords_func", kTypeItemFunc);
        auto to_segments = installed<ItemFn>(lang, "wordtosegments_func", kTypeItemFunc);
        testhost::TestUtterance utt;
        std::vector<item*> tokens;
        // All tokens are in place before the first call, so a function that looks at the following
        // tokens finds them.
        for (const RecordedToken& t : u.tokens) tokens.push_back(append_token(utt, t, lang));
        for (std::size_t k = 0; k < tokens.size(); ++k) {
            val* words = to_words(tokens[k]);
            (pass == 0 ? u.tokens[k].words : u.tokens[k].us_words) = list_text(words);
            for (const val* c = words; c; c = c->second.tail) {
                // The word item exists before its pronunciation is asked for, as in a host.
                const char* name = value_type(c->first.head) == kTypeString ? value_as_string(c->first.head) : "";
                item* w = utt.word(tokens[k], name);
                val* phones = to_segments(w);
                // The "es-US" pass asks for the phones too, but its lists are dropped. A word
                // given twice is appended twice.
                if (pass == 0) word_phones.push_back({name, list_text(phones)});
                value_release(phones);
            }
            // The list is released only after the loop, since name points at strings reached
            // through it.
            value_release(words);
        }
        // A separate loop, because a call for one token may change another, including one already
        // handled.
        for (std::size_t k = 0; k < tokens.size(); ++k)
            (pass == 0 ? u.tokens[k].changes : u.tokens[k].us_changes) = token_changes(tokens[k], u.tokens[k]);
    }
}

std::string FrontEnd::whole_utterance_hash(const RecordedUtterance& u) {
    testhost::TestUtterance utt;
    testhost::build_host_utterance(utt.get(), utterance_text(u).c_str(), lang_->record());
    // The voice's settings a host hands to each utterance for durations.
    for (const char* name : {"zdur_cart", "dur_cart", "dur_stats", "pause_start_len", "pause_end_len",
                             "pause_base_len", "break_dur_model", "break_dur_cart"}) {
        // Settings the voice lacks are skipped, so the utterance does not get empty features for
        // them.
        if (val* v = features_get(voice_->feats, name)) features_set(utt.get()->feats, name, v);
    }
    // The function's type was checked in the constructor, so it is called here without another
    // test.
    reinterpret_cast<UttFn>(features_get(voice_->feats, "duration_func")->second.object)(utt.get());
    std::uint64_t h = 14695981039346656037ull;
    for (const char* rel : {"Segment", "Syllable", "Phrase"}) {
        relation* r = testhost::relation_of(utt.get(), rel);
        // A missing relation adds nothing to the hash.
        for (item* i = r ? r->head : nullptr; i; i = i->next) {
            hash_string_feature(h, i, "name");
            if (std::strcmp(rel, "Segment") == 0) {
                val* end = item_feature(i, "end");
                const float f = value_type(end) == kTypeFloat ? end->second.float_value : -1.0f;
                // The float's raw bytes are hashed, so there is no tolerance: a difference in the
                // last bit of one end time changes the whole hash.
                hash_bytes(h, &f, sizeof f);
            } else {
                if (std::strcmp(rel, "Syllable") == 0) {
                    // -1 keeps a syllable without the feature apart from one whose stress is 0.
                    const std::int32_t stress = item_feature_has(i, "stress") ? item_feature_int(i, "stress") : -1;
                    hash_bytes(h, &stress, sizeof stress);
                }
                hash_string_feature(h, i, "endtone");
            }
        }
    }
    char hex[17];
    // Padding with zeros keeps the width at 16 digits for small values too; the array's last byte
    // holds the terminator.
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}

}  // namespace brisela::tools
