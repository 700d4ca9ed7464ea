// Opens the wave mapper with the intro's format (44100 Hz, 16-bit stereo PCM) and closes it again,
// so a run can tell whether the intro had a sound device. Prints the result; exit code 0 when
// the device opened, 1 when it did not.
#include <cstdio>

#include "platform/win32.h"

int main() {
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = 44100;
    format.nAvgBytesPerSec = 44100 * 4;
    format.nBlockAlign = 4;
    format.wBitsPerSample = 16;
    format.cbSize = 0;
    HWAVEOUT device = nullptr;
    const MMRESULT result = waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL);
    if (result != MMSYSERR_NOERROR) {
        std::printf("waveOutOpen failed with %u (%u devices)\n", (unsigned)result, (unsigned)waveOutGetNumDevs());
        return 1;
    }
    waveOutClose(device);
    std::printf("waveOutOpen succeeded (%u devices)\n", (unsigned)waveOutGetNumDevs());
    return 0;
}
