#include "tools/xmrender_input.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "module/file_callbacks.h"
#include "module/memory_input.h"
#include "module/resource_file.h"

namespace {

// The module's bytes, read whole: a pipe cannot seek, and a read error mid-file is then seen
// and reported here instead of reading as the end of the module. Kept until the next load.
std::vector<unsigned char> module_bytes;

// The loader's offsets are 32-bit: a file beyond that is out of its reach.
constexpr size_t MAX_FILE_MODULE_BYTES = INT32_MAX;

// Reads the whole stream into module_bytes; false with the reason when it fails or passes cap.
bool read_whole(FILE* stream, const char* label, size_t cap, bool pipe, char* why, size_t why_size) {
    module_bytes.clear();
    unsigned char chunk[65536];
    for (;;) {
        errno = 0;
        size_t got = std::fread(chunk, 1, sizeof chunk, stream);
        if (module_bytes.size() + got > cap) {
            std::snprintf(why, why_size, "%s holds more than %zu MiB, the most %s", label, cap >> 20,
                          pipe ? "read from a pipe" : "an XM module can use");
            return false;
        }
        module_bytes.insert(module_bytes.end(), chunk, chunk + got);
        if (got < sizeof chunk) break;
    }
    if (std::ferror(stream)) {
        std::snprintf(why, why_size, "cannot read %s: %s", label, errno != 0 ? std::strerror(errno) : "read error");
        return false;
    }
    return true;
}

// True for a stream that can seek (a file on disk), which is left at its start.
bool seekable(FILE* stream) {
    return std::fseek(stream, 0, SEEK_END) == 0 && std::ftell(stream) >= 0 && std::fseek(stream, 0, SEEK_SET) == 0;
}

// Loads through the installed callbacks and turns a refusal into "label: reason".
Song* load_installed(const char* name, const char* label, ModuleNames* names, char* why, size_t why_size) {
    LoadReport report;
    report.reason[0] = '\0';
    report.names = names;
    Song* song = load_song_reporting(name, &report);
    if (song == nullptr) std::snprintf(why, why_size, "%s: %s", label, report.reason);
    return song;
}

}  // namespace

Song* load_module(const char* path, ModuleNames* names, char* why, size_t why_size) {
    if (path == nullptr) {
        set_file_callbacks(resfile_open, resfile_close, resfile_read, resfile_seek, resfile_tell);
        return load_installed("XMFILE", "the built-in song", names, why, why_size);
    }
    const bool from_stdin = std::strcmp(path, "-") == 0;
    const char* label = from_stdin ? "standard input" : path;
    FILE* stream = from_stdin ? stdin : std::fopen(path, "rb");
    if (stream == nullptr) {
        std::snprintf(why, why_size, "cannot read %s: %s", path, std::strerror(errno));
        return nullptr;
    }
    const bool pipe = !seekable(stream);
    const bool read = read_whole(stream, label, pipe ? MAX_PIPED_MODULE_BYTES : MAX_FILE_MODULE_BYTES, pipe, why, why_size);
    if (!from_stdin) std::fclose(stream);
    if (!read) return nullptr;
    install_memory_input(module_bytes.data(), module_bytes.size());
    return load_installed(label, label, names, why, why_size);
}
