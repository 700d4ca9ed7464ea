// The output stream: a looping ring of blocks on the wave-out device, refilled by a feeder thread.
#pragma once

#include "module/song.h"

// Stops any stream, resets playback and plays the song from its start. False for a null
// song, without installed file callbacks, or when no audio device can be opened.
bool start_song(Song* song);

// Stops whatever plays; returns only after the feeder has ended and the device is closed.
// False for a null song, true otherwise; harmless when nothing plays.
bool stop_song(Song* song);

// True while the feeder renders a block; free_song waits for it to drop.
bool block_fill_busy();
