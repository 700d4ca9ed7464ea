// The XM module reader: builds a Song from a module read through the file callbacks.
#pragma once

#include "module/file_callbacks.h"
#include "module/song.h"

// Opens the named module through the installed callbacks and reads it into a new Song.
// Returns null, with nothing left allocated, when the module cannot be opened or is refused.
Song* load_song(const char* name);

// Fills a zero-filled song from an open module. False when the module is refused; whatever was
// built stays in the song for free_song. On success every index and length in the song is
// bounded: counts, rows, envelopes, loops and sample frames can be trusted by playback.
bool read_xm(Song* song, ModuleFile* file);

// Waits for a block fill in progress, stops playback, then releases the song and everything it
// owns. False for a null song, true otherwise.
bool free_song(Song* song);
