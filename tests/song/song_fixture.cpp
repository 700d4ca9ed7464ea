/*
 * Reads a whole file into memory in 4096-byte chunks, and loads the committed song after
 * installing the disk-file callbacks.
 */
#include "tests/song/song_fixture.h"

#include <cstdio>

#include "module/disk_file.h"
#include "module/xm_loader.h"

std::vector<uint8_t> read_file_bytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    uint8_t chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    return bytes;
}

Song* load_committed_song() {
    install_disk_file_callbacks();
    return load_song(TEXTRO_SONG_PATH);
}
