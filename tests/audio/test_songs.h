// Small songs built in code for the stream tests: a tick callback that drives voice 0 directly.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "module/file_callbacks.h"
#include "module/song.h"
#include "player/channel.h"

namespace test_songs {

// A constant loud forward loop for the song's voice.
inline Sample* tone_sample() {
    static std::vector<int16_t> frames;
    static Sample sample;
    if (frames.empty()) {
        frames.assign(64 + SAMPLE_SPARE_FRAMES, 0);
        for (int i = 0; i < 64; ++i) frames[i] = (int16_t)(i * 300 - 9600);  // a saw
        frames[64] = frames[0];
        std::memset(&sample, 0, sizeof(sample));
        sample.data = frames.data();
        sample.length = 64;
        sample.loop_start = 0;
        sample.loop_length = 64;
        sample.loop_mode = LOOP_FORWARD;
    }
    return &sample;
}

// Counts ticks in song->row (which every start resets to 0); the first tick starts voice 0 at
// full steady gain, every later tick changes its volume and pitch, so each block differs.
inline void varied_tick(Song* song) {
    song->row += 1;
    Voice* v = &voices[0];
    if (song->row == 1) {
        v->sample = tone_sample();
        v->position = 0;
        v->position_fraction = 0;
        v->direction = 1;
        v->left_volume = v->right_volume = 127;
        v->ramp_left_target = v->ramp_right_target = 127;
        v->current_left = v->current_right = 127 * 256;
    } else {
        v->left_volume = (song->row * 37) % 128;
        v->right_volume = 127 - v->left_volume;
    }
    v->step = 1 + song->row % 3;
    v->step_fraction = (uint32_t)song->row * 2654435761u;
}

// The first tick starts voice 0 at steady gain, the second stops it.
inline void one_tick_tone(Song* song) {
    song->row += 1;
    Voice* v = &voices[0];
    if (song->row == 1) {
        v->sample = tone_sample();
        v->direction = 1;
        v->step = 1;
        v->left_volume = v->right_volume = 127;
        v->ramp_left_target = v->ramp_right_target = 127;
        v->current_left = v->current_right = 127 * 256;
    } else {
        v->sample = nullptr;
    }
}

// A zero-filled one-channel song at the given tempo and BPM with the given tick routine.
inline Song make_song(void (*tick)(Song*), int16_t bpm = 125) {
    Song song;
    std::memset(&song, 0, sizeof(song));
    song.num_channels = 1;
    song.song_length = 1;
    song.default_tempo = 6;
    song.default_bpm = bpm;
    song.initial_global_volume = 64;
    song.tick_callback = tick;
    return song;
}

inline void* no_open(const char*) { return nullptr; }
inline void no_close(void*) {}
inline int32_t no_read(void*, int32_t, void*) { return 0; }
inline void no_seek(void*, int32_t, uint8_t) {}
inline int32_t no_tell(void*) { return 0; }

// The stream only checks that a table is there; these callbacks read nothing.
inline void install_callbacks() { set_file_callbacks(no_open, no_close, no_read, no_seek, no_tell); }

}  // namespace test_songs
