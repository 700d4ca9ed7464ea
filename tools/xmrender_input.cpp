#include "tools/xmrender_input.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "module/disk_file.h"
#include "module/file_callbacks.h"
#include "module/memory_input.h"
#include "module/resource_file.h"

namespace {

// A module read whole from a stream that cannot seek; kept until the next load.
std::vector<unsigned char> piped_bytes;

// Reads the whole stream into piped_bytes; false with the reason when it fails or is too long.
bool read_whole(FILE* stream, const char* label, char* why, size_t why_size) {
    piped_bytes.clear();
    unsigned char chunk[65536];
    for (;;) {
        errno = 0;
        size_t got = std::fread(chunk, 1, sizeof chunk, stream);
        if (piped_bytes.size() + got > MAX_PIPED_MODULE_BYTES) {
            std::snprintf(why, why_size, "%s holds more than %zu MiB, the most read from a pipe", label,
                          MAX_PIPED_MODULE_BYTES >> 20);
            return false;
        }
        piped_bytes.insert(piped_bytes.end(), chunk, chunk + got);
        if (got < sizeof chunk) break;
    }
    if (std::ferror(stream)) {
        std::snprintf(why, why_size, "reading %s failed: %s", label, errno != 0 ? std::strerror(errno) : "read error");
        return false;
    }
    return true;
}

bool seekable(FILE* stream) { return std::fseek(stream, 0, SEEK_END) == 0 && std::ftell(stream) >= 0; }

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
    if (from_stdin) {
        if (!read_whole(stdin, label, why, why_size)) return nullptr;
    } else {
        FILE* stream = std::fopen(path, "rb");
        if (stream == nullptr) {
            std::snprintf(why, why_size, "cannot read %s: %s", path, std::strerror(errno));
            return nullptr;
        }
        // A pipe is read from this one opening: a second one would miss what a check took.
        const bool on_disk = seekable(stream);
        const bool read = on_disk || read_whole(stream, label, why, why_size);
        std::fclose(stream);
        if (!read) return nullptr;
        if (on_disk) {
            char reason[256] = "";
            if (!disk_file_readable(path, reason, sizeof reason)) {
                std::snprintf(why, why_size, "cannot read %s: %s", path, reason);
                return nullptr;
            }
            install_disk_file_callbacks();
            return load_installed(path, path, names, why, why_size);
        }
    }
    install_memory_input(piped_bytes.data(), piped_bytes.size());
    return load_installed(label, label, names, why, why_size);
}
