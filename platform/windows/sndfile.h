// The part of libsndfile's interface that xmrender uses, for Windows builds: Debian has no
// mingw-w64 build of libsndfile. Writes 16-bit PCM WAV files only, with the same 44-byte
// header libsndfile writes for them, so both builds give the same bytes.
#pragma once

#include <cstdint>

typedef int64_t sf_count_t;

struct SNDFILE;

struct SF_INFO {
    sf_count_t frames;  // frames written so far (not filled in on open)
    int samplerate;     // frames per second, 1 or more
    int channels;       // 1 or more
    int format;         // SF_FORMAT_WAV | SF_FORMAT_PCM_16 only
    int sections;       // unused
    int seekable;       // unused
};

enum {
    SFM_READ = 0x10,
    SFM_WRITE = 0x20,
    SF_FORMAT_WAV = 0x010000,
    SF_FORMAT_PCM_16 = 0x0002,
};

// Takes a path, SFM_WRITE and the format; creates the file with a WAV header and returns it, or
// null (with a reason for sf_strerror) for any other mode or format or when the file cannot be made.
SNDFILE* sf_open(const char* path, int mode, SF_INFO* info);

// Takes an open file and frames of interleaved samples; appends them little-endian and returns
// the number of frames written (fewer after a write error, 0 for a null file or a negative count).
sf_count_t sf_writef_short(SNDFILE* file, const short* samples, sf_count_t frames);

// Writes the final sizes into the header and closes the file; 0 on success, non-zero when
// anything failed (a null file does nothing and returns non-zero).
int sf_close(SNDFILE* file);

// The reason the last sf_open, write or close failed (the system's reason for a failed write),
// or "No Error." (the file argument is not looked at).
const char* sf_strerror(SNDFILE* file);

// The same reason, for the code sf_close returned.
const char* sf_error_number(int code);
