// File callbacks over a byte buffer in memory (a module read from a pipe, the fuzzer's input):
// every open sees the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>

// Installs callbacks whose `open` (any name) gives a fresh memory file over data[0..size).
// The bytes must outlive every file opened on them; sizes beyond 2 GiB are cut to 2 GiB.
void install_memory_input(const uint8_t* data, size_t size);
