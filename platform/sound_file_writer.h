// Sound files written through libsndfile onto a path. On Linux an existing regular file is
// overwritten in place and cut to the new length at the end: truncating it first makes the
// kernel free its pages only to allocate and clear fresh ones, which cost a short render a
// third of its time.
#pragma once

#include <sndfile.h>

#include <cstddef>

struct SoundFileWriter;

// Creates or overwrites `path` as a sound file of info's format. Null with "cannot write PATH:
// reason" in why when the path cannot be opened or libsndfile refuses the format.
SoundFileWriter* open_sound_file(const char* path, SF_INFO* info, char* why, size_t why_size);

// The libsndfile handle to write frames through; valid until close_sound_file.
SNDFILE* sound_file_handle(const SoundFileWriter* writer);

// Why the last write failed: the system's reason where there is one, else libsndfile's.
const char* sound_file_error(const SoundFileWriter* writer);

// Finishes the file and releases the writer. With `discard` (the render failed) the file is
// removed; a file that cannot be finished is removed too. Only regular files are removed, never
// a device or a pipe the path names. False with the reason in why when finishing failed.
bool close_sound_file(SoundFileWriter* writer, bool discard, char* why, size_t why_size);
