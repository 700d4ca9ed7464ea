// Checks a loaded song against every invariant the loader promises to playback.
#pragma once

#include <cstddef>

#include "module/song.h"

// True when the song's structure holds every loader invariant (counts, orders, rows, cells,
// envelopes, sample slots, loops, guard and spare frames). Otherwise false with the first
// broken invariant described in why (may be null). The playback fields are not looked at.
bool check_song(const Song* song, char* why, size_t why_size);
