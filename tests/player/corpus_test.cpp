// Every corpus module plays a minute through the stream's block rendering: no fault, and
// the player really walks the song and makes sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/stream.h"
#include "module/disk_file.h"
#include "module/xm_loader.h"
#include "player/trace.h"

namespace {

std::vector<std::string> corpus_modules() {
    std::vector<std::string> paths;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(TEXTRO_CORPUS_DIR, error))
        if (entry.is_regular_file() && entry.path().extension() == ".xm") paths.push_back(entry.path().string());
    std::sort(paths.begin(), paths.end());
    return paths;
}

struct Walk {
    int ticks = 0;
    int rows = 0;
};

void count_tick(const TickTrace* trace, void* user) {
    Walk* walk = static_cast<Walk*>(user);
    walk->ticks += 1;
    walk->rows += trace->tick == 0 ? 1 : 0;
}

TEST(Corpus, EveryModulePlaysAMinute) {
    const std::vector<std::string> modules = corpus_modules();
    ASSERT_GE(modules.size(), 30u) << "corpus not found under " << TEXTRO_CORPUS_DIR;
    install_disk_file_callbacks();
    for (const std::string& path : modules) {
        Song* song = load_song(path.c_str());
        ASSERT_NE(song, nullptr) << path;
        Walk walk;
        set_trace_hook(count_tick, &walk);
        ASSERT_TRUE(begin_offline_render(song)) << path;
        const int32_t blocks = 60 * 44100 / block_frames() + 1;
        bool sound = false;
        for (int32_t b = 0; b < blocks; ++b) {
            const int16_t* block = render_next_block();
            ASSERT_NE(block, nullptr);
            for (int32_t i = 0; !sound && i < 2 * block_frames(); ++i) sound = block[i] != 0;
        }
        end_offline_render();
        set_trace_hook(nullptr, nullptr);
        // Its only note starts at volume 0 and has faded out before the volume is raised.
        const bool silent_by_design = path.find("instrument-fadeout.xm") != std::string::npos;
        EXPECT_EQ(sound, !silent_by_design) << path;
        EXPECT_GT(walk.rows, 1) << path;  // some modules hold a row for seconds (speed 31, EEx)
        EXPECT_GE(walk.ticks, 60 * 44100 / 3445) << path;
        free_song(song);
    }
}

}  // namespace
