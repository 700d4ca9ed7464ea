// Where xmrender's frames go: raw PCM on standard output, or a file in the chosen format.
#pragma once

#include <cstddef>
#include <cstdint>

enum OutputFormat { FORMAT_WAV, FORMAT_FLAC, FORMAT_OGG, FORMAT_OPUS };

// The format named by "wav", "flac", "ogg" or "opus"; false for any other name.
bool format_named(const char* name, OutputFormat* format);

// The format a path's extension names (.wav, .flac, .ogg, .opus, any case); WAV for any other.
OutputFormat format_of_path(const char* path);

// The extension, without the dot, that batch output files get.
const char* format_extension(OutputFormat format);

// A plain WAV stores its sizes in 32 bits: true when `frames` of 16-bit stereo do not fit, so
// the file must be RF64 (or, where that cannot be written, is refused).
bool wav_needs_rf64(int64_t frames);

struct Sink;

// Opens "-" (raw s16le stereo on standard output, never a terminal) or a file. expected_frames
// is the exact length when known, else -1 (then at most the default length). Null with the
// reason in why when it cannot be opened or this build cannot write the format.
Sink* open_sink(const char* output, OutputFormat format, int64_t expected_frames, char* why, size_t why_size);

// Appends interleaved stereo frames; false with the reason in why when the write fails.
bool write_frames(Sink* sink, const int16_t* pcm, int32_t frames, char* why, size_t why_size);

// Finishes the file and releases the sink; false with the reason when anything failed. With
// `discard` (the render failed) the file is removed rather than finished, and so is a file that
// cannot be finished; a pipe or device the path names is never removed.
bool close_sink(Sink* sink, bool discard, char* why, size_t why_size);
