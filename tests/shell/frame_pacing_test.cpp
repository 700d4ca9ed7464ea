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

TEST(FramePacing, SwapsThatDoNotWaitAreNoticedOnceAfterSixtySwaps) {
    struct Case {
        const char* what;
        int64_t spacing;  // between swaps
        bool noticed;
    };
    const Case cases[] = {
        {"swaps at the refresh rate", P, false},
        {"swaps a little faster (a 75 Hz display taken for 60)", P * 4 / 5, false},
        {"swaps at once", 1000000, true},
    };
    for (const Case& c : cases) {
        SwapWaitCheck check;
        int noticedAt = -1;
        for (int swap = 0; swap <= 2 * SWAPS_CHECKED; swap++)
            if (swaps_do_not_wait(check, swap * c.spacing, P)) {
                EXPECT_EQ(noticedAt, -1) << c.what << ": noticed twice";
                noticedAt = swap;
            }
        EXPECT_EQ(noticedAt, c.noticed ? SWAPS_CHECKED : -1) << c.what;
    }
}

}  // namespace
