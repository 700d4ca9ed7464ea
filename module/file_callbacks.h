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
