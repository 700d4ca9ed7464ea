// Shared helpers of the song tests: the committed module's bytes and the loaded song.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "module/song.h"

// Every byte of a file; empty when it cannot be read.
std::vector<uint8_t> read_file_bytes(const std::string& path);

// The committed module loaded through the disk-file callbacks; null when it fails to load.
Song* load_committed_song();
