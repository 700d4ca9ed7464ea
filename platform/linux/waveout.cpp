// Win32 wave-out over SDL2 audio: one device, one looping header played from SDL's
// callback, the play position as a 32-bit count of the bytes the callback has consumed.
//
// Closing an SDL device waits for its audio thread to finish a buffer (about a quarter of a
// second with 4096-frame buffers), which would freeze the window thread on M and on exit. So
// waveOutClose only pauses the device and keeps it; the next waveOutOpen of the same format
// takes it back at once. A kept device plays SDL's silence and never calls back; it is really
// closed when the process ends, after the window has gone.
#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/linux/quit_requests.h"
#include "platform/linux/wave_header_play.h"
#include "platform/linux/waveout_test.h"
#include "platform/win32.h"

struct PlatformWaveOut {
    SDL_AudioDeviceID device;  // open SDL device
    WAVEFORMATEX format;       // format it was opened with, to match a later open
    WaveHeaderPlay play;       // the header being played; guarded by the device lock
};

namespace {

std::atomic<uint32_t> initial_position{0};
PlatformWaveOut* kept_device = nullptr;  // closed by the application, still open in SDL

void SDLCALL play_callback(void* userdata, Uint8* stream, int len) {
    PlatformWaveOut* w = (PlatformWaveOut*)userdata;
    // Pairs with the read-modify-write in waveOutGetPosition: whatever the application wrote
    // into the looping buffer before its last position query is visible here, as it would be
    // to a device reading the memory.
    (void)w->play.position.load(std::memory_order_acquire);
    if (len > 0) wave_play_copy(&w->play, stream, (uint32_t)len);
}

bool same_format(const WAVEFORMATEX& a, const WAVEFORMATEX& b) {
    return a.nChannels == b.nChannels && a.nSamplesPerSec == b.nSamplesPerSec &&
           a.wBitsPerSample == b.wBitsPerSample;
}

// A new SDL device for the format, paused; null when SDL cannot open one.
PlatformWaveOut* open_sdl_device(const WAVEFORMATEX* format) {
    quit_requests_configure_sdl();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    PlatformWaveOut* w = new (std::nothrow) PlatformWaveOut;
    if (w == nullptr) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    w->format = *format;
    wave_play_open(&w->play, format, 0);

    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = (int)format->nSamplesPerSec;
    want.format = format->wBitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    want.channels = (Uint8)format->nChannels;
    // 4096 frames (about 93 ms) per callback: small buffers left SDL's audio thread short of data
    // on a loaded machine, heard as dropouts; the ring ahead of the device holds two seconds.
    want.samples = 4096;
    want.callback = play_callback;
    want.userdata = w;
    SDL_AudioSpec have;
    // No changes allowed: SDL converts to whatever the hardware takes.
    w->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (w->device == 0) {
        delete w;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return w;
}

// Really closes the SDL device; waits for SDL's audio thread.
void close_sdl_device(PlatformWaveOut* w) {
    SDL_CloseAudioDevice(w->device);
    delete w;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace

void waveout_set_initial_position(uint32_t bytes) { initial_position = bytes; }

void waveout_close_kept_device() {
    if (kept_device == nullptr) return;
    close_sdl_device(kept_device);
    kept_device = nullptr;
}

MMRESULT waveOutOpen(HWAVEOUT* device, UINT deviceId, const WAVEFORMATEX* format, uintptr_t,
                     uintptr_t, DWORD flags) {
    MMRESULT checked = wave_open_check(device, deviceId, format, flags);
    if (checked != MMSYSERR_NOERROR) return checked;

    PlatformWaveOut* w = nullptr;
    if (kept_device != nullptr && same_format(kept_device->format, *format)) {
        w = kept_device;
        kept_device = nullptr;
    } else {
        w = open_sdl_device(format);
        if (w == nullptr) return MMSYSERR_BADDEVICEID;
    }
    // Paused, so SDL does not call back; the lock orders these writes before the first call.
    SDL_LockAudioDevice(w->device);
    wave_play_open(&w->play, format, initial_position.load());
    SDL_UnlockAudioDevice(w->device);
    SDL_PauseAudioDevice(w->device, 0);
    *device = w;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutWrite(HWAVEOUT device, LPWAVEHDR header, UINT size) {
    MMRESULT checked = wave_write_check(device, header, size);
    if (checked != MMSYSERR_NOERROR) return checked;
    SDL_LockAudioDevice(device->device);
    bool started = wave_play_start(&device->play, header);
    SDL_UnlockAudioDevice(device->device);
    return started ? MMSYSERR_NOERROR : MMSYSERR_ERROR;  // one header at a time
}

MMRESULT waveOutGetPosition(HWAVEOUT device, LPMMTIME time, UINT size) {
    MMRESULT checked = wave_position_check(device, time, size);
    if (checked != MMSYSERR_NOERROR) return checked;
    // Bytes are the one format kept; other requests get bytes, as Windows does for
    // formats a device does not support.
    time->wType = TIME_BYTES;
    time->u.cb = device->play.position.fetch_add(0, std::memory_order_acq_rel);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutReset(HWAVEOUT device) {
    if (device == nullptr) return MMSYSERR_INVALHANDLE;
    SDL_LockAudioDevice(device->device);
    wave_play_reset(&device->play);
    SDL_UnlockAudioDevice(device->device);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT device, LPWAVEHDR header, UINT size) {
    MMRESULT checked = wave_header_check(device, header, size);
    if (checked != MMSYSERR_NOERROR) return checked;
    SDL_LockAudioDevice(device->device);
    bool playing = device->play.header == header;
    SDL_UnlockAudioDevice(device->device);
    if (playing) return MMSYSERR_ERROR;  // still playing: reset first
    header->dwFlags &= ~(DWORD)WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutClose(HWAVEOUT device) {
    if (device == nullptr) return MMSYSERR_INVALHANDLE;
    // From here on the callback never touches the application's buffer again.
    SDL_LockAudioDevice(device->device);
    wave_play_finish(&device->play);
    SDL_UnlockAudioDevice(device->device);
    SDL_PauseAudioDevice(device->device, 1);
    if (kept_device == nullptr) {
        static bool closeAtExit = std::atexit(waveout_close_kept_device) == 0;
        (void)closeAtExit;
        kept_device = device;
    } else {
        close_sdl_device(device);  // one kept device is enough for the next open
    }
    return MMSYSERR_NOERROR;
}
