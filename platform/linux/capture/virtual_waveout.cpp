// Win32 wave-out driven by the capture's virtual clock instead of a sound card. The capture
// executable links this file in place of the SDL device: the same calls, the same looping
// header, but the position advances only in virtual_waveout_play, once per video frame.
#include "platform/linux/capture/virtual_waveout.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/win32.h"

struct PlatformWaveOut {
    WAVEHDR* header;       // header being played, or null
    uint32_t offset;       // next byte of the header's data to play
    uint32_t plays_left;   // passes of a looping header still to play; 0 = for ever
    uint32_t position;     // bytes played since open or reset, wraps at 2^32
    uint8_t silence;       // silence byte of the format
    uint64_t played;       // bytes played since the header was written, never wraps
    uint64_t seen;         // `played` at the feeder's latest position query
    uint64_t refilled;     // `played` up to which the feeder has rewritten the ring behind it
};

namespace {

// One device at a time, as the intro opens it; guarded by `lock`.
std::mutex lock;
std::condition_variable queried;
PlatformWaveOut* open_device = nullptr;

void finish_header(PlatformWaveOut* w) {
    if (w->header != nullptr) {
        w->header->dwFlags |= WHDR_DONE;
        w->header = nullptr;
    }
    w->offset = 0;
}

// Copies up to `len` bytes from the playing header, following its loops; silence after it ends.
void play_from_header(PlatformWaveOut* w, uint8_t* out, uint32_t len) {
    while (len > 0) {
        WAVEHDR* h = w->header;
        if (h == nullptr || h->dwBufferLength == 0 || h->lpData == nullptr) {
            finish_header(w);
            std::memset(out, w->silence, len);
            return;
        }
        uint32_t available = h->dwBufferLength - w->offset;
        uint32_t n = len < available ? len : available;
        std::memcpy(out, h->lpData + w->offset, n);
        out += n;
        len -= n;
        w->offset += n;
        w->position += n;
        w->played += n;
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

}  // namespace

bool virtual_waveout_play(uint8_t* out, uint32_t bytes, int waitMs) {
    std::unique_lock<std::mutex> held(lock);
    PlatformWaveOut* w = open_device;
    if (w == nullptr || w->header == nullptr) {
        std::memset(out, w != nullptr ? w->silence : 0, bytes);
        return true;
    }
    // The bytes to play must have been rewritten in this pass of the ring: the feeder may lag
    // behind the position, but by less than half the ring (blocks are far smaller). Any lag
    // within that gives the same bytes, so the result does not depend on thread timing.
    const uint64_t halfRing = w->header->dwBufferLength / 2;
    bool answered = queried.wait_for(held, std::chrono::milliseconds(waitMs), [w, bytes, halfRing] {
        return open_device != w || w->header == nullptr || w->played + bytes <= w->refilled + halfRing;
    });
    if (!answered || open_device != w) {
        std::memset(out, 0, bytes);
        return false;
    }
    play_from_header(w, out, bytes);
    return true;
}

MMRESULT waveOutOpen(HWAVEOUT* device, UINT deviceId, const WAVEFORMATEX* format, uintptr_t,
                     uintptr_t, DWORD flags) {
    if (device == nullptr) return MMSYSERR_INVALPARAM;
    *device = nullptr;
    if (deviceId != WAVE_MAPPER && deviceId != 0) return MMSYSERR_BADDEVICEID;
    if (flags != CALLBACK_NULL || !valid_format(format)) return MMSYSERR_INVALPARAM;
    std::lock_guard<std::mutex> held(lock);
    if (open_device != nullptr) return MMSYSERR_ERROR;  // one device at a time
    PlatformWaveOut* w = new (std::nothrow) PlatformWaveOut{};
    if (w == nullptr) return MMSYSERR_ERROR;
    w->silence = format->wBitsPerSample == 8 ? 0x80 : 0;
    open_device = w;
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
    std::lock_guard<std::mutex> held(lock);
    if (device->header != nullptr) return MMSYSERR_ERROR;  // one header at a time
    header->dwFlags &= ~(DWORD)WHDR_DONE;
    bool looping = (header->dwFlags & (WHDR_BEGINLOOP | WHDR_ENDLOOP)) == (WHDR_BEGINLOOP | WHDR_ENDLOOP);
    if (!looping)
        device->plays_left = 1;
    else if (header->dwLoops == 0xFFFFFFFFu)
        device->plays_left = 0;
    else
        device->plays_left = header->dwLoops == 0 ? 1 : header->dwLoops;
    device->offset = 0;
    device->header = header;
    // The whole ring was rendered before the write.
    device->seen = device->played;
    device->refilled = device->played;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetPosition(HWAVEOUT device, LPMMTIME time, UINT size) {
    if (device == nullptr) return MMSYSERR_INVALHANDLE;
    if (time == nullptr || size < sizeof(MMTIME)) return MMSYSERR_INVALPARAM;
    std::lock_guard<std::mutex> held(lock);
    time->wType = TIME_BYTES;
    time->u.cb = device->position;
    // Only the feeder asks while a header plays (the stream's own look comes before the write).
    // It looks, rewrites every block finished by then, sleeps and looks again: so at each look
    // the ring is rewritten up to the position of the look before.
    if (device->header != nullptr) {
        device->refilled = device->seen;
        device->seen = device->played;
        queried.notify_all();
    }
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutReset(HWAVEOUT device) {
    if (device == nullptr) return MMSYSERR_INVALHANDLE;
    std::lock_guard<std::mutex> held(lock);
    finish_header(device);
    device->position = 0;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT device, LPWAVEHDR header, UINT size) {
    if (device == nullptr) return MMSYSERR_INVALHANDLE;
    if (header == nullptr || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
    std::lock_guard<std::mutex> held(lock);
    if (device->header == header) return MMSYSERR_ERROR;  // still playing: reset first
    header->dwFlags &= ~(DWORD)WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutClose(HWAVEOUT device) {
    if (device == nullptr) return MMSYSERR_INVALHANDLE;
    std::lock_guard<std::mutex> held(lock);
    if (device == open_device) open_device = nullptr;
    delete device;
    queried.notify_all();
    return MMSYSERR_NOERROR;
}
