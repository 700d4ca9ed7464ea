#include "module/memory_input.h"

#include <cstdlib>

#include "module/file_callbacks.h"
#include "module/resource_file.h"

namespace {

const uint8_t* input_data;
int32_t input_size;

// The memory file's own read, seek, tell and close work on any MemoryFile; only the opening
// differs: it wraps the input instead of the "XMFILE" resource.
void* open_input(const char*) {
    MemoryFile* file = static_cast<MemoryFile*>(calloc(1, sizeof(MemoryFile)));
    if (file == nullptr) return nullptr;
    file->data = input_data;
    file->size = input_size;
    return file;
}

}  // namespace

void install_memory_input(const uint8_t* data, size_t size) {
    input_data = data;
    input_size = size > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(size);
    set_file_callbacks(open_input, resfile_close, resfile_read, resfile_seek, resfile_tell);
}
