#include "tools/xmrender_song_end.h"

#include <cmath>

#include "player/player.h"

namespace {

// The song's own tick routine and the frame bookkeeping of the watched ticks.
struct EndWatch {
    void (*tick)(Song*);
    int64_t next_tick_frame;
    int64_t end_frame;   // -1 while the song did not go back
};
EndWatch watch = {nullptr, 0, -1};

// A row start that takes a pending order change which does not move forward is the song's
// return: the end of the order list going back to the restart position, or a jump back.
void watched_tick(Song* song) {
    const int64_t frame = watch.next_tick_frame;
    if (watch.end_frame < 0 && song->tick == 0 && song->next_order_position >= 0 &&
        song->next_order_position <= song->order_position)
        watch.end_frame = frame;
    watch.tick(song);
    watch.next_tick_frame += song->frames_per_tick < 1 ? 1 : song->frames_per_tick;
}

}  // namespace

void watch_song_end(Song* song) {
    watch.tick = song->tick_callback;
    watch.next_tick_frame = 0;
    watch.end_frame = -1;
    if (song->tick_callback != nullptr) song->tick_callback = watched_tick;
}

int64_t song_end_frame() { return watch.end_frame; }

int64_t measure_song_frames(Song* song, bool* returns) {
    const int64_t limit = (int64_t)std::llround(MAX_DEFAULT_SECONDS * OUTPUT_RATE);
    void (*own_tick)(Song*) = song->tick_callback;
    reset_song_playback(song);
    watch_song_end(song);
    // The same ticks at the same frames as the render runs, only the mixing is left out.
    while (song->tick_callback != nullptr && watch.end_frame < 0 && watch.next_tick_frame < limit)
        song->tick_callback(song);
    song->tick_callback = own_tick;
    reset_song_playback(song);
    *returns = watch.end_frame >= 0;
    return watch.end_frame >= 0 && watch.end_frame < limit ? watch.end_frame : limit;
}
