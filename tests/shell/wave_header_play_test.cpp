// The wave-out half both Linux devices share: which calls are refused, and how a written header
// plays through its loops into silence.
#include <gtest/gtest.h>

#include <vector>

#include "platform/linux/wave_header_play.h"

namespace {

// The fields follow WAVEFORMATEX order: PCM, 2 channels, 44100 Hz, 4 bytes per frame times 44100
// bytes per second, block of 4, 16 bits.
const WAVEFORMATEX STEREO16{WAVE_FORMAT_PCM, 2, 44100, 44100 * 4, 4, 16, 0};
char some_device;  // the checks only look at whether a handle is null
// A non-null handle that only points at a char; the checks compare it against null and nothing
// more.
const HWAVEOUT OPEN = reinterpret_cast<HWAVEOUT>(&some_device);

TEST(WaveHeaderPlay, BadArgumentsGetTheirOwnCodes) {
    struct Open {
        const char* what;
        UINT id;
        DWORD flags;
        WAVEFORMATEX format;
        MMRESULT expected;
    };
    // The accepted opens are WAVE_MAPPER or device 0, CALLBACK_NULL, PCM with one or two channels
    // of 8 or 16 bits, and a block that matches them. Each other row changes one of these and is
    // refused.
    const Open opens[] = {
        {"16-bit stereo on the mapper", WAVE_MAPPER, CALLBACK_NULL, STEREO16, MMSYSERR_NOERROR},
        {"8-bit mono on device 0", 0, CALLBACK_NULL, {WAVE_FORMAT_PCM, 1, 8000, 8000, 1, 8, 0}, MMSYSERR_NOERROR},
        {"device 1", 1, CALLBACK_NULL, STEREO16, MMSYSERR_BADDEVICEID},
        {"a callback", WAVE_MAPPER, 0x00030000L, STEREO16, MMSYSERR_INVALPARAM},
        {"not PCM", WAVE_MAPPER, CALLBACK_NULL, {3, 2, 44100, 44100 * 8, 8, 32, 0}, MMSYSERR_INVALPARAM},
        {"three channels", WAVE_MAPPER, CALLBACK_NULL, {WAVE_FORMAT_PCM, 3, 44100, 44100 * 6, 6, 16, 0}, MMSYSERR_INVALPARAM},
        {"24-bit", WAVE_MAPPER, CALLBACK_NULL, {WAVE_FORMAT_PCM, 2, 44100, 44100 * 6, 6, 24, 0}, MMSYSERR_INVALPARAM},
        {"999 Hz", WAVE_MAPPER, CALLBACK_NULL, {WAVE_FORMAT_PCM, 2, 999, 999 * 4, 4, 16, 0}, MMSYSERR_INVALPARAM},
        {"block of 2 for 16-bit stereo", WAVE_MAPPER, CALLBACK_NULL, {WAVE_FORMAT_PCM, 2, 44100, 44100 * 4, 2, 16, 0}, MMSYSERR_INVALPARAM},
    };
    for (const Open& o : opens) {
        // The handle starts non-null, so the null check below shows that the check clears it in
        // every case, success included.
        HWAVEOUT device = OPEN;
        EXPECT_EQ(wave_open_check(&device, o.id, &o.format, o.flags), o.expected) << o.what;
        EXPECT_EQ(device, nullptr) << o.what;
    }
    EXPECT_EQ(wave_open_check(nullptr, WAVE_MAPPER, &STEREO16, CALLBACK_NULL), (MMRESULT)MMSYSERR_INVALPARAM);
    HWAVEOUT device = nullptr;
    EXPECT_EQ(wave_open_check(&device, WAVE_MAPPER, nullptr, CALLBACK_NULL), (MMRESULT)MMSYSERR_INVALPARAM);

    // Header calls: no device, no header or a short one, no data, not prepared.
    char data[4] = {};
    WAVEHDR header{};
    // A null device is reported as MMSYSERR_INVALHANDLE before the header is looked at. A null
    // lpData, or a size one byte short, gives MMSYSERR_INVALPARAM.
    EXPECT_EQ(waveOutPrepareHeader(nullptr, &header, sizeof header), (MMRESULT)MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveOutPrepareHeader(OPEN, &header, sizeof header), (MMRESULT)MMSYSERR_INVALPARAM) << "no data";
    header.lpData = data;
    // WHDR_DONE is set on purpose: after a successful prepare the flags are exactly WHDR_PREPARED,
    // so the done flag has been cleared.
    header.dwFlags = WHDR_DONE;
    EXPECT_EQ(waveOutPrepareHeader(OPEN, &header, sizeof header - 1), (MMRESULT)MMSYSERR_INVALPARAM);
    // Writing an unprepared header returns MMSYSERR_ERROR, not the parameter code.
    EXPECT_EQ(wave_write_check(OPEN, &header, sizeof header), (MMRESULT)MMSYSERR_ERROR) << "not prepared";
    EXPECT_EQ(waveOutPrepareHeader(OPEN, &header, sizeof header), (MMRESULT)MMSYSERR_NOERROR);
    EXPECT_EQ(header.dwFlags, (DWORD)WHDR_PREPARED);
    EXPECT_EQ(wave_write_check(OPEN, &header, sizeof header), (MMRESULT)MMSYSERR_NOERROR);
    EXPECT_EQ(wave_write_check(OPEN, nullptr, sizeof header), (MMRESULT)MMSYSERR_INVALPARAM);
    EXPECT_EQ(wave_header_check(nullptr, &header, sizeof header), (MMRESULT)MMSYSERR_INVALHANDLE);
    MMTIME time{};
    // An MMTIME size one byte short is refused like a short header.
    EXPECT_EQ(wave_position_check(OPEN, &time, sizeof time - 1), (MMRESULT)MMSYSERR_INVALPARAM);
    EXPECT_EQ(wave_position_check(nullptr, &time, sizeof time), (MMRESULT)MMSYSERR_INVALHANDLE);
}

// A 4-byte header plays for its passes, then the device plays the format's silence.
TEST(WaveHeaderPlay, AHeaderPlaysItsPassesThenSilence) {
    struct Case {
        const char* what;
        DWORD flags;
        DWORD loops;
        // Otherwise it is the number of times all 4 bytes are heard before silence.
        uint32_t passes;  // 0: still playing after the bytes asked for
    };
    const Case cases[] = {
        {"no loop flags play once", 0, 5, 1},
        {"only the begin flag plays once", WHDR_BEGINLOOP, 5, 1},
        {"a loop of 0 plays once", WHDR_BEGINLOOP | WHDR_ENDLOOP, 0, 1},
        {"a loop of 3 plays thrice", WHDR_BEGINLOOP | WHDR_ENDLOOP, 3, 3},
        {"0xFFFFFFFF loops for ever", WHDR_BEGINLOOP | WHDR_ENDLOOP, 0xFFFFFFFFu, 0},
    };
    const WAVEFORMATEX mono8{WAVE_FORMAT_PCM, 1, 8000, 8000, 1, 8, 0};
    for (const Case& c : cases) {
        char data[4] = {1, 2, 3, 4};
        WAVEHDR header{};
        header.lpData = data;
        header.dwBufferLength = sizeof data;
        // The header is marked prepared and done, as waveOutPrepareHeader and a finished play
        // would leave it; start must clear WHDR_DONE.
        header.dwFlags = c.flags | WHDR_PREPARED | WHDR_DONE;
        header.dwLoops = c.loops;
        WaveHeaderPlay play;
        // The position starts 2 below 2^32, so the count below must wrap past zero.
        wave_play_open(&play, &mono8, 0xFFFFFFFEu);
        ASSERT_TRUE(wave_play_start(&play, &header)) << c.what;
        EXPECT_FALSE(header.dwFlags & WHDR_DONE) << c.what;
        WAVEHDR other = header;
        // A second header is refused while the first is still attached.
        EXPECT_FALSE(wave_play_start(&play, &other)) << c.what << ": one header at a time";

        // Asked in pieces that end inside a pass, so the offset carries across calls.
        std::vector<uint8_t> out(4 * 5);
        // 6 bytes end 2 bytes into the second pass, so the second call must resume from offset 2
        // of the data.
        uint32_t taken = wave_play_copy(&play, out.data(), 6);
        taken += wave_play_copy(&play, out.data() + 6, (uint32_t)out.size() - 6);
        // Example: a loop of 3 gives 12 bytes of 1,2,3,4 repeated, and the remaining 8 of the 20
        // bytes are 0x80, the silence of unsigned 8-bit PCM. The endless loop fills all 20.
        uint32_t heard = c.passes == 0 ? (uint32_t)out.size() : 4 * c.passes;
        EXPECT_EQ(taken, heard) << c.what;
        for (uint32_t i = 0; i < out.size(); i++)
            EXPECT_EQ(out[i], i < heard ? data[i % 4] : 0x80) << c.what << ", byte " << i;
        // With 12 bytes heard, 0xFFFFFFFE + 12 wraps to 10 in 32 bits.
        EXPECT_EQ(play.position.load(), 0xFFFFFFFEu + heard) << c.what << ": wraps at 2^32";
        // A header that finished is detached and marked done; the endless one stays attached and
        // not done.
        EXPECT_EQ(play.header == nullptr, c.passes != 0) << c.what;
        EXPECT_EQ((header.dwFlags & WHDR_DONE) != 0, c.passes != 0) << c.what;

        // Reset detaches even the endless header, marks it done and sets the position back to 0.
        wave_play_reset(&play);
        EXPECT_EQ(play.header, nullptr) << c.what;
        EXPECT_TRUE(header.dwFlags & WHDR_DONE) << c.what;
        EXPECT_EQ(play.position.load(), 0u) << c.what;
    }
}

}  // namespace
