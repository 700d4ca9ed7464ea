// The output stream without a device: ring geometry, play position, block rendering.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "audio/stream.h"
#include "tests/audio/test_songs.h"

namespace {

struct GeometryCase {
    int32_t rate;
    int32_t block_frames, ring_frames, num_blocks, ramp_frames;
    float ramp_inverse;
    int32_t pcm_bytes, mix_allocation;
};

class RingGeometryTest : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(RingGeometryTest, MatchesTheIntegerRules) {
    const GeometryCase& c = GetParam();
    RingGeometry g = ring_geometry(c.rate);
    EXPECT_EQ(g.block_frames, c.block_frames);
    EXPECT_EQ(g.block_frames % 4, 0);
    EXPECT_EQ(g.ring_frames, c.ring_frames);
    EXPECT_EQ(g.num_blocks, c.num_blocks);
    EXPECT_EQ(g.ramp_frames, c.ramp_frames);
    EXPECT_EQ(g.ramp_inverse, c.ramp_inverse);
    EXPECT_EQ(g.pcm_bytes, c.pcm_bytes);
    EXPECT_EQ(g.mix_allocation, c.mix_allocation);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, RingGeometryTest,
    ::testing::Values(GeometryCase{44100, 884, 88400, 100, 128, 0.0078125f, 353600, 707456},
                      GeometryCase{48000, 960, 96000, 100, 139, 1.0f / 139.0f, 384000, 768256},
                      GeometryCase{22050, 444, 44400, 100, 64, 0.015625f, 177600, 355456}));

struct PositionCase {
    uint32_t bytes;
    int32_t block;
};

class PlayPositionTest : public ::testing::TestWithParam<PositionCase> {};

TEST_P(PlayPositionTest, GivesTheBlockBeingPlayed) {
    const RingGeometry g = ring_geometry(44100);
    PlayPosition pp;
    begin_play_position(&pp, 0);
    EXPECT_EQ(block_at_play_position(&pp, GetParam().bytes, g), GetParam().block);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, PlayPositionTest,
    ::testing::Values(PositionCase{0, 0}, PositionCase{4 * 884 - 4, 0}, PositionCase{4 * 884, 1},
                      PositionCase{4 * 88400 - 4, 99}, PositionCase{4 * 88400, 0},
                      PositionCase{4 * 88400 * 3 + 4 * 1768, 2},
                      // 2^32 - 4 bytes: frame 1073741823, 35423 frames into the ring.
                      PositionCase{0xFFFFFFFCu, 40}));

// Across the device count's wrap at 2^32 the block follows the bytes actually played: the
// counter starts three rings (3 * 353600 bytes) before the wrap, so ring frame 0 falls on it.
TEST(PlayPosition, FollowsTheCountAcrossItsWrap) {
    const RingGeometry g = ring_geometry(44100);
    const uint32_t start = 0xFFFFFFFFu - 1060800u + 1;
    struct Step {
        uint64_t played;   // bytes since start
        int32_t block;
    };
    const Step steps[] = {
        {1172, 0},                          // 293 frames
        {35360, 10},                        // 8840 frames: block 10 begins
        {353596, 99},                       // the last frame of the first ring
        {353600 + 3536 * 57 + 8, 57},       // second ring
        {1060800 - 4, 99},                  // the last frame before the count wraps
        {1060800, 0},                       // the count reads 0
        {1060800 + 3536 * 42 + 1764, 42},   // past the wrap, mid-block
        {1060800 + 353600 + 3536 * 7 + 3, 7},   // a count that stops inside a frame
    };
    PlayPosition pp;
    begin_play_position(&pp, start);
    for (const Step& s : steps) {
        const uint32_t device = static_cast<uint32_t>(start + s.played);
        EXPECT_EQ(block_at_play_position(&pp, device, g), s.block) << s.played << " bytes played";
    }
}

class OfflineRenderTest : public ::testing::Test {
protected:
    void TearDown() override { end_offline_render(); }
};

// The first block runs a tick before any frame: at 125 BPM one whole tick of 882 frames,
// then the second tick, which here silences the voice, for the last 2 frames.
TEST_F(OfflineRenderTest, FirstBlockStartsWithATick) {
    Song song = test_songs::make_song(test_songs::one_tick_tone, 125);
    ASSERT_TRUE(begin_offline_render(&song));
    EXPECT_EQ(song.frames_per_tick, 882);
    EXPECT_EQ(block_frames(), 884);
    const int16_t* pcm = render_next_block();
    ASSERT_NE(pcm, nullptr);
    EXPECT_EQ(song.row, 2);  // two ticks
    EXPECT_EQ(song.tick_frames_left, 880);
    const int16_t first = (int16_t)std::lrint(-9600.0 * (double)(127.0f / 255.0f));
    EXPECT_EQ(pcm[0], first);
    EXPECT_EQ(pcm[1], first);
    int sounding = 0;
    for (int i = 0; i < 882; ++i) sounding += pcm[2 * i] != 0;
    EXPECT_GT(sounding, 850);
    EXPECT_EQ(pcm[2 * 882], 0);
    EXPECT_EQ(pcm[2 * 883 + 1], 0);
}

struct TickCountCase {
    int16_t bpm;
    int blocks;
    int ticks;  // ticks run: one at every multiple of frames_per_tick before the end
};

class TickCountTest : public OfflineRenderTest, public ::testing::WithParamInterface<TickCountCase> {};

TEST_P(TickCountTest, TicksFallOnExactFrames) {
    Song song = test_songs::make_song(test_songs::varied_tick, GetParam().bpm);
    ASSERT_TRUE(begin_offline_render(&song));
    for (int i = 0; i < GetParam().blocks; ++i) ASSERT_NE(render_next_block(), nullptr);
    EXPECT_EQ(song.row, GetParam().ticks);
    const int64_t frames = (int64_t)GetParam().blocks * 884;
    EXPECT_EQ(song.tick_frames_left, (int32_t)(song.row * (int64_t)song.frames_per_tick - frames));
}

INSTANTIATE_TEST_SUITE_P(Bpms, TickCountTest,
                         ::testing::Values(TickCountCase{125, 100, 101},  // ceil(88400 / 882)
                                           TickCountCase{255, 3, 7},      // 432 frames a tick
                                           TickCountCase{32, 4, 2},       // 3445 frames a tick
                                           TickCountCase{32, 1, 1}));

// A render starts from the same state every time, whatever ran before.
TEST_F(OfflineRenderTest, RestartRendersTheSameBlocks) {
    Song song = test_songs::make_song(test_songs::varied_tick);
    std::vector<int16_t> first, second;
    for (std::vector<int16_t>* out : {&first, &second}) {
        ASSERT_TRUE(begin_offline_render(&song));
        for (int b = 0; b < 150; ++b) {
            const int16_t* pcm = render_next_block();
            ASSERT_NE(pcm, nullptr);
            out->insert(out->end(), pcm, pcm + 2 * block_frames());
        }
        song.global_volume = 3;  // playback fields left in any state
        voices[5].sample = test_songs::tone_sample();
    }
    EXPECT_EQ(first, second);
}

TEST_F(OfflineRenderTest, NoBlocksWithoutARender) {
    EXPECT_EQ(render_next_block(), nullptr);
    EXPECT_FALSE(begin_offline_render(nullptr));
    EXPECT_EQ(render_next_block(), nullptr);
    Song song = test_songs::make_song(test_songs::varied_tick);
    ASSERT_TRUE(begin_offline_render(&song));
    EXPECT_NE(render_next_block(), nullptr);
    end_offline_render();
    EXPECT_EQ(render_next_block(), nullptr);
    end_offline_render();  // twice is harmless
    // stop_song ends an offline render too (free_song stops whatever plays).
    ASSERT_TRUE(begin_offline_render(&song));
    EXPECT_TRUE(stop_song(&song));
    EXPECT_EQ(render_next_block(), nullptr);
}

// A song whose tick routine sets no tempo still finishes every block.
TEST_F(OfflineRenderTest, BrokenTempoDoesNotHang) {
    Song song = test_songs::make_song(test_songs::varied_tick);
    song.tick_callback = [](Song* s) {
        s->row += 1;
        s->frames_per_tick = 0;
    };
    ASSERT_TRUE(begin_offline_render(&song));
    ASSERT_NE(render_next_block(), nullptr);
    EXPECT_EQ(song.row, 884);
    song.tick_callback = nullptr;
    ASSERT_NE(render_next_block(), nullptr);
}

TEST(StopSong, HarmlessBeforeAnyStartAndTwice) {
    Song song = test_songs::make_song(test_songs::varied_tick);
    EXPECT_FALSE(stop_song(nullptr));
    EXPECT_TRUE(stop_song(&song));
    EXPECT_TRUE(stop_song(&song));
    EXPECT_FALSE(block_fill_busy());
}

TEST(StartSong, RefusesNullSongAndMissingCallbacks) {
    EXPECT_FALSE(start_song(nullptr));
    set_file_callbacks(nullptr, nullptr, nullptr, nullptr, nullptr);
    Song song = test_songs::make_song(test_songs::varied_tick);
    song.row = 77;
    EXPECT_FALSE(start_song(&song));
    EXPECT_EQ(song.row, 77);  // refused before anything was reset
    EXPECT_TRUE(stop_song(&song));
}

}  // namespace
