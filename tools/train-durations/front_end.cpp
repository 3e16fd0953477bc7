// The trainer's front end over the test host's utterance builder.
#include "tools/train-durations/front_end.h"

#include <cstring>

#include "boundary/boundary.h"
#include "core/core.h"
#include "tools/testhost/host_utterance.h"

namespace brisela::train {
using namespace core;

FrontEnd::FrontEnd() : lang_(&boundary::kLanguageData) {}

std::string FrontEnd::describe() const {
    std::string s;
    // The cast is needed because feats() is not const; the features are only looked up here.
    const features* f = const_cast<testhost::Language&>(lang_).feats();
    for (const char* name : {"tokentowords_func", "wordtosegments_func", "phrasesylendtone_func", "postlex_func"}) {
        if (!s.empty()) s += ", ";
        s += features_has(f, name) ? name : std::string("(no ") + name + ")";
    }
    return s;
}

int FrontEnd::build(testhost::TestUtterance& u, const std::string& text) {
    // A failed build also answers 0, so callers cannot tell it from an utterance that holds
    // nothing but pauses.
    if (!testhost::build_host_utterance(u.get(), text.c_str(), lang_.record())) return 0;
    int count = 0;
    relation* r = testhost::relation_of(u.get(), "Segment");
    // Without a Segment relation the loop does not run and the count stays 0.
    for (item* s = r ? r->head : nullptr; s; s = item_following(s))
        if (std::strcmp(path_string(s, "name"), "pau") != 0) ++count;
    return count;
}

}  // namespace brisela::train
