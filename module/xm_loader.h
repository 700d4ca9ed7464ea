// The XM module reader: builds a Song from a module read through the file callbacks.
#pragma once

#include "module/file_callbacks.h"
#include "module/song.h"

constexpr int MODULE_NAME_BYTES = 23;   // the longest stored name (22 bytes) and its ending zero

// The names a module stores, as text: control bytes become blanks, trailing blanks go.
struct ModuleNames {
    char title[MODULE_NAME_BYTES];
    char tracker[MODULE_NAME_BYTES];   // the program that wrote the file
    char instruments[MAX_INSTRUMENTS][MODULE_NAME_BYTES];
    char samples[MAX_INSTRUMENTS][MAX_SAMPLES][MODULE_NAME_BYTES];
};

// What a load tells a tool beyond the song itself.
struct LoadReport {
    char reason[200];      // why the module was refused, e.g. "BPM 300 is outside 32..255"; "" on success
    ModuleNames* names;    // filled (zeroed first) when not null; owned by the caller
};

// Opens the named module through the installed callbacks and reads it into a new Song.
// Returns null, with nothing left allocated, when the module cannot be opened or is refused.
Song* load_song(const char* name);

// Fills a zero-filled song from an open module. False when the module is refused; whatever was
// built stays in the song for free_song. On success every index and length in the song is
// bounded: counts, rows, envelopes, loops and sample frames can be trusted by playback.
bool read_xm(Song* song, ModuleFile* file);

// load_song and read_xm that also say why a module was refused and, when asked, keep its names.
// The report may be null; then they are exactly load_song and read_xm.
Song* load_song_reporting(const char* name, LoadReport* report);
bool read_xm_reporting(Song* song, ModuleFile* file, LoadReport* report);

// Waits for a block fill in progress, stops playback, then releases the song and everything it
// owns. False for a null song, true otherwise.
bool free_song(Song* song);
