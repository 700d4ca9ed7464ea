// Command-line reading: one output file and four optional settings, each checked for range.
#include "capture/capture_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "capture/default_keys.h"

const char* const CAPTURE_USAGE =
    "usage: textro-capture OUT.(mp4|mkv|webm) [--seconds S] [--keys SCRIPT] [--scale N] [--seed N]\n"
    "  --seconds S    length of the video (default: the whole default key script, about 80 s)\n"
    "  --keys SCRIPT  key presses as frame:down:VK,frame:up:VK,... (frame = frames shown before)\n"
    "  --scale N      enlarge 640x480 by 1, 2 or 3 (nearest neighbour)\n"
    "  --seed N       the clock second that seeds the stars (default 1703980800)\n";

namespace {

const int FRAMES_PER_SECOND = 60;
const double MAX_SECONDS = 3600.0;

// The text must be strictly longer than the tail, so a bare ".mp4" gets no container.
bool ends_with(const std::string& text, const char* tail) {
    size_t n = std::strlen(tail);
    return text.size() > n && text.compare(text.size() - n, n, tail) == 0;
}

// Accepts only text that is wholly a base-10 integer within low..high. A value too large for long
// long sets errno and is refused.
bool read_integer(const char* text, long long low, long long high, long long& value) {
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || v < low || v > high) return false;
    value = v;
    return true;
}

}  // namespace

bool parse_capture_options(int argc, char** argv, CaptureOptions& out, std::string& error) {
    // Defaults: the full default key script and its length, Matroska, scale 1 and the seed second
    // named in the usage text.
    out = CaptureOptions{"", Container::Mkv, default_key_script_frames(), default_key_script(), 1, 1703980800};
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        // Any argument of more than two characters starting with "--" is an option and consumes
        // the next argument as its value. "--" alone or "-x" is taken as a file name.
        if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            const char* value = argv[++i];
            long long number = 0;
            if (arg == "--seconds") {
                char* end = nullptr;
                double seconds = std::strtod(value, &end);
                // Seconds are rounded to whole frames. 0.01 s gives 0.6 and so 1 frame, while
                // 0.005 s gives 0.3 and so 0 frames, which is rejected. The negated range test
                // also rejects NaN.
                long long frames = std::llround(seconds * FRAMES_PER_SECOND);
                if (end == value || *end != '\0' || !(seconds > 0.0 && seconds <= MAX_SECONDS) || frames < 1) {
                    error = "--seconds takes a length from 1/60 to 3600";
                    return false;
                }
                out.frames = static_cast<int>(frames);
            } else if (arg == "--keys") {
                // Taken as given here; the caller checks its form.
                out.keys = value;
            } else if (arg == "--scale") {
                if (!read_integer(value, 1, 3, number)) {
                    error = "--scale takes 1, 2 or 3";
                    return false;
                }
                out.scale = static_cast<int>(number);
            } else if (arg == "--seed") {
                // The seed covers the full unsigned 32-bit range.
                if (!read_integer(value, 0, 0xFFFFFFFFLL, number)) {
                    error = "--seed takes a whole number from 0 to 4294967295";
                    return false;
                }
                out.seed = number;
            } else {
                error = "unknown option " + arg;
                return false;
            }
        } else if (out.output.empty()) {
            out.output = arg;
        } else {
            error = "one output file only (" + out.output + ", " + arg + ")";
            return false;
        }
    }
    if (out.output.empty()) {
        error = "no output file";
        return false;
    }
    // The container is chosen only after all arguments are read, from the output's extension.
    if (ends_with(out.output, ".mp4")) out.container = Container::Mp4;
    else if (ends_with(out.output, ".webm")) out.container = Container::Webm;
    else if (ends_with(out.output, ".mkv")) out.container = Container::Mkv;
    else {
        error = "the output must end in .mp4, .webm or .mkv: " + out.output;
        return false;
    }
    return true;
}
