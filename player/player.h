// Row and tick sequencing: the tracker's clock, run once per tick by the block renderer.
#pragma once

#include <cstdint>

#include "module/song.h"
#include "player/channel.h"

constexpr int32_t OUTPUT_RATE = 44100;   // output frames per second

// Stores bpm and sets frames_per_tick = floor(5 * rate / (2 * bpm)).
void set_bpm(Song* song, int32_t bpm);

// The song's tick_callback: runs one tick (a row on tick 0, the continuing effects otherwise).
void player_tick(Song* song);

// Amiga-mode period of note n with a signed finetune.
int32_t amiga_period(int32_t note, int32_t finetune);
