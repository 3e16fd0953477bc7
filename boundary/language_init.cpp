// The language descriptor and its initialisation: configuration features,
// the phone set and the language functions go into the language feature set,
// the feature functions into the feature-function set.
#include "boundary/boundary.h"
#include "core/core.h"
#include "phonology/phonology.h"
#include "textnorm/textnorm.h"

namespace brisela::boundary {
using namespace core;

namespace {

// Space, tab, line feed, vertical tab, form feed, carriage return, next-line, no-break space.
constexpr char kTextWhitespace[] = " \t\n\v\f\r\x85\xA0";
constexpr char kTextPrepunctuation[] = "\xA1\xBF";  // inverted exclamation and question marks
constexpr char kTextPostpunctuation[] = ".,:;!?";

}  // namespace

extern "C" void language_noop() {}

extern "C" void spanish_language_init(language* lang) {
    if (!lang) return;
    features* f = lang->feats;
    const phoneset* ps = phonology::spanish_phoneset();
    features_set_string(f, "encoding", "ISO-8859-15");
    features_set(f, "phoneset", value_from_object(kTypePhoneset, ps));
    features_set_string(f, "silence", ps->silence);
    features_set_string(f, "text_postpunctuation", kTextPostpunctuation);
    features_set_string(f, "text_prepunctuation", kTextPrepunctuation);
    features_set_string(f, "text_singlecharsymbols", "");
    features_set_string(f, "text_whitespace", kTextWhitespace);
    features_set(f, "tokentowords_func", value_from_object(kTypeItemFunc, reinterpret_cast<const void*>(textnorm::token_to_words)));
    features_set(f, "wordtosegments_func", value_from_object(kTypeItemFunc, reinterpret_cast<const void*>(phonology::wordtosegments_func)));
    features_set(f, "syl_boundaries_func", value_from_object(kTypePhoneFunc, reinterpret_cast<const void*>(phonology::syl_boundaries_func)));
    features_set(f, "postlex_func", value_from_object(kTypeUttFunc, reinterpret_cast<const void*>(phonology::postlex_func)));
    features_set(f, "xsampa_to_xquenz_func", value_from_object(kTypeXsampaFunc, reinterpret_cast<const void*>(phonology::xsampa_to_xquenz_func)));
    features_set(f, "xquenz_to_xsampa_rules", value_from_object(kTypeUserdata, phonology::xquenz_to_xsampa_rules()));
    features_set(f, "xquenz_stress_info", value_from_object(kTypeUserdata, phonology::xquenz_stress_info()));
    features_set(f, "phrasesylendtone_func", value_from_object(kTypeItemFunc, reinterpret_cast<const void*>(phonology::phrasesylendtone_func)));

    features* ff = lang->ffuncs;
    phonology::register_language_feature_functions(ff);
    features_set_ffunc(ff, "gpos", phonology::gpos);
    features_set_ffunc(ff, "ph_vcar", phonology::ph_vcar);
}

}  // namespace brisela::boundary
