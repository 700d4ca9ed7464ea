// The wave-out device of the capture tool: no sound card and no real time. Its play position
// moves only when the capture plays one video frame's worth of audio, and it hands over exactly
// the bytes the device would have played.
#pragma once

#include <cstdint>

// Plays `bytes` bytes of the open device's looping header into `out` and moves the play position
// on by as much; silence when no device is open or nothing is written to it. First waits until
// the feeder thread has looked at the position reached by the previous call and rendered every
// block the device has finished, so that what is played was written in this pass of the ring.
// False (and silence in `out`) when the feeder does not answer within `waitMs` milliseconds.
bool virtual_waveout_play(uint8_t* out, uint32_t bytes, int waitMs);
