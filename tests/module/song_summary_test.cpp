// The name-free summary that xmrender --info prints.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "module/song_summary.h"
#include "tests/module/module_fixture.h"

namespace {

std::string summary_of(const Song* song) {
    FILE* out = tmpfile();
    EXPECT_NE(out, nullptr);
    if (out == nullptr) return "";
    print_song_summary(out, song);
    std::string text(static_cast<size_t>(ftell(out)), '\0');
    rewind(out);
    size_t got = fread(&text[0], 1, text.size(), out);
    fclose(out);
    text.resize(got);
    return text;
}

TEST(SongSummary, ListsCountsTimingAndEverySample) {
    XmModuleDef module;
    module.song_length = 3;
    module.restart_position = 1;
    module.channels = 4;
    module.orders = {0, 2, 1};
    module.flags = 0;
    module.tempo = 5;
    module.bpm = 130;
    XmSampleDef looped;
    looped.data = delta16(std::vector<int>(1204, 7));
    looped.length = 2408;
    looped.loop_start = 52;
    looped.loop_length = 2356;
    looped.type = 0x11;
    XmSampleDef plain;
    plain.data = delta8({1, 2, 3});
    plain.length = 3;
    XmInstrumentDef two;
    two.samples = {looped, plain};
    module.instruments = {XmInstrumentDef{}, two};
    SongPtr song = load_module_bytes(build_xm(module));
    ASSERT_NE(song, nullptr);

    std::string text = summary_of(song.get());
    for (const char* line : {"channels: 4\n", "song length: 3\n", "restart position: 1\n", "patterns: 3 (3 named",
                             "orders: 0 2 1\n", "instruments: 2\n", "samples: 2\n", "frequency table: amiga\n",
                             "tempo: 5\n", "bpm: 130\n", "instrument 1: 0 samples\n", "instrument 2: 2 samples\n",
                             "slot 0: 1204 frames, loop forward 26+1178", "slot 1: 3 frames, loop none 0+3"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

TEST(SongSummary, NamesTheLinearTableAndANullSong) {
    SongPtr song = load_module_bytes(build_xm(XmModuleDef{}));
    ASSERT_NE(song, nullptr);
    EXPECT_NE(summary_of(song.get()).find("frequency table: linear\n"), std::string::npos);
    EXPECT_EQ(summary_of(nullptr), "no song\n");
}

}  // namespace
