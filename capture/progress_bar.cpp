/*
 * Builds the status line: a 30-character bar, the frame count, and, once some work has been timed,
 * the speed against real time and the time left.
 */
#include "capture/progress_bar.h"

#include <cstdio>

std::string progress_line(int done, int total, double elapsedSeconds, int fps) {
    const int width = 30;
    // Widened to 64 bits before multiplying: 1234 of 4761 gives 1234 * 30 / 4761 = 7 '#'. A total
    // of 0 or less shows a full bar.
    const int filled = total > 0 ? static_cast<int>(static_cast<long long>(done) * width / total) : width;
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(width - filled), '.');
    char tail[96];
    if (done > 0 && elapsedSeconds > 0.0) {
        const double factor = done / static_cast<double>(fps) / elapsedSeconds;
        const int left = static_cast<int>(elapsedSeconds / done * (total - done) + 0.5);
        std::snprintf(tail, sizeof tail, "  %.1fx realtime  %d:%02d left", factor, left / 60, left % 60);
    } else {
        std::snprintf(tail, sizeof tail, "  starting");
    }
    char head[64];
    std::snprintf(head, sizeof head, "] %6d/%d frames", done, total);
    return "[" + bar + head + tail;
}
