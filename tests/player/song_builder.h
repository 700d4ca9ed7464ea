// Songs built in code for the player tests: patterns of cells, instruments and samples with
// their spare and guard frames, the playback start, and a recorder for the per-tick trace.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "module/song.h"
#include "player/trace.h"

namespace player_test {

// A song and everything it points to; the records stay where they are for its lifetime.
struct BuiltSong {
    Song song;
    std::vector<std::unique_ptr<NoteCell[]>> cells;
    std::unique_ptr<Pattern[]> patterns;
    std::unique_ptr<Instrument[]> instruments;
    std::vector<std::unique_ptr<Sample>> samples;
    std::vector<std::unique_ptr<int16_t[]>> frames;
};

struct SongShape {
    int channels = 1;                  // 1..32
    std::vector<int> pattern_rows = {64};
    std::vector<int> orders = {0};
    int instruments = 1;               // each gets one looping sample in slot 0
    bool linear = true;                // flags bit 0
    int tempo = 6;
    int bpm = 125;
    uint32_t sample_frames = 256;      // frames of every instrument's sample
};

// Builds the song: blank patterns, and per instrument one sample of sample_frames (a forward
// loop over all of it, volume 64, panning 128, finetune 0) that every note maps to.
std::unique_ptr<BuiltSong> build_song(const SongShape& shape);

// The cell of a pattern, row and channel.
NoteCell& cell(BuiltSong& built, int pattern, int row, int channel);

// Writes a cell in one call; note 0 none, instrument 0 none.
void put(BuiltSong& built, int pattern, int row, int channel, uint8_t note, uint8_t instrument, uint8_t volume = 0,
         uint8_t effect = 0, uint8_t param = 0);

// Slot 0 sample of an instrument (0-based).
Sample* sample_of(BuiltSong& built, int instrument);

// Gives an instrument's slot 0 a sample without loop of the given length (at most sample_frames).
void make_unlooped(BuiltSong& built, int instrument, uint32_t length);

// Resets channels, voices and the song's playback fields as the start of playback does.
void start_playback(Song* song);

// Every tick's trace while recording is on.
struct TraceRecorder {
    std::vector<TickTrace> ticks;
    TraceRecorder();
    ~TraceRecorder();
};

// Runs n ticks of the player.
void run_ticks(Song* song, int n);

}  // namespace player_test
