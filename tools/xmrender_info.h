// What `xmrender --info` tells about a module: its names, its length as a render without a
// length would make it, and the loaded song's summary; as text or as JSON.
#pragma once

#include <cstdint>
#include <cstdio>

#include "module/song.h"
#include "module/xm_loader.h"

struct ModuleInfo {
    const char* source;          // the path, "-" or null for the built-in song
    const Song* song;
    const ModuleNames* names;
    int64_t frames;              // what a render without --seconds writes
    bool returns;                // the song goes back within the default length
};

void print_info_text(FILE* out, const ModuleInfo& info);
void print_info_json(FILE* out, const ModuleInfo& info);
