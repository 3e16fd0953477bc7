// Allocation failure in every place: each phase of a host's use (the language
// init, registering a voice, one whole utterance, decoding the units of each
// coding) is run once to count its allocations, then once per allocation in a
// child process in which exactly that allocation fails. Every child must end
// with the library's fatal exit (status -1) or complete with a clean refusal
// (a failed registration, a decoder's error code); none may die of a signal
// (POSIX) or an exception (Windows).
//
// On Linux the Vorbis codings are skipped: the plug-in uses Debian's shared
// libvorbisidec there, whose allocations do not pass through this hook and
// which does not check them (see the README). The Windows builds compile the
// decoder with its allocations routed to the plug-in's allocator, so there
// they are failed like every other.
//
// A child is a fork on POSIX; on Windows it is the test program started again
// on the running phase (child_process.h), which under wine costs a few tenths
// of a second, run many at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "boundary/boundary.h"
#include "boundary/graph.h"
#include "core/core.h"
#include "tests/alloc_failure/child_process.h"
#include "tests/alloc_failure/fail_hook.h"
#include "tests/codec_databases.h"
#include "tools/testhost/host_os.h"
#include "tools/testhost/host_utterance.h"
#include "tools/testhost/testhost.h"

namespace brisela {
namespace {

using namespace core;

const char kSentence[] = "Son las 10:30, \xBFvienes?";

// The environment variable through which a child started on Windows finds
// the databases of the test that started it (child_process.h).
constexpr char kDatabaseDirVariable[] = "BRISELA_ALLOC_FAILURE_DIR";

// What the phases use, made before any child starts. A phase's database is
// made when the phase first asks for it; a child started on Windows opens
// the file its parent wrote rather than writing its own.
struct Setting {
    testhost::Language lang{&boundary::kLanguageData};
    voice* v = nullptr;
    std::unique_ptr<testhost::ScratchDir> scratch;
    std::string database_dir;
    std::vector<std::unique_ptr<test::CodecDatabase>> databases;

    int join_classes[5] = {};

    Setting() {
        v = boundary::build_voice(voice_dir().c_str());
        const char* const names[] = {"conc_cost_trill", "conc_cost_vowel", "conc_cost_voiced", "conc_cost_glide",
                                     "conc_cost_unvoiced"};
        for (int k = 0; v && k < 5; ++k)
            features_set(v->feats, names[k], value_from_object(kTypeJoinCostFunc, &join_classes[k]));
        if (const char* parents = std::getenv(kDatabaseDirVariable)) {
            database_dir = parents;
        } else {
            scratch = std::make_unique<testhost::ScratchDir>("alloc_failure_test");
            database_dir = scratch->path();
#ifdef _WIN32
            _putenv_s(kDatabaseDirVariable, database_dir.c_str());
#endif
        }
    }
    ~Setting() { boundary::destroy_voice(v); }
    static std::string voice_dir() { return std::string(BRISELA_BUILD_DIR) + "/voices"; }
    const test::CodecDatabase* database(std::uint32_t codec) {
        for (const auto& d : databases)
            if (d->codec == codec) return d.get();
        databases.push_back(test::make_codec_database(codec, database_dir, scratch != nullptr));
        return databases.back().get();
    }
};

Setting& setting() {
    static Setting s;
    return s;
}

void run_init() { testhost::Language lang(&boundary::kLanguageData); }

void run_registration() {
    if (voice* v = boundary::build_voice(Setting::voice_dir().c_str())) boundary::destroy_voice(v);
}

// Words, phones, rules and tones, durations and the diphone graph.
void run_utterance() {
    Setting& s = setting();
    testhost::TestUtterance u;
    testhost::build_host_utterance(u.get(), kSentence, s.lang.record());
    if (const val* model = features_get(s.v->feats, "zdur_cart"))
        features_set(u.get()->feats, "zdur_cart", value_from_object(kTypeZdurCart, model->second.object));
    if (val* duration = features_get(s.v->feats, "duration_func"))
        reinterpret_cast<UttFn>(duration->second.object)(u.get());
    std::vector<segment_desc> descs;
    const relation* segments = testhost::relation_of(u.get(), "Segment");
    for (item* i = segments ? segments->head : nullptr; i; i = i->next) {
        segment_desc d{};
        d.name = d.name_l = d.name_r = path_string(i, "name");
        descs.push_back(d);
    }
    auto build = reinterpret_cast<DiphoneGraphFn>(value_as_userdata(features_get(s.v->feats, "diphone_graph_func")));
    vox::diphone_graph_delete(build(s.v, descs.data(), std::int32_t(descs.size())));
}

struct Phase {
    const char* id;
    std::function<void()> run;
    std::uint32_t codec;  // the coding decoded, 0 for the other phases
    const char* note;
};

void PrintTo(const Phase& p, std::ostream* os) { *os << p.id; }

void decode(std::uint32_t codec) { test::decode_all_units(*setting().database(codec)); }

const Phase kPhases[] = {
    {"alloc.init", run_init, 0, "the language init into a fresh record"},
    {"alloc.register", run_registration, 0, "register_voice and unregister_voice on the default database"},
    {"alloc.utterance", run_utterance, 0, "one sentence through every stage a host calls"},
    {"alloc.pcm16", [] { decode(2); }, 2, "raw units"},
    {"alloc.vorbis", [] { decode(8); }, 8, "Vorbis units"},
    {"alloc.vorbis_xor", [] { decode(12); }, 12, "scrambled Vorbis units"},
    {"alloc.silk", [] { decode(14); }, 14, "scrambled SILK units"},
};

std::string describe_end(const test::ChildEnd& e) {
    char text[64];
    switch (e.kind) {
    case test::ChildEnd::exited: std::snprintf(text, sizeof text, "exit status %d", e.code); break;
#ifdef _WIN32
    case test::ChildEnd::crashed:
        std::snprintf(text, sizeof text, "exception 0x%08X", static_cast<unsigned>(e.code));
        break;
#else
    case test::ChildEnd::crashed: std::snprintf(text, sizeof text, "signal %d", e.code); break;
#endif
    case test::ChildEnd::not_started: std::snprintf(text, sizeof text, "not started"); break;
    }
    return text;
}

class AllocationFailure : public testing::TestWithParam<Phase> {};

TEST_P(AllocationFailure, EndsTheProcessOrRefusesNeverCrashes) {
    const Phase& p = GetParam();
#ifndef _WIN32
    if (p.codec == 8 || p.codec == 12)
        GTEST_SKIP() << "Debian's shared libvorbisidec allocates outside this hook and does not check its "
                        "allocations; an allocation failure inside it is that library's behaviour";
#endif
    Setting& s = setting();
    ASSERT_NE(s.v, nullptr) << "cannot register the default voice at " << Setting::voice_dir();
    if (p.codec) {
        ASSERT_NE(s.database(p.codec), nullptr);
        ASSERT_EQ(s.database(p.codec)->error, "");
    }
    p.run();  // once first, so that nothing is done for the first time in the children
    test::fail_allocation(0);
    p.run();
    const std::uint64_t count = test::allocations_counted();
    ASSERT_GT(count, 0u) << p.id;

    const int jobs = static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
    const std::vector<test::ChildEnd> ends = test::run_in_children(
        static_cast<std::size_t>(count) + 1,
        [&](std::size_t k) {
            test::fail_allocation(k + 1);  // k = count: past the last one, nothing fails
            p.run();
        },
        jobs);
    int fatal = 0, refused = 0;
    for (std::size_t k = 0; k + 1 < ends.size(); ++k) {
        const test::ChildEnd& e = ends[k];
        const bool is_fatal = e.kind == test::ChildEnd::exited && e.code == testhost::kFatalExitStatus;
        const bool is_refused = e.kind == test::ChildEnd::exited && e.code == 0;
        fatal += is_fatal;
        refused += is_refused;
        EXPECT_TRUE(is_fatal || is_refused)
            << p.id << ": allocation " << k + 1 << " of " << count << " failing: " << describe_end(e);
    }
    EXPECT_EQ(describe_end(ends.back()), "exit status 0") << p.id << ": with no allocation failing the phase completes";
    std::printf("%s: %llu allocations failed in turn: %d fatal exits, %d clean refusals\n", p.id,
                static_cast<unsigned long long>(count), fatal, refused);
}

INSTANTIATE_TEST_SUITE_P(Phases, AllocationFailure, testing::ValuesIn(kPhases));

}  // namespace
}  // namespace brisela
