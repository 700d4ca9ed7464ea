/*
 * A read-only file over bytes embedded in the executable. resfile_open locates and locks the
 * resource and wraps it in a MemoryFile. Read, seek and tell work on any MemoryFile, clamping with
 * read_length and seek_target, and close frees only the record.
 */
#include "module/resource_file.h"

#include <cstdlib>
#include <cstring>

#include "module/file_callbacks.h"
#include "platform/win32.h"

void* resfile_open(const char*) {
    // deliberate: the name is not looked at; the intro carries exactly one module.
    MemoryFile* file = static_cast<MemoryFile*>(calloc(1, sizeof(MemoryFile)));
    if (file == nullptr) return nullptr;
    // A null module handle names the executable itself.
    HRSRC found = FindResourceA(nullptr, "XMFILE", "XM");
    // Each failed lookup step returns the zeroed record: a file of size 0 whose reads return 0.
    if (found == nullptr) return file;
    HGLOBAL loaded = LoadResource(nullptr, found);
    if (loaded == nullptr) return file;
    const void* bytes = LockResource(loaded);
    if (bytes == nullptr) return file;
    DWORD size = SizeofResource(nullptr, found);
    file->data = static_cast<const unsigned char*>(bytes);
    file->size = size > static_cast<DWORD>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(size);
    return file;
}

void resfile_close(void* file) {
    free(file);
}

int32_t resfile_read(void* dst, int32_t count, void* handle) {
    MemoryFile* file = static_cast<MemoryFile*>(handle);
    if (file == nullptr) return 0;
    count = read_length(file->position, file->size, count);
    if (count == 0) return 0;
    // read_length has kept position + count within size, so the copy stays inside the resource.
    memcpy(dst, file->data + file->position, static_cast<size_t>(count));
    file->position += count;
    return count;
}

void resfile_seek(void* handle, int32_t offset, uint8_t origin) {
    MemoryFile* file = static_cast<MemoryFile*>(handle);
    if (file == nullptr) return;
    int32_t target;
    // seek_target returns false for an unknown origin, which leaves the position unchanged.
    if (seek_target(file->position, file->size, offset, origin, &target)) file->position = target;
}

int32_t resfile_tell(void* handle) {
    const MemoryFile* file = static_cast<const MemoryFile*>(handle);
    return file != nullptr ? file->position : 0;
}
