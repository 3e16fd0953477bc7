// Small in-memory fixtures of the voice tests: a diphone index built from
// names, a catalogue around it, segment descriptions and a voice feature set
// with the join cost functions the host installs.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/core.h"
#include "voice/voice.h"

namespace brisela::voxtest {

// A diphone index of 20-byte entries in one exactly sized heap block (so an
// address checker sees any read past its end). Names are used as given: the
// caller sorts them. An entry name of 20 characters has no NUL.
class Index {
public:
    explicit Index(const std::vector<std::string>& names) : count_(names.size()) {
        bytes_ = static_cast<std::uint8_t*>(std::calloc(count_ ? count_ * kDiphoneEntryBytes : 1, 1));
        for (std::size_t k = 0; k < count_; ++k) {
            std::memcpy(bytes_ + k * kDiphoneEntryBytes, names[k].data(),
                        std::min<std::size_t>(names[k].size(), kDiphoneEntryBytes));
            // Bytes after the NUL are the host's: fill them so that they are not mistaken for names.
            for (std::size_t b = names[k].size() + 1; b < kDiphoneEntryBytes; ++b)
                bytes_[k * kDiphoneEntryBytes + b] = 0xA5;
        }
    }
    ~Index() { std::free(bytes_); }
    Index(const Index&) = delete;
    Index& operator=(const Index&) = delete;
    const std::uint8_t* entry(std::size_t k) const { return bytes_ + k * kDiphoneEntryBytes; }
    const std::uint8_t* data() const { return bytes_; }
    std::size_t count() const { return count_; }

private:
    std::size_t count_;
    std::uint8_t* bytes_;
};

// A catalogue over an index, allocated as the library allocates it, so that
// the delete function of its val can free it (it links no database file).
inline diphonedb* make_catalogue(const Index& index, const char* name = vox::kVoiceName,
                                 std::uint32_t identity = vox::kEditionIdentities[0]) {
    auto* db = core::mem_new<diphonedb>();
    db->name = name;
    db->identity = identity;
    db->diphone_count = static_cast<std::int32_t>(index.count());
    db->index = index.data();
    db->content_index = -1;
    return db;
}

// The five join cost functions: distinct markers, one per class.
struct JoinMarkers {
    int trill, vowel, voiced, glide, unvoiced;
};

// A voice feature set with a catalogue and the five join cost functions.
inline features* make_voice_features(diphonedb* db, const JoinMarkers& m) {
    features* f = core::features_new();
    core::features_set(f, "diphonedb", core::value_from_object(kTypeDiphonedb, db));
    core::features_set(f, "conc_cost_trill", core::value_from_object(kTypeJoinCostFunc, &m.trill));
    core::features_set(f, "conc_cost_vowel", core::value_from_object(kTypeJoinCostFunc, &m.vowel));
    core::features_set(f, "conc_cost_voiced", core::value_from_object(kTypeJoinCostFunc, &m.voiced));
    core::features_set(f, "conc_cost_glide", core::value_from_object(kTypeJoinCostFunc, &m.glide));
    core::features_set(f, "conc_cost_unvoiced", core::value_from_object(kTypeJoinCostFunc, &m.unvoiced));
    return f;
}

// A segment description with a name and its phone-set features.
inline segment_desc make_segment(const char* name, const char* vc = "-", const char* cvox = "-",
                                 const char* ctype = "f") {
    segment_desc s{};
    s.name = name;
    s.vc = vc;
    s.cvox = cvox;
    s.ctype = ctype;
    return s;
}

}  // namespace brisela::voxtest
