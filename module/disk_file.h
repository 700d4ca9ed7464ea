// File callbacks over ordinary files, for tools and tests; the intro never installs them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct DiskFile {
    FILE* stream;       // open for binary reading; owned
    int32_t size;       // bytes in the file when opened, at most INT32_MAX
    int32_t position;   // offset of the next byte to read, 0..size
};

// Opens the named file for reading; null when it cannot be opened or sized.
void* disk_open(const char* name);

// Closes the file and releases the record; null does nothing.
void disk_close(void* file);

// Reads up to count bytes into dst and advances past them; returns the number read
// (0 at the end, for a negative count or a null file).
int32_t disk_read(void* dst, int32_t count, void* file);

// Moves the position as the memory file does: origin 0 start, 1 current, 2 end, others
// ignored; the result is clamped to 0..size. Null does nothing.
void disk_seek(void* file, int32_t offset, uint8_t origin);

// Returns the position; 0 for a null file.
int32_t disk_tell(void* file);

// Installs the five disk operations as the file callbacks.
void install_disk_file_callbacks();

// True when path names a file that can be opened and read; otherwise false with the reason
// (e.g. "No such file or directory", no path, no newline) in why, which may be null.
bool disk_file_readable(const char* path, char* why, size_t why_size);
