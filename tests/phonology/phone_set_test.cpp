// The language's phone set record as the host reads it through the
// "phoneset" and "silence" language features.
#include <gtest/gtest.h>

#include <cstring>

#include "boundary/boundary.h"
#include "core/core.h"
#include "phonology/phonology.h"
#include "tools/testhost/testhost.h"

namespace brisela::phonology {
namespace {

using namespace core;

TEST(SpanishPhoneset, InstalledRecord) {
    testhost::Language lang(&boundary::kLanguageData);
    val* v = features_get(lang.feats(), "phoneset");
    ASSERT_NE(v, nullptr);
    const phoneset* ps = value_as_phoneset(v);
    EXPECT_EQ(ps, spanish_phoneset());
    EXPECT_STREQ(ps->name, "x-quenz-es");
    EXPECT_STREQ(ps->silence, "pau");
    EXPECT_STREQ(features_get_string(lang.feats(), "silence"), "pau");
    EXPECT_EQ(ps->phone_count, 32);
    EXPECT_EQ(ps->sorted, 1);
    EXPECT_EQ(ps->phone_names[32], nullptr);
    EXPECT_EQ(ps->feature_names[7], nullptr);
    EXPECT_EQ(ps->feature_values[16], nullptr);
    // Row "jj": - + 0 0 0 p f, read through the record's own pointers.
    int jj = phone_index(ps, "jj");
    ASSERT_EQ(jj, 13);
    const char* const expected[] = {"-", "+", "0", "0", "0", "p", "f"};
    for (int f = 0; f < 7; ++f) EXPECT_STREQ(value_as_string(ps->feature_values[ps->matrix[jj][f]]), expected[f]) << f;
    // Every feature-value cell is a constant.
    for (int k = 0; ps->feature_values[k]; ++k) EXPECT_EQ(ps->feature_values[k]->first.atom.ref_count, -1) << k;
}

}  // namespace
}  // namespace brisela::phonology
