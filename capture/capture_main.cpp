// textro-capture: runs the intro on a private virtual display with a virtual 60 Hz clock and
// writes every frame it shows, with exactly the sound it plays, to a video file.
//
// Each buffer swap is one video frame; before it is shown, the virtual wave-out device plays
// 735 frames of audio (1/60 s at 44100 Hz) from the intro's own ring, once the feeder thread has
// refilled it. Nothing depends on how fast the machine draws.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "capture/capture_options.h"
#include "capture/progress_bar.h"
#include "capture/video_file.h"
#include "platform/linux/back_buffer.h"
#include "platform/linux/capture/fixed_clock.h"
#include "platform/linux/capture/interrupt_cleanup.h"
#include "platform/linux/capture/private_display.h"
#include "platform/linux/capture/virtual_waveout.h"
#include "platform/linux/test_seam.h"
#include "shell/main_loop.h"

namespace {

const int FRAMES_PER_SECOND = 60;
const int SAMPLE_RATE = 44100;
const int AUDIO_PER_FRAME = SAMPLE_RATE / FRAMES_PER_SECOND;  // 735 stereo frames
const int WIDTH = 640;
const int HEIGHT = 480;
// The feeder looks at the position every 5 ms; ten seconds without a look means it is gone.
const int FEEDER_WAIT_MS = 10000;

struct CaptureRun {
    VideoFile* file = nullptr;
    int total = 0;                        // frames wanted
    int done = 0;                         // frames written
    std::string error;                    // first failure; the capture stops there
    std::vector<uint8_t> rgb;             // the frame read back
    std::vector<int16_t> audio;           // the frame's audio, AUDIO_PER_FRAME stereo frames
    std::chrono::steady_clock::time_point start;
    std::chrono::steady_clock::time_point lastReport;
};

CaptureRun run;

void report_progress(bool last) {
    auto now = std::chrono::steady_clock::now();
    if (!last && now - run.lastReport < std::chrono::milliseconds(250)) return;
    run.lastReport = now;
    double elapsed = std::chrono::duration<double>(now - run.start).count();
    std::fprintf(stderr, "\r%s%s", progress_line(run.done, run.total, elapsed, FRAMES_PER_SECOND).c_str(),
                 last ? "\n" : "");
    std::fflush(stderr);
}

// Stops at the first failure: Esc ends the intro at its next look at the keys.
void fail(const std::string& reason) {
    if (!run.error.empty()) return;
    run.error = reason;
    seam_post_input(0, WM_KEYDOWN, VK_ESCAPE, 1);
}

void take_frame(int frame, int width, int height) {
    if (!run.error.empty() || frame > run.total) return;
    if (width != WIDTH || height != HEIGHT) {
        fail("the intro drew " + std::to_string(width) + "x" + std::to_string(height) + ", not 640x480");
        return;
    }
    uint8_t* sound = reinterpret_cast<uint8_t*>(run.audio.data());
    if (!virtual_waveout_play(sound, static_cast<uint32_t>(run.audio.size() * sizeof(int16_t)), FEEDER_WAIT_MS)) {
        fail("the music feeder stopped answering");
        return;
    }
    if (!read_back_buffer(width, height, run.rgb)) {
        fail("cannot read the picture back from OpenGL");
        return;
    }
    std::string error;
    if (!add_audio(run.file, run.audio.data(), AUDIO_PER_FRAME, error) ||
        !add_video_frame(run.file, run.rgb.data(), error)) {
        fail(error);
        return;
    }
    run.done = frame;
    report_progress(false);
}

int give_up(const std::string& partial, const std::string& reason) {
    if (run.file != nullptr) abandon_video_file(run.file);
    run.file = nullptr;
    std::remove(partial.c_str());
    stop_private_display();
    std::fprintf(stderr, "textro-capture: %s\n", reason.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    CaptureOptions options;
    std::string error;
    if (!parse_capture_options(argc, argv, options, error)) {
        std::fprintf(stderr, "textro-capture: %s\n%s", error.c_str(), CAPTURE_USAGE);
        return 2;
    }
    // The script goes into the seam's settings text, where ';' would start a setting of its own.
    std::string seam = "nopace;nobox;close=" + std::to_string(options.frames);
    if (!options.keys.empty()) seam += ";keys=" + options.keys;
    if (options.keys.find_first_of(";=") != std::string::npos || !seam_configure(seam.c_str())) {
        std::fprintf(stderr, "textro-capture: --keys takes frame:down:VK,frame:up:VK,... (VK 1..255)\n%s",
                     CAPTURE_USAGE);
        return 2;
    }
    fix_clock_seconds(options.seed);

    // Written under a temporary name and renamed when complete: a failed or interrupted capture
    // leaves no partial video behind.
    static std::string partial;
    partial = options.output + ".partial";
    remove_on_interrupt(partial.c_str());
    VideoSettings settings{options.container, WIDTH, HEIGHT, options.scale, FRAMES_PER_SECOND, SAMPLE_RATE};
    run.file = open_video_file(partial.c_str(), settings, error);
    if (run.file == nullptr) return give_up(partial, error);
    if (!start_private_display(error)) return give_up(partial, error);

    run.total = options.frames;
    run.audio.assign(static_cast<size_t>(AUDIO_PER_FRAME) * 2, 0);
    run.start = std::chrono::steady_clock::now();
    seam_on_before_swap(take_frame);
    runIntro();
    seam_on_before_swap(nullptr);
    stop_private_display();

    if (!run.error.empty()) return give_up(partial, run.error);
    if (run.done == 0) return give_up(partial, "the intro showed no frame");
    report_progress(true);
    if (run.done < run.total)
        std::fprintf(stderr, "textro-capture: the intro ended after %d of %d frames\n", run.done, run.total);
    VideoFile* file = run.file;
    run.file = nullptr;
    if (!finish_video_file(file, error)) return give_up(partial, error);
    if (std::rename(partial.c_str(), options.output.c_str()) != 0)
        return give_up(partial, "cannot rename " + partial + " to " + options.output);
    std::fprintf(stderr, "textro-capture: wrote %s (%d frames, %.2f s)\n", options.output.c_str(), run.done,
                 run.done / static_cast<double>(FRAMES_PER_SECOND));
    return 0;
}
