// The output stream: a looping ring of blocks on the wave-out device, refilled by a feeder thread.
#pragma once

#include <cstdint>

#include "module/song.h"

constexpr int32_t BUFFER_MS = 1000;  // ring length setting; the ring holds twice this

// Sizes of the ring at a given output rate, computed with integer arithmetic.
struct RingGeometry {
    int32_t block_frames;        // 20 ms rounded up to a multiple of 4 frames (884 at 44100)
    int32_t ring_frames;         // (BUFFER_MS / 20) * block_frames * 2 (88400)
    int32_t num_blocks;          // ring_frames / block_frames (100)
    int32_t ramp_frames;         // volume ramp length, rate * 128 / 44100 (128)
    float ramp_inverse;          // 1 / ramp_frames as a float (0.0078125)
    int32_t pcm_bytes;           // bytes of the 16-bit stereo ring (353600)
    int32_t mix_allocation;      // bytes allocated for the float ring, with alignment slack (707456)
};

// The ring geometry for `rate` frames per second (rate >= 1).
RingGeometry ring_geometry(int32_t rate);

// Follows the device's 32-bit play position across its wrap at 2^32 bytes.
struct PlayPosition {
    uint32_t last_bytes;   // device count at the previous look
    uint64_t ring_bytes;   // bytes played modulo the ring size, 0..ring size - 1
};

// Starts following from the device count `bytes`, which stands for ring frame 0.
void begin_play_position(PlayPosition* pp, uint32_t bytes);

// Takes the device count `bytes` (changed by less than 2^32 since the last look) and
// returns the block the device plays now, 0..num_blocks - 1.
int32_t block_at_play_position(PlayPosition* pp, uint32_t bytes, const RingGeometry& g);

// Stops any stream, resets playback and plays the song from its start. False for a null
// song, without installed file callbacks, or when no audio device can be opened.
bool start_song(Song* song);

// Stops whatever plays; returns only after the feeder has ended and the device is closed.
// False for a null song, true otherwise; harmless when nothing plays.
bool stop_song(Song* song);

// True while the feeder renders a block; free_song waits for it to drop.
bool block_fill_busy();

// Offline rendering with the stream's own block rendering, without device or thread:
// stops any stream, resets playback exactly as start_song does and allocates the ring.
// False for a null song or when the buffers cannot be allocated.
bool begin_offline_render(Song* song);

// Renders the next block and returns its block_frames() stereo frames (left, right),
// valid until the next call; null when no offline render is running.
const int16_t* render_next_block();

// Frames in one block of the running (or last) stream, 884 at 44100.
int32_t block_frames();

// Ends the offline render and releases its buffers; harmless when none runs.
void end_offline_render();
