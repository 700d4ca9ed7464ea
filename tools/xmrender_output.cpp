/*
 * Turns rendered 16-bit stereo frames into output: raw little-endian PCM on standard output for
 * "-", otherwise a sound file written through a SoundFileWriter and its libsndfile handle.
 * open_sink chooses the libsndfile format from the OutputFormat and the expected length,
 * write_frames gathers frames in the Sink and writes them in blocks of PENDING_FRAMES, and
 * close_sink writes what remains, finishes or removes the file and frees the Sink. Opus goes
 * through a libsamplerate resampler held in the Sink, which close_sink drains before the file is
 * finished.
 */
#include "tools/xmrender_output.h"

#include <sndfile.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

#include "platform/sound_file_writer.h"
#include "player/player.h"

#ifndef _WIN32
#include <samplerate.h>
#endif

namespace {

// The canonical header: the RIFF chunk header, the fmt chunk and the data chunk header.
constexpr int64_t WAV_HEADER_BYTES = 44;
constexpr int64_t MAX_RIFF_SIZE = 0xFFFFFFFFll;   // the 32-bit size after "RIFF" counts from byte 8
constexpr int OPUS_RATE = 48000;                  // the only rates Opus takes are 48000 and its divisors
// Frames gathered before one write: a write per 20 ms block cost as much as rendering a small module.
constexpr int32_t PENDING_FRAMES = 32768;

struct FormatName {
    OutputFormat format;
    const char* name;
};
// One table serves both directions: names to formats in format_named and formats to extensions in
// format_extension.
const FormatName format_names[] = {
    {FORMAT_WAV, "wav"}, {FORMAT_FLAC, "flac"}, {FORMAT_OGG, "ogg"}, {FORMAT_OPUS, "opus"}};

}  // namespace

// Created with new Sink(), so its pointers start null. A raw sink uses only pending and bytes, and
// resampler stays null unless the format is Opus.
struct Sink {
    bool raw;
    SoundFileWriter* writer;
    SNDFILE* file;                      // the writer's libsndfile handle
    std::vector<int16_t> pending;       // frames not written yet, interleaved
    std::vector<unsigned char> bytes;   // raw output, little-endian
#ifndef _WIN32
    SRC_STATE* resampler;               // Opus only: 44100 to 48000 Hz
    std::vector<float> in, out;
#endif
};

bool format_named(const char* name, OutputFormat* format) {
    for (const FormatName& f : format_names)
        if (strcasecmp(name, f.name) == 0) {
            *format = f.format;
            return true;
        }
    return false;
}

// Only a dot after the last slash counts, so "out.d/track" stays WAV; an unknown extension also
// stays WAV because format_named leaves format untouched when no name matches.
OutputFormat format_of_path(const char* path) {
    const char* dot = std::strrchr(path, '.');
    const char* slash = std::strrchr(path, '/');
    OutputFormat format = FORMAT_WAV;
    if (dot != nullptr && (slash == nullptr || dot > slash)) format_named(dot + 1, &format);
    return format;
}

const char* format_extension(OutputFormat format) {
    for (const FormatName& f : format_names)
        if (f.format == format) return f.name;
    return "wav";
}

// Each frame is 4 bytes and the RIFF size excludes its first 8 bytes: 1073741814 frames give
// 4294967292 and fit, while 1073741815 give 4294967296 and need RF64. An expected length of -1
// gives a negative sum, so it is never RF64.
bool wav_needs_rf64(int64_t frames) { return frames * 4 + WAV_HEADER_BYTES - 8 > MAX_RIFF_SIZE; }

namespace {

#ifdef _WIN32
// The Windows build writes WAV through its own small writer: no other format, no RF64.
int sndfile_format(OutputFormat format, int64_t expected_frames, char* why, size_t why_size) {
    if (format != FORMAT_WAV) {
        std::snprintf(why, why_size, "this build writes WAV only; %s needs the Linux build", format_extension(format));
        return 0;
    }
    if (wav_needs_rf64(expected_frames)) {
        std::snprintf(why, why_size,
                      "%lld frames do not fit a WAV file (4 GiB at most); this build cannot write RF64, "
                      "so render at most %lld seconds",
                      (long long)expected_frames, (long long)((MAX_RIFF_SIZE - 36) / 4 / OUTPUT_RATE));
        return 0;
    }
    // A zero return means refusal, and open_sink then returns null with why already filled.
    return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
}
#else
int sndfile_format(OutputFormat format, int64_t expected_frames, char*, size_t) {
    switch (format) {
    case FORMAT_FLAC: return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    case FORMAT_OGG: return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case FORMAT_OPUS: return SF_FORMAT_OGG | SF_FORMAT_OPUS;
    default:
        // A length known to pass 4 GiB is RF64 from the start; every other WAV keeps the plain
        // 44-byte header, byte for byte as before.
        return (wav_needs_rf64(expected_frames) ? SF_FORMAT_RF64 : SF_FORMAT_WAV) | SF_FORMAT_PCM_16;
    }
}
#endif

// Clearing errno first keeps an earlier failure from being reported as this one.
bool write_raw(Sink* sink, const int16_t* pcm, int32_t frames, char* why, size_t why_size) {
    errno = 0;
    const uint16_t probe = 1;
    // A big-endian host instead copies each sample into bytes with the low byte first.
    if (*(const unsigned char*)&probe == 1) {   // a little-endian host holds the bytes as they go out
        if (std::fwrite(pcm, 4, (size_t)frames, stdout) == (size_t)frames) return true;
        std::snprintf(why, why_size, "%s", errno != 0 ? std::strerror(errno) : "write error");
        return false;
    }
    sink->bytes.resize((size_t)frames * 4);
    for (int32_t i = 0; i < 2 * frames; ++i) {
        const uint16_t v = (uint16_t)pcm[i];
        sink->bytes[2 * i] = (unsigned char)(v & 0xFF);
        sink->bytes[2 * i + 1] = (unsigned char)(v >> 8);
    }
    errno = 0;
    if (std::fwrite(sink->bytes.data(), 1, sink->bytes.size(), stdout) == sink->bytes.size()) return true;
    std::snprintf(why, why_size, "%s", errno != 0 ? std::strerror(errno) : "write error");
    return false;
}

#ifndef _WIN32
// Resamples to 48000 Hz and writes; `last` flushes what the resampler still holds.
bool write_resampled(Sink* sink, const int16_t* pcm, int32_t frames, bool last) {
    sink->in.resize((size_t)frames * 2);
    src_short_to_float_array(pcm, sink->in.data(), frames * 2);
    // Output room for the input at the 48000 to OUTPUT_RATE ratio plus 64 frames of slack; 32768
    // input frames at 44100 give 35665 + 64 = 35729.
    const long room = (long)frames * OPUS_RATE / OUTPUT_RATE + 64;
    sink->out.resize((size_t)room * 2);
    SRC_DATA d;
    std::memset(&d, 0, sizeof d);
    d.data_in = sink->in.data();
    d.input_frames = frames;
    d.src_ratio = (double)OPUS_RATE / OUTPUT_RATE;
    d.end_of_input = last ? 1 : 0;
    // Repeats until all input is used. With last set, it keeps calling until a pass produces no
    // frames, which drains what the resampler still holds. A failure returns false with no
    // message; callers take it from sound_file_error.
    for (;;) {
        d.data_out = sink->out.data();
        d.output_frames = room;
        if (src_process(sink->resampler, &d) != 0) return false;
        if (d.output_frames_gen > 0 && sf_writef_float(sink->file, sink->out.data(), d.output_frames_gen) != d.output_frames_gen)
            return false;
        d.data_in += d.input_frames_used * 2;
        d.input_frames -= d.input_frames_used;
        if (d.input_frames == 0 && (!last || d.output_frames_gen == 0)) return true;
    }
}
#endif

// Writes the gathered frames and empties the buffer.
bool flush_pending(Sink* sink, char* why, size_t why_size) {
    // pending holds interleaved samples, two to a frame.
    const int32_t frames = (int32_t)(sink->pending.size() / 2);
    const int16_t* pcm = sink->pending.data();
    sink->pending.clear();
    if (frames == 0) return true;
    if (sink->raw) return write_raw(sink, pcm, frames, why, why_size);
#ifndef _WIN32
    if (sink->resampler != nullptr) {
        if (write_resampled(sink, pcm, frames, false)) return true;
        std::snprintf(why, why_size, "%s", sound_file_error(sink->writer));
        return false;
    }
#endif
    if (sf_writef_short(sink->file, pcm, frames) == frames) return true;
    std::snprintf(why, why_size, "%s", sound_file_error(sink->writer));
    return false;
}

}  // namespace

// expected_frames is used only to pick the format, plain WAV or RF64.
Sink* open_sink(const char* output, OutputFormat format, int64_t expected_frames, char* why, size_t why_size) {
    if (std::strcmp(output, "-") == 0) {
        if (isatty(STDOUT_FILENO)) {
            std::snprintf(why, why_size, "not writing raw PCM to a terminal");
            return nullptr;
        }
        Sink* sink = new Sink();
        sink->raw = true;
        return sink;
    }
    const int sf_format = sndfile_format(format, expected_frames, why, why_size);
    if (sf_format == 0) return nullptr;
    SF_INFO info;
    std::memset(&info, 0, sizeof(info));
    // Opus files are declared at 48000 Hz because their frames pass through the resampler first.
    info.samplerate = format == FORMAT_OPUS ? OPUS_RATE : OUTPUT_RATE;
    info.channels = 2;
    info.format = sf_format;
    SoundFileWriter* writer = open_sound_file(output, &info, why, why_size);
    if (writer == nullptr) return nullptr;
    Sink* sink = new Sink();
    sink->writer = writer;
    sink->file = sound_file_handle(writer);
#ifndef _WIN32
    if (format == FORMAT_OPUS) {
        int error = 0;
        sink->resampler = src_new(SRC_SINC_MEDIUM_QUALITY, 2, &error);
        if (sink->resampler == nullptr) {
            std::snprintf(why, why_size, "cannot resample for Opus: %s", src_strerror(error));
            char ignored[8];
            // The half-opened file is discarded, and its close message is dropped so why keeps the
            // resampler error.
            close_sound_file(writer, true, ignored, sizeof ignored);
            delete sink;
            return nullptr;
        }
    }
#endif
    return sink;
}

bool write_frames(Sink* sink, const int16_t* pcm, int32_t frames, char* why, size_t why_size) {
    sink->pending.insert(sink->pending.end(), pcm, pcm + 2 * (size_t)frames);
    // Writes only once PENDING_FRAMES are gathered: with 20 ms blocks of 882 frames, the 38th call
    // flushes.
    return sink->pending.size() < (size_t)PENDING_FRAMES * 2 || flush_pending(sink, why, why_size);
}

bool close_sink(Sink* sink, bool discard, char* why, size_t why_size) {
    // Frames still gathered are written first, then the resampler is drained, then the file is
    // closed. why keeps the first failure, since later steps set it only while ok is still true.
    bool ok = flush_pending(sink, why, why_size);
    if (sink->raw) {
        errno = 0;
        if (ok && std::fflush(stdout) != 0) {
            ok = false;
            std::snprintf(why, why_size, "%s", std::strerror(errno));
        }
        delete sink;
        return ok;
    }
#ifndef _WIN32
    if (sink->resampler != nullptr) {
        if (ok && !write_resampled(sink, nullptr, 0, true)) {
            ok = false;
            std::snprintf(why, why_size, "%s", sound_file_error(sink->writer));
        }
        src_delete(sink->resampler);
    }
#endif
    char close_why[256] = "";
    // A failed flush or drain also discards the file, so no truncated file is left finished.
    if (!close_sound_file(sink->writer, discard || !ok, close_why, sizeof close_why) && ok) {
        std::snprintf(why, why_size, "%s", close_why);
        ok = false;
    }
    delete sink;
    return ok;
}
