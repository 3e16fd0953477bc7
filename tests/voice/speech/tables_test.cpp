// The compiled codec tables (data/silk_tables.h) against their source file:
// every table and constant of the source is present with the same type,
// dimensions and values, element by element, and every plain cumulative
// table runs from 0 to 65535 without decreasing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "data/silk_tables.h"

namespace brisela::data::silk {
namespace {

// One parsed table block. A table with a single dimension keeps rows at 1, so later checks can
// treat both shapes as rows times cols. The values stay flat in file order, widened to 64 bits so
// that 16-bit and 32-bit elements compare without wrapping.
struct SourceTable {
    std::string type;
    int rows = 1;
    int cols = 0;
    std::vector<std::int64_t> values;
};

// Keyed by name, so a name that occurs twice in the source keeps only its last entry and counts
// once in the size comparisons.
struct Source {
    std::map<std::string, SourceTable> tables;
    std::map<std::string, std::int64_t> constants;
};

// Reads "const NAME = VALUE" lines and "table NAME TYPE DIMS ... end" blocks.
bool parse_source(const std::string& path, Source& src) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string word;
        // A blank line fails the extraction, which short-circuits before word[0] is looked at.
        if (!(ls >> word) || word[0] == '#') continue;
        if (word == "const") {
            std::string name, eq;
            std::int64_t value = 0;
            ls >> name >> eq >> value;
            src.constants[name] = value;
        } else if (word == "table") {
            std::string name, dims;
            SourceTable t;
            ls >> name >> t.type >> dims;
            // "3x10" gives 3 rows and 10 columns; a plain "10" gives 10 columns in the default
            // single row.
            auto x = dims.find('x');
            if (x == std::string::npos) {
                t.cols = std::stoi(dims);
            } else {
                t.rows = std::stoi(dims.substr(0, x));
                t.cols = std::stoi(dims.substr(x + 1));
            }
            // Reads from the same stream as the outer loop, so the body lines are consumed here
            // and the outer loop resumes after "end". Line breaks inside the body carry no
            // meaning: numbers are appended in reading order, however they are wrapped.
            while (std::getline(in, line) && line != "end") {
                std::istringstream vs(line);
                std::int64_t v;
                while (vs >> v) t.values.push_back(v);
            }
            src.tables[name] = std::move(t);
        }
    }
    return true;
}

// The view's data pointer is untyped, so its type name selects the cast; any name other than the
// two 16-bit ones is read as int32. The index is flat: row times cols plus column.
std::int64_t element(const TableView& v, int i) {
    if (std::string(v.type) == "int16") return static_cast<const std::int16_t*>(v.data)[i];
    if (std::string(v.type) == "uint16") return static_cast<const std::uint16_t*>(v.data)[i];
    return static_cast<const std::int32_t*>(v.data)[i];
}

// GoogleTest builds a new fixture for each test, so each one parses the source afresh and shares
// no state.
class TablesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        path_ = std::string(BRISELA_SOURCE_DIR) + "/data/silk/tables.txt";
        // A fatal failure in SetUp keeps the test body from running on an empty Source.
        ASSERT_TRUE(parse_source(path_, src_)) << "cannot read " << path_;
    }
    std::string path_;
    Source src_;
};

TEST_F(TablesTest, EveryTableMatchesItsSourceElementByElement) {
    std::map<std::string, const TableView*> compiled;
    for (const TableView& v : kAllTables) compiled[v.name] = &v;
    // Equal counts here, plus the lookup of every source name below, also rule out a compiled
    // table that the source lacks.
    EXPECT_EQ(compiled.size(), src_.tables.size()) << "tables in the header and in the source differ";
    for (const auto& [name, t] : src_.tables) {
        auto it = compiled.find(name);
        ASSERT_NE(it, compiled.end()) << "table " << name << " missing from the header";
        const TableView& v = *it->second;
        EXPECT_EQ(v.type, t.type) << name;
        ASSERT_EQ(v.rows, t.rows) << name;
        ASSERT_EQ(v.cols, t.cols) << name;
        // Must precede the loop, which indexes the parsed values by the compiled dimensions and
        // would otherwise run past a short block.
        ASSERT_EQ(static_cast<std::size_t>(v.rows * v.cols), t.values.size()) << name;
        std::int64_t sum_compiled = 0, sum_source = 0;
        for (int i = 0; i < v.rows * v.cols; ++i) {
            ASSERT_EQ(element(v, i), t.values[static_cast<std::size_t>(i)]) << name << "[" << i << "]";
            sum_compiled += element(v, i);
            sum_source += t.values[static_cast<std::size_t>(i)];
        }
        EXPECT_EQ(sum_compiled, sum_source) << name;
    }
}

TEST_F(TablesTest, EveryConstantMatchesItsSource) {
    // The loop only looks from the header into the source; the count covers the other direction.
    EXPECT_EQ(std::size(kAllConstants), src_.constants.size());
    for (const ConstantView& c : kAllConstants) {
        auto it = src_.constants.find(c.name);
        ASSERT_NE(it, src_.constants.end()) << "constant " << c.name << " not in the source";
        EXPECT_EQ(c.value, it->second) << c.name;
    }
}

// Tables holding several CDFs back to back are checked by the generator; the
// plain ones are checked here on the compiled data, row by row.
TEST(Tables, PlainCumulativeTablesRunFromZeroToFullScale) {
    // These rows restart at 0 after each 65535, so the non-decreasing check would fail at every
    // inner boundary.
    const std::string packed[] = {"cdf_nlsf_o10_voiced", "cdf_nlsf_o10_unvoiced", "cdf_nlsf_o16_voiced",
                                  "cdf_nlsf_o16_unvoiced", "cdf_shell_split2", "cdf_shell_split4",
                                  "cdf_shell_split8", "cdf_shell_split16"};
    int checked = 0;
    for (const TableView& v : kAllTables) {
        std::string name = v.name;
        // With position 0, rfind can match only at the start, which makes it a prefix test.
        if (name.rfind("cdf_", 0) != 0 || std::find(std::begin(packed), std::end(packed), name) != std::end(packed)) {
            continue;
        }
        for (int r = 0; r < v.rows; ++r) {
            EXPECT_EQ(element(v, r * v.cols), 0) << name << " row " << r;
            EXPECT_EQ(element(v, r * v.cols + v.cols - 1), 65535) << name << " row " << r;
            // Equal neighbours pass: they give a symbol of zero width.
            for (int i = 1; i < v.cols; ++i) {
                EXPECT_LE(element(v, r * v.cols + i - 1), element(v, r * v.cols + i)) << name << " row " << r;
            }
        }
        ++checked;
    }
    // Guards against the name filter skipping nearly everything and the test passing without
    // checks; it counts tables, not rows.
    EXPECT_GT(checked, 20);
}

TEST(Tables, NlsfStageCdfsTileTheirTables) {
    struct Book {
        const std::uint16_t* cdf;
        std::size_t cdf_count;
        const std::int32_t* sizes;
        const std::int32_t* offsets;
        int stages;
    };
    // The entry counts are taken here, where the arrays still have their full type; inside Book
    // they are plain pointers.
    const Book books[] = {
        {kCdfNlsfO10Voiced, std::size(kCdfNlsfO10Voiced), kNlsfO10VoicedStageSizes, kNlsfO10VoicedCdfOffsets, kNlsfO10VoicedStageCount},
        {kCdfNlsfO10Unvoiced, std::size(kCdfNlsfO10Unvoiced), kNlsfO10UnvoicedStageSizes, kNlsfO10UnvoicedCdfOffsets, kNlsfO10UnvoicedStageCount},
        {kCdfNlsfO16Voiced, std::size(kCdfNlsfO16Voiced), kNlsfO16VoicedStageSizes, kNlsfO16VoicedCdfOffsets, kNlsfO16VoicedStageCount},
        {kCdfNlsfO16Unvoiced, std::size(kCdfNlsfO16Unvoiced), kNlsfO16UnvoicedStageSizes, kNlsfO16UnvoicedCdfOffsets, kNlsfO16UnvoicedStageCount},
    };
    for (const Book& b : books) {
        std::size_t end = 0;
        for (int s = 0; s < b.stages; ++s) {
            const std::uint16_t* c = b.cdf + b.offsets[s];
            EXPECT_EQ(c[0], 0);
            EXPECT_EQ(c[b.sizes[s]], 65535);
            // A stage of n symbols has n + 1 entries: offset 0 and size 4 fill entries 0 to 4, so
            // end is 5.
            end = static_cast<std::size_t>(b.offsets[s] + b.sizes[s] + 1);
        }
        // After the loop, end belongs to the last stage, which must finish exactly at the table's
        // length.
        EXPECT_EQ(end, b.cdf_count);
    }
}

}  // namespace
}  // namespace brisela::data::silk
