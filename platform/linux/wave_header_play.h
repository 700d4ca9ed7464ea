// What a wave-out device does whatever it plays to: checking the calls' arguments and playing one
// looping header. The SDL device and the capture's virtual device each keep one WaveHeaderPlay
// and call these under their own lock (the functions take none themselves). waveOutPrepareHeader
// touches no device state, so its one definition for both devices is here too.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/win32.h"

struct WaveHeaderPlay {
    WAVEHDR* header;                 // header being played, or null
    uint32_t offset;                 // next byte of the header's data to play
    uint32_t plays_left;             // passes of a looping header still to play; 0 = for ever
    std::atomic<uint32_t> position;  // bytes played since open or reset, wraps at 2^32
    uint8_t silence;                 // silence byte of the format: 0x80 for 8-bit, 0 for 16-bit
};

// Checks waveOutOpen's arguments, after setting *device to null when it can: the one device
// (wave mapper or 0), no callback, 8- or 16-bit PCM in one or two channels at 1000..384000 Hz.
MMRESULT wave_open_check(HWAVEOUT* device, UINT deviceId, const WAVEFORMATEX* format, DWORD flags);

// Nothing playing, the position at `position`, the silence of `format` (already checked).
void wave_play_open(WaveHeaderPlay* play, const WAVEFORMATEX* format, uint32_t position);

// Checks the arguments every header call takes: a device, a header, a whole WAVEHDR.
MMRESULT wave_header_check(HWAVEOUT device, LPWAVEHDR header, UINT size);

// Checks waveOutWrite's arguments: those of every header call, and a prepared header.
MMRESULT wave_write_check(HWAVEOUT device, LPWAVEHDR header, UINT size);

// Checks waveOutGetPosition's arguments: a device and a whole MMTIME.
MMRESULT wave_position_check(HWAVEOUT device, LPMMTIME time, UINT size);

// Starts the written header from its first byte, for its loops (a header without both loop flags
// plays once; dwLoops 0xFFFFFFFF loops for ever). False when another header still plays.
bool wave_play_start(WaveHeaderPlay* play, WAVEHDR* header);

// Marks the playing header done (if any); silence plays from here on.
void wave_play_finish(WaveHeaderPlay* play);

// Finishes the playing header and puts the position back to 0.
void wave_play_reset(WaveHeaderPlay* play);

// Copies `len` bytes from the playing header into `out`, following its loops and moving the
// position on; silence once it is done or when nothing plays. Returns the bytes taken from the
// header (the rest of `out` is silence).
uint32_t wave_play_copy(WaveHeaderPlay* play, uint8_t* out, uint32_t len);
