// The loader's byte source: a table of five file callbacks and the wrappers the loader calls.
#pragma once

#include <cstdint>

struct FileCallbacks {
    void* (*open)(const char* name);
    void (*close)(void* handle);
    int32_t (*read)(void* dst, int32_t count, void* handle);
    void (*seek)(void* handle, int32_t offset, uint8_t origin);
    int32_t (*tell)(void* handle);
};

// Seek origins; only the low byte of an origin is looked at.
enum : uint8_t { SEEK_FROM_START = 0, SEEK_FROM_CURRENT = 1, SEEK_FROM_END = 2 };

// The loader's side of an open module: the handle the installed `open` returned.
struct ModuleFile {
    void* handle;   // opaque to all but the callbacks; never null in a live record
};

// Installs the five callbacks when all are non-null; if any one is null, empties the whole
// table instead, so it is always either complete or empty.
void set_file_callbacks(void* (*open)(const char*), void (*close)(void*),
                        int32_t (*read)(void*, int32_t, void*),
                        void (*seek)(void*, int32_t, uint8_t), int32_t (*tell)(void*));

// Where a seek of a file of `size` bytes lands, from `position`: SEEK_FROM_START, _CURRENT or _END,
// held inside 0..size. False (nothing to move) for any other origin.
bool seek_target(int32_t position, int32_t size, int32_t offset, uint8_t origin, int32_t* target);

// How many of `count` bytes a read from `position` in a file of `size` bytes gets: all of them
// up to the end, none past it or for a count of 0 or less.
int32_t read_length(int32_t position, int32_t size, int32_t count);

// True when a complete table is installed.
bool file_callbacks_installed();

// Opens a module through the installed `open`; null when no table is installed or `open` fails.
ModuleFile* module_open(const char* name);

// Closes the handle and releases the record; a null file does nothing.
void module_close(ModuleFile* file);

// Reads up to count bytes into dst and returns how many were copied; a null file returns 0.
int32_t module_read(void* dst, int32_t count, ModuleFile* file);

// Moves the position by offset from origin (see the SEEK_FROM_* values); a null file does nothing.
void module_seek(ModuleFile* file, int32_t offset, uint8_t origin);

// Returns the current position; a null file returns 0.
int32_t module_tell(ModuleFile* file);
