// The built-in song: a medley of public-domain holiday tunes arranged for 12 channels.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/song_xm.h"

// Builds the whole module: instruments with their synthesised samples, patterns and
// order table. Deterministic: every call gives the same module.
XmModule compose_song();

// The song encoded as an XM file, byte for byte what resources/song.xm holds.
std::vector<uint8_t> song_file_bytes();
