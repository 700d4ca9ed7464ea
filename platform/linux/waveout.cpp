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
#include <cstring>
#include <new>

#include "platform/linux/quit_requests.h"
#include "platform/linux/waveout_test.h"
#include "platform/win32.h"

struct PlatformWaveOut {
    SDL_AudioDeviceID device;        // open SDL device
    WAVEFORMATEX format;             // format it was opened with, to match a later open
    WAVEHDR* header;                 // header being played, or null; guarded by the device lock
    uint32_t offset;                 // next byte of the header's data to play
    uint32_t plays_left;             // passes of a looping header still to play; 0 = for ever
    std::atomic<uint32_t> position;  // bytes consumed since open or reset, wraps at 2^32
    uint8_t silence;                 // silence byte of the format
};

namespace {

std::atomic<uint32_t> initial_position{0};
PlatformWaveOut* kept_device = nullptr;  // closed by the application, still open in SDL

// The header is done: mark it and let the callback fill silence from now on.
void finish_header(PlatformWaveOut* w) {
    if (w->header != nullptr) {
        w->header->dwFlags |= WHDR_DONE;
        w->header = nullptr;
    }
    w->offset = 0;
}

void SDLCALL play_callback(void* userdata, Uint8* stream, int len) {
    PlatformWaveOut* w = (PlatformWaveOut*)userdata;
    // Pairs with the read-modify-write in waveOutGetPosition: whatever the application wrote
    // into the looping buffer before its last position query is visible here, as it would be
    // to a device reading the memory.
    (void)w->position.load(std::memory_order_acquire);
    while (len > 0) {
        WAVEHDR* h = w->header;
        if (h == nullptr || h->dwBufferLength == 0 || h->lpData == nullptr) {
            finish_header(w);
            std::memset(stream, w->silence, (size_t)len);
            return;
        }
        uint32_t available = h->dwBufferLength - w->offset;
        uint32_t n = (uint32_t)len < available ? (uint32_t)len : available;
        std::memcpy(stream, h->lpData + w->offset, n);
        stream += n;
        len -= (int)n;
        w->offset += n;
        w->position.fetch_add(n);
        if (w->offset == h->dwBufferLength) {
            w->offset = 0;
            if (w->plays_left != 0 && --w->plays_left == 0) finish_header(w);
        }
    }
}

bool valid_format(const WAVEFORMATEX* f) {
    if (f == nullptr || f->wFormatTag != WAVE_FORMAT_PCM) return false;
    if (f->nChannels < 1 || f->nChannels > 2) return false;
    if (f->wBitsPerSample != 8 && f->wBitsPerSample != 16) return false;
    if (f->nSamplesPerSec < 1000 || f->nSamplesPerSec > 384000) return false;
    return f->nBlockAlign == f->nChannels * f->wBitsPerSample / 8;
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
    w->header = nullptr;
    w->offset = 0;
    w->plays_left = 0;
    w->position = 0;
    w->silence = format->wBitsPerSample == 8 ? 0x80 : 0;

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
    if (device == nullptr) return MMSYSERR_INVALPARAM;
    *device = nullptr;
    if (deviceId != WAVE_MAPPER && deviceId != 0) return MMSYSERR_BADDEVICEID;
    if (flags != CALLBACK_NULL || !valid_format(format)) return MMSYSERR_INVALPARAM;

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
    w->header = nullptr;
    w->offset = 0;
    w->plays_left = 0;
    w->position = initial_position.load();
    SDL_UnlockAudioDevice(w->device);
    SDL_PauseAudioDevice(w->device, 0);
    *device = w;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT device, LPWAVEHDR header, UINT size) {
    if (device == nullptr) return MMSYSERR_INVALHANDLE;
    if (header == nullptr || size < sizeof(WAVEHDR) || header->lpData == nullptr)
        return MMSYSERR_INVALPARAM;
    header->dwFlags |= WHDR_PREPARED;
    header->dwFlags &= ~(DWORD)WHDR_DONE;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutWrite(HWAVEOUT device, LPWAVEHDR header, UINT size) {
    if (device == nullptr) return MMSYSERR_INVALHANDLE;
    if (header == nullptr || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
    if (!(header->dwFlags & WHDR_PREPARED)) return MMSYSERR_ERROR;
    MMRESULT result = MMSYSERR_NOERROR;
    SDL_LockAudioDevice(device->device);
    if (device->header != nullptr) {
        result = MMSYSERR_ERROR;  // one header at a time
    } else {
        header->dwFlags &= ~(DWORD)WHDR_DONE;
        bool looping = (header->dwFlags & (WHDR_BEGINLOOP | WHDR_ENDLOOP)) ==
                       (WHDR_BEGINLOOP | WHDR_ENDLOOP);
        if (!looping)
            device->plays_left = 1;
        else if (header->dwLoops == 0xFFFFFFFFu)
            device->plays_left = 0;
        else
            device->plays_left = header->dwLoops == 0 ? 1 : header->dwLoops;
        device->offset = 0;
        device->header = header;
    }
    SDL_UnlockAudioDevice(device->device);
    return result;
}

MMRESULT waveOutGetPosition(HWAVEOUT device, LPMMTIME time, UINT size) {
    if (device == nullptr) return MMSYSERR_INVALHANDLE;
    if (time == nullptr || size < sizeof(MMTIME)) return MMSYSERR_INVALPARAM;
    // Bytes are the one format kept; other requests get bytes, as Windows does for
    // formats a device does not support.
    time->wType = TIME_BYTES;
    time->u.cb = device->position.fetch_add(0, std::memory_order_acq_rel);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutReset(HWAVEOUT device) {
    if (device == nullptr) return MMSYSERR_INVALHANDLE;
    SDL_LockAudioDevice(device->device);
    finish_header(device);
    device->position = 0;
    SDL_UnlockAudioDevice(device->device);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT device, LPWAVEHDR header, UINT size) {
    if (device == nullptr) return MMSYSERR_INVALHANDLE;
    if (header == nullptr || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
    SDL_LockAudioDevice(device->device);
    bool playing = device->header == header;
    SDL_UnlockAudioDevice(device->device);
    if (playing) return MMSYSERR_ERROR;  // still playing: reset first
    header->dwFlags &= ~(DWORD)WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutClose(HWAVEOUT device) {
    if (device == nullptr) return MMSYSERR_INVALHANDLE;
    // From here on the callback never touches the application's buffer again.
    SDL_LockAudioDevice(device->device);
    finish_header(device);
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
