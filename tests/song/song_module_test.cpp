// The committed module: exactly what the generator writes, loadable under the loader's checks,
// and shaped as the intro needs it (channels, loop, length, frequency table, size).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>

#include "module/song_check.h"
#include "module/xm_loader.h"
#include "tests/song/song_fixture.h"

namespace {

struct SongDeleter {
    void operator()(Song* s) const { free_song(s); }
};
using SongPtr = std::unique_ptr<Song, SongDeleter>;

constexpr double RATE = 44100.0;

struct Timing {
    double first_pass;  // seconds from the start until the song wraps to its restart position
    double loop;        // seconds from the restart position to the same wrap
};

// Follows the orders and rows the way the player sequences them (speed and BPM from Fxx,
// pattern break Dxy, position jump Bxx) and adds up the length of each row.
Timing song_timing(const Song& song) {
    int speed = song.default_tempo;
    int bpm = song.default_bpm;
    int order = 0, row = 0;
    double seconds = 0, restart_reached = -1;
    for (int guard = 0; guard < 100000; ++guard) {
        if (order == song.restart_position && row == 0 && restart_reached < 0) restart_reached = seconds;
        const Pattern& p = song.patterns[song.orders[order]];
        int next_order = -1, next_row = -1;
        for (int ch = 0; ch < song.num_channels; ++ch) {
            const NoteCell& c = p.cells[row * song.num_channels + ch];
            if (c.effect == 0xF && c.param > 0) (c.param < 32 ? speed : bpm) = c.param;
            if (c.effect == 0xD) {
                next_row = (c.param >> 4) * 10 + (c.param & 15);
                if (next_row > 63) next_row = 0;
                next_order = next_order >= 0 ? next_order : order + 1;
            }
            if (c.effect == 0xB) next_order = c.param, next_row = 0;
        }
        seconds += speed * double(5 * 44100 / (2 * bpm)) / RATE;
        if (next_order >= song.song_length) next_order = 0;
        if (next_row < 0) {
            next_row = row + 1;
            next_order = order;
            if (next_row >= p.rows) {
                next_row = 0;
                next_order = order + 1;
                if (next_order >= song.song_length) return {seconds, seconds - restart_reached};
            }
        }
        order = next_order;
        row = next_row;
    }
    return {-1, -1};
}

}  // namespace

TEST(SongGenerator, RegeneratesTheCommittedModuleByteForByte) {
    const std::string out = testing::TempDir() + "song_regenerated.xm";
    std::remove(out.c_str());
    const std::string command = std::string("\"") + MAKE_SONG_PATH + "\" \"" + out + "\" > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::vector<uint8_t> fresh = read_file_bytes(out);
    const std::vector<uint8_t> committed = read_file_bytes(TEXTRO_SONG_PATH);
    std::remove(out.c_str());
    ASSERT_FALSE(committed.empty());
    ASSERT_EQ(fresh.size(), committed.size());
    const auto diff = std::mismatch(fresh.begin(), fresh.end(), committed.begin());
    EXPECT_EQ(diff.first - fresh.begin(), ptrdiff_t(fresh.size())) << "first differing byte offset";
}

TEST(SongModule, LoadsWithinTheLoaderLimitsAndItsInvariants) {
    SongPtr song(load_committed_song());
    ASSERT_NE(song, nullptr);
    char why[256] = "";
    EXPECT_TRUE(check_song(song.get(), why, sizeof why)) << why;
    EXPECT_GE(song->num_channels, 8);
    EXPECT_LE(song->num_channels, 18);
    EXPECT_GE(song->restart_position, 1);
    EXPECT_LT(song->restart_position, song->song_length);
    EXPECT_TRUE(song->flags & SONG_LINEAR_FREQUENCIES) << "linear frequency table";
    EXPECT_LE(read_file_bytes(TEXTRO_SONG_PATH).size(), size_t(200 * 1024));

    std::set<int> loop_modes;
    for (int i = 0; i < song->num_instruments; ++i)
        for (int s = 0; s < song->instruments[i].num_samples; ++s)
            loop_modes.insert(song->instruments[i].samples[s]->loop_mode);
    EXPECT_EQ(loop_modes, (std::set<int>{LOOP_NONE, LOOP_FORWARD, LOOP_PINGPONG}));
}

TEST(SongModule, PlaysOneToTwoMinutesAndLoopsBackToItsRestart) {
    SongPtr song(load_committed_song());
    ASSERT_NE(song, nullptr);
    const Timing t = song_timing(*song);
    EXPECT_GE(t.first_pass, 60.0);
    EXPECT_LE(t.first_pass, 120.0);
    EXPECT_GE(t.loop, 60.0) << "the part that repeats";
}
