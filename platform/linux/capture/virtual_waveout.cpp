// Win32 wave-out driven by the capture's virtual clock instead of a sound card. The capture
// executable links this file in place of the SDL device: the same calls, the same looping
// header, but the position advances only in virtual_waveout_play, once per video frame.
#include "platform/linux/capture/virtual_waveout.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/linux/wave_header_play.h"
#include "platform/win32.h"

struct PlatformWaveOut {
    WaveHeaderPlay play;  // the header being played
    uint64_t played;      // bytes played since the header was written, never wraps
    uint64_t seen;        // `played` at the feeder's latest position query
    uint64_t refilled;    // `played` up to which the feeder has rewritten the ring behind it
};

namespace {

// One device at a time, as the intro opens it; guarded by `lock`.
std::mutex lock;
std::condition_variable queried;
PlatformWaveOut* open_device = nullptr;

}  // namespace

bool virtual_waveout_play(uint8_t* out, uint32_t bytes, int waitMs) {
    std::unique_lock<std::mutex> held(lock);
    PlatformWaveOut* w = open_device;
    if (w == nullptr || w->play.header == nullptr) {
        std::memset(out, w != nullptr ? w->play.silence : 0, bytes);
        return true;
    }
    // The bytes to play must have been rewritten in this pass of the ring: the feeder may lag
    // behind the position, but by less than half the ring (blocks are far smaller). Any lag
    // within that gives the same bytes, so the result does not depend on thread timing.
    const uint64_t halfRing = w->play.header->dwBufferLength / 2;
    bool answered = queried.wait_for(held, std::chrono::milliseconds(waitMs), [w, bytes, halfRing] {
        return open_device != w || w->play.header == nullptr || w->played + bytes <= w->refilled + halfRing;
    });
    if (!answered || open_device != w) {
        std::memset(out, 0, bytes);
        return false;
    }
    w->played += wave_play_copy(&w->play, out, bytes);
    return true;
}

MMRESULT waveOutOpen(HWAVEOUT* device, UINT deviceId, const WAVEFORMATEX* format, uintptr_t,
                     uintptr_t, DWORD flags) {
    MMRESULT checked = wave_open_check(device, deviceId, format, flags);
    if (checked != MMSYSERR_NOERROR) return checked;
    std::lock_guard<std::mutex> held(lock);
    if (open_device != nullptr) return MMSYSERR_ERROR;  // one device at a time
    PlatformWaveOut* w = new (std::nothrow) PlatformWaveOut{};
    if (w == nullptr) return MMSYSERR_ERROR;
    wave_play_open(&w->play, format, 0);
    open_device = w;
    *device = w;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutWrite(HWAVEOUT device, LPWAVEHDR header, UINT size) {
    MMRESULT checked = wave_write_check(device, header, size);
    if (checked != MMSYSERR_NOERROR) return checked;
    std::lock_guard<std::mutex> held(lock);
    if (!wave_play_start(&device->play, header)) return MMSYSERR_ERROR;  // one header at a time
    // The whole ring was rendered before the write.
    device->seen = device->played;
    device->refilled = device->played;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetPosition(HWAVEOUT device, LPMMTIME time, UINT size) {
    MMRESULT checked = wave_position_check(device, time, size);
    if (checked != MMSYSERR_NOERROR) return checked;
    std::lock_guard<std::mutex> held(lock);
    time->wType = TIME_BYTES;
    time->u.cb = device->play.position;
    // Only the feeder asks while a header plays (the stream's own look comes before the write).
    // It looks, rewrites every block finished by then, sleeps and looks again: so at each look
    // the ring is rewritten up to the position of the look before.
    if (device->play.header != nullptr) {
        device->refilled = device->seen;
        device->seen = device->played;
        queried.notify_all();
    }
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutReset(HWAVEOUT device) {
    if (device == nullptr) return MMSYSERR_INVALHANDLE;
    std::lock_guard<std::mutex> held(lock);
    wave_play_reset(&device->play);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT device, LPWAVEHDR header, UINT size) {
    MMRESULT checked = wave_header_check(device, header, size);
    if (checked != MMSYSERR_NOERROR) return checked;
    std::lock_guard<std::mutex> held(lock);
    if (device->play.header == header) return MMSYSERR_ERROR;  // still playing: reset first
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
