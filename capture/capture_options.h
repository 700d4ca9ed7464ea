// The command line of textro-capture.
#pragma once

#include <cstdint>
#include <string>

#include "capture/video_file.h"

struct CaptureOptions {
    std::string output;     // OUT.mp4, OUT.webm or OUT.mkv
    Container container;    // from the output's extension
    int frames;             // video frames to capture, 1.. (seconds x 60)
    std::string keys;       // key script in the test seam's "frame:down:VK,frame:up:VK" form
    int scale;              // 1, 2 or 3
    int64_t seed;           // the second the intro's clock reads, which seeds the stars
};

// Reads argv. False with a message in `error` for an unknown option, a missing or bad value or
// an output whose extension is not .mp4, .webm or .mkv.
bool parse_capture_options(int argc, char** argv, CaptureOptions& out, std::string& error);

extern const char* const CAPTURE_USAGE;
