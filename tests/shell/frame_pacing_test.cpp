// The frame pacing both platform layers share: the rhythm of waits and the check whether swaps
// with vertical sync really wait for the display.
#include <gtest/gtest.h>

#include "platform/frame_pacing.h"

namespace {

const int64_t P = refresh_period(60);

TEST(FramePacing, RefreshPeriodFallsBackToSixtyHertz) {
    EXPECT_EQ(refresh_period(60), 16666666);
    EXPECT_EQ(refresh_period(144), 6944444);
    for (int rate : {0, 1, 19, 1001}) EXPECT_EQ(refresh_period(rate), P) << rate;
}

TEST(FramePacing, FramesWaitForTheirTurnAndAFarBehindFrameStartsAfresh) {
    struct Step {
        const char* what;
        int64_t now;
        int64_t wait;
    };
    const Step steps[] = {
        {"the first frame is shown at once", 0, 0},
        {"early frame waits for the next period", P / 4, P - P / 4},
        {"a late frame is shown at once", 5 * P / 2, 0},
        {"the frame after it keeps the rhythm", 5 * P / 2 + P / 10, 3 * P - (5 * P / 2 + P / 10)},
        {"a frame more than four periods behind starts afresh", 100 * P, 0},
        {"and the new rhythm counts from there", 100 * P + P / 2, P / 2},
    };
    FrameRhythm rhythm;
    for (const Step& s : steps) EXPECT_EQ(frame_wait(rhythm, s.now, P), s.wait) << s.what;
}

TEST(FramePacing, SwapsThatDoNotWaitAreNoticedOnceAtTheEndOfAFastBlock) {
    struct Case {
        const char* what;
        int64_t slowSpacing;  // between the first swaps
        int slowSwaps;        // how many of them
        int64_t spacing;      // between the swaps after them
        int noticedAt;        // swap at which they are found not to wait; -1: never
    };
    const Case cases[] = {
        {"swaps at the refresh rate", P, 0, P, -1},
        {"swaps a little faster (a 75 Hz display taken for 60)", P, 0, P * 4 / 5, -1},
        {"swaps at once", P, 0, 1000000, SWAPS_CHECKED},
        {"swaps at once after a slow start", 3 * P, 90, 1000000, 3 * SWAPS_CHECKED},
    };
    for (const Case& c : cases) {
        SwapWaitCheck check;
        int noticedAt = -1;
        int64_t now = 0;
        for (int swap = 0; swap <= 4 * SWAPS_CHECKED; swap++) {
            if (swaps_do_not_wait(check, now, P)) {
                EXPECT_EQ(noticedAt, -1) << c.what << ": noticed twice";
                noticedAt = swap;
            }
            now += swap < c.slowSwaps ? c.slowSpacing : c.spacing;
        }
        EXPECT_EQ(noticedAt, c.noticedAt) << c.what;
    }
}

}  // namespace
