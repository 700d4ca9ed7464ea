// One status line for a long capture: frames done, how much faster than real time, time left.
#pragma once

#include <string>

// The line for `done` of `total` frames after `elapsedSeconds` of work, at `fps` video frames per
// second, e.g. "[#########...........]  1234/4761 frames  2.1x realtime  0:28 left".
std::string progress_line(int done, int total, double elapsedSeconds, int fps);
