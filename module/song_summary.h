// A short, name-free description of a loaded song for the command-line tools.
#pragma once

#include <cstdio>

#include "module/song.h"

// Writes what the song holds: channels, song length, restart position, patterns, instruments,
// every sample with its length and loop, the frequency table, tempo and BPM. A null song
// writes one line saying so.
void print_song_summary(FILE* out, const Song* song);
