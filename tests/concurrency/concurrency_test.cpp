// Different utterances and streams processed at the same time, as a host with
// many synthesis threads does: 32 threads each build their own utterances from
// a table of sentences through every installed function (words, phones,
// post-lexical rules, end tones, every feature function on every item,
// durations, the diphone graph) and decode the units of a database in each of
// the four codings through a stream of their own, while other threads
// register and unregister voices on one database file. Every answer is
// compared with the answer of the same work done on one thread first. The
// ThreadSanitizer build of scripts/test.sh runs this test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "boundary/graph.h"
#include "core/core.h"
#include "tests/codec_databases.h"
#include "tools/testhost/host_os.h"
#include "tools/testhost/host_utterance.h"
#include "tools/testhost/testhost.h"

namespace brisela {
namespace {

using namespace core;

constexpr int kSynthesisThreads = 32;
constexpr int kRegistrationThreads = 8;
constexpr int kRounds = 2;            // each synthesis thread does the table this many times
constexpr int kRegistrationsEach = 6;  // register + unregister per registration thread

// ISO-8859-15; each exercises other readers and rules.
const char* const kSentences[] = {
    "Hola, \xBFqu\xE9 tal est\xE1s?",
    "El 25/12/2010 a las 10:30 pagu\xE9 \xA4" "3,50 en la tienda.",
    "La ONU y la BBC informan: 1.234.567 personas, el 50% del total.",
    "\xA1Vienes a la fiesta de San Juan, o te quedas en casa?",
    "Sr. Garc\xED" "a, llegue a las 7:45pm del 3/4/2021.",
    "R\xE1pidamente, el ingeniero midi\xF3 3,14159 metros y 12\xBA grados.",
    "AB-12345 es el c\xF3" "digo; XIV cap\xED" "tulos, $3 millones.",
    "Los ni\xF1os cantaban canciones alegres bajo la lluvia de oto\xF1o.",
    "\xBF" "Cu\xE1ntos a\xF1os tienes? Tengo veintiun a\xF1os y medio.",
    "Llam\xE9 al 91-555-0123 pero nadie contest\xF3; volver\xE9 ma\xF1" "ana.",
};

const char* const kRelations[] = {"Token", "Word", "Phrase", "Syllable", "Segment"};
const char* const kJoinClasses[] = {"conc_cost_trill", "conc_cost_vowel", "conc_cost_voiced", "conc_cost_glide",
                                    "conc_cost_unvoiced"};

void append_val(std::string& out, const val* v) {
    char buf[64];
    switch (value_type(v)) {
    case kTypeString:
        out += value_as_string(v);
        return;
    case kTypeInt:
        std::snprintf(buf, sizeof buf, "%d", v->second.int_value);
        break;
    case kTypeFloat:
        std::snprintf(buf, sizeof buf, "%a", static_cast<double>(v->second.float_value));
        break;
    default:
        std::snprintf(buf, sizeof buf, v ? "<type %d>" : "-", v ? value_type(v) : 0);
    }
    out += buf;
}

// Everything the threads share, made once on the main thread: the plug-in, the
// language, one registered voice (its join cost classes set before any
// thread starts) and the four databases.
class Shared {
public:
    Shared() : plugin_(std::string(BRISELA_BUILD_DIR) + "/" + testhost::kPluginFileName) {}
    ~Shared() {
        if (voice_) plugin_.unregister_voice(voice_);
    }

    std::string set_up() {
        if (!plugin_.ok()) return "cannot load the plug-in: " + plugin_.error();
        lang_.emplace(plugin_.language_data());
        voice_ = plugin_.register_voice(voice_dir().c_str());
        if (!voice_) return "cannot register the default voice at " + voice_dir();
        for (std::size_t k = 0; k < std::size(kJoinClasses); ++k)
            features_set(voice_->feats, kJoinClasses[k], value_from_object(kTypeJoinCostFunc, &join_markers_[k]));
        if (!scratch_.ok()) return "no scratch directory";
        for (std::uint32_t codec : test::kCodecs) {
            databases_.push_back(test::make_codec_database(codec, scratch_.path()));
            const std::string& error = databases_.back()->error;
            if (!error.empty()) return "codec " + std::to_string(codec) + ": " + error;
        }
        return "";
    }

    static std::string voice_dir() { return std::string(BRISELA_BUILD_DIR) + "/voices"; }

    // The whole utterance of a sentence, as text.
    std::string utterance_answer(const char* sentence) {
        testhost::TestUtterance u;
        std::string out;
        if (!testhost::build_host_utterance(u.get(), sentence, lang_->record())) return "no wordtosegments_func";
        // The voice's duration model, in a val of this utterance's own.
        const val* model = features_get(voice_->feats, "zdur_cart");
        if (model) features_set(u.get()->feats, "zdur_cart", value_from_object(kTypeZdurCart, model->second.object));
        val* duration = features_get(voice_->feats, "duration_func");
        if (value_type(duration) == kTypeUttFunc) reinterpret_cast<UttFn>(duration->second.object)(u.get());

        for (const char* name : kRelations) {
            relation* r = testhost::relation_of(u.get(), name);
            out += std::string("\n") + name + ":";
            for (item* i = r ? r->head : nullptr; i; i = i->next) {
                out += "\n ";
                append_val(out, item_feature(i, "name"));
                for (const char* f : {"end", "stress", "endtone", "punc"})
                    append_val(out += std::string(" ") + f + "=", item_feature(i, f));
                for (const feature_pair* p = lang_->ffuncs()->head; p; p = p->next) {
                    out += std::string(" ") + p->name + "=";
                    append_val(out, value_as_ffunc(p->value)(i));
                }
            }
        }
        append_graph(out, testhost::relation_of(u.get(), "Segment"));
        return out;
    }

    // Every unit of every database through a stream of the caller's own.
    std::uint64_t decode_answer() const {
        std::uint64_t h = 14695981039346656037ull;
        for (const auto& d : databases_) h = test::decode_all_units(*d, h);
        return h;
    }

    // A voice registered and unregistered on the default database file.
    std::string registration_answer() const {
        voice* v = plugin_.register_voice(voice_dir().c_str());
        if (!v) return "none";
        std::string out;
        for (const feature_pair* p = v->feats->head; p; p = p->next) out += std::string(p->name) + " ";
        const val* db = features_get(v->feats, "diphonedb");
        out += db ? std::to_string(value_as_diphonedb(db)->diphone_count) : "no diphonedb";
        out += " " + std::to_string(features_get_int(v->feats, "sample_rate"));
        plugin_.unregister_voice(v);
        return out;
    }

private:
    // The diphone graph of the segments, each described with its neighbours
    // and phone features, and the diphone cost of each adjacent pair.
    void append_graph(std::string& out, relation* segments) {
        std::vector<segment_desc> descs;
        const phoneset* ps = value_as_phoneset(features_get(lang_->feats(), "phoneset"));
        for (item* s = segments ? segments->head : nullptr; s; s = s->next) {
            segment_desc d{};
            d.name = path_string(s, "name");
            d.name_l = s->prev ? path_string(s->prev, "name") : "pau";
            d.name_r = s->next ? path_string(s->next, "name") : "pau";
            d.vc = phone_feature_string(ps, d.name, "vc");
            d.cvox = phone_feature_string(ps, d.name, "cvox");
            d.ctype = phone_feature_string(ps, d.name, "ctype");
            d.level = item_feature_float(s, "end");
            descs.push_back(d);
        }
        auto build =
            reinterpret_cast<DiphoneGraphFn>(value_as_userdata(features_get(voice_->feats, "diphone_graph_func")));
        diphone_graph* g = build(voice_, descs.data(), std::int32_t(descs.size()));
        out += "\ngraph:";
        for (std::int32_t k = 0; g && k < g->candidate_count; ++k) {
            const diphone_candidate& c = g->candidates[k];
            const auto join = std::find_if(std::begin(join_markers_), std::end(join_markers_),
                                           [&](const int& m) { return c.join == &m; }) - std::begin(join_markers_);
            out += " " + std::to_string((c.entry - g->db->index) / kDiphoneEntryBytes) + "/" + std::to_string(join) +
                   "/" + std::to_string(c.tb_mark);
        }
        for (std::size_t k = 0; g && k + 1 < descs.size(); ++k)
            out += " " + std::to_string(g->cost(&descs[k], &descs[k + 1], &descs[k + 1], &descs[k]));
        vox::diphone_graph_delete(g);
    }

    testhost::Plugin plugin_;
    std::optional<testhost::Language> lang_;
    voice* voice_ = nullptr;
    int join_markers_[std::size(kJoinClasses)] = {};
    testhost::ScratchDir scratch_{"concurrency_test"};
    std::vector<std::unique_ptr<test::CodecDatabase>> databases_;
};

TEST(Concurrency, ThreadsGetTheAnswersOfOneThread) {
    Shared shared;
    const std::string problem = shared.set_up();
    ASSERT_EQ(problem, "");

    std::vector<std::string> expected;
    for (const char* s : kSentences) expected.push_back(shared.utterance_answer(s));
    const std::uint64_t expected_decode = shared.decode_answer();
    const std::string expected_registration = shared.registration_answer();
    ASSERT_NE(expected_registration, "none");

    // Differences are counted on the threads and reported here.
    struct Tally {
        int utterances = 0;
        int wrong_utterances = 0;
        int wrong_decodes = 0;
        int wrong_registrations = 0;
        std::string first_wrong;
    };
    std::vector<Tally> tallies(kSynthesisThreads + kRegistrationThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kSynthesisThreads; ++t) {
        threads.emplace_back([&, t] {
            Tally& tally = tallies[std::size_t(t)];
            for (int round = 0; round < kRounds; ++round) {
                for (std::size_t k = 0; k < std::size(kSentences); ++k) {
                    const std::size_t s = (k + std::size_t(t)) % std::size(kSentences);  // threads differ in order
                    ++tally.utterances;
                    if (shared.utterance_answer(kSentences[s]) != expected[s]) {
                        if (tally.wrong_utterances++ == 0) tally.first_wrong = kSentences[s];
                    }
                }
                if (shared.decode_answer() != expected_decode) ++tally.wrong_decodes;
            }
        });
    }
    for (int t = 0; t < kRegistrationThreads; ++t) {
        threads.emplace_back([&, t] {
            Tally& tally = tallies[std::size_t(kSynthesisThreads + t)];
            for (int k = 0; k < kRegistrationsEach; ++k)
                if (shared.registration_answer() != expected_registration) ++tally.wrong_registrations;
        });
    }
    for (std::thread& t : threads) t.join();

    int utterances = 0;
    for (std::size_t t = 0; t < tallies.size(); ++t) {
        const Tally& tally = tallies[t];
        utterances += tally.utterances;
        EXPECT_EQ(tally.wrong_utterances, 0) << "thread " << t << ", first: \"" << tally.first_wrong << "\"";
        EXPECT_EQ(tally.wrong_decodes, 0) << "thread " << t;
        EXPECT_EQ(tally.wrong_registrations, 0) << "thread " << t;
    }
    EXPECT_EQ(utterances, kSynthesisThreads * kRounds * int(std::size(kSentences)));
}

}  // namespace
}  // namespace brisela
