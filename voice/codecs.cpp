// Codec selection by id: which of the four decoding functions each coding installs.
#include "voice/codecs.h"

namespace brisela::vox {

bool select_codec(std::uint32_t codec_id, voxdb_file* file) {
    switch (codec_id) {
    case kCodecPcm16:
    case kCodecVorbis:
    case kCodecVorbisXor:
    case kCodecSilkXor:
        (void)file;  // the decoders arrive with the audio decoding change
        return true;
    default: return false;
    }
}

}  // namespace brisela::vox
