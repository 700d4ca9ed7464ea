/*
 * Reads ordinary files through the loader's five-callback interface. disk_open sizes the file once
 * and keeps a DiskFile record. Reads and seeks clamp against that size with the shared read_length
 * and seek_target, and the record's position follows the stream's. install_disk_file_callbacks
 * puts the five into the table; disk_file_readable is a separate check that opens a path and tries
 * one byte.
 */
#include "module/disk_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "module/file_callbacks.h"

void* disk_open(const char* name) {
    if (name == nullptr) return nullptr;
    FILE* stream = fopen(name, "rb");
    if (stream == nullptr) return nullptr;
    long size = -1;
    // The size is found by seeking to the end; the stream is then rewound so reads start at offset
    // 0.
    if (fseek(stream, 0, SEEK_END) == 0) size = ftell(stream);
    if (size < 0 || fseek(stream, 0, SEEK_SET) != 0) {
        fclose(stream);
        return nullptr;
    }
    // calloc leaves position at 0.
    DiskFile* file = static_cast<DiskFile*>(calloc(1, sizeof(DiskFile)));
    if (file == nullptr) {
        fclose(stream);
        return nullptr;
    }
    file->stream = stream;
    // Offsets are 32-bit; anything past 2 GiB is out of reach and reads as the end.
    file->size = size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
    return file;
}

void disk_close(void* handle) {
    DiskFile* file = static_cast<DiskFile*>(handle);
    if (file == nullptr) return;
    fclose(file->stream);
    free(file);
}

int32_t disk_read(void* dst, int32_t count, void* handle) {
    DiskFile* file = static_cast<DiskFile*>(handle);
    if (file == nullptr) return 0;
    // Clamped to what is left: at position 90 of size 100, a count of 25 reads 10.
    count = read_length(file->position, file->size, count);
    if (count == 0) return 0;
    size_t got = fread(dst, 1, static_cast<size_t>(count), file->stream);
    // A short read advances only by what was actually read.
    file->position += static_cast<int32_t>(got);
    return static_cast<int32_t>(got);
}

void disk_seek(void* handle, int32_t offset, uint8_t origin) {
    DiskFile* file = static_cast<DiskFile*>(handle);
    if (file == nullptr) return;
    int32_t target;
    if (!seek_target(file->position, file->size, offset, origin, &target)) return;
    // Only a successful move changes the position, so it always matches the stream.
    if (fseek(file->stream, static_cast<long>(target), SEEK_SET) == 0) file->position = target;
}

int32_t disk_tell(void* handle) {
    const DiskFile* file = static_cast<const DiskFile*>(handle);
    return file != nullptr ? file->position : 0;
}

void install_disk_file_callbacks() {
    set_file_callbacks(disk_open, disk_close, disk_read, disk_seek, disk_tell);
}

bool disk_file_readable(const char* path, char* why, size_t why_size) {
    // say fills why when it can and always returns false, so each failure is a single return.
    auto say = [&](const char* reason) {
        if (why != nullptr && why_size > 0) snprintf(why, why_size, "%s", reason);
        return false;
    };
    if (path == nullptr || path[0] == '\0') return say("no file name");
    // errno is cleared so that a stale value is not reported as this failure.
    errno = 0;
    FILE* stream = fopen(path, "rb");
    if (stream == nullptr) return say(strerror(errno));
    // A directory opens on some systems and fails only on the first read.
    errno = 0;
    fgetc(stream);
    bool failed = ferror(stream) != 0;
    int error = errno;
    fclose(stream);
    if (failed) return say(error != 0 ? strerror(error) : "read error");
    if (why != nullptr && why_size > 0) why[0] = '\0';
    return true;
}
