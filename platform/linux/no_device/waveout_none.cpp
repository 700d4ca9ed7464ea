// Wave-out for programs that never play sound (the offline renderer): no device can be opened,
// so nothing else is ever handed a device. Linking this instead of the SDL wave-out keeps SDL,
// and the libraries it pulls in, out of such a program's start-up.
#include "platform/win32.h"

MMRESULT waveOutOpen(HWAVEOUT* device, UINT, const WAVEFORMATEX*, uintptr_t, uintptr_t, DWORD) {
    if (device == nullptr) return MMSYSERR_INVALPARAM;
    *device = nullptr;
    return MMSYSERR_NODRIVER;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT, LPWAVEHDR, UINT) { return MMSYSERR_INVALHANDLE; }
MMRESULT waveOutWrite(HWAVEOUT, LPWAVEHDR, UINT) { return MMSYSERR_INVALHANDLE; }
MMRESULT waveOutGetPosition(HWAVEOUT, LPMMTIME, UINT) { return MMSYSERR_INVALHANDLE; }
MMRESULT waveOutReset(HWAVEOUT) { return MMSYSERR_INVALHANDLE; }
MMRESULT waveOutUnprepareHeader(HWAVEOUT, LPWAVEHDR, UINT) { return MMSYSERR_INVALHANDLE; }
MMRESULT waveOutClose(HWAVEOUT) { return MMSYSERR_INVALHANDLE; }
