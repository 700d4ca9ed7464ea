// The output stream on SDL audio devices: no device, SDL's dummy and disk drivers.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "audio/stream.h"
#include "platform/linux/waveout_test.h"
#include "platform/win32.h"
#include "tests/audio/test_songs.h"

namespace {

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

class StreamDeviceTest : public ::testing::Test {
protected:
    // A closed wave-out keeps its SDL device for the next open; closing it for real lets each
    // test choose SDL's audio driver afresh.
    void SetUp() override {
        waveout_close_kept_device();
        test_songs::install_callbacks();
        waveout_set_initial_position(0);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        song = test_songs::make_song(test_songs::varied_tick);
    }
    void TearDown() override {
        stop_song(&song);
        waveout_close_kept_device();
        waveout_set_initial_position(0);
    }
    Song song;
};

// Without a device the start fails, nothing plays, and the playback state was reset.
TEST_F(StreamDeviceTest, NoDeviceGivesFalseAndSilence) {
    setenv("SDL_AUDIODRIVER", "textro-no-such-driver", 1);
    song.row = 55;
    voices[3].sample = test_songs::tone_sample();
    EXPECT_FALSE(start_song(&song));
    EXPECT_EQ(song.row, 0);
    EXPECT_EQ(voices[3].sample, nullptr);
    EXPECT_FALSE(block_fill_busy());
    sleep_ms(50);
    EXPECT_EQ(song.row, 0);  // no tick ran: no thread renders
    EXPECT_TRUE(stop_song(&song));
}

// start_song renders the whole ring before it returns, then the feeder follows the device.
TEST_F(StreamDeviceTest, PlaysAndFeederKeepsRendering) {
    ASSERT_TRUE(start_song(&song));
    sleep_ms(700);
    ASSERT_TRUE(stop_song(&song));
    EXPECT_GT(song.row, 101 + 10);  // the pre-fill's 101 ticks and the feeder's since
    EXPECT_LT(song.row, 101 + 60);
}

// A start on a playing stream stops it and plays the song again from its beginning.
TEST_F(StreamDeviceTest, StartOnPlayingStreamRestarts) {
    ASSERT_TRUE(start_song(&song));
    sleep_ms(600);
    ASSERT_TRUE(start_song(&song));
    ASSERT_TRUE(stop_song(&song));
    EXPECT_GE(song.row, 101);
    EXPECT_LE(song.row, 101 + 5);  // ticks since the restart only
}

// Start and stop in quick succession; run under ThreadSanitizer by tests/audio/tsan.sh.
TEST_F(StreamDeviceTest, ManyStartStopCycles) {
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(start_song(&song)) << "cycle " << i;
        if (i % 50 == 0) sleep_ms(30);
        ASSERT_TRUE(stop_song(&song)) << "cycle " << i;
        ASSERT_TRUE(stop_song(&song));
    }
}

std::vector<int16_t> read_raw(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = (int16_t)((uint8_t)bytes[2 * i] | ((uint8_t)bytes[2 * i + 1] << 8));
    return samples;
}

// SDL's disk driver records what the device played. Starting the device count 1.5 seconds
// below 2^32 makes the count wrap while the feeder re-renders the ring; the recording must
// still be exactly the offline render from the first frame on.
TEST_F(StreamDeviceTest, DiskDeviceAcrossCountWrapMatchesOfflineRender) {
    const std::string path = ::testing::TempDir() + "textro_stream_disk.raw";
    std::remove(path.c_str());
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    waveout_set_initial_position(0u - 4u * 44100u * 3u / 2u);
    ASSERT_TRUE(start_song(&song));
    sleep_ms(4500);
    ASSERT_TRUE(stop_song(&song));
    waveout_close_kept_device();  // the disk driver completes its file
    unsetenv("SDL_DISKAUDIOFILE");

    std::vector<int16_t> recorded = read_raw(path);
    std::remove(path.c_str());
    size_t first = 0;
    while (first < recorded.size() && recorded[first] == 0) ++first;
    first -= first % 2;
    const size_t compare_frames = 44100 * 3;  // past one ring of 2 s: re-rendered blocks
    ASSERT_GE(recorded.size(), first + 2 * compare_frames);

    ASSERT_TRUE(begin_offline_render(&song));
    std::vector<int16_t> offline;
    while (offline.size() < 2 * compare_frames) {
        const int16_t* pcm = render_next_block();
        offline.insert(offline.end(), pcm, pcm + 2 * block_frames());
    }
    end_offline_render();
    ASSERT_NE(offline[0], 0);
    for (size_t i = 0; i < 2 * compare_frames; ++i)
        ASSERT_EQ(recorded[first + i], offline[i]) << "sample " << i << " (frame " << i / 2 << ")";
}

// waveOutClose keeps the SDL device for the next open. After the close the buffer is never read
// again, only silence follows, and an open right after it plays the next buffer from a count of
// 0 on the same device: a second device would have started the disk driver's file afresh.
TEST_F(StreamDeviceTest, WaveOutCloseStopsReadingAndReopenPlaysAtOnce) {
    const std::string path = ::testing::TempDir() + "textro_waveout_reopen.raw";
    std::remove(path.c_str());
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = 44100;
    format.nAvgBytesPerSec = 44100 * 4;
    format.nBlockAlign = 4;
    format.wBitsPerSample = 16;
    for (int16_t value : {int16_t(1111), int16_t(2222)}) {
        std::vector<int16_t> ring(2 * 4410, value);
        HWAVEOUT device = nullptr;
        ASSERT_EQ(waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
        MMTIME time{};
        time.wType = TIME_BYTES;
        ASSERT_EQ(waveOutGetPosition(device, &time, sizeof time), MMSYSERR_NOERROR);
        EXPECT_EQ(time.u.cb, 0u) << "value " << value;
        WAVEHDR header{};
        header.lpData = (LPSTR)ring.data();
        header.dwBufferLength = (DWORD)(ring.size() * 2);
        header.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
        header.dwLoops = 0xFFFFFFFFu;
        ASSERT_EQ(waveOutPrepareHeader(device, &header, sizeof header), MMSYSERR_NOERROR);
        ASSERT_EQ(waveOutWrite(device, &header, sizeof header), MMSYSERR_NOERROR);
        sleep_ms(300);
        waveOutGetPosition(device, &time, sizeof time);
        EXPECT_GT(time.u.cb, 0u) << "value " << value;
        EXPECT_EQ(waveOutReset(device), MMSYSERR_NOERROR);
        EXPECT_EQ(waveOutUnprepareHeader(device, &header, sizeof header), MMSYSERR_NOERROR);
        EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
        EXPECT_NE(header.dwFlags & WHDR_DONE, 0u);
        std::fill(ring.begin(), ring.end(), int16_t(-1));  // would be recorded if still read
        sleep_ms(200);
    }
    waveout_close_kept_device();
    unsetenv("SDL_DISKAUDIOFILE");

    std::vector<int16_t> runs;  // the recording as runs of one value
    for (int16_t v : read_raw(path))
        if (runs.empty() || runs.back() != v) runs.push_back(v);
    std::remove(path.c_str());
    if (!runs.empty() && runs.front() == 0) runs.erase(runs.begin());
    EXPECT_EQ(runs, (std::vector<int16_t>{1111, 0, 2222, 0}));
}

// Driven by tests/audio/null_sink.sh against a real audio server with a null sink: writes the
// first seconds of the offline render for the script, then plays, stops and plays again as M, M
// does; the script finds the song's start twice in what the server received.
TEST(NullSink, DISABLED_PlaysStopsAndRestartsFromTheStart) {
    const char* reference = std::getenv("TEXTRO_REFERENCE");
    if (reference == nullptr) GTEST_SKIP() << "run by tests/audio/null_sink.sh";
    test_songs::install_callbacks();
    Song song = test_songs::make_song(test_songs::varied_tick);
    ASSERT_TRUE(begin_offline_render(&song));
    FILE* out = std::fopen(reference, "wb");
    ASSERT_NE(out, nullptr);
    for (int b = 0; b < 150; ++b) {
        const int16_t* pcm = render_next_block();
        for (int i = 0; i < 2 * block_frames(); ++i) {
            const uint16_t v = (uint16_t)pcm[i];
            std::fputc(v & 0xFF, out);
            std::fputc(v >> 8, out);
        }
    }
    std::fclose(out);
    end_offline_render();

    ASSERT_TRUE(start_song(&song));
    sleep_ms(3500);
    ASSERT_TRUE(stop_song(&song));  // M
    sleep_ms(700);
    ASSERT_TRUE(start_song(&song));  // M again: from the beginning
    sleep_ms(3500);
    ASSERT_TRUE(stop_song(&song));
}

}  // namespace
