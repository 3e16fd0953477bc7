// Deletion of the host's audio objects through the type table: the wavesynth
// with its stream, wave, host data list and diphone graph, and the audio tag.
// Everything they hold is allocated here; the address checker reports what
// the delete functions fail to free.
#include "tests/voice/codec_fixtures.h"
#include "tests/voice/voice_fixtures.h"

namespace brisela {
namespace {
using namespace core;

TEST(AudioObjects, TypeTableRowsNameTheDeleteFunctions) {
    EXPECT_STREQ(val_type_table[kTypeWavesynth / 2].name, "wavesynth");
    EXPECT_EQ(val_type_table[kTypeWavesynth / 2].delete_fn, &brisela_wavesynth_delete);
    EXPECT_STREQ(val_type_table[kTypeAudiotag / 2].name, "audiotag");
    EXPECT_EQ(val_type_table[kTypeAudiotag / 2].delete_fn, &brisela_audiotag_delete);
    EXPECT_STREQ(val_type_table[kTypeDiphonedb / 2].name, "diphonedb");
    EXPECT_EQ(val_type_table[kTypeDiphonedb / 2].delete_fn, &brisela_diphonedb_delete);
}

TEST(AudioObjects, WavesynthDeletesItsSlots) {
    // A stream whose file has a close function that records the call.
    static int closes = 0;
    voxdb_file file{};
    file.codec_close = [](codec_stream* s) {
        ++closes;
        mem_free(s->decoder);
        s->decoder = nullptr;
    };
    auto* stream = mem_new<codec_stream>();
    stream->file = &file;
    stream->decoder = mem_alloc(32, 1);

    auto* w = mem_new<wave>();
    w->samples = mem_alloc(100, 2);

    val* host_data = value_pair(value_from_object(kTypeUserdata, mem_alloc(8, 1)),
                                value_pair(value_from_object(kTypeUserdata, mem_alloc(8, 1)), nullptr));

    voxtest::Index index({"a-b"});
    diphonedb* db = voxtest::make_catalogue(index);
    voxtest::JoinMarkers markers{};
    features* f = voxtest::make_voice_features(db, markers);
    segment_desc segs[2] = {voxtest::make_segment("a"), voxtest::make_segment("b")};
    voice v{f, nullptr, nullptr};
    diphone_graph* g = brisela_diphone_graph_build(&v, segs, 2);
    ASSERT_EQ(g->candidate_count, 1);
    g->candidates[0].host_data = mem_alloc(24, 1);

    void** ws = static_cast<void**>(mem_alloc(10, sizeof(void*)));
    ws[0] = stream;     // slot 1
    ws[2] = mem_new<int>();  // slot 3: not the plug-in's; must be left alone
    ws[3] = w;          // slot 4
    ws[6] = host_data;  // slot 7
    ws[7] = g;          // slot 8
    void* foreign = ws[2];
    value_release(value_from_object(kTypeWavesynth, ws));
    EXPECT_EQ(closes, 1);
    mem_free(foreign);
    features_delete(f);
}

TEST(AudioObjects, WavesynthWithEmptySlots) {
    void** ws = static_cast<void**>(mem_alloc(10, sizeof(void*)));
    value_release(value_from_object(kTypeWavesynth, ws));
}

TEST(AudioObjects, AudiotagFreesItsBlock) {
    void** tag = static_cast<void**>(mem_alloc(4, sizeof(void*)));
    tag[1] = mem_alloc(64, 1);
    value_release(value_from_object(kTypeAudiotag, tag));
    void** empty = static_cast<void**>(mem_alloc(4, sizeof(void*)));
    value_release(value_from_object(kTypeAudiotag, empty));
}

TEST(AudioObjects, StreamDeleteClosesAVorbisDecoder) {
    // codec_stream_delete of an opened stream releases the decoder state.
    std::vector<tools::PcmUnit> pcm = {{voxtest::test_signal(1000, 5), {}}};
    tools::EncodedUnits units;
    std::string error;
    if (!tools::encode_units(8, 22050, vox::kEditionIdentities[0], pcm, {}, &units, &error))
        GTEST_SKIP() << error;
    voxtest::UnitDatabase db(8, 22050, units, "objects_vorbis.db");
    ASSERT_NE(db.file(), nullptr);
    auto* stream = mem_new<codec_stream>();
    stream->file = db.file();
    ASSERT_EQ(db.file()->codec_open(stream), 1);
    vox::codec_stream_delete(stream);
}

}  // namespace
}  // namespace brisela
