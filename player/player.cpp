// Placeholder until the player lands.
#include "player/player.h"

void set_bpm(Song* song, int32_t bpm) {
    song->bpm = bpm;
    song->frames_per_tick = 5 * OUTPUT_RATE / (2 * bpm);
}
void player_tick(Song*) {}
int32_t amiga_period(int32_t, int32_t) { return 0; }
