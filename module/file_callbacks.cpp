#include "module/file_callbacks.h"

#include <cstdlib>

namespace {

// Written once at start-up, before any load; all null while empty.
FileCallbacks callbacks;

}  // namespace

void set_file_callbacks(void* (*open)(const char*), void (*close)(void*),
                        int32_t (*read)(void*, int32_t, void*),
                        void (*seek)(void*, int32_t, uint8_t), int32_t (*tell)(void*)) {
    if (open == nullptr || close == nullptr || read == nullptr || seek == nullptr || tell == nullptr) {
        callbacks = FileCallbacks{};
        return;
    }
    callbacks = FileCallbacks{open, close, read, seek, tell};
}

bool file_callbacks_installed() {
    // The table is only ever complete or empty, so one member tells.
    return callbacks.open != nullptr;
}

ModuleFile* module_open(const char* name) {
    // A load before any table was installed is a caller error; it fails like a missing file.
    if (!file_callbacks_installed()) return nullptr;
    ModuleFile* file = static_cast<ModuleFile*>(calloc(1, sizeof(ModuleFile)));
    if (file == nullptr) return nullptr;
    file->handle = callbacks.open(name);
    if (file->handle == nullptr) {
        free(file);
        return nullptr;
    }
    return file;
}

void module_close(ModuleFile* file) {
    if (file == nullptr) return;
    if (callbacks.close != nullptr) callbacks.close(file->handle);
    free(file);
}

int32_t module_read(void* dst, int32_t count, ModuleFile* file) {
    if (file == nullptr || callbacks.read == nullptr) return 0;
    return callbacks.read(dst, count, file->handle);
}

void module_seek(ModuleFile* file, int32_t offset, uint8_t origin) {
    if (file == nullptr || callbacks.seek == nullptr) return;
    callbacks.seek(file->handle, offset, origin);
}

int32_t module_tell(ModuleFile* file) {
    if (file == nullptr || callbacks.tell == nullptr) return 0;
    return callbacks.tell(file->handle);
}

bool seek_target(int32_t position, int32_t size, int32_t offset, uint8_t origin, int32_t* target) {
    int64_t t;
    switch (origin) {
        case SEEK_FROM_START: t = offset; break;
        case SEEK_FROM_CURRENT: t = static_cast<int64_t>(position) + offset; break;
        case SEEK_FROM_END: t = static_cast<int64_t>(size) + offset; break;
        default: return false;
    }
    if (t < 0) t = 0;  // a seek before the start lands on it
    if (t > size) t = size;
    *target = static_cast<int32_t>(t);
    return true;
}

int32_t read_length(int32_t position, int32_t size, int32_t count) {
    if (count <= 0) return 0;
    // Widened so that position + count cannot overflow.
    if (static_cast<int64_t>(position) + count > size) count = size - position;
    return count > 0 ? count : 0;
}
