// Loads modules built in tests through the intro's own path: the "XMFILE" resource read by the
// memory file callbacks.
#pragma once

#include <memory>
#include <string>

#include "module/song.h"
#include "module/xm_loader.h"
#include "tests/module/xm_builder.h"

struct SongFree {
    void operator()(Song* song) const;
};
using SongPtr = std::unique_ptr<Song, SongFree>;

// Installs bytes as "XMFILE" of type "XM" and the memory file callbacks, then runs load_song.
// With XM_SEED_DIR set, the bytes are also written there for the fuzzer's seed corpus.
SongPtr load_module_bytes(const Bytes& bytes);

// The same load through load_song_reporting, which fills the report.
SongPtr load_module_bytes_reporting(const Bytes& bytes, LoadReport* report);

// The broken invariant of a loaded song, or "" when it holds all of them.
std::string song_problem(const Song* song);
