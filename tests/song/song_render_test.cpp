// The committed module rendered offline through the stream's own block rendering: the first
// ten seconds carry sound in every second, stay clear of clipping and are balanced.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "audio/stream.h"
#include "module/xm_loader.h"
#include "tests/song/song_fixture.h"

namespace {

struct SongDeleter {
    void operator()(Song* s) const { free_song(s); }
};

struct Levels {
    double sum_squares[2] = {0, 0};  // left, right
    long frames = 0;
    long clipped = 0;  // samples at either end of the 16-bit range
    double rms() const { return std::sqrt((sum_squares[0] + sum_squares[1]) / (2.0 * double(frames))); }
};

}  // namespace

TEST(SongRender, TenSecondsAreNeitherSilentNorClipping) {
    std::unique_ptr<Song, SongDeleter> song(load_committed_song());
    ASSERT_NE(song, nullptr);
    ASSERT_TRUE(begin_offline_render(song.get()));
    constexpr long SECOND = 44100;
    Levels total;
    Levels seconds[10];
    while (total.frames < 10 * SECOND) {
        const int16_t* block = render_next_block();
        ASSERT_NE(block, nullptr);
        for (int32_t f = 0; f < block_frames() && total.frames < 10 * SECOND; ++f) {
            Levels& now = seconds[total.frames / SECOND];
            for (int side = 0; side < 2; ++side) {
                const int32_t v = block[2 * f + side];
                const double square = double(v) * double(v);
                total.sum_squares[side] += square;
                now.sum_squares[side] += square;
                if (v >= 32767 || v <= -32768) ++total.clipped;
            }
            ++total.frames;
            ++now.frames;
        }
    }
    end_offline_render();

    for (int s = 0; s < 10; ++s) EXPECT_GT(seconds[s].rms(), 150.0) << "second " << s << " is (nearly) silent";
    EXPECT_GT(total.rms(), 1000.0);
    EXPECT_LE(total.clipped, total.frames * 2 / 10000) << "more than rare clipped peaks";
    const double balance = std::sqrt(total.sum_squares[0] / total.sum_squares[1]);
    EXPECT_GT(balance, 0.7);
    EXPECT_LT(balance, 1.0 / 0.7);
}
