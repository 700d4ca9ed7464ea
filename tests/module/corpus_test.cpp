// Every module of the test corpus loads through the disk callbacks and holds every invariant;
// cut-off copies of them load bounded or are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "module/disk_file.h"
#include "module/file_callbacks.h"
#include "module/xm_loader.h"
#include "tests/module/module_fixture.h"

namespace {

std::vector<std::string> corpus_modules() {
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(TEXTRO_CORPUS_DIR)) {
        std::string ext = entry.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) { return static_cast<char>(tolower(ch)); });
        if (entry.is_regular_file() && ext == ".xm") paths.push_back(entry.path().string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

Bytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Corpus, EveryModuleLoadsAndHoldsTheInvariants) {
    std::vector<std::string> paths = corpus_modules();
    ASSERT_FALSE(paths.empty()) << "no modules under " << TEXTRO_CORPUS_DIR;
    install_disk_file_callbacks();
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        SongPtr song(load_song(path.c_str()));
        ASSERT_NE(song, nullptr);
        EXPECT_EQ(song_problem(song.get()), "");
    }
    set_file_callbacks(nullptr, nullptr, nullptr, nullptr, nullptr);
}

TEST(Corpus, DiskAndMemoryCallbacksBuildTheSameSong) {
    std::vector<std::string> paths = corpus_modules();
    ASSERT_FALSE(paths.empty());
    const std::string& path = paths.front();
    install_disk_file_callbacks();
    SongPtr from_disk(load_song(path.c_str()));
    SongPtr from_memory = load_module_bytes(read_file(path));
    ASSERT_NE(from_disk, nullptr);
    ASSERT_NE(from_memory, nullptr);
    EXPECT_EQ(from_disk->num_patterns, from_memory->num_patterns);
    EXPECT_EQ(from_disk->num_instruments, from_memory->num_instruments);
    for (int p = 0; p < from_disk->num_patterns; p++) {
        ASSERT_EQ(from_disk->patterns[p].rows, from_memory->patterns[p].rows);
        size_t bytes = static_cast<size_t>(from_disk->patterns[p].rows) * from_disk->num_channels * sizeof(NoteCell);
        EXPECT_EQ(memcmp(from_disk->patterns[p].cells, from_memory->patterns[p].cells, bytes), 0) << p;
    }
    for (int i = 0; i < from_disk->num_instruments; i++) {
        const Instrument& a = from_disk->instruments[i];
        const Instrument& b = from_memory->instruments[i];
        ASSERT_EQ(a.num_samples, b.num_samples);
        for (int j = 0; j < a.num_samples; j++) {
            ASSERT_EQ(a.samples[j]->length, b.samples[j]->length);
            if (a.samples[j]->length > 0) {
                EXPECT_EQ(memcmp(a.samples[j]->data, b.samples[j]->data, (a.samples[j]->length + 8) * 2), 0);
            }
        }
    }
}

// A file cut anywhere either is refused or loads with every index and length bounded.
TEST(Corpus, CutOffCopiesLoadBoundedOrAreRefused) {
    int loaded = 0, refused = 0;
    for (const std::string& path : corpus_modules()) {
        Bytes whole = read_file(path);
        size_t stride = std::max<size_t>(1, whole.size() / 48);
        for (size_t cut = 0; cut < whole.size(); cut += stride) {
            SCOPED_TRACE(path + " cut at " + std::to_string(cut));
            SongPtr song = load_module_bytes(Bytes(whole.begin(), whole.begin() + static_cast<long>(cut)));
            if (song == nullptr) {
                refused++;
                continue;
            }
            loaded++;
            EXPECT_EQ(song_problem(song.get()), "");
        }
    }
    // Both outcomes occur: cuts inside the patterns are refused, cuts inside samples load.
    EXPECT_GT(loaded, 0);
    EXPECT_GT(refused, 0);
}

}  // namespace
