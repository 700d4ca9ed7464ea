/*
 * Builds a playable Song in memory for the player tests and gives helpers to edit and run it.
 * build_song allocates every pattern, cell array, instrument, sample and frame buffer inside one
 * BuiltSong, and the Song refers to them only through raw pointers, so the BuiltSong must outlive
 * every use of its song. The usual order is build_song, then put or cell edits and optional
 * make_unlooped, then start_playback, then run_ticks. While a TraceRecorder is alive, the trace
 * hook it installs appends a copy of each tick's trace to its vector.
 */
#include "song_builder.h"

#include <cstring>

#include "player/channel.h"
#include "player/player.h"

namespace player_test {

namespace {

// The user pointer is the TraceRecorder that registered this hook in its constructor, and each
// trace is copied by value into its list.
void trace_into(const TickTrace* trace, void* user) {
    static_cast<TraceRecorder*>(user)->ticks.push_back(*trace);
}

}  // namespace

std::unique_ptr<BuiltSong> build_song(const SongShape& shape) {
    auto built = std::make_unique<BuiltSong>();
    Song& song = built->song;
    // Zeroing first leaves every Song field not set below at zero or null.
    std::memset(&song, 0, sizeof(song));
    song.num_channels = static_cast<int16_t>(shape.channels);
    song.song_length = static_cast<int16_t>(shape.orders.size());
    song.flags = shape.linear ? SONG_LINEAR_FREQUENCIES : 0;
    song.default_tempo = static_cast<int16_t>(shape.tempo);
    song.default_bpm = static_cast<int16_t>(shape.bpm);
    song.initial_global_volume = 64;
    song.tick_callback = player_tick;
    for (size_t i = 0; i < shape.orders.size(); ++i) song.orders[i] = static_cast<uint8_t>(shape.orders[i]);

    const uint32_t SAMPLE_FRAMES = shape.sample_frames;
    const int num_patterns = static_cast<int>(shape.pattern_rows.size());
    built->patterns = std::make_unique<Pattern[]>(num_patterns);
    for (int p = 0; p < num_patterns; ++p) {
        const int rows = shape.pattern_rows[p];
        // Cells are stored row-major, with rows * channels entries per pattern, which matches the
        // indexing in cell(). For 64 rows and 4 channels that is 256 cells.
        built->cells.push_back(std::make_unique<NoteCell[]>(rows * shape.channels));
        // An all-zero cell means no note and no instrument, so every pattern starts blank.
        std::memset(built->cells.back().get(), 0, sizeof(NoteCell) * rows * shape.channels);
        built->patterns[p].rows = rows;
        built->patterns[p].cells = built->cells.back().get();
    }
    song.patterns = built->patterns.get();
    song.num_patterns = num_patterns;
    song.num_used_patterns = num_patterns;

    built->instruments = std::make_unique<Instrument[]>(shape.instruments);
    for (int i = 0; i < shape.instruments; ++i) {
        Instrument& instrument = built->instruments[i];
        std::memset(&instrument, 0, sizeof(instrument));
        // Every slot except slot 0 keeps pointing at empty_sample rather than null.
        for (Sample*& slot : instrument.samples) slot = &empty_sample;
        // The buffer is sample_frames plus SAMPLE_SPARE_FRAMES long and is zeroed, so frames past
        // the end read as silence except for the guard frame set below.
        built->frames.push_back(std::make_unique<int16_t[]>(SAMPLE_FRAMES + SAMPLE_SPARE_FRAMES));
        int16_t* data = built->frames.back().get();
        std::memset(data, 0, sizeof(int16_t) * (SAMPLE_FRAMES + SAMPLE_SPARE_FRAMES));
        // f * 97 % 256 lies in 0..255, so values span -8192..8128. For example, f = 0 gives -8192
        // and f = 1 gives 97 * 64 - 8192 = -1984.
        for (uint32_t f = 0; f < SAMPLE_FRAMES; ++f) data[f] = static_cast<int16_t>((f * 97 % 256) * 64 - 8192);
        // The frame just past the end holds frame 0, the frame the loop returns to.
        data[SAMPLE_FRAMES] = data[0];  // guard frame of the forward loop
        built->samples.push_back(std::make_unique<Sample>());
        Sample* sample = built->samples.back().get();
        std::memset(sample, 0, sizeof(*sample));
        sample->data = data;
        sample->length = SAMPLE_FRAMES;
        sample->loop_start = 0;
        sample->loop_length = SAMPLE_FRAMES;
        sample->volume = 64;
        sample->panning = 128;
        sample->bits = 16;
        sample->loop_mode = LOOP_FORWARD;
        instrument.num_samples = 1;
        instrument.samples[0] = sample;
    }
    song.instruments = built->instruments.get();
    song.num_instruments = static_cast<int16_t>(shape.instruments);
    // The BuiltSong sits on the heap behind the unique_ptr, so &built->song and the pointers the
    // song holds stay valid when the pointer is moved.
    return built;
}

NoteCell& cell(BuiltSong& built, int pattern, int row, int channel) {
    // No bounds check is made, and the channel count is read from the song. With 4 channels, row 2
    // and channel 3 give index 11.
    return built.song.patterns[pattern].cells[row * built.song.num_channels + channel];
}

void put(BuiltSong& built, int pattern, int row, int channel, uint8_t note, uint8_t instrument, uint8_t volume,
         uint8_t effect, uint8_t param) {
    // The fields are brace-initialised in the order note, instrument, volume, effect, param.
    cell(built, pattern, row, channel) = NoteCell{note, instrument, volume, effect, param};
}

Sample* sample_of(BuiltSong& built, int instrument) { return built.song.instruments[instrument].samples[0]; }

// The existing buffer is reused, so length must not exceed sample_frames, or the zeroing loop
// writes past the allocation.
void make_unlooped(BuiltSong& built, int instrument, uint32_t length) {
    Sample* sample = sample_of(built, instrument);
    sample->length = length;
    sample->loop_start = 0;
    sample->loop_length = length;
    sample->loop_mode = LOOP_NONE;
    // Clearing the spare frames from length onward removes the looping guard copy, so reads past
    // the new end give silence.
    for (uint32_t f = length; f < length + SAMPLE_SPARE_FRAMES; ++f) sample->data[f] = 0;
}

// Call this after the cells are written and before run_ticks.
void start_playback(Song* song) { reset_song_playback(song); }

TraceRecorder::TraceRecorder() { set_trace_hook(trace_into, this); }
// Clearing the hook stops later ticks from writing into a destroyed recorder.
TraceRecorder::~TraceRecorder() { set_trace_hook(nullptr, nullptr); }

// Each iteration runs one player_tick, and n <= 0 runs none.
void run_ticks(Song* song, int n) {
    for (int i = 0; i < n; ++i) player_tick(song);
}

}  // namespace player_test
