// The language's phone set record "x-quenz-es": constant data pointing at the
// tables of data/phones.h. The language init installs it as "phoneset".
#include "data/phones.h"
#include "phonology/phonology.h"

namespace brisela::phonology {
namespace {

constexpr phoneset kSpanishPhoneset = {
    .name = data::kPhoneSetName,
    .feature_names = data::kPhoneFeatureNames,
    .feature_values = data::kPhoneFeatureValues,
    .phone_names = data::kPhoneNames,
    .silence = data::kSilencePhone,
    .phone_count = data::kPhoneCount,
    .matrix = data::kPhoneMatrixRows,
    .sorted = 1,
};

}  // namespace

const phoneset* spanish_phoneset() { return &kSpanishPhoneset; }

}  // namespace brisela::phonology
