#include "tests/module/module_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "module/resource_file.h"
#include "module/song_check.h"
#include "module/xm_loader.h"
#include "platform/resource_table.h"

void SongFree::operator()(Song* song) const { free_song(song); }

namespace {

void write_seed(const Bytes& bytes) {
    const char* dir = getenv("XM_SEED_DIR");
    if (dir == nullptr || dir[0] == '\0') return;
    static int counter = 0;
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test != nullptr ? std::string(test->test_suite_name()) + "." + test->name() : "module";
    for (char& c : name)
        if (c == '/') c = '_';
    std::string path = std::string(dir) + "/" + name + "-" + std::to_string(counter++) + ".xm";
    FILE* out = fopen(path.c_str(), "wb");
    if (out == nullptr) return;
    fwrite(bytes.data(), 1, bytes.size(), out);
    fclose(out);
}

}  // namespace

SongPtr load_module_bytes(const Bytes& bytes) { return load_module_bytes_reporting(bytes, nullptr); }

SongPtr load_module_bytes_reporting(const Bytes& bytes, LoadReport* report) {
    write_seed(bytes);
    set_file_callbacks(resfile_open, resfile_close, resfile_read, resfile_seek, resfile_tell);
    // The registry keeps only the pointer: the bytes live until the load has closed the file.
    // An empty module still needs a non-null pointer, or the registry would drop the entry.
    static const uint8_t nothing = 0;
    platform_set_test_resource("XM", "XMFILE", bytes.empty() ? &nothing : bytes.data(), bytes.size());
    SongPtr song(report != nullptr ? load_song_reporting("XMFILE", report) : load_song("XMFILE"));
    platform_set_test_resource("XM", "XMFILE", nullptr, 0);
    return song;
}

std::string song_problem(const Song* song) {
    char why[256];
    return check_song(song, why, sizeof why) ? std::string() : std::string(why);
}
