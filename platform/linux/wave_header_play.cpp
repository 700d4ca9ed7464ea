// The device-independent half of wave-out, and waveOutPrepareHeader, which is all of that half.
#include "platform/linux/wave_header_play.h"

#include <cstring>

namespace {

// Only what the copy loop plays: PCM, 1 or 2 channels, 8 or 16 bits, and a block align equal to
// one frame's bytes, e.g. 2 channels of 16 bits need nBlockAlign 4.
bool valid_format(const WAVEFORMATEX* f) {
    if (f == nullptr || f->wFormatTag != WAVE_FORMAT_PCM) return false;
    if (f->nChannels < 1 || f->nChannels > 2) return false;
    if (f->wBitsPerSample != 8 && f->wBitsPerSample != 16) return false;
    if (f->nSamplesPerSec < 1000 || f->nSamplesPerSec > 384000) return false;
    return f->nBlockAlign == f->nChannels * f->wBitsPerSample / 8;
}

}  // namespace

MMRESULT wave_open_check(HWAVEOUT* device, UINT deviceId, const WAVEFORMATEX* format, DWORD flags) {
    if (device == nullptr) return MMSYSERR_INVALPARAM;
    *device = nullptr;
    if (deviceId != WAVE_MAPPER && deviceId != 0) return MMSYSERR_BADDEVICEID;
    if (flags != CALLBACK_NULL || !valid_format(format)) return MMSYSERR_INVALPARAM;
    return MMSYSERR_NOERROR;
}

void wave_play_open(WaveHeaderPlay* play, const WAVEFORMATEX* format, uint32_t position) {
    play->header = nullptr;
    play->offset = 0;
    play->plays_left = 0;
    play->position = position;
    // The midpoint of the sample range: unsigned 8-bit samples centre on 0x80, signed 16-bit on 0.
    play->silence = format->wBitsPerSample == 8 ? 0x80 : 0;
}

MMRESULT wave_header_check(HWAVEOUT device, LPWAVEHDR header, UINT size) {
    if (device == nullptr) return MMSYSERR_INVALHANDLE;
    if (header == nullptr || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
    return MMSYSERR_NOERROR;
}

MMRESULT wave_write_check(HWAVEOUT device, LPWAVEHDR header, UINT size) {
    MMRESULT result = wave_header_check(device, header, size);
    if (result != MMSYSERR_NOERROR) return result;
    return (header->dwFlags & WHDR_PREPARED) ? MMSYSERR_NOERROR : MMSYSERR_ERROR;
}

MMRESULT wave_position_check(HWAVEOUT device, LPMMTIME time, UINT size) {
    if (device == nullptr) return MMSYSERR_INVALHANDLE;
    if (time == nullptr || size < sizeof(MMTIME)) return MMSYSERR_INVALPARAM;
    return MMSYSERR_NOERROR;
}

bool wave_play_start(WaveHeaderPlay* play, WAVEHDR* header) {
    if (play->header != nullptr) return false;
    header->dwFlags &= ~(DWORD)WHDR_DONE;
    // Both loop flags must be on this one header. dwLoops 3 gives three passes, 0 gives one,
    // 0xFFFFFFFF gives plays_left 0, which wave_play_copy never counts down.
    bool looping = (header->dwFlags & (WHDR_BEGINLOOP | WHDR_ENDLOOP)) == (WHDR_BEGINLOOP | WHDR_ENDLOOP);
    if (!looping)
        play->plays_left = 1;
    else if (header->dwLoops == 0xFFFFFFFFu)
        play->plays_left = 0;
    else
        play->plays_left = header->dwLoops == 0 ? 1 : header->dwLoops;
    play->offset = 0;
    play->header = header;
    return true;
}

void wave_play_finish(WaveHeaderPlay* play) {
    // Clearing header is what lets wave_play_start accept the next header.
    if (play->header != nullptr) {
        play->header->dwFlags |= WHDR_DONE;
        play->header = nullptr;
    }
    play->offset = 0;
}

void wave_play_reset(WaveHeaderPlay* play) {
    wave_play_finish(play);
    play->position = 0;
}

uint32_t wave_play_copy(WaveHeaderPlay* play, uint8_t* out, uint32_t len) {
    uint32_t taken = 0;
    while (len > 0) {
        WAVEHDR* h = play->header;
        // A header with no data is finished at once rather than looping on zero bytes; the rest of
        // out becomes silence.
        if (h == nullptr || h->dwBufferLength == 0 || h->lpData == nullptr) {
            wave_play_finish(play);
            std::memset(out, play->silence, len);
            break;
        }
        // Example: a 1000-byte header at offset 900 that loops for ever, asked for 300 bytes,
        // copies 100, rewinds to 0, copies 200 more and ends at offset 200 with position up by
        // 300.
        uint32_t available = h->dwBufferLength - play->offset;
        uint32_t n = len < available ? len : available;
        std::memcpy(out, h->lpData + play->offset, n);
        out += n;
        len -= n;
        taken += n;
        play->offset += n;
        play->position.fetch_add(n);
        if (play->offset == h->dwBufferLength) {
            play->offset = 0;
            // With plays_left 0 a pass only rewinds; otherwise each full pass counts down and the
            // last one marks the header done.
            if (play->plays_left != 0 && --play->plays_left == 0) wave_play_finish(play);
        }
    }
    return taken;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT device, LPWAVEHDR header, UINT size) {
    MMRESULT result = wave_header_check(device, header, size);
    if (result != MMSYSERR_NOERROR) return result;
    // wave_write_check needs PREPARED, so each header must pass here before waveOutWrite; a header
    // without data is refused.
    if (header->lpData == nullptr) return MMSYSERR_INVALPARAM;
    header->dwFlags |= WHDR_PREPARED;
    header->dwFlags &= ~(DWORD)WHDR_DONE;
    return MMSYSERR_NOERROR;
}
