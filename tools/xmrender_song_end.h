// Where a render stops: the frame at which the song goes back (to its restart position or by a
// jump backwards), from there on playback repeats.
#pragma once

#include <cstdint>

#include "module/song.h"

// A song that never goes back stops after this many seconds.
constexpr double MAX_DEFAULT_SECONDS = 600.0;

// Puts a watcher in front of the song's tick routine; from then on every tick is counted at the
// frame it runs on (the first at 0, each next frames_per_tick after it).
void watch_song_end(Song* song);

// The frame of the tick where the watched song went back; -1 while it has not.
int64_t song_end_frame();

// A fast pass of the player without mixing, from the song's start: the frames a render without
// a length writes (the end frame, or MAX_DEFAULT_SECONDS when the song never goes back). Leaves
// the song at its start with its own tick routine. `returns` tells whether the song went back.
int64_t measure_song_frames(Song* song, bool* returns);
