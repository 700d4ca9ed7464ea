// Frame pacing shared by the Linux and Windows layers. Every animation step is tied to a shown
// frame, so where the display does not hold buffer swaps back, SwapBuffers waits out the rest of
// the refresh period itself. Plain arithmetic on a monotonic clock in nanoseconds; the layers
// bring the clock and the sleep.
#pragma once

#include <cstdint>

// Swaps with vertical sync looked at together to decide whether they really wait.
const int SWAPS_CHECKED = 60;

// The rhythm of paced frames.
struct FrameRhythm {
    bool started = false;  // `next` is set
    int64_t next = 0;      // when the next frame may be shown
};

// Watch over the swaps made with vertical sync, in blocks of SWAPS_CHECKED.
struct SwapWaitCheck {
    int swaps = -1;         // swaps in the current block; -1: none seen yet
    int64_t first = 0;      // time of the swap the block counts from
    bool decided = false;   // the swaps were found not to wait
};

// The refresh period for a rate in frames per second; 60 when unknown or implausible.
inline int64_t refresh_period(int rate) {
    if (rate < 20 || rate > 1000) rate = 60;
    return 1000000000LL / rate;
}

// How long to wait before showing the frame that is ready at `now` (0: show it at once), and the
// rhythm moved on by one period. The first frame, or one far behind (a pause, a slow frame),
// starts the rhythm afresh instead of hurrying to catch up.
inline int64_t frame_wait(FrameRhythm& rhythm, int64_t now, int64_t period) {
    if (!rhythm.started || now - rhythm.next > period * 4) {
        rhythm.started = true;
        rhythm.next = now + period;
        return 0;
    }
    const int64_t wait = rhythm.next > now ? rhythm.next - now : 0;
    rhythm.next += period;
    return wait;
}

// Some drivers accept a swap interval and still do not wait. Fed the time after each swap made
// with vertical sync: true once, at the end of the first block of swaps that came faster than
// 4/3 of the refresh rate, and false before and after. Every block counts, not only the first:
// the first frames of a program can be slow for reasons of their own (textures, a busy machine)
// and would hide swaps that do not wait. A display a little faster than the rate reported
// (75 Hz taken for 60) is not mistaken for one.
inline bool swaps_do_not_wait(SwapWaitCheck& check, int64_t now, int64_t period) {
    if (check.decided) return false;
    if (check.swaps < 0) {
        check.swaps = 0;
        check.first = now;
        return false;
    }
    if (++check.swaps < SWAPS_CHECKED) return false;
    check.decided = now - check.first < period * SWAPS_CHECKED * 3 / 4;
    check.swaps = 0;
    check.first = now;
    return check.decided;
}
