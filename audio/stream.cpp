// Placeholder until the output stream lands: plays nothing.
#include "audio/stream.h"

bool start_song(Song*) { return false; }
bool stop_song(Song* song) { return song != nullptr; }
bool block_fill_busy() { return false; }
