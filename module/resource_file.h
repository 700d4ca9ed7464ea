// A read-only memory file over the module resource "XMFILE" of type "XM" in the executable.
#pragma once

#include <cstdint>

struct MemoryFile {
    int32_t size;                 // bytes in the resource, >= 0
    int32_t position;             // offset of the next byte to read, 0..size
    const unsigned char* data;    // the locked resource; not owned, never released
};

// Opens "XMFILE" of type "XM" whatever name is asked for; a missing resource gives a file of
// size 0 rather than a failure. Null only when the record cannot be allocated.
void* resfile_open(const char* name);

// Releases the MemoryFile record; the resource stays mapped. Null does nothing.
void resfile_close(void* file);

// Copies up to count bytes from the position into dst and advances past them; returns the
// number copied (0 at the end, for a negative count or a null file).
int32_t resfile_read(void* dst, int32_t count, void* file);

// Moves the position by offset from the start (0), the current position (1) or the end (2);
// other origins leave it. The result is clamped to 0..size. Null does nothing.
void resfile_seek(void* file, int32_t offset, uint8_t origin);

// Returns the position; 0 for a null file.
int32_t resfile_tell(void* file);
