// Deletion of the host's audio objects that own decoding state: the codec
// stream, the wavesynth that holds it (with its wave, host data and diphone
// graph) and the audio tag.
#include "core/core.h"
#include "voice/voice.h"

namespace brisela::vox {
using namespace core;

void codec_stream_delete(codec_stream* stream) {
    if (!stream) return;
    if (stream->file && stream->file->codec_close) stream->file->codec_close(stream);
    if (stream->file_handle) file_close(static_cast<std::FILE*>(stream->file_handle));
    mem_free(stream);
}

// The wavesynth is a record of pointer-sized slots, numbered from 1: slot 1
// the codec stream, slot 4 the wave, slot 7 a list of userdata blocks, slot 8
// the diphone graph.
void wavesynth_delete(void* wavesynth) {
    if (!wavesynth) return;
    auto** field = static_cast<void**>(wavesynth);
    auto slot = [field](int n) -> void*& { return field[n - 1]; };
    if (slot(1)) codec_stream_delete(static_cast<codec_stream*>(slot(1)));
    if (slot(4)) wave_delete(static_cast<wave*>(slot(4)));
    if (slot(7)) {
        auto* list = static_cast<val*>(slot(7));
        for (val* c = list; is_list_cell(c); c = value_tail(c)) {
            val* h = value_head(c);
            if (value_type(h) == kTypeUserdata) mem_free(value_as_userdata(h));
        }
        value_release(list);
    }
    if (slot(8)) diphone_graph_delete(static_cast<diphone_graph*>(slot(8)));
    mem_free(wavesynth);
}

void audiotag_delete(void* audiotag) {
    if (!audiotag) return;
    auto** slot = static_cast<void**>(audiotag);
    mem_free(slot[1]);
    mem_free(audiotag);
}

}  // namespace brisela::vox

extern "C" void brisela_wavesynth_delete(void* ws) { brisela::vox::wavesynth_delete(ws); }
extern "C" void brisela_audiotag_delete(void* tag) { brisela::vox::audiotag_delete(tag); }
