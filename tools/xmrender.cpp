// xmrender: renders XM modules (or the built-in song) to audio files or raw PCM on standard
// output, with the intro's own block rendering, so the frames are those the device gets.
//
//   xmrender [SONG.xm] -o OUT.wav|.flac|.ogg|.opus [--seconds S]
//   xmrender [SONG.xm] -o - [--seconds S]     raw 16-bit little-endian stereo, 44100 Hz
//   xmrender A.xm B.xm ... -o DIR/ [--format F] [-j N]
//   xmrender --info [--json] SONG.xm
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "audio/stream.h"
#include "module/xm_loader.h"
#include "player/player.h"
#include "tools/xmrender_info.h"
#include "tools/xmrender_input.h"
#include "platform/process_jobs.h"
#include "tools/xmrender_output.h"
#include "tools/xmrender_song_end.h"

namespace {

// Upper bound for --seconds: 24 hours of audio.
constexpr double MAX_SECONDS = 24 * 3600.0;

// Filled by parse_options, which rejects the combinations that main and render_batch do not
// handle.
struct Options {
    std::vector<const char*> modules;   // none: the built-in song
    const char* output = nullptr;       // "-" for standard output
    double seconds = 0.0;               // 0: until the song returns to its restart position
    bool info = false;
    bool json = false;
    bool format_given = false;
    OutputFormat format = FORMAT_WAV;
    int jobs = 0;                       // 0: one per core
};

void usage(FILE* out) {
    std::fprintf(out,
                 "usage: xmrender [SONG.xm] -o OUT [--seconds S]\n"
                 "       xmrender [SONG.xm] -o - [--seconds S]   (raw s16le stereo 44100 Hz)\n"
                 "       xmrender SONG.xm... -o DIR/ [--format F] [-j N] [--seconds S]\n"
                 "       xmrender --info [--json] SONG.xm\n"
                 "OUT's extension picks the format: .wav (the default for any other name), .flac,\n"
                 ".ogg (Vorbis) or .opus (resampled to 48000 Hz). A WAV longer than 4 GiB is RF64.\n"
                 "Without SONG.xm the built-in song is rendered. SONG.xm may be - for standard input.\n"
                 "A module is read whole into memory first; from standard input or any other file\n"
                 "that cannot seek (a pipe) at most %zu MiB.\n"
                 "Without --seconds the render ends when the song returns to its restart position\n"
                 "(at most 10 minutes).\n"
                 "Several modules, or an output ending in / or naming a directory, render each module\n"
                 "into that directory under its own name with the extension of --format (wav, flac,\n"
                 "ogg, opus; default wav), -j N at a time (default: one per core).\n"
                 "--info prints the title, tracker, length, instruments and samples; --json as JSON.\n",
                 MAX_PIPED_MODULE_BYTES >> 20);
}

bool parse_seconds(const char* text, double* seconds) {
    char* end = nullptr;
    *seconds = std::strtod(text, &end);
    if (end != text && *end == '\0' && std::isfinite(*seconds) && *seconds > 0.0 && *seconds <= MAX_SECONDS) return true;
    std::fprintf(stderr, "xmrender: --seconds needs a number above 0 and at most %.0f\n", MAX_SECONDS);
    return false;
}

// Takes whole numbers 1 to 256 only. 0 is refused, so one job per core is only reached by leaving
// -j out, and 4x fails because strtol stops at the x.
bool parse_jobs(const char* text, int* jobs) {
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (end != text && *end == '\0' && n >= 1 && n <= 256) {
        *jobs = (int)n;
        return true;
    }
    std::fprintf(stderr, "xmrender: -j needs a whole number from 1 to 256\n");
    return false;
}

// A failed stat for any reason gives false, so a missing path is not a directory. stat follows
// symbolic links, so a link to a directory counts.
bool is_directory(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// Batch mode means rendering into a directory: more than one module, or an output ending in a
// slash or naming an existing directory. A single module with -o DIR/ is a batch of one; for one
// module, - is never a directory.
bool batch_mode(const Options& o) {
    if (o.modules.size() > 1) return true;
    if (o.output == nullptr || std::strcmp(o.output, "-") == 0) return false;
    const size_t n = std::strlen(o.output);
    return (n > 0 && o.output[n - 1] == '/') || is_directory(o.output);
}

// Parses the command line; false (after a message) when it is not usable.
bool parse_options(int argc, char** argv, Options* o) {
    // The short string lists only o, s, j and h, so --format, --info and --json exist only in long
    // form. f, i and J are just the codes getopt_long returns for them.
    static const option longs[] = {{"output", required_argument, nullptr, 'o'},
                                   {"seconds", required_argument, nullptr, 's'},
                                   {"format", required_argument, nullptr, 'f'},
                                   {"jobs", required_argument, nullptr, 'j'},
                                   {"info", no_argument, nullptr, 'i'},
                                   {"json", no_argument, nullptr, 'J'},
                                   {"help", no_argument, nullptr, 'h'},
                                   {nullptr, 0, nullptr, 0}};
    int c;
    while ((c = getopt_long(argc, argv, "o:s:j:h", longs, nullptr)) != -1) {
        switch (c) {
        case 'o': o->output = optarg; break;
        case 's':
            if (!parse_seconds(optarg, &o->seconds)) return false;
            break;
        case 'f':
            if (!format_named(optarg, &o->format)) {
                std::fprintf(stderr, "xmrender: --format takes wav, flac, ogg or opus, not %s\n", optarg);
                return false;
            }
            o->format_given = true;
            break;
        case 'j':
            if (!parse_jobs(optarg, &o->jobs)) return false;
            break;
        case 'i': o->info = true; break;
        case 'J': o->json = true; break;
        // Help exits at once, so options after --help are never checked.
        case 'h': usage(stdout); std::exit(0);
        // getopt_long has already printed its own message for an unknown option or a missing
        // argument.
        default: usage(stderr); return false;
        }
    }
    while (optind < argc) o->modules.push_back(argv[optind++]);
    if (o->json && !o->info) {
        std::fprintf(stderr, "xmrender: --json goes with --info\n");
        return false;
    }
    // --info needs exactly one named module, so the built-in song cannot be inspected this way. It
    // returns before the output checks.
    if (o->info) {
        if (o->modules.size() != 1 || o->output != nullptr) {
            std::fprintf(stderr, "xmrender: --info takes one module and no output\n");
            return false;
        }
        return true;
    }
    // Rendering needs an output, and an empty -o argument counts as none.
    if (o->output == nullptr || o->output[0] == '\0') {
        std::fprintf(stderr, "xmrender: no output given (-o OUT.wav, -o DIR/ for several modules, or -o - for raw PCM)\n");
        usage(stderr);
        return false;
    }
    if (o->modules.size() > 1 && !batch_mode(*o)) {
        std::fprintf(stderr, "xmrender: several modules need an output directory (-o DIR/), not %s\n", o->output);
        return false;
    }
    return true;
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

struct RenderJob {
    const char* module;      // null: the built-in song
    const char* output;      // "-" for raw PCM on standard output
    OutputFormat format;
    double seconds;          // 0: until the song's end
    bool progress;           // a bar on standard error
    bool batch;              // the batch reports each file: no closing line of its own
};

// Renders one module; false after a message on standard error. Nothing is left behind on failure.
bool render(const RenderJob& job) {
    char why[512] = "";
    Song* song = load_module(job.module, nullptr, why, sizeof why);
    if (song == nullptr) {
        std::fprintf(stderr, "xmrender: %s\n", why);
        return false;
    }
    const bool until_end = job.seconds == 0.0;
    // limit is in output frames, rounded to nearest: --seconds 2.5 at 44100 frames a second gives
    // 110250. Without --seconds, limit is the MAX_DEFAULT_SECONDS cap.
    const int64_t limit = (int64_t)std::llround((until_end ? MAX_DEFAULT_SECONDS : job.seconds) * OUTPUT_RATE);
    // The end watch is armed only without --seconds, and song_end_frame is read only in that case.
    if (until_end) watch_song_end(song);

    if (!begin_offline_render(song)) {
        std::fprintf(stderr, "xmrender: out of memory for the render buffers\n");
        free_song(song);
        return false;
    }
    // The sink gets the frame count up front when it is known, and -1 when the length depends on
    // the song's end.
    Sink* sink = open_sink(job.output, job.format, until_end ? -1 : limit, why, sizeof why);
    if (sink == nullptr) {
        std::fprintf(stderr, "xmrender: %s\n", why);
        end_offline_render();
        free_song(song);
        return false;
    }
    const auto wall_start = std::chrono::steady_clock::now();
    auto last_progress = wall_start;
    const double cpu_start = cpu_seconds();
    int64_t written = 0;
    bool ok = true;
    int blocks = 0;
    // Each block is trimmed first to the song's end and then to the limit. With 44000 frames
    // written, a 1024-frame block and the end at 44500, only 500 frames go out and the loop stops.
    while (written < limit) {
        const int16_t* pcm = render_next_block();
        int64_t frames = block_frames();
        const int64_t end = until_end ? song_end_frame() : -1;
        if (end >= 0 && end < written + frames) frames = end - written;
        if (written + frames > limit) frames = limit - written;
        if (frames > 0 && !write_frames(sink, pcm, (int32_t)frames, why, sizeof why)) {
            ok = false;
            break;
        }
        written += frames;
        if (end >= 0 && written >= end) break;
        // Progress is checked every 25th block and drawn at most every 100 ms, so terminal writes
        // stay rare.
        if (job.progress && ++blocks % 25 == 0) {
            const auto now = std::chrono::steady_clock::now();
            if (now - last_progress >= std::chrono::milliseconds(100)) {
                show_progress(written, limit, until_end);
                last_progress = now;
            }
        }
    }
    const double cpu = cpu_seconds() - cpu_start;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
    if (job.progress) {
        // The closing bar is drawn full by passing written as the total. When nothing was written,
        // 1 is passed instead, so the division never uses zero.
        show_progress(written, written > 0 ? written : 1, false);
        std::fputc('\n', stderr);
    }
    // The renderer and the song are released before the sink closes, and close_sink is told
    // whether writing failed.
    end_offline_render();
    free_song(song);
    char close_why[512] = "";
    // A close error is reported only when writing itself succeeded. Otherwise the write error
    // keeps its message in why.
    if (!close_sink(sink, !ok, close_why, sizeof close_why) && ok) {
        ok = false;
        std::snprintf(why, sizeof why, "%s", close_why);
    }
    const bool raw = std::strcmp(job.output, "-") == 0;
    if (!ok) {
        std::fprintf(stderr, "xmrender: writing %s failed: %s\n", raw ? "standard output" : job.output, why);
        return false;
    }
    if (job.batch) return true;
    const double audio = (double)written / OUTPUT_RATE;
    // Speed is audio time over wall time, so 60 s rendered in 2 s shows 30.0x. The suffix marks a
    // render that reached the cap without the song returning.
    std::fprintf(stderr, "xmrender: %.2f s of audio in %.3f s (%.1fx realtime, %.3f s CPU)%s\n", audio, wall,
                 wall > 0 ? audio / wall : 0.0, cpu,
                 until_end && song_end_frame() < 0 ? ", song did not return within 10 minutes" : "");
    return true;
}

// Loads with a ModuleNames so the names can be printed. measure_song_frames also reports whether
// the song returned. unique_ptr frees the names on every path.
int show_info(const Options& o) {
    std::unique_ptr<ModuleNames> names(new ModuleNames());
    char why[512] = "";
    const char* path = o.modules[0];
    Song* song = load_module(path, names.get(), why, sizeof why);
    if (song == nullptr) {
        std::fprintf(stderr, "xmrender: %s\n", why);
        return 1;
    }
    ModuleInfo info{path, song, names.get(), 0, false};
    info.frames = measure_song_frames(song, &info.returns);
    if (o.json) print_info_json(stdout, info);
    else print_info_text(stdout, info);
    free_song(song);
    return 0;
}

// ---- batch ------------------------------------------------------------------------------

struct Batch {
    std::vector<RenderJob> jobs;
    std::vector<std::string> outputs;
    int done = 0;
};

// DIR/NAME.EXT for a module path: its file name without the last extension.
std::string output_in(const char* dir, const char* module, OutputFormat format) {
    std::string name = module;
    const size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    std::string path = dir;
    if (!path.empty() && path.back() != '/') path += '/';
    return path + name + "." + format_extension(format);
}

// Adapter for run_jobs: renders job index of the Batch passed as context and returns 0 on success,
// 1 on failure.
int run_render_job(int index, void* context) { return render(static_cast<Batch*>(context)->jobs[index]) ? 0 : 1; }

// Called once per finished job, so the numbering follows completion order, not argument order.
void report_job(int index, bool ok, void* context) {
    Batch* batch = static_cast<Batch*>(context);
    batch->done++;
    if (ok)
        std::fprintf(stderr, "[%d/%zu] done   %s -> %s\n", batch->done, batch->jobs.size(), batch->jobs[index].module,
                     batch->jobs[index].output);
    else
        std::fprintf(stderr, "[%d/%zu] FAILED %s\n", batch->done, batch->jobs.size(), batch->jobs[index].module);
}

// All checks run before any job starts: the directory must already exist, - cannot be used, and no
// two modules may map to one file. These checks exit with 2 like other command-line errors; render
// failures give 1.
int render_batch(const Options& o) {
    if (!is_directory(o.output)) {
        std::fprintf(stderr, "xmrender: the output directory %s does not exist\n", o.output);
        return 1;
    }
    Batch batch;
    std::set<std::string> taken;
    for (const char* module : o.modules) {
        if (std::strcmp(module, "-") == 0) {
            std::fprintf(stderr, "xmrender: standard input has no name to render under in a directory\n");
            return 2;
        }
        batch.outputs.push_back(output_in(o.output, module, o.format));
        // a/x.xm and b/x.xm, or x.xm and x.mod, would both become DIR/x plus the extension.
        if (!taken.insert(batch.outputs.back()).second) {
            std::fprintf(stderr, "xmrender: two modules would both be written to %s\n", batch.outputs.back().c_str());
            return 2;
        }
    }
    for (size_t i = 0; i < o.modules.size(); i++)
        batch.jobs.push_back({o.modules[i], batch.outputs[i].c_str(), o.format, o.seconds, false, true});
    // -j 0 was refused, so 0 here means no -j was given.
    const int parallel = o.jobs > 0 ? o.jobs : core_count();
    const int failed = run_jobs((int)batch.jobs.size(), parallel, run_render_job, report_job, &batch);
    std::fprintf(stderr, "xmrender: %zu of %zu rendered", batch.jobs.size() - (size_t)failed, batch.jobs.size());
    if (failed > 0) std::fprintf(stderr, ", %d failed", failed);
    std::fputc('\n', stderr);
    return failed > 0 ? 1 : 0;
}

}  // namespace

// Exits with 2 for a command line that cannot be used, 1 for a failed render or info, and 0
// otherwise.
int main(int argc, char** argv) {
    Options options;
    if (!parse_options(argc, argv, &options)) return 2;
    if (options.info) return show_info(options);
    if (batch_mode(options)) return render_batch(options);
    const char* module = options.modules.empty() ? nullptr : options.modules[0];
    const OutputFormat format = options.format_given ? options.format : format_of_path(options.output);
    // The progress bar is shown only when standard error is a terminal.
    const RenderJob job{module, options.output, format, options.seconds, isatty(STDERR_FILENO) != 0, false};
    return render(job) ? 0 : 1;
}
