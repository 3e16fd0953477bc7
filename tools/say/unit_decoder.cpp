// Step 5 of a synthesis request: the chosen units' stored blocks through the
// codec functions the voice installed in the opened database, as a host
// calls them: one codec stream, opened once with codec_open, then
// decode_unit_parts (codecs 2 and 8: a track of parts) or
// decode_unit_samples (codecs 12 and 14: skip and count samples).
#include <cstring>

#include "core/core.h"
#include "tools/say/say.h"

namespace brisela::say {

UnitDecoder::UnitDecoder(diphonedb* db, const tools::UnitCatalogue& catalogue, bool marks_on_fly)
    : db_(db), catalogue_(catalogue), marks_on_fly_(marks_on_fly) {
    voxdb_file* f = db->file;
    // The header's codec field (offset 40 of the mapping, which starts at the file's first byte).
    const std::uint8_t* h = f->mapping->view;
    codec_ = std::uint32_t(h[40]) | std::uint32_t(h[41]) << 8 | std::uint32_t(h[42]) << 16 | std::uint32_t(h[43]) << 24;
    stream_ = codec_stream{f, nullptr, nullptr};
    if (f->codec_open && f->codec_open(&stream_) != 1) {
        error_ = "the database's codec cannot be opened (its set-up is missing or malformed)";
        return;
    }
    if (!f->decode_unit_parts && !f->decode_unit_samples) {
        error_ = "the database has no decode function";
        return;
    }
    is_open_ = true;
}

UnitDecoder::~UnitDecoder() {
    if (is_open_ && db_->file->codec_close) db_->file->codec_close(&stream_);
}

bool UnitDecoder::decode(std::uint32_t unit, DecodedUnit* out) {
    voxdb_file* f = db_->file;
    const tools::CatalogueUnit u = catalogue_.unit(unit);
    const std::uint8_t* block = catalogue_.block(unit);
    const std::int32_t length = static_cast<std::int32_t>(u.block_bytes);
    out->samples.assign(u.stored_samples, 0);
    if (f->decode_unit_parts) {
        track* t = f->decode_unit_parts(&stream_, block, length);
        if (!t) {
            error_ = "unit " + std::to_string(unit) + " does not decode";
            return false;
        }
        // The parts back to back, the coding's skip dropped.
        std::uint32_t at = 0;
        for (int k = 0; k < t->count; ++k) {
            int start = k == 0 ? 0 : t->ends[k - 1];
            for (int i = 0; i < t->ends[k] - start; ++i, ++at) {
                if (at >= u.skip_samples && at - u.skip_samples < u.stored_samples)
                    out->samples[at - u.skip_samples] = t->buffers[k][i];
            }
        }
        core::track_delete(t);
    } else {
        int answer = f->decode_unit_samples(&stream_, block, length, static_cast<std::int32_t>(u.skip_samples),
                                            out->samples.data(), static_cast<std::int32_t>(u.stored_samples));
        if (answer != 0) {
            error_ = "unit " + std::to_string(unit) + " does not decode (code " + std::to_string(answer) + ")";
            return false;
        }
    }
    out->start = static_cast<std::int32_t>(u.start);
    out->boundary = static_cast<std::int32_t>(u.boundary);
    out->end = static_cast<std::int32_t>(u.end);
    if (marks_on_fly_ || u.mark_count == 0) {
        auto it = found_marks_.find(unit);
        if (it == found_marks_.end())
            it = found_marks_
                     .emplace(unit, find_pitch_marks(out->samples.data(), out->samples.size(),
                                                     static_cast<int>(f->sample_rate)))
                     .first;
        out->marks = it->second;
    } else {
        out->marks = catalogue_.marks(unit);
    }
    return true;
}

}  // namespace brisela::say
