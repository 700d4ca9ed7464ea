// The output stream: one looping ring on the wave-out device, re-rendered block by block
// by a feeder thread as the device plays it; the same block rendering serves offline renders.
#include "audio/stream.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "audio/mixer.h"
#include "module/file_callbacks.h"
#include "platform/win32.h"
#include "player/channel.h"
#include "player/player.h"


namespace {

RingGeometry geometry = ring_geometry(OUTPUT_RATE);
Song* current_song = nullptr;
HWAVEOUT wave_out = nullptr;
WAVEHDR wave_header;
int16_t* pcm_ring = nullptr;
void* mix_allocation = nullptr;  // what is released; mix_buffer is its first 16-byte boundary
float* mix_buffer = nullptr;
int32_t write_block = 0;
HANDLE feeder = nullptr;
PlayPosition play_position;
bool offline_active = false;

std::atomic<int32_t> stop_requested{0};
std::atomic<int32_t> fill_busy{0};
std::atomic<int32_t> feeder_finished{1};

// Renders block write_block of current_song: ticks fall on exact frames, the mixer fills
// the frames between them, then the block becomes 16-bit PCM.
void fill_block() {
    Song* song = current_song;
    const int32_t frames = geometry.block_frames;
    const int32_t first = write_block * frames;
    float* mix = mix_buffer + 2 * first;
    int32_t done = 0;
    int32_t left = song->tick_frames_left;
    if (left < 0) left = 0;  // deliberate: a negative count starts a tick at once
    while (done < frames) {
        if (left == 0) {
            if (song->tick_callback) song->tick_callback(song);
            left = song->frames_per_tick;
            if (left < 1) left = 1;  // deliberate: a tick of no frames would never end the block
        }
        int32_t n = left < frames - done ? left : frames - done;
        // The pieces cover the block, each rendered over the previous block's values: no clearing.
        mix_voices_over(mix + 2 * done, n);
        done += n;
        left -= n;
    }
    song->tick_frames_left = left;
    convert_mix(pcm_ring + 2 * first, mix, frames);
    write_block += 1;
    if (write_block == geometry.num_blocks) write_block = 0;
}

DWORD WINAPI feeder_thread(LPVOID) {
    feeder_finished = 0;
    while (!stop_requested) {
        MMTIME time;
        time.wType = TIME_BYTES;
        time.u.cb = 0;
        waveOutGetPosition(wave_out, &time, sizeof(time));
        const int32_t playing = block_at_play_position(&play_position, time.u.cb, geometry);
        while (write_block != playing) {
            fill_busy = 1;
            fill_block();
            fill_busy = 0;
        }
        Sleep(5);
    }
    feeder_finished = 1;
    return 0;
}

// Geometry, ramp settings, voices, channels and the song's playback fields for a fresh start.
void prepare_playback(Song* song) {
    geometry = ring_geometry(OUTPUT_RATE);
    volume_ramp_frames = geometry.ramp_frames;
    volume_ramp_inverse = geometry.ramp_inverse;
    reset_song_playback(song);
    current_song = song;
}

bool allocate_pcm_ring() {
    pcm_ring = (int16_t*)std::calloc((size_t)geometry.pcm_bytes, 1);
    return pcm_ring != nullptr;
}

bool allocate_mix_buffer() {
    mix_allocation = std::calloc((size_t)geometry.mix_allocation, 1);
    if (mix_allocation == nullptr) return false;
    uintptr_t address = ((uintptr_t)mix_allocation + 15) & ~(uintptr_t)15;
    mix_buffer = (float*)address;
    return true;
}

void prefill_ring() {
    do {
        fill_block();
    } while (write_block != 0);
}

// Ends the feeder, releases the buffers and closes the device, whatever of it exists.
void stop_stream() {
    stop_requested = 1;
    while (fill_busy) {
    }
    if (feeder != nullptr) {
        while (!feeder_finished) Sleep(10);
        CloseHandle(feeder);
        feeder = nullptr;
    }
    std::free(mix_allocation);
    mix_allocation = nullptr;
    mix_buffer = nullptr;
    if (wave_out != nullptr) {
        waveOutReset(wave_out);
        if (pcm_ring != nullptr) {
            waveOutUnprepareHeader(wave_out, &wave_header, sizeof(wave_header));
            std::free(pcm_ring);
            pcm_ring = nullptr;
        }
        waveOutClose(wave_out);
        wave_out = nullptr;
    }
    std::free(pcm_ring);  // an offline render's ring, never given to a device
    pcm_ring = nullptr;
    offline_active = false;
    current_song = nullptr;
    write_block = 0;
}

}  // namespace

RingGeometry ring_geometry(int32_t rate) {
    RingGeometry g;
    g.block_frames = ((int32_t)((int64_t)rate * 20 / 1000) + 3) / 4 * 4;
    g.ring_frames = (BUFFER_MS / 20) * g.block_frames * 2;
    g.num_blocks = g.ring_frames / g.block_frames;
    g.ramp_frames = (int32_t)((int64_t)rate * 128 / 44100);
    g.ramp_inverse = 1.0f / (float)g.ramp_frames;
    g.pcm_bytes = g.ring_frames * 4;
    g.mix_allocation = g.ring_frames * 8 + 256;
    return g;
}

void begin_play_position(PlayPosition* pp, uint32_t bytes) {
    pp->last_bytes = bytes;
    pp->ring_bytes = 0;
}

int32_t block_at_play_position(PlayPosition* pp, uint32_t bytes, const RingGeometry& g) {
    // The unsigned 32-bit difference stays right when the device count wraps at 2^32.
    const uint32_t advanced = bytes - pp->last_bytes;
    pp->last_bytes = bytes;
    const uint64_t ring = (uint64_t)g.ring_frames * 4;
    pp->ring_bytes = (pp->ring_bytes + advanced) % ring;
    return (int32_t)((pp->ring_bytes / 4) / (uint64_t)g.block_frames);
}

bool start_song(Song* song) {
    if (song == nullptr) return false;
    stop_song(song);
    if (!file_callbacks_installed()) return false;
    prepare_playback(song);

    WAVEFORMATEX format;
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = OUTPUT_RATE;
    format.nAvgBytesPerSec = OUTPUT_RATE * 4;
    format.nBlockAlign = 4;
    format.wBitsPerSample = 16;
    format.cbSize = 0;
    if (waveOutOpen(&wave_out, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
        wave_out = nullptr;
        return false;
    }
    if (!allocate_pcm_ring()) {
        stop_stream();
        return false;
    }
    std::memset(&wave_header, 0, sizeof(wave_header));
    wave_header.lpData = (LPSTR)pcm_ring;
    wave_header.dwBufferLength = (DWORD)geometry.pcm_bytes;
    wave_header.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
    wave_header.dwLoops = 0xFFFFFFFFu;
    waveOutPrepareHeader(wave_out, &wave_header, sizeof(wave_header));
    if (!allocate_mix_buffer()) {
        stop_stream();
        return false;
    }
    prefill_ring();

    // The count before the write stands for ring frame 0 (0 on a fresh device).
    MMTIME time;
    time.wType = TIME_BYTES;
    time.u.cb = 0;
    waveOutGetPosition(wave_out, &time, sizeof(time));
    begin_play_position(&play_position, time.u.cb);
    waveOutWrite(wave_out, &wave_header, sizeof(wave_header));

    stop_requested = 0;
    // Cleared here, not only in the thread: a stop right after this start must wait for
    // this thread, not take the flag left by the previous one.
    feeder_finished = 0;
    feeder = CreateThread(nullptr, 0, feeder_thread, nullptr, 0, nullptr);
    if (feeder == nullptr) {
        feeder_finished = 1;
        stop_stream();
        return false;
    }
    SetThreadPriority(feeder, THREAD_PRIORITY_TIME_CRITICAL);
    return true;
}

bool stop_song(Song* song) {
    if (song == nullptr) return false;
    stop_stream();
    return true;
}

bool block_fill_busy() { return fill_busy != 0; }

bool begin_offline_render(Song* song) {
    if (song == nullptr) return false;
    stop_stream();
    prepare_playback(song);
    if (!allocate_pcm_ring() || !allocate_mix_buffer()) {
        stop_stream();
        return false;
    }
    offline_active = true;
    return true;
}

const int16_t* render_next_block() {
    if (!offline_active) return nullptr;
    const int32_t block = write_block;
    fill_block();
    return pcm_ring + 2 * block * geometry.block_frames;
}

int32_t block_frames() { return geometry.block_frames; }

void end_offline_render() {
    if (offline_active) stop_stream();
}
