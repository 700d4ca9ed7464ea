// The process-wide channel and voice tables and their reset at the start of playback.
#include "player/channel.h"

#include <cstring>

Channel channels[MAX_CHANNELS];
Voice voices[NUM_VOICES];

void reset_playback_state(Song* song) {
    (void)song;
    std::memset(voices, 0, sizeof(voices));
    for (int i = 0; i < NUM_VOICES; ++i) {
        voices[i].index = i;
        voices[i].step = 1;
    }
    // All 32 channels are cleared, not only the song's, so every channel always refers to
    // one of its own voices whatever the song's channel count.
    std::memset(channels, 0, sizeof(channels));
    for (int i = 0; i < MAX_CHANNELS; ++i) channels[i].voice = &voices[i];
}
