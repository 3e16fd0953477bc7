// The voice builder: its diphone table against the front end, a voice built
// from recordings with label files, and the unit catalogue it writes as the
// host reads it back, whole and damaged.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "boundary/boundary.h"
#include "core/core.h"
#include "tools/build-voice/diphone_set.h"
#include "tools/formant/formant.h"
#include "tools/say/say.h"
#include "tools/testhost/host_os.h"
#include "tools/testhost/testhost.h"
#include "tools/voxdb/unit_catalogue.h"
#include "tools/wav/wav_file.h"

namespace brisela {
namespace {

// Turns sample positions into seconds for the label and mark files, and is written into the WAV
// header; the rendered samples are used at this rate without conversion.
constexpr int kRate = 16000;

// The environment variable, read at run time, wins over the path compiled in under the same name.
// A variable that is set but empty is used as it is.
std::string build_dir() {
    const char* dir = std::getenv("BRISELA_BUILD_DIR");
    return dir ? dir : BRISELA_BUILD_DIR;
}
std::string tool(const char* name) { return testhost::quote_argument(testhost::program_path(build_dir(), name)); }
std::string q(const std::string& s) { return testhost::quote_argument(s); }

// The phone set is reached through the language's features, so callers keep lang alive while they
// use the pointer.
const phoneset* phones_of(testhost::Language& lang) {
    return core::value_as_phoneset(core::features_get(lang.feats(), "phoneset"));
}

// ---- the diphone table ----

TEST(DiphoneTable, SortedPairsOfPhonesOfThePhoneSet) {
    testhost::Language lang(&boundary::kLanguageData);
    const phoneset* ps = phones_of(lang);
    for (std::size_t k = 0; k < build::kDiphoneSetCount; ++k) {
        const std::string name = build::kDiphoneSet[k].name;
        // Strictly ascending byte order, which also rules out duplicate names.
        if (k > 0) {
            EXPECT_LT(std::string(build::kDiphoneSet[k - 1].name), name) << k;
        }
        // The name is cut at its first dash, so "rr-a" gives "rr" and "a"; both must be known to
        // the front end's own phone set.
        const std::size_t dash = name.find('-');
        ASSERT_NE(dash, std::string::npos) << name;
        EXPECT_GE(core::phone_index(ps, name.substr(0, dash).c_str()), 0) << name;
        EXPECT_GE(core::phone_index(ps, name.substr(dash + 1).c_str()), 0) << name;
    }
    std::set<std::string> names;
    for (const build::DiphoneRow& row : build::kDiphoneSet) names.insert(row.name);
    for (const char* known : {"a-s", "pau-k", "s-pau", "rr-a", "e-ng", "ch-e"})
        EXPECT_TRUE(names.count(known)) << known;
    // The phone set contains "pau" too, so this also asks for "pau-pau".
    for (int k = 0; k < ps->phone_count; ++k) {
        EXPECT_TRUE(names.count(std::string("pau-") + ps->phone_names[k])) << "every phone after a pause";
        EXPECT_TRUE(names.count(std::string(ps->phone_names[k]) + "-pau")) << "every phone before a pause";
    }
}

struct CoverageCase {
    const char* id;
    const char* text;  // ISO-8859-15
    const char* note;
};

// Some literals are split after an escape because a hex escape takes every hex digit that follows:
// "\xA4" joined to "3,50" would be read as one oversized character, and "\xED" would swallow the
// "a".
const CoverageCase kCoverage[] = {
    {"coverage.1", "\xBFVienes a la fiesta de San Juan, o te quedas en casa?", "the README's example"},
    {"coverage.2", "El 25/12/2010 a las 10:30 pagu\xE9 \xA4" "3,50 por el libro.", "numbers, a date, money"},
    {"coverage.3", "\xA1Qu\xE9 alegr\xED" "a verte por aqu\xED otra vez!", "an exclamation"},
    {"coverage.4", "Muestra la informaci\xF3n sobre los ficheros del directorio actual.", "a manual page"},
    {"coverage.5", "Caminante, no hay camino, se hace camino al andar.", "a fortune"},
};

class Coverage : public testing::TestWithParam<CoverageCase> {};

// Runs the front end on the text and looks up each pair of neighbouring segments. Segments pau o l
// a pau, for example, need pau-o, o-l, l-a and a-pau. A missing pair means the table has to grow
// with the front end.
TEST_P(Coverage, EveryDiphoneTheFrontEndGivesIsInTheTable) {
    const CoverageCase& c = GetParam();
    std::set<std::string> names;
    for (const build::DiphoneRow& row : build::kDiphoneSet) names.insert(row.name);
    testhost::Language lang(&boundary::kLanguageData);
    testhost::TestUtterance u;
    std::string error;
    ASSERT_TRUE(say::build_utterance(u.get(), c.text, lang.record(), &error)) << error;
    relation* segments = testhost::relation_of(u.get(), "Segment");
    // Stops at the last segment, which has no right neighbour to pair with; an empty relation
    // gives no pairs.
    for (item* s = segments->head; s && s->next; s = s->next) {
        std::string d = std::string(core::path_string(s, "name")) + "-" + core::path_string(s->next, "name");
        EXPECT_TRUE(names.count(d)) << c.id << ": " << d;
    }
}

// Test names may not contain a dot, so only the part after it is used: "coverage.3" becomes "3".
// The ids must stay unique after the cut.
INSTANTIATE_TEST_SUITE_P(Table, Coverage, testing::ValuesIn(kCoverage), [](const auto& p) {
    std::string id = p.param.id;
    return id.substr(id.find('.') + 1);
});

// ---- a voice from recordings ----

// A "recording" of phones (made here by the formant synthesizer) with its labels and transcript.
void write_recording(const std::string& dir, const std::string& name, const std::vector<std::string>& phones,
                     double gain, bool with_marks) {
    std::vector<formant::TimedPhone> timed;
    for (const std::string& p : phones) timed.push_back({p, 0});
    formant::Rendering r;
    std::string error;
    ASSERT_TRUE(formant::render_phones(timed, formant::RenderOptions{}, &r, &error)) << error;
    // Gain scales the amplitude, so 0.5 is about 6 dB down. It should not exceed 1, or a loud
    // sample could leave the 16-bit range.
    for (std::int16_t& s : r.samples) s = std::int16_t(s * gain);
    ASSERT_TRUE(tools::write_wav(dir + "/" + name + ".wav", r.samples, kRate, &error)) << error;
    std::ofstream lab(dir + "/" + name + ".lab");
    // One line per phone, its end time in seconds and its label: an end at sample 8000 is written
    // as 0.5. "o" is labelled "o1", yet the tests below look for units such as "o-l", so the
    // builder has to match the label to the plain phone.
    for (std::size_t k = 0; k < phones.size(); ++k)
        lab << r.phone_ends[k] / double(kRate) << ' ' << (phones[k] == "o" ? "o1" : phones[k]) << '\n';
    // The transcript is the same for each recording, so the phones passed in must be those of
    // "Hola.".
    std::ofstream(dir + "/" + name + ".txt") << "Hola.\n";
    if (with_marks) {
        // The pitch mark file is optional, with one glottal closure per line in seconds.
        std::ofstream pm(dir + "/" + name + ".pm");
        for (std::int32_t c : r.glottal_closures) pm << c / double(kRate) << '\n';
    }
}

TEST(RecordedVoice, BuiltFromLabelledWavsAndSpokenWithoutJoinsBetweenRecordings) {
    testhost::ScratchDir dir("build_voice_recorded");
    const std::string labels = dir.path() + "/labels";
    std::filesystem::create_directories(labels);
    // Two takes of the same words, the second 6 dB softer: switching between
    // them costs a join, staying in one costs nothing.
    write_recording(labels, "take1", {"pau", "o", "l", "a", "pau"}, 1.0, true);
    // Only the first take comes with pitch marks, so one build covers recordings with and without
    // them.
    write_recording(labels, "take2", {"pau", "o", "l", "a", "pau"}, 0.5, false);
    const std::string voice = dir.path() + "/voice/";
    testhost::CommandResult b =
        testhost::run_command(tool("build-voice") + " recorded --labels " + q(labels) + " " + q(voice));
    ASSERT_EQ(b.status, 0) << b.out;
    // Two takes of four diphones each: five phones have four neighbouring pairs.
    EXPECT_NE(b.out.find("8 units"), std::string::npos) << b.out;

    // Standard error is kept apart so that a message there cannot spoil the JSON on standard
    // output.
    testhost::CommandResult r = testhost::run_command(tool("brisela") + " say --json --voice " + q(voice) + " Hola.",
                                                      testhost::ErrorStream::separate);
    ASSERT_EQ(r.status, 0) << r.err;
    // With exceptions turned off, bad JSON gives a value that is not an object, so the next line
    // fails with the output shown instead of throwing.
    nlohmann::json doc = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_TRUE(doc.is_object()) << r.out;
    const nlohmann::json& units = doc["sentences"][0]["units"];
    ASSERT_EQ(units.size(), 4u);  // pau-o o-l l-a a-pau
    for (const nlohmann::json& u : units) {
        EXPECT_EQ(u["candidate_count"], 2) << u["diphone"] << ": one unit per take (the count was \"candidates\")";
        EXPECT_EQ(u["join_cost"], 0) << u["diphone"] << ": the search stays in one take";
    }
}

// Narrows the choice in three steps with one synthesizer: both takes free, then one take left,
// then no unit at all for one diphone. The blacklist is only added to, so each step builds on the
// one before.
TEST(RecordedVoice, BlacklistedUnitsAreNeverChosen) {
    testhost::ScratchDir dir("build_voice_blacklist");
    const std::string labels = dir.path() + "/labels";
    std::filesystem::create_directories(labels);
    write_recording(labels, "take1", {"pau", "o", "l", "a", "pau"}, 1.0, false);
    write_recording(labels, "take2", {"pau", "o", "l", "a", "pau"}, 0.5, false);
    const std::string voice = dir.path() + "/voice/";
    ASSERT_EQ(testhost::run_command(tool("build-voice") + " recorded --labels " + q(labels) + " " + q(voice)).status,
              0);

    // Loaded into the test process, since the search settings are changed between calls. Declared
    // before the synthesizer, which is made from it, so it is destroyed after it.
    testhost::Plugin plugin(build_dir() + "/" + testhost::kPluginFileName);
    ASSERT_TRUE(plugin.ok()) << plugin.error();
    say::Synthesizer synth(plugin, voice, "es-ES");
    ASSERT_TRUE(synth.ok()) << synth.error();
    say::SentenceResult first;
    ASSERT_TRUE(synth.speak("Hola.", &first)) << synth.error();
    // A gap here would mean a diphone without a unit, and the comparison with the second answer
    // would prove nothing.
    ASSERT_EQ(first.search.gap_count, 0);
    // Every unit of the first answer blacklisted: the other take is spoken.
    for (const say::UnitChoice& c : first.search.choices) synth.search_settings().blacklist.push_back(c.unit);
    say::SentenceResult second;
    ASSERT_TRUE(synth.speak("Hola.", &second)) << synth.error();
    // Checked before the loop, which reads both lists with one index.
    ASSERT_EQ(second.search.choices.size(), first.search.choices.size());
    EXPECT_EQ(second.search.gap_count, 0);
    for (std::size_t k = 0; k < first.search.choices.size(); ++k) {
        EXPECT_NE(second.search.choices[k].unit, first.search.choices[k].unit) << second.search.choices[k].diphone;
        // Two takes less the blacklisted one leave a single candidate.
        EXPECT_EQ(second.search.choices[k].candidate_count, 1) << second.search.choices[k].diphone;
    }
    // Both takes of "o-l" blacklisted: a gap, spoken as silence, and the rest as before.
    for (const say::UnitChoice& c : second.search.choices)
        if (c.diphone == "o-l") synth.search_settings().blacklist.push_back(c.unit);
    say::SentenceResult third;
    ASSERT_TRUE(synth.speak("Hola.", &third)) << synth.error();
    // The blacklist now holds five units: the four of the first answer and the second take's
    // "o-l". The other three diphones still have one unit each.
    EXPECT_EQ(third.search.gap_count, 1);
    // The silence lasts as long as the unit it replaces, so the sentence keeps its length.
    EXPECT_EQ(third.samples.size(), second.samples.size());
}

// ---- the catalogue, read back ----

class Catalogue : public testing::Test {
protected:
    // A catalogue of two rendered units, pcm16.
    static tools::VoxdbPlan healthy_plan() {
        std::vector<tools::CatalogueInput> units;
        // Given in the reverse of diphone order, so the read-back test can tell whether units are
        // sorted.
        for (const char* pair : {"pau-a", "a-pau"}) {
            std::string p = pair;
            std::string left = p.substr(0, p.find('-')), right = p.substr(p.find('-') + 1);
            formant::Rendering r;
            std::string error;
            EXPECT_TRUE(formant::render_phones({{left, 0}, {right, 0}}, formant::RenderOptions{}, &r, &error));
            tools::CatalogueInput u;
            u.samples = r.samples;
            // A unit runs from the middle of its first phone to the middle of its second, with the
            // boundary where they meet. Phone ends at 4000 and 8000 give start 2000, boundary 4000
            // and end 6000.
            u.start = std::uint32_t(r.phone_ends[0] / 2);
            u.boundary = std::uint32_t(r.phone_ends[0]);
            u.end = std::uint32_t((r.phone_ends[0] + r.phone_ends[1]) / 2);
            u.marks = say::complete_marks(r.glottal_closures, u.samples.size(), kRate);
            // Slots 2 and 3 are the unit's own phones, the others its neighbours. All six need a
            // real phone name, because the reader refuses a context phone of index 0.
            u.phones[0] = u.phones[1] = u.phones[4] = u.phones[5] = "pau";
            u.phones[2] = left;
            u.phones[3] = right;
            units.push_back(u);
        }
        tools::CatalogueOptions o;
        o.identity = 1461204773u;
        tools::VoxdbPlan plan;
        std::string error;
        EXPECT_TRUE(tools::catalogue_plan(units, o, &plan, &error)) << error;
        return plan;
    }
    // The catalogue reader's answer for a plan, through a registered voice.
    std::string read_back(const tools::VoxdbPlan& plan, tools::UnitCatalogue* catalogue = nullptr) {
        // Each call writes to the same path, so a test can read a healthy plan and then a damaged
        // one. An empty answer means success; the text otherwise tells a voice that does not load
        // from a catalogue that is refused.
        std::string path = dir_.path() + "/db22v";
        EXPECT_TRUE(tools::write_voxdb_file(path, plan));
        voice* v = boundary::build_voice(path.c_str());
        if (!v) return "the voice does not load";
        tools::UnitCatalogue local;
        std::string error;
        bool ok = (catalogue ? *catalogue : local)
                      .read(core::value_as_diphonedb(core::features_get(v->feats, "diphonedb")), &error);
        // The voice is destroyed whether the read succeeded or not; the error text is the test's
        // own copy and outlives it.
        boundary::destroy_voice(v);
        return ok ? "" : error;
    }
    // Writes the lowest byte first, so 0x7FFF becomes FF 7F 00 00. The four bytes must already
    // exist, as the vector is not enlarged.
    static void put_u32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k) b[at + std::size_t(k)] = std::uint8_t(v >> (8 * k));
    }
    testhost::ScratchDir dir_{"build_voice_catalogue"};
};

TEST_F(Catalogue, ReadsBackWhatWasWritten) {
    tools::VoxdbPlan plan = healthy_plan();
    tools::UnitCatalogue c;
    std::string path = dir_.path() + "/db22v";
    ASSERT_TRUE(tools::write_voxdb_file(path, plan));
    // Loaded directly, not through read_back, which destroys the voice before returning: here it
    // stays alive until the catalogue has been used for the last time.
    voice* v = boundary::build_voice(path.c_str());
    ASSERT_NE(v, nullptr);
    std::string error;
    ASSERT_TRUE(c.read(core::value_as_diphonedb(core::features_get(v->feats, "diphonedb")), &error)) << error;
    EXPECT_EQ(c.unit_count(), 2u);
    EXPECT_EQ(c.sample_rate(), 16000u);
    EXPECT_FALSE(c.marks_on_fly());
    // Units are numbered in diphone order: "a-pau" before "pau-a".
    tools::UnitContext first = c.context(0);
    EXPECT_STREQ(c.phone_name(first.phones[2]), "a");
    EXPECT_STREQ(c.phone_name(first.phones[3]), "pau");
    tools::CatalogueUnit u = c.unit(1);
    EXPECT_LT(u.start, u.boundary);
    EXPECT_LT(u.boundary, u.end);
    std::vector<tools::PitchMark> marks = c.marks(1);
    // Without this an empty list would pass the ordering loop below unseen.
    ASSERT_FALSE(marks.empty());
    for (std::size_t k = 1; k < marks.size(); ++k) EXPECT_GT(marks[k].position, marks[k - 1].position);
    // Pitch is stored in sixteenths of a hertz, so the limits are 3040 and 3360, and 200 Hz would
    // be 3200. Index 0 is the unit's left half and 1 its right; unit 1 is "pau-a", so the vowel is
    // on the right.
    EXPECT_GT(c.context(1).f0_hz_q4[1], 190 * 16) << "the vowel half's pitch from its marks";
    EXPECT_LT(c.context(1).f0_hz_q4[1], 210 * 16);
    EXPECT_EQ(c.context(1).f0_hz_q4[0], 0) << "a pause has no pitch";
    boundary::destroy_voice(v);
}

struct DamageCase {
    const char* id;
    std::uint32_t section;
    std::size_t offset;     // in the section; with size_delta 0, the u32 there is replaced
    std::uint32_t value;
    int size_delta;         // or the section's size is changed by this much
    const char* message;
    const char* note;
};

// Each row breaks one thing in a healthy catalogue. A row with a size_delta ignores offset and
// value. In damage.8 the 20 bytes taken off are one context, which leaves one context for two
// units.
const DamageCase kDamage[] = {
    {"damage.1", 4, 0, 0, -1, "sections 1, 4 and 6", "a unit table cut inside a unit"},
    {"damage.2", 4, 0, 0xFFFFFF00u, 0, "runs past section 1", "a block beyond the blocks"},
    {"damage.3", 4, 16, 0x7FFF, 0, "bad cut points", "a start after the boundary"},
    {"damage.4", 4, 32, 0xFFFFFu, 0, "marks past section 5", "more marks than stored"},
    {"damage.5", 6, 0, 0, 0, "names no phone", "a context phone of index 0"},
    {"damage.6", 3, 16, 7, 0, "names no unit", "a diphone's first unit beyond the table"},
    {"damage.7", 7, 0, 0x646E6172u, 0, "name table", "no catalogue tag"},
    {"damage.8", 6, 0, 0, -20, "does not match section 4", "a context missing"},
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second testing::Test
// base beside the one from Catalogue.
class Damage : public Catalogue, public testing::WithParamInterface<DamageCase> {};

TEST_P(Damage, IsReportedNotRead) {
    const DamageCase& c = GetParam();
    tools::VoxdbPlan plan = healthy_plan();
    // The untouched plan must read back first, so that the later error can only come from the
    // damage.
    EXPECT_EQ(read_back(plan), "");
    // Points into the plan, so the edits below change what the second read_back writes.
    tools::VoxdbSection* s = plan.find(c.section);
    ASSERT_NE(s, nullptr);
    // Only the declared size changes; the bytes themselves stay as they were.
    if (c.size_delta != 0) s->size = std::uint32_t(int(s->bytes.size()) + c.size_delta);
    else put_u32(s->bytes, c.offset, c.value);
    std::string error = read_back(plan);
    // The message is a fragment of the reader's error. A voice that fails to load answers with
    // another text and fails the test, so the damage has to get past loading and be caught by the
    // catalogue reader.
    EXPECT_NE(error.find(c.message), std::string::npos) << c.id << ": " << c.note << ": " << error;
}

INSTANTIATE_TEST_SUITE_P(Table, Damage, testing::ValuesIn(kDamage), [](const auto& p) {
    std::string id = p.param.id;
    return id.substr(id.find('.') + 1);
});

}  // namespace
}  // namespace brisela
