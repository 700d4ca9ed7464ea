// xmrender: renders an XM module (or the built-in song) to a WAV file or raw PCM on standard
// output, with the intro's own block rendering, so the frames are those the device gets.
//
//   xmrender [SONG.xm] -o OUT.wav [--seconds S]
//   xmrender [SONG.xm] -o - [--seconds S]     raw 16-bit little-endian stereo, 44100 Hz
//   xmrender --info SONG.xm
#include <getopt.h>
#include <sndfile.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "audio/stream.h"
#include "module/disk_file.h"
#include "module/file_callbacks.h"
#include "module/resource_file.h"
#include "module/song_summary.h"
#include "module/xm_loader.h"
#include "player/player.h"

namespace {

constexpr double MAX_DEFAULT_SECONDS = 600.0;   // a song that never returns stops here
constexpr double MAX_SECONDS = 24 * 3600.0;

struct Options {
    const char* module = nullptr;   // null: the built-in song
    const char* output = nullptr;   // "-" for standard output
    double seconds = 0.0;           // 0: until the song returns to its restart position
    bool info = false;
};

void usage(FILE* out) {
    std::fprintf(out,
                 "usage: xmrender [SONG.xm] -o OUT.wav [--seconds S]\n"
                 "       xmrender [SONG.xm] -o - [--seconds S]   (raw s16le stereo 44100 Hz)\n"
                 "       xmrender --info SONG.xm\n"
                 "Without SONG.xm the built-in song is rendered. Without --seconds the render\n"
                 "ends when the song returns to its restart position (at most 10 minutes).\n");
}

// Parses the command line; false (after a message) when it is not usable.
bool parse_options(int argc, char** argv, Options* o) {
    static const option longs[] = {{"output", required_argument, nullptr, 'o'},
                                   {"seconds", required_argument, nullptr, 's'},
                                   {"info", no_argument, nullptr, 'i'},
                                   {"help", no_argument, nullptr, 'h'},
                                   {nullptr, 0, nullptr, 0}};
    int c;
    while ((c = getopt_long(argc, argv, "o:s:h", longs, nullptr)) != -1) {
        switch (c) {
        case 'o':
            o->output = optarg;
            break;
        case 's': {
            char* end = nullptr;
            o->seconds = std::strtod(optarg, &end);
            if (end == optarg || *end != '\0' || !std::isfinite(o->seconds) || o->seconds <= 0.0 ||
                o->seconds > MAX_SECONDS) {
                std::fprintf(stderr, "xmrender: --seconds needs a number above 0 and at most %.0f\n",
                             MAX_SECONDS);
                return false;
            }
            break;
        }
        case 'i':
            o->info = true;
            break;
        case 'h':
            usage(stdout);
            std::exit(0);
        default:
            usage(stderr);
            return false;
        }
    }
    if (optind < argc) o->module = argv[optind++];
    if (optind < argc) {
        std::fprintf(stderr, "xmrender: one module at most\n");
        usage(stderr);
        return false;
    }
    if (o->info) {
        if (o->module == nullptr || o->output != nullptr) {
            std::fprintf(stderr, "xmrender: --info takes a module and no output\n");
            return false;
        }
        return true;
    }
    if (o->output == nullptr || o->output[0] == '\0') {
        std::fprintf(stderr, "xmrender: no output given (-o OUT.wav, or -o - for raw PCM)\n");
        usage(stderr);
        return false;
    }
    return true;
}

// Loads the named module from disk, or the built-in song; null after a message on failure.
Song* load_module(const char* path) {
    if (path == nullptr) {
        set_file_callbacks(resfile_open, resfile_close, resfile_read, resfile_seek, resfile_tell);
        Song* song = load_song("XMFILE");
        if (song == nullptr) std::fprintf(stderr, "xmrender: the built-in song does not load\n");
        return song;
    }
    char why[256] = "";
    if (!disk_file_readable(path, why, sizeof(why))) {
        std::fprintf(stderr, "xmrender: cannot read %s: %s\n", path, why);
        return nullptr;
    }
    install_disk_file_callbacks();
    Song* song = load_song(path);
    if (song == nullptr)
        std::fprintf(stderr, "xmrender: %s is not an XM module this player accepts\n", path);
    return song;
}

// Watches the ticks for the song's return: a row start that takes a pending order change
// which does not move forward (the end of the order list going back to the restart position,
// or a jump back). From there playback repeats. Every tick runs at a known frame: the first
// at 0, each next one frames_per_tick after the previous.
struct EndWatch {
    void (*tick)(Song*);   // the song's own tick routine
    int64_t next_tick_frame;
    int64_t end_frame;     // frame of the tick where the song went back; -1 while it did not
};
EndWatch watch;

void watched_tick(Song* song) {
    const int64_t frame = watch.next_tick_frame;
    if (watch.end_frame < 0 && song->tick == 0 && song->next_order_position >= 0 &&
        song->next_order_position <= song->order_position)
        watch.end_frame = frame;
    watch.tick(song);
    watch.next_tick_frame += song->frames_per_tick < 1 ? 1 : song->frames_per_tick;
}

// Where the frames go: a WAV file through libsndfile, or raw little-endian PCM on stdout.
// Frames are gathered and written in pieces of PENDING_FRAMES: one system call per block of
// 20 ms made writing the file cost as much as rendering a small module.
constexpr int32_t PENDING_FRAMES = 32768;

struct Sink {
    SNDFILE* wav = nullptr;
    bool raw = false;
    std::vector<int16_t> pending;     // frames not written yet, interleaved
    std::vector<unsigned char> bytes;
};

bool open_sink(Sink* sink, const char* output) {
    sink->pending.reserve((size_t)PENDING_FRAMES * 2 + 4096);
    if (std::strcmp(output, "-") == 0) {
        if (isatty(STDOUT_FILENO)) {
            std::fprintf(stderr, "xmrender: not writing raw PCM to a terminal\n");
            return false;
        }
        sink->raw = true;
        return true;
    }
    SF_INFO info;
    std::memset(&info, 0, sizeof(info));
    info.samplerate = OUTPUT_RATE;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    sink->wav = sf_open(output, SFM_WRITE, &info);
    if (sink->wav == nullptr) {
        std::fprintf(stderr, "xmrender: cannot write %s: %s\n", output, sf_strerror(nullptr));
        return false;
    }
    return true;
}

bool flush_sink(Sink* sink) {
    const int32_t frames = (int32_t)(sink->pending.size() / 2);
    const int16_t* pcm = sink->pending.data();
    sink->pending.clear();
    if (frames == 0) return true;
    if (!sink->raw) return sf_writef_short(sink->wav, pcm, frames) == frames;
    const uint16_t probe = 1;
    if (*(const unsigned char*)&probe == 1)  // a little-endian host holds the bytes as they go out
        return std::fwrite(pcm, 4, (size_t)frames, stdout) == (size_t)frames;
    sink->bytes.resize((size_t)frames * 4);
    for (int32_t i = 0; i < 2 * frames; ++i) {
        const uint16_t v = (uint16_t)pcm[i];
        sink->bytes[2 * i] = (unsigned char)(v & 0xFF);
        sink->bytes[2 * i + 1] = (unsigned char)(v >> 8);
    }
    return std::fwrite(sink->bytes.data(), 1, sink->bytes.size(), stdout) == sink->bytes.size();
}

bool write_frames(Sink* sink, const int16_t* pcm, int32_t frames) {
    sink->pending.insert(sink->pending.end(), pcm, pcm + 2 * frames);
    return sink->pending.size() < (size_t)PENDING_FRAMES * 2 || flush_sink(sink);
}

bool close_sink(Sink* sink) {
    const bool flushed = flush_sink(sink);
    if (sink->raw) return std::fflush(stdout) == 0 && flushed;
    return sf_close(sink->wav) == 0 && flushed;
}

// A bar for a known length; until the song's end, whose length is unknown, the seconds alone.
void show_progress(int64_t done, int64_t total, bool until_end) {
    const int width = 40;
    const int filled = until_end ? 0 : (int)((double)done / (double)total * width);
    if (until_end)
        std::fprintf(stderr, "\rrendering to the song's end: %6.1f s", (double)done / OUTPUT_RATE);
    else
        std::fprintf(stderr, "\r[%.*s%*s] %6.1f s", filled, "########################################",
                     width - filled, "", (double)done / OUTPUT_RATE);
    std::fflush(stderr);
}

double cpu_seconds() { return (double)std::clock() / CLOCKS_PER_SEC; }

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse_options(argc, argv, &options)) return 2;
    Song* song = load_module(options.module);
    if (song == nullptr) return 1;
    if (options.info) {
        print_song_summary(stdout, song);
        free_song(song);
        return 0;
    }

    const bool until_end = options.seconds == 0.0;
    const int64_t limit = (int64_t)std::llround((until_end ? MAX_DEFAULT_SECONDS : options.seconds) *
                                                OUTPUT_RATE);
    watch.tick = song->tick_callback;
    watch.next_tick_frame = 0;
    watch.end_frame = -1;
    if (until_end && song->tick_callback != nullptr) song->tick_callback = watched_tick;

    Sink sink;
    if (!begin_offline_render(song)) {
        std::fprintf(stderr, "xmrender: out of memory\n");
        free_song(song);
        return 1;
    }
    if (!open_sink(&sink, options.output)) {
        free_song(song);
        return 1;
    }
    const bool progress = isatty(STDERR_FILENO);
    const auto wall_start = std::chrono::steady_clock::now();
    auto last_progress = wall_start;
    const double cpu_start = cpu_seconds();
    int64_t written = 0;
    bool ok = true;
    int blocks = 0;
    while (written < limit) {
        const int16_t* pcm = render_next_block();
        int64_t frames = block_frames();
        if (watch.end_frame >= 0 && watch.end_frame < written + frames)
            frames = watch.end_frame - written;
        if (written + frames > limit) frames = limit - written;
        if (frames > 0 && !write_frames(&sink, pcm, (int32_t)frames)) {
            ok = false;
            break;
        }
        written += frames;
        if (watch.end_frame >= 0 && written >= watch.end_frame) break;
        if (progress && ++blocks % 25 == 0) {
            const auto now = std::chrono::steady_clock::now();
            if (now - last_progress >= std::chrono::milliseconds(100)) {
                show_progress(written, limit, until_end);
                last_progress = now;
            }
        }
    }
    const double cpu = cpu_seconds() - cpu_start;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
    if (progress) {
        show_progress(written, written > 0 ? written : 1, false);
        std::fputc('\n', stderr);
    }
    end_offline_render();
    free_song(song);
    if (!close_sink(&sink)) ok = false;
    if (!ok) {
        std::fprintf(stderr, "xmrender: writing %s failed\n", options.output);
        if (!sink.raw) std::remove(options.output);
        return 1;
    }
    const double audio = (double)written / OUTPUT_RATE;
    std::fprintf(stderr, "xmrender: %.2f s of audio in %.3f s (%.1fx realtime, %.3f s CPU)%s\n",
                 audio, wall, wall > 0 ? audio / wall : 0.0, cpu,
                 until_end && watch.end_frame < 0 ? ", song did not return within 10 minutes" : "");
    return 0;
}
