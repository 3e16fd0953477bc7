// The voice database loader: path rules, header and directory checks, the
// section record, the catalogue and voice features it installs, the exact
// error messages and the release of everything on each failure. Every
// database is written inside the test by the voxdb writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/core.h"
#include "tools/testhost/host_os.h"
#include "tools/voxdb/voxdb_writer.h"
#include "voice/voice.h"

namespace brisela {
namespace {

using namespace core;
using tools::VoxdbLayout;
using tools::VoxdbPlan;

// These two numbers are the items of the default "checksum" feature below. The first also names a
// directory in the database path; the identity check accepts either, so a file carrying
// kOtherIdentity still lives under the directory named by kIdentity.
constexpr std::uint32_t kIdentity = 1461204773u;
constexpr std::uint32_t kOtherIdentity = 1506418391u;

// The tests compare captured stderr with these strings as a whole, so the quote marks, the final
// newline and the absence of a second line are all part of what is checked. This one covers files
// that voxdb_open refuses.
std::string cannot_open(const std::string& path) { return "**Error: cannot open or incorrect file `" + path + "'\n"; }
// Reported when the voice has no duration model of its own and the file does not supply a usable
// one in sections 8 to 10.
std::string required_sections(const std::string& path) {
    return "**Error: file `" + path + "' does not have required sections\n";
}
// Reported when the file opens but one of the catalogue sections 3 to 7 is absent.
std::string lacks_features(const std::string& path) { return "**Error: file `" + path + "' lacks needed features\n"; }

// A fresh directory per test, removed afterwards.
class TempDir {
public:
    // path_ is copied from scratch_, which works because members are initialised in declaration
    // order: scratch_ must stay declared before path_.
    TempDir() : scratch_("voxdb_test"), path_(scratch_.path()) {}
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    testhost::ScratchDir scratch_;
    std::string path_;
};

// The smallest database the voice accepts: two diphones, sections 1 to 7.
VoxdbPlan two_diphone_plan(std::uint32_t identity = kIdentity) {
    // The names are given out of order on purpose for the index check: after writing, "a-pau" is
    // entry 0 and "pau-a" entry 1.
    return tools::minimal_voice_plan("vox_es_brisela", identity, {"pau-a", "a-pau"});
}

// A stand-in for the voice's own duration model, so the loader does not need 8 to 10.
const zdur_stat kStat[1] = {{255, 0, 0, 0}};
// The model holds just the 255 terminator of its statistics, with no strings or nodes. That is
// enough here, because the loader leaves a voice's own model alone and the tests compare its
// address without walking it.
const zdur_cart kOwnModel = {kStat, nullptr, nullptr};

// Voice features as the voice construction has them when the loader runs.
class VoiceFeatures {
public:
    // With own_duration_model false the loader has to take the model from the file. A null
    // checksum leaves the feature out altogether, which is a different case from an empty string:
    // there is then no identity check and no path can be built from a directory.
    explicit VoiceFeatures(bool own_duration_model = true, const char* checksum = "1461204773;1506418391")
        : f_(features_new()) {
        features_set_string(f_, "name", "vox_es_brisela");
        features_set_string(f_, "voxdbname", "vox_es_brisela");
        if (checksum) features_set_string(f_, "checksum", checksum);
        features_set_string(f_, "voxdb_format", "22v");
        if (own_duration_model) features_set(f_, "zdur_cart", value_from_object(kTypeZdurCart, &kOwnModel));
    }
    // Deleting the set also releases the loaded catalogue and closes its file, so a diphonedb
    // pointer must not outlive this object. Declare it after the TempDir: destruction runs in
    // reverse, and Windows cannot remove a directory whose file is still open.
    ~VoiceFeatures() { features_delete(f_); }
    VoiceFeatures(const VoiceFeatures&) = delete;
    VoiceFeatures& operator=(const VoiceFeatures&) = delete;
    features* get() { return f_; }

private:
    features* f_;
};

// The result borrows db from the "diphonedb" feature of the set passed to load; callers do not
// free it.
struct LoadResult {
    diphonedb* db;
    std::string err;
};

// The capture spans just the call. The load has to finish before the captured text is fetched, and
// GoogleTest allows one stderr capture at a time, so calls to this helper cannot be nested.
LoadResult load(features* f, const char* path) {
    testing::internal::CaptureStderr();
    diphonedb* db = vox::load_diphonedb(f, path);
    return {db, testing::internal::GetCapturedStderr()};
}

// A failed write is reported with EXPECT because the ASSERT macros return without a value and so
// cannot be used in a function that returns a path.
std::string write(const TempDir& dir, const VoxdbPlan& plan, const std::string& name = "db22v") {
    std::string path = dir.file(name);
    EXPECT_TRUE(tools::write_voxdb_file(path, plan));
    return path;
}

// Test names from case ids: "open.12" runs as open_12.
template <class Case>
std::string case_name(const testing::TestParamInfo<Case>& info) {
    // GoogleTest accepts only letters, digits and underscores in parameter names, so the dots of
    // the ids have to go.
    std::string n = info.param.id;
    std::replace(n.begin(), n.end(), '.', '_');
    return n;
}

// ---- files the reader rejects ---------------------------------------------

struct RejectCase {
    const char* id;
    std::function<void(VoxdbPlan&)> damage;  // applied to the two-diphone plan; none: no file at all
    const char* note;
};

// Renders the plan in memory as it stands, faults included. Ask for the size before setting a
// truncation, or the shortened length comes back.
std::uint32_t file_size_of(const VoxdbPlan& plan) { return static_cast<std::uint32_t>(tools::write_voxdb(plan).size()); }

// Each damage starts from a fresh valid plan, so one fault alone explains the rejection. The cut
// lengths follow from a 104-byte header and 12-byte directory entries: open.3 keeps 103 bytes, and
// open.10 keeps 104 + 12 * 7 - 1 = 187, one short of the directory's end.
const RejectCase kRejectCases[] = {
    {"open.1", nullptr, "missing file"},
    {"open.2", [](VoxdbPlan& s) { s.faults.truncate_bytes = 0; }, "empty file"},
    {"open.3", [](VoxdbPlan& s) { s.faults.truncate_bytes = 103; }, "header one byte short"},
    {"open.4", [](VoxdbPlan& s) { s.faults.magic = 0x56584445u; }, "magic EDXV"},
    {"open.5", [](VoxdbPlan& s) { s.faults.magic = 0x44445856u; }, "magic in the wrong byte order"},
    {"open.6", [](VoxdbPlan& s) { s.faults.version = 0; }, "layout D version 0"},
    {"open.7", [](VoxdbPlan& s) { s.faults.version = 2; }, "layout D version 2"},
    {"open.8",
     [](VoxdbPlan& s) {
         while (s.sections.size() < 14) s.add(0, {});
     },
     "14 sections"},
    {"open.9", [](VoxdbPlan& s) { s.faults.section_count = 0xFFFFFFFFu; }, "count far above 13"},
    {"open.10", [](VoxdbPlan& s) { s.faults.truncate_bytes = 104 + 12 * 7 - 1; }, "directory cut inside its last entry"},
    {"open.11", [](VoxdbPlan& s) { s.faults.section_count = 8; },
     "count one above the entries written: the 8th entry is read from section bytes, id 's1' above 12"},
    {"open.12", [](VoxdbPlan& s) { s.remove(1); }, "no section 1 entry"},
    {"open.13", [](VoxdbPlan& s) { s.remove(2); }, "no section 2 entry"},
    {"open.14",
     [](VoxdbPlan& s) {
         // Measured while the plan is still whole. The last section reaches the end of the file,
         // so taking away a single byte already leaves it incomplete.
         std::uint32_t end = file_size_of(s);
         s.faults.truncate_bytes = end - 1;
     },
     "file one byte shorter than its furthest section: never mapped past its end"},
    {"open.15", [](VoxdbPlan& s) { s.find(4)->size = 1u << 20; }, "a section size running past the file"},
    {"open.16",
     [](VoxdbPlan& s) {
         // 4294967280 + 32 is 4294967312, which no file here reaches. Cut to 32 bits it would be
         // 16 and would pass a bounds check against the file size.
         s.find(5)->offset = 0xFFFFFFF0u;
         s.find(5)->size = 0x20u;
     },
     "offset + size beyond 32 bits: the sum is taken in 64 bits, a 32-bit sum would wrap to 16"},
    {"open.17", [](VoxdbPlan& s) { s.add(13, {1, 2, 3, 4}); }, "section id 13"},
    {"open.18", [](VoxdbPlan& s) { s.add(40, {1, 2, 3, 4}); }, "section id 40 with a non-zero offset"},
    {"open.19", [](VoxdbPlan& s) { s.codec = 3; }, "codec id 3"},
    {"open.20", [](VoxdbPlan& s) { s.codec = 0; }, "codec id 0"},
    {"open.21", [](VoxdbPlan& s) { s.add(12, {}); },
     "section 12 of size 0 at the very end of the file: its byte lies past the mapping"},
    {"open.22",
     [](VoxdbPlan& s) {
         s.layout = VoxdbLayout::C;
         s.faults.magic = tools::kVoxdbMagicD;
     },
     "layout C pairs under a DDXV magic: version word is section 1's offset"},
};

class RejectTest : public testing::TestWithParam<RejectCase> {};

// Every case goes through both entry points: voxdb_open alone must answer null, and load_diphonedb
// must turn that into the message with the path while leaving the voice's features as they were.
TEST_P(RejectTest, CannotOpenMessageAndNothingBuilt) {
    const RejectCase& c = GetParam();
    TempDir dir;
    std::string path = dir.file("db22v");
    // A case without damage writes nothing, so the path names a file that does not exist.
    if (c.damage) {
        VoxdbPlan plan = two_diphone_plan();
        c.damage(plan);
        ASSERT_TRUE(tools::write_voxdb_file(path, plan)) << c.id;
    }
    EXPECT_EQ(vox::voxdb_open(path.c_str()), nullptr) << c.id << ": " << c.note;

    VoiceFeatures voice;
    // The count taken before the load is the baseline: a load that fails must not leave behind a
    // feature it set on the way.
    int before = features_count(voice.get());
    LoadResult r = load(voice.get(), path.c_str());
    EXPECT_EQ(r.db, nullptr) << c.id;
    EXPECT_EQ(r.err, cannot_open(path)) << c.id << ": " << c.note;
    EXPECT_EQ(features_count(voice.get()), before) << c.id;
}

// GoogleTest finds this function by the type of its argument, so it must stay in the namespace of
// RejectCase. Without it a failing parameter would be shown as raw bytes.
void PrintTo(const RejectCase& c, std::ostream* os) { *os << c.id << " (" << c.note << ")"; }

INSTANTIATE_TEST_SUITE_P(Voxdb, RejectTest, testing::ValuesIn(kRejectCases), case_name<RejectCase>);

// ---- the section record ---------------------------------------------------

TEST(VoxdbOpen, LayoutDRecordsEverySection) {
    TempDir dir;
    VoxdbPlan plan = two_diphone_plan();
    plan.name = "vox_es_brisela";
    // Different from the 22050 of the default plan, so the check below can pass only if the rate
    // is read from the header.
    plan.sample_rate = 16000;
    // Sections 8 to 10 must form a small but consistent model: one 64-byte string, a statistics
    // table that is just its terminator, and one node marked 255. A malformed model is not
    // exposed, and the pointer checks below would then find null.
    plan.add(8, std::vector<std::uint8_t>(64, 0));
    plan.add(9, {255, 0, 0, 0, 0, 0});
    plan.add(10, {255, 0, 0, 0});
    plan.add(11, tools::flag_block_section(7));
    plan.add(12, tools::section12_byte(-5));
    // Setting size changes what the directory claims without touching the section's bytes. Index
    // entries take 20 bytes, so 45 / 20 gives 2; name entries take 32, so 63 / 32 gives 1.
    plan.find(3)->size = 45;  // 2 entries and 5 spare bytes: the count rounds down
    plan.find(7)->size = 63;  // 1 entry and 31 spare bytes
    // The same plan rendered in memory lets the test read the offsets the writer chose, instead of
    // computing the section layout a second time.
    std::vector<std::uint8_t> bytes = tools::write_voxdb(plan);
    std::string path = write(dir, plan);

    voxdb_file* f = vox::voxdb_open(path.c_str());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::string(f->path), path);
    EXPECT_STREQ(f->name, "vox_es_brisela");
    EXPECT_EQ(f->sample_rate, 16000u);
    EXPECT_EQ(f->identity, kIdentity);
    ASSERT_NE(f->mapping, nullptr);
    const std::uint8_t* view = f->mapping->view;
    // Offsets as the directory holds them (entry k at 104 + 12k: id, offset, size).
    auto offset_of = [&](std::uint32_t id) -> std::size_t {
        for (std::size_t k = 0; k < plan.sections.size(); ++k) {
            // For k = 2 the entry starts at 104 + 24 = 128 and its offset field at byte 132, low
            // byte first. Comparing the first byte of the id is enough, since the ids asked for
            // here are below 256. An id that is not found gives 0.
            const std::uint8_t* e = bytes.data() + 104 + 12 * k;
            if (e[0] == id) return e[4] | e[5] << 8 | e[6] << 16 | static_cast<std::size_t>(e[7]) << 24;
        }
        return 0;
    };
    EXPECT_EQ(f->section1, view + offset_of(1));
    EXPECT_EQ(f->section1_size, 4u);
    EXPECT_EQ(f->section2, nullptr) << "size 0 leaves the set-up pointer null";
    EXPECT_EQ(f->section2_size, 0u);
    EXPECT_EQ(f->section3, view + offset_of(3));
    EXPECT_EQ(f->diphone_count, 2u);
    EXPECT_EQ(f->section4, view + offset_of(4));
    EXPECT_EQ(f->section5, view + offset_of(5));
    EXPECT_EQ(f->section6, view + offset_of(6));
    EXPECT_EQ(f->section7, view + offset_of(7));
    EXPECT_EQ(f->name_count, 1u);
    EXPECT_EQ(f->section8, view + offset_of(8));
    EXPECT_EQ(f->section9, view + offset_of(9));
    EXPECT_EQ(f->section10, view + offset_of(10));
    EXPECT_EQ(f->section11, view + offset_of(11));
    EXPECT_EQ(f->section12_value, -5) << "the signed byte is widened";
    EXPECT_EQ(f->reserved, nullptr);
    // Six bytes take in the terminating NUL, so a longer name starting with "a-pau" would not
    // match.
    EXPECT_EQ(std::memcmp(f->section3, "a-pau", 6), 0) << "the index is sorted";
    // pcm16: the parts decoder only.
    EXPECT_EQ(f->codec_open, nullptr);
    EXPECT_EQ(f->codec_close, nullptr);
    EXPECT_NE(f->decode_unit_parts, nullptr);
    EXPECT_EQ(f->decode_unit_samples, nullptr);
    // The section pointers compared above lead into the mapped view, so the file is closed after
    // the last of them has been used.
    vox::voxdb_close(f);
}

// The mapped length comes from the furthest end any directory entry claims, not from the size of
// the file, so trailing bytes are left out of the view.
TEST(VoxdbOpen, MapsUpToTheFurthestSectionOnly) {
    TempDir dir;
    VoxdbPlan plan = two_diphone_plan();
    // Trailing bytes no directory entry covers (an id-0 entry claiming none of them).
    plan.add(0, std::vector<std::uint8_t>(5000, 0xEE));
    // The 5000 bytes stay in the file, but the entry now claims none of them. The file therefore
    // ends exactly 5000 bytes after the last section that counts.
    plan.sections.back().size = 0;
    std::vector<std::uint8_t> bytes = tools::write_voxdb(plan);
    std::string path = write(dir, plan);
    voxdb_file* f = vox::voxdb_open(path.c_str());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->mapping->length_bytes, bytes.size() - 5000);
    vox::voxdb_close(f);
}

// The counterpart of the empty section 2 above: once it has bytes, its pointer is set and its size
// recorded, and the last of the three bytes is readable through it.
TEST(VoxdbOpen, SectionTwoWithBytesIsRecorded) {
    TempDir dir;
    VoxdbPlan plan = two_diphone_plan();
    plan.find(2)->bytes = {1, 2, 3};
    std::string path = write(dir, plan);
    voxdb_file* f = vox::voxdb_open(path.c_str());
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->section2, nullptr);
    EXPECT_EQ(f->section2_size, 3u);
    EXPECT_EQ(f->section2[2], 3);
    vox::voxdb_close(f);
}

// Layout C has no directory; section positions come from pairs in the header. The same fields of
// the record must be filled as for layout D, with the same counts: 2 diphones and 2 names.
TEST(VoxdbOpen, LayoutCFromHeaderPairs) {
    TempDir dir;
    VoxdbPlan plan = two_diphone_plan();
    plan.layout = VoxdbLayout::C;
    std::string path = write(dir, plan);
    voxdb_file* f = vox::voxdb_open(path.c_str());
    ASSERT_NE(f, nullptr);
    EXPECT_NE(f->section3, nullptr);
    EXPECT_EQ(f->diphone_count, 2u);
    EXPECT_NE(f->section7, nullptr);
    EXPECT_EQ(f->name_count, 2u);
    // The plan stops at section 7, so the fields of later sections keep their null or zero values.
    EXPECT_EQ(f->section8, nullptr);
    EXPECT_EQ(f->section11, nullptr);
    EXPECT_EQ(f->section12_value, 0);
    EXPECT_EQ(std::memcmp(f->section1, "s1", 2), 0);
    vox::voxdb_close(f);
}

// Compare open.18, where the same id 40 with a non-zero offset makes the file unreadable. An
// offset of 0 marks the entry as absent, and that has to be decided before the id is looked at.
TEST(VoxdbOpen, OffsetZeroEntriesAreSkippedBeforeTheIdCheck) {
    TempDir dir;
    VoxdbPlan plan = two_diphone_plan();
    plan.add(40, {1, 2, 3, 4});
    plan.sections.back().offset = 0;
    std::string path = write(dir, plan);
    voxdb_file* f = vox::voxdb_open(path.c_str());
    EXPECT_NE(f, nullptr) << "id 40 at offset 0 is skipped without error";
    vox::voxdb_close(f);
}

// Duplicate ids are not an error. The count and the pointer must both come from the later entry: 1
// diphone named "o-l" instead of the plan's 2. Mixing the count of one with the pointer of the
// other would misread the index.
TEST(VoxdbOpen, LaterEntryOfAnIdReplacesTheEarlier) {
    TempDir dir;
    VoxdbPlan plan = two_diphone_plan();
    plan.add(3, tools::diphone_index_section({"o-l"}));
    std::string path = write(dir, plan);
    voxdb_file* f = vox::voxdb_open(path.c_str());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->diphone_count, 1u);
    EXPECT_STREQ(reinterpret_cast<const char*>(f->section3), "o-l");
    vox::voxdb_close(f);
}

// A name of 31 characters passes whole; names of 32 and 41 characters are both cut to the same
// first 31. The 32-character row is the tight one, just one character too long.
TEST(VoxdbOpen, LongNamesAreCutTo31Characters) {
    const std::string n31 = "vox_es_brisela_abcdefghijklmnop";
    ASSERT_EQ(n31.size(), 31u);
    struct Row {
        const char* id;
        std::string name;
        std::string expected;
    } rows[] = {
        {"name.1", n31, n31},
        {"name.2", n31 + "q", n31},
        {"name.3", n31 + "qrstuvwxyz", n31},
    };
    for (const Row& row : rows) {
        TempDir dir;
        VoxdbPlan plan = two_diphone_plan();
        plan.name = row.name;
        std::string path = write(dir, plan);
        voxdb_file* f = vox::voxdb_open(path.c_str());
        ASSERT_NE(f, nullptr) << row.id;
        EXPECT_EQ(std::string(f->name), row.expected) << row.id;
        vox::voxdb_close(f);
    }
}

// A null path and a directory are refused with null and no crash. voxdb_close takes null as well,
// which other tests rely on when they close a file after a mere EXPECT on the pointer.
TEST(VoxdbOpen, NoneAndDirectoriesAreNotDatabases) {
    TempDir dir;
    EXPECT_EQ(vox::voxdb_open(nullptr), nullptr);
    EXPECT_EQ(vox::voxdb_open(dir.path().c_str()), nullptr);
    vox::voxdb_close(nullptr);
}

// ---- names ----------------------------------------------------------------

struct NameCase {
    const char* id;
    const char* voice;
    const char* database;
    bool matches;
    const char* note;
};

// Both names are normalised first: a leading "vox@" with any digits after it becomes "vox". They
// then match if equal, if the database name goes on with '_' after the voice name, or if the
// database name is a prefix of the voice name and the next character there is '_'. So "vox_es"
// matches because "_brisela" follows, while "vox_es_" fails because the next character is 'b'. In
// names.14 the 'x' survives, leaving "voxx_es_brisela".
const NameCase kNameCases[] = {
    {"names.1", nullptr, "anything", true, "no voice name matches every database"},
    {"names.2", "vox_es_brisela", "vox_es_brisela", true, "equal"},
    {"names.3", "vox_es_brisela", "vox@22_es_brisela", true, "vox@ and digits in place of vox"},
    {"names.4", "vox@7_es_brisela", "vox_es_brisela", true, "on the voice side too"},
    {"names.5", "vox_es_brisela", "vox@_es_brisela", true, "vox@ without digits"},
    {"names.6", "vox_es_brisela", "vox_es_brisela_hq", true, "voice name then '_'"},
    {"names.7", "vox_es_brisela", "vox_es", true, "prefix ending just before one of the voice's '_'"},
    {"names.8", "vox_es_brisela", "vox", true, "the shortest such prefix"},
    {"names.9", "vox_es_brisela", "vox_es_brisela2", false, "voice name then a letter"},
    {"names.10", "vox_es_brisela", "vox_es_bri", false, "prefix not ending before '_'"},
    {"names.11", "vox_es_brisela", "vox_es_", false, "prefix ending on the '_' itself"},
    {"names.12", "vox_es_brisela", "VOX_es_brisela", false, "case counts"},
    {"names.13", "vox_es_brisela", "", false, "empty database name"},
    {"names.14", "vox_es_brisela", "vox@12x_es_brisela", false, "letters after the digits stay"},
    {"names.15", "vox@1", "vox@2", true, "both normalise to vox"},
    {"names.16", "abc@1_x", "abc_x", false, "only a leading vox@ is normalised"},
};

class NameTest : public testing::TestWithParam<NameCase> {};

TEST_P(NameTest, Matches) {
    const NameCase& c = GetParam();
    // A null voice name is a valid case, but streaming a null character pointer is not allowed, so
    // the message prints "(none)" in its place.
    EXPECT_EQ(vox::voice_name_matches(c.voice, c.database), c.matches)
        << c.id << ": " << (c.voice ? c.voice : "(none)") << " / " << c.database << " (" << c.note << ")";
}

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.id << " (" << c.note << ")"; }

INSTANTIATE_TEST_SUITE_P(Voxdb, NameTest, testing::ValuesIn(kNameCases), case_name<NameCase>);

// ---- voxdb_make_path -------------------------------------------------------

struct PathCase {
    const char* id;
    const char* name;
    const char* voxdbname;
    const char* checksum;
    const char* format;
    const char* expected;  // none: no path
};

// The path is the base directory, the database name, the "checksum" text before the first ';',
// then the database name with the format appended. "voxdbname" wins over "name", as path.2 shows
// with db instead of n. A missing format gives "22v", but an empty one stays empty, as in path.3.
// An empty first item leaves a double slash, and a missing checksum or a missing name gives no
// path.
const PathCase kPathCases[] = {
    {"path.1", "vox_es_brisela", nullptr, "111;222", nullptr, "/v/vox_es_brisela/111/vox_es_brisela22v"},
    {"path.2", "n", "db", "111;222", "16v", "/v/db/111/db16v"},
    {"path.3", "n", "db", "12345", "", "/v/db/12345/db"},
    {"path.4", "n", "db", ";222", "22v", "/v/db//db22v"},
    {"path.5", "n", "db", nullptr, "22v", nullptr},
    {"path.6", nullptr, nullptr, "111", "22v", nullptr},
    {"path.7", nullptr, "db", "111", nullptr, "/v/db/111/db22v"},
};

class PathTest : public testing::TestWithParam<PathCase> {};

TEST_P(PathTest, Builds) {
    const PathCase& c = GetParam();
    features* f = features_new();
    // Null means the feature is not set at all. This keeps a missing value apart from an empty
    // one, which the table treats differently.
    if (c.name) features_set_string(f, "name", c.name);
    if (c.voxdbname) features_set_string(f, "voxdbname", c.voxdbname);
    if (c.checksum) features_set_string(f, "checksum", c.checksum);
    if (c.format) features_set_string(f, "voxdb_format", c.format);
    // The caller owns the returned string and gives it back with mem_free, which is also called
    // for the null result of cases without a path.
    char* p = vox::voxdb_make_path(f, "/v");
    if (!c.expected) {
        EXPECT_EQ(p, nullptr) << c.id;
    } else {
        ASSERT_NE(p, nullptr) << c.id;
        EXPECT_STREQ(p, c.expected) << c.id;
    }
    mem_free(p);
    features_delete(f);
}

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.id; }

INSTANTIATE_TEST_SUITE_P(Voxdb, PathTest, testing::ValuesIn(kPathCases), case_name<PathCase>);

// ---- load_diphonedb ----------------------------------------------------------

std::vector<std::string> names_in_set_order(const features* f) {
    std::vector<std::string> out;
    for (const feature_pair* p = f->head; p; p = p->next) out.push_back(p->name);
    return out;
}

// Covers the whole route of a successful load: the directory becomes a path, the file is opened
// and checked, a catalogue is built over the mapped sections, and the results are installed as
// features. The file carries the second identity under a directory named by the first, so path
// building and identity check are tested apart.
TEST(LoadDiphonedb, DirectoryResolvesByNameAndFirstIdentity) {
    TempDir dir;
    // Only the first "checksum" number takes part in the path; the database carries the second.
    VoxdbPlan plan = two_diphone_plan(kOtherIdentity);
    std::string path = dir.path() + "/vox_es_brisela/1461204773/vox_es_brisela22v";
    ASSERT_TRUE(tools::write_voxdb_file(path, plan));
    VoiceFeatures voice;
    features_remove(voice.get(), "voxdb_format");  // the default "22v" applies
    LoadResult r = load(voice.get(), dir.path().c_str());
    ASSERT_NE(r.db, nullptr) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(std::string(r.db->file->path), path);

    const diphonedb* db = r.db;
    const voxdb_file* f = db->file;
    // This compares pointers, not text. The catalogue borrows the name and the section pointers
    // from its voxdb_file, so it can be used only as long as that file stays open.
    EXPECT_EQ(db->name, f->name) << "the name is the file's copy, not another";
    EXPECT_STREQ(db->name, "vox_es_brisela");
    EXPECT_EQ(db->identity, kOtherIdentity);
    EXPECT_EQ(db->diphone_count, 2);
    EXPECT_EQ(db->index, f->section3);
    EXPECT_EQ(db->section4, f->section4);
    EXPECT_EQ(db->section5, f->section5);
    EXPECT_EQ(db->section6, f->section6);
    EXPECT_EQ(db->name_table, f->section7);
    EXPECT_EQ(db->name_count, 2u);
    EXPECT_EQ(db->content_index, 1) << "name table is {units, content}";
    EXPECT_EQ(db->section12_value, 0);

    // Set order: newest first.
    std::vector<std::string> names = names_in_set_order(voice.get());
    // An ASSERT, because the lines below index the vector and a shorter one would be read past its
    // end. Read backwards, they give the order of setting: sample_rate, diphonedb,
    // pitchmarks_on_fly.
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(names[0], "pitchmarks_on_fly");
    EXPECT_EQ(names[1], "diphonedb");
    EXPECT_EQ(names[2], "sample_rate");
    EXPECT_EQ(features_get_int(voice.get(), "sample_rate"), 22050);
    EXPECT_EQ(features_get_int(voice.get(), "pitchmarks_on_fly"), 0);
    val* dbv = features_get(voice.get(), "diphonedb");
    EXPECT_EQ(value_type(dbv), kTypeDiphonedb);
    EXPECT_EQ(value_as_diphonedb(dbv), r.db);
    EXPECT_EQ(value_as_zdur_cart(features_get(voice.get(), "zdur_cart")), &kOwnModel)
        << "an own duration model is left alone";
}

// The message must name the full path that was tried, not the directory the caller passed in.
TEST(LoadDiphonedb, DirectoryWithoutTheDatabaseNamesTheBuiltPath) {
    TempDir dir;
    VoiceFeatures voice;
    LoadResult r = load(voice.get(), dir.path().c_str());
    EXPECT_EQ(r.db, nullptr);
    EXPECT_EQ(r.err, cannot_open(dir.path() + "/vox_es_brisela/1461204773/vox_es_brisela22v"));
}

// Without a checksum no path can be built, so the loader falls back to the given path itself. That
// is a directory, which voxdb_open refuses, and the message then names it.
TEST(LoadDiphonedb, DirectoryWithoutChecksumTriesTheDirectoryItself) {
    TempDir dir;
    VoiceFeatures voice(true, nullptr);
    LoadResult r = load(voice.get(), dir.path().c_str());
    EXPECT_EQ(r.db, nullptr);
    EXPECT_EQ(r.err, cannot_open(dir.path()));
}

TEST(LoadDiphonedb, NoPathMeansTheVoiceName) {
    TempDir dir;
    ASSERT_TRUE(tools::write_voxdb_file(dir.file("vox_es_brisela"), two_diphone_plan()));
    // The voice name is used as a relative path, so the test has to change the working directory
    // of the whole process. No ASSERT may stand between the change and the restoring call, since
    // it would return early and leave later tests in a directory about to be removed.
    std::string cwd = std::filesystem::current_path().string();
    std::filesystem::current_path(dir.path());
    std::string found_path, found_err;
    {
        VoiceFeatures voice;
        LoadResult found = load(voice.get(), nullptr);
        found_err = found.err;
        // The path is copied out here because the database, and the string with it, goes away at
        // the end of this scope.
        if (found.db) found_path = found.db->file->path;
    }  // the database is closed first: Windows removes no file that is still open
    std::filesystem::remove(dir.file("vox_es_brisela"));
    VoiceFeatures voice2;
    LoadResult missing = load(voice2.get(), nullptr);
    std::filesystem::current_path(cwd);
    EXPECT_EQ(found_path, "vox_es_brisela") << found_err;
    EXPECT_EQ(missing.db, nullptr);
    EXPECT_EQ(missing.err, cannot_open("vox_es_brisela"));
}

// Loads that fail silently, and loads that pass the name and identity checks.
struct CheckCase {
    const char* id;
    const char* database_name;
    std::uint32_t identity;
    const char* checksum;  // none: the voice has no "checksum"
    bool loads;
    const char* note;
};

// The checksum is split at ';' and each item read as strtol reads it: " 42abc" gives 42 and "x"
// gives 0. Any position may match the file's identity, up to 2147483647. Identity 4294967295 must
// not match the item -1, although both have the same 32-bit pattern. In check.12 the name
// normalises to "vox_es_brisela_hq", which is the voice name followed by '_'.
const CheckCase kCheckCases[] = {
    {"check.1", "vox_es_brisela", kIdentity, "1461204773;1506418391", true, "first item"},
    {"check.2", "vox_es_brisela", kOtherIdentity, "1461204773;1506418391", true, "second item"},
    {"check.3", "vox_es_brisela", 42, "1461204773;1506418391", false, "neither item"},
    {"check.4", "vox_es_brisela", 42, nullptr, true, "no checksum: no identity check"},
    {"check.5", "vox_es_brisela", 42, " 42abc", true, "leading part of the item, as strtol reads it"},
    {"check.6", "vox_es_brisela", 0, "x;y", true, "items without digits read as 0"},
    {"check.7", "vox_es_brisela", 2147483648u, "2147483648", false, "2^31 and above never match"},
    {"check.8", "vox_es_brisela", 4294967295u, "4294967295;-1", false, "nor as a negative item"},
    {"check.9", "vox_es_brisela", 2147483647u, "1;2147483647", true, "the largest identity that matches"},
    {"check.10", "vox_es_brisela", 7, "1;2;3;4;5;6;7", true, "any item position"},
    {"check.11", "vox_es_carmen", kIdentity, "1461204773;1506418391", false, "another voice's database"},
    {"check.12", "vox@3_es_brisela_hq", kIdentity, "1461204773;1506418391", true, "a matching variant name"},
};

class CheckTest : public testing::TestWithParam<CheckCase> {};

// A wrong name or identity is a quiet refusal: stderr stays empty whether the load succeeds or
// not, so the null result is the caller's only sign of failure.
TEST_P(CheckTest, LoadsOrFailsSilently) {
    const CheckCase& c = GetParam();
    TempDir dir;
    VoxdbPlan plan = two_diphone_plan(c.identity);
    plan.name = c.database_name;
    std::string path = write(dir, plan);
    VoiceFeatures voice(true, c.checksum);
    int before = features_count(voice.get());
    LoadResult r = load(voice.get(), path.c_str());
    EXPECT_EQ(r.err, "") << c.id << ": " << c.note;
    if (c.loads) {
        EXPECT_NE(r.db, nullptr) << c.id << ": " << c.note;
        // The three are sample_rate, diphonedb and pitchmarks_on_fly. A duration model is not
        // among them, because this voice brings its own.
        EXPECT_EQ(features_count(voice.get()), before + 3) << c.id;
    } else {
        EXPECT_EQ(r.db, nullptr) << c.id << ": " << c.note;
        EXPECT_EQ(features_count(voice.get()), before) << c.id;
    }
}

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.id << " (" << c.note << ")"; }

INSTANTIATE_TEST_SUITE_P(Voxdb, CheckTest, testing::ValuesIn(kCheckCases), case_name<CheckCase>);

TEST(LoadDiphonedb, DurationModelFromSections9_8_10) {
    TempDir dir;
    VoxdbPlan plan = tools::default_voice_plan();
    std::string path = write(dir, plan);
    // Without an own model the loader must install the file's as "zdur_cart".
    VoiceFeatures voice(false);
    LoadResult r = load(voice.get(), path.c_str());
    ASSERT_NE(r.db, nullptr) << r.err;
    val* zv = features_get(voice.get(), "zdur_cart");
    ASSERT_EQ(value_type(zv), kTypeZdurCart);
    const zdur_cart* z = value_as_zdur_cart(zv);
    const voxdb_file* f = r.db->file;
    // The model is not a copy: the record's fields for sections 9, 8 and 10 are themselves read as
    // a zdur_cart's stats, strings and nodes. Those fields must therefore stay adjacent and in
    // that order, and the model is valid only while the file is open.
    EXPECT_EQ(static_cast<const void*>(z), static_cast<const void*>(&f->section9)) << "points into the voxdb_file";
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(z->stats), f->section9);
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(z->strings), f->section8);
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(z->nodes), f->section10);
    // The default model: first statistics entry "a" 82/31 ms, node 0 asks "=name" "pau".
    EXPECT_STREQ(z->strings[z->stats[0].name_index], "a");
    EXPECT_EQ(z->stats[0].mean_ms, 82);
    EXPECT_EQ(z->stats[0].stddev_ms, 31);
    EXPECT_STREQ(z->strings[z->nodes[0].question], "=name");
    EXPECT_STREQ(z->strings[z->nodes[0].value], "pau");
    // Node 1 carries 255 where node 0 has the index of its question string.
    EXPECT_EQ(z->nodes[1].question, 255);
}

// One missing section of the three is enough to reject the file, since the strings, statistics and
// nodes refer to each other. Neither the model nor the catalogue may be installed then.
TEST(LoadDiphonedb, MissingDurationSectionsWithoutOwnModel) {
    for (std::uint32_t absent : {8u, 9u, 10u}) {
        TempDir dir;
        VoxdbPlan plan = tools::default_voice_plan();
        plan.remove(absent);
        std::string path = write(dir, plan);
        VoiceFeatures voice(false);
        LoadResult r = load(voice.get(), path.c_str());
        EXPECT_EQ(r.db, nullptr) << "section " << absent;
        EXPECT_EQ(r.err, required_sections(path)) << "section " << absent;
        EXPECT_FALSE(features_has(voice.get(), "zdur_cart"));
        EXPECT_FALSE(features_has(voice.get(), "diphonedb"));
    }
}

// A file's duration model is walked without bounds once installed, so a model
// whose tables do not hold together counts as absent.
TEST(LoadDiphonedb, MalformedDurationModelCountsAsAbsent) {
    // A statistics entry takes 6 bytes, a string 64 and a node 4, with the false branch in the
    // node's last two bytes. So model.1 keeps one entry and loses the terminator, model.3 sets the
    // branch to 0x7FFF = 32767, model.4 sends node 0 back to node 0, and model.7 keeps one
    // question with no node after it. In model.2, string 200 would start at byte 12800.
    struct Row {
        const char* id;
        void (*damage)(VoxdbPlan& plan);
        const char* note;
    } rows[] = {
        {"model.1", [](VoxdbPlan& s) { s.find(9)->bytes.resize(6); s.find(9)->bytes[0] = 0; },
         "statistics without their 255 terminator"},
        {"model.2", [](VoxdbPlan& s) { s.find(9)->bytes[0] = 200; }, "a statistics name beyond the strings"},
        {"model.3", [](VoxdbPlan& s) { s.find(10)->bytes[2] = 0xFF; s.find(10)->bytes[3] = 0x7F; },
         "a false branch beyond the nodes"},
        {"model.4", [](VoxdbPlan& s) { s.find(10)->bytes[2] = 0; s.find(10)->bytes[3] = 0; },
         "a false branch back to itself would never end"},
        {"model.5", [](VoxdbPlan& s) { s.find(10)->bytes[0] = 250; }, "a question string beyond the strings"},
        {"model.6", [](VoxdbPlan& s) { std::fill(s.find(8)->bytes.begin(), s.find(8)->bytes.begin() + 64, 'x'); },
         "a string with no NUL in its 64 bytes"},
        {"model.7", [](VoxdbPlan& s) { s.find(10)->bytes.resize(4); }, "a question as the last node"},
    };
    for (const Row& row : rows) {
        TempDir dir;
        VoxdbPlan plan = tools::default_voice_plan();
        // find answers null for an absent section and the damage functions use its result
        // unchecked, so a plan lacking one of the three has to stop the test here.
        ASSERT_TRUE(plan.find(8) && plan.find(9) && plan.find(10));
        row.damage(plan);
        std::string path = write(dir, plan);
        VoiceFeatures voice(false);
        LoadResult r = load(voice.get(), path.c_str());
        EXPECT_EQ(r.db, nullptr) << row.id << ": " << row.note;
        EXPECT_EQ(r.err, required_sections(path)) << row.id;
        EXPECT_FALSE(features_has(voice.get(), "zdur_cart")) << row.id;
        // With the voice's own model the file's is not needed and the database loads.
        VoiceFeatures own(true);
        LoadResult ok = load(own.get(), path.c_str());
        ASSERT_NE(ok.db, nullptr) << row.id;
        // The database is usable, but the model's pointer is cleared, so code that later looks at
        // the file record cannot walk the malformed tables.
        EXPECT_EQ(ok.db->file->section10, nullptr) << row.id << ": the malformed model is not exposed";
    }
}

TEST(LoadDiphonedb, MissingCatalogueSections) {
    // The plan also has sections 8 to 10, so the voice without its own model gets past the
    // duration check and fails at the catalogue, like the other voice. That is the case in which a
    // model from the file might already be at hand when the load is given up.
    for (std::uint32_t absent : {3u, 4u, 5u, 6u, 7u}) {
        for (bool own_model : {true, false}) {
            TempDir dir;
            VoxdbPlan plan = tools::default_voice_plan();
            plan.remove(absent);
            std::string path = write(dir, plan);
            VoiceFeatures voice(own_model);
            int before = features_count(voice.get());
            LoadResult r = load(voice.get(), path.c_str());
            EXPECT_EQ(r.db, nullptr) << "section " << absent;
            EXPECT_EQ(r.err, lacks_features(path)) << "section " << absent;
            // Nothing of the failed database stays behind, not even a duration model into its mapping.
            EXPECT_EQ(features_count(voice.get()), before) << "section " << absent;
            if (!own_model) {
                EXPECT_FALSE(features_has(voice.get(), "zdur_cart"));
            }
        }
    }
}

// An offset of 0 means absent in layout C too. The file still opens, so the message is the one for
// missing features and not the one for an unreadable file.
TEST(LoadDiphonedb, LayoutCPairAtOffsetZeroIsAbsent) {
    TempDir dir;
    VoxdbPlan plan = two_diphone_plan();
    plan.layout = VoxdbLayout::C;
    plan.find(5)->offset = 0;
    std::string path = write(dir, plan);
    VoiceFeatures voice;
    LoadResult r = load(voice.get(), path.c_str());
    EXPECT_EQ(r.db, nullptr);
    EXPECT_EQ(r.err, lacks_features(path));
}

// The file has two faults for this voice: no duration sections and no section 4. The duration
// check comes first and ends the load, so the second message must not follow.
TEST(LoadDiphonedb, RequiredSectionsMessageComesBeforeLacksFeatures) {
    TempDir dir;
    VoxdbPlan plan = two_diphone_plan();
    plan.remove(4);
    std::string path = write(dir, plan);
    VoiceFeatures voice(false);
    LoadResult r = load(voice.get(), path.c_str());
    EXPECT_EQ(r.db, nullptr);
    EXPECT_EQ(r.err, required_sections(path)) << "one line only";
}

// The flag is 1 if any of the block's first four bytes is non-zero, and 0 otherwise or without a
// section 11. In flag.4 only the fourth byte is set, so testing the first byte alone would miss
// it; in flag.5 the set byte is the fifth and does not count.
TEST(LoadDiphonedb, PitchmarksOnFlyFromTheFlagBlock) {
    struct Row {
        const char* id;
        std::vector<std::uint8_t> block;  // empty: no section 11
        int expected;
    } rows[] = {
        {"flag.1", {}, 0},
        {"flag.2", {0, 0, 0, 0}, 0},
        {"flag.3", {1, 0, 0, 0}, 1},
        {"flag.4", {0, 0, 0, 0x80}, 1},
        {"flag.5", {0, 0, 0, 0, 1}, 0},
    };
    for (const Row& row : rows) {
        TempDir dir;
        VoxdbPlan plan = two_diphone_plan();
        if (!row.block.empty()) plan.add(11, row.block);
        std::string path = write(dir, plan);
        VoiceFeatures voice;
        LoadResult r = load(voice.get(), path.c_str());
        ASSERT_NE(r.db, nullptr) << row.id << r.err;
        EXPECT_EQ(features_get_int(voice.get(), "pitchmarks_on_fly"), row.expected) << row.id;
    }
}

TEST(LoadDiphonedb, FlagBlockAtTheEndOfTheFileIsReadInsideIt) {
    TempDir dir;
    VoxdbPlan plan = two_diphone_plan();
    // Added last, so the section ends where the file ends. A fixed four-byte read would run two
    // bytes past the mapping; the flag must come from the two bytes that exist, here 0 and 1,
    // giving 1.
    plan.add(11, {0, 1});  // two bytes, the last of the file
    std::string path = write(dir, plan);
    VoiceFeatures voice;
    LoadResult r = load(voice.get(), path.c_str());
    ASSERT_NE(r.db, nullptr) << r.err;
    EXPECT_EQ(features_get_int(voice.get(), "pitchmarks_on_fly"), 1);
}

// content_index is the position of the first name equal to "content", or -1. With the name at
// positions 2 and 3 the answer is 2, and neither the longer "contents" nor the shorter "conten"
// counts.
TEST(LoadDiphonedb, ContentIndex) {
    struct Row {
        const char* id;
        std::vector<std::string> names;
        int expected;
    } rows[] = {
        {"content.1", {"content"}, 0},
        {"content.2", {"a", "b", "content", "content"}, 2},
        {"content.3", {"contents", "conten"}, -1},
        {"content.4", {}, -1},
    };
    for (const Row& row : rows) {
        TempDir dir;
        VoxdbPlan plan = two_diphone_plan();
        plan.find(7)->bytes = tools::name_table_section(row.names);
        // A single byte keeps the section present while 1 / 32 gives no entries. Left empty, it
        // could be taken for an absent section, and the load would fail instead of giving -1.
        if (row.names.empty()) plan.find(7)->bytes = {0};  // present, no whole entry
        std::string path = write(dir, plan);
        VoiceFeatures voice;
        LoadResult r = load(voice.get(), path.c_str());
        ASSERT_NE(r.db, nullptr) << row.id << r.err;
        EXPECT_EQ(r.db->content_index, row.expected) << row.id;
        EXPECT_EQ(r.db->name_count, row.names.size()) << row.id;
    }
}

// diphone_find answers a position in the sorted index. The names asked for are the first, a middle
// and the last entry, and then "a-a", which sorts before every entry and gives -1.
TEST(LoadDiphonedb, DiphoneFindOnTheLoadedIndex) {
    TempDir dir;
    std::string path = write(dir, tools::default_voice_plan());
    VoiceFeatures voice;
    LoadResult r = load(voice.get(), path.c_str());
    ASSERT_NE(r.db, nullptr) << r.err;
    // Sorted: a-pau, a-s, l-a, o-l, pau-a.
    EXPECT_EQ(vox::diphone_find(r.db, "a-pau"), 0);
    EXPECT_EQ(vox::diphone_find(r.db, "l-a"), 2);
    EXPECT_EQ(vox::diphone_find(r.db, "pau-a"), 4);
    EXPECT_EQ(vox::diphone_find(r.db, "a-a"), -1);
}

}  // namespace
}  // namespace brisela
