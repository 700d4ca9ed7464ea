// Where xmrender's module comes from: a file, a pipe or standard input (read whole into
// memory first), or the built-in song.
#pragma once

#include <cstddef>

#include "module/song.h"
#include "module/xm_loader.h"

// The most a module read from a pipe may hold; XM modules are far smaller.
constexpr size_t MAX_PIPED_MODULE_BYTES = 64u << 20;

// Loads a module: null path for the built-in song, "-" for standard input, any other path from
// disk or a pipe; it is read whole into memory first (from a pipe at most MAX_PIPED_MODULE_BYTES).
// Fills names when not null. Null with the reason in why when it cannot be read or is refused.
Song* load_module(const char* path, ModuleNames* names, char* why, size_t why_size);
