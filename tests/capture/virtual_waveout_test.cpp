// The capture's virtual wave-out device: on its own, and under the intro's output stream with its
// real feeder thread, where what it plays must be exactly the offline render.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "audio/stream.h"
#include "platform/linux/capture/virtual_waveout.h"
#include "platform/win32.h"
#include "tests/audio/test_songs.h"

namespace {

const uint32_t FRAME_BYTES = 735 * 4;  // one video frame of 16-bit stereo at 44100 Hz

std::vector<uint8_t> play(uint32_t bytes, bool* answered = nullptr, int waitMs = 10000) {
    std::vector<uint8_t> out(bytes, 0xEE);
    bool ok = virtual_waveout_play(out.data(), bytes, waitMs);
    if (answered != nullptr) *answered = ok;
    return out;
}

// Playing follows the looping header, and waits only when the bytes due were not rewritten in
// this pass of the ring: more than half a ring ahead of the feeder's last finished look.
TEST(VirtualWaveOut, PlaysTheLoopingHeaderWhereTheFeederHasRewrittenIt) {
    EXPECT_EQ(play(8), std::vector<uint8_t>(8, 0)) << "no device: silence";

    std::vector<char> ring(4000);
    for (size_t i = 0; i < ring.size(); i++) ring[i] = (char)(i * 7);
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 44100, 44100 * 4, 4, 16, 0};
    HWAVEOUT device = nullptr;
    ASSERT_EQ(waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    HWAVEOUT second = nullptr;
    EXPECT_NE(waveOutOpen(&second, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    EXPECT_EQ(play(8), std::vector<uint8_t>(8, 0)) << "open, nothing written: silence";

    WAVEHDR header{};
    header.lpData = ring.data();
    header.dwBufferLength = (DWORD)ring.size();
    header.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
    header.dwLoops = 0xFFFFFFFFu;
    ASSERT_EQ(waveOutPrepareHeader(device, &header, sizeof header), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(device, &header, sizeof header), MMSYSERR_NOERROR);

    // The ring was complete before the write: half of it plays without the feeder.
    bool answered = false;
    EXPECT_EQ(play(1500, &answered), std::vector<uint8_t>(ring.begin(), ring.begin() + 1500));
    EXPECT_TRUE(answered);
    play(500, &answered);
    EXPECT_TRUE(answered);
    std::vector<uint8_t> late = play(100, &answered, 30);
    EXPECT_FALSE(answered) << "the feeder has not rewritten these bytes";
    EXPECT_EQ(late, std::vector<uint8_t>(100, 0));

    // The feeder looks (at 2000), refills, looks again: everything up to 2000 is rewritten.
    MMTIME time{};
    ASSERT_EQ(waveOutGetPosition(device, &time, sizeof time), MMSYSERR_NOERROR);
    EXPECT_EQ(time.u.cb, 2000u);
    play(100, &answered, 30);
    EXPECT_FALSE(answered) << "one look does not finish a refill";
    waveOutGetPosition(device, &time, sizeof time);
    EXPECT_EQ(play(2000, &answered), std::vector<uint8_t>(ring.begin() + 2000, ring.end()));
    EXPECT_TRUE(answered);
    waveOutGetPosition(device, &time, sizeof time);
    waveOutGetPosition(device, &time, sizeof time);
    EXPECT_EQ(play(500, &answered), std::vector<uint8_t>(ring.begin(), ring.begin() + 500)) << "the header loops";
    EXPECT_TRUE(answered);

    EXPECT_EQ(waveOutReset(device), MMSYSERR_NOERROR);
    EXPECT_TRUE(header.dwFlags & WHDR_DONE);
    EXPECT_EQ(play(8), std::vector<uint8_t>(8, 0)) << "reset: silence";
    EXPECT_EQ(waveOutUnprepareHeader(device, &header, sizeof header), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
}

class VirtualStream : public ::testing::Test {
protected:
    void SetUp() override {
        test_songs::install_callbacks();
        song = test_songs::make_song(test_songs::varied_tick);
    }
    void TearDown() override { stop_song(&song); }

    // The song rendered offline from its start, `frames` video frames long.
    std::vector<uint8_t> offline(int frames) {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(begin_offline_render(&song));
        while (bytes.size() < (size_t)frames * FRAME_BYTES) {
            const uint8_t* block = (const uint8_t*)render_next_block();
            bytes.insert(bytes.end(), block, block + (size_t)block_frames() * 4);
        }
        end_offline_render();
        bytes.resize((size_t)frames * FRAME_BYTES);
        return bytes;
    }

    std::vector<uint8_t> played(int frames) {
        std::vector<uint8_t> bytes;
        for (int i = 0; i < frames; i++) {
            bool answered = false;
            std::vector<uint8_t> one = play(FRAME_BYTES, &answered);
            EXPECT_TRUE(answered) << "frame " << i;
            bytes.insert(bytes.end(), one.begin(), one.end());
        }
        return bytes;
    }

    Song song;
};

// Ten seconds through the two-second ring, as fast as the test can take them: the feeder keeps
// the ring filled and every byte is the offline render's. A stop gives silence; a new start
// plays the song from its beginning again, as the M key does.
TEST_F(VirtualStream, PlaysExactlyTheOfflineRenderWhateverTheSpeed) {
    const std::vector<uint8_t> reference = offline(600);
    ASSERT_TRUE(start_song(&song));
    EXPECT_TRUE(played(600) == reference) << "the stream through the virtual device differs from the offline render";
    ASSERT_TRUE(stop_song(&song));
    EXPECT_EQ(played(3), std::vector<uint8_t>(3 * FRAME_BYTES, 0));
    ASSERT_TRUE(start_song(&song));
    EXPECT_TRUE(played(200) == std::vector<uint8_t>(reference.begin(), reference.begin() + 200 * FRAME_BYTES));
}

}  // namespace
