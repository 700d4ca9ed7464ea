// The real intro on a virtual display, driven through its test seam: screenshots at chosen frames
// against reviewed golden images, runs compared with each other, and the backdrop against its image.
//
// The star field is seeded from the clock; every run preloads a clock that always reads the same
// second, so the stars are the same in every run. Set TEXTRO_UPDATE_GOLDEN=1 to rewrite the goldens
// from the current build (then look at them before committing).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/render/png_image.h"

namespace {

// Two images match when at most this share of pixels differ by more than DIFF_THRESHOLD in a
// channel: room for rasteriser differences between drivers, far less than a page shifted by one
// frame of its fall (0.1 units, about two pixels) or a different line of text.
constexpr int DIFF_THRESHOLD = 40;
constexpr double GOLDEN_SHARE = 0.005;
// Runs on this machine reproduce each other; only rounding of the drawn scale may differ.
constexpr double SAME_SHARE = 0.002;
constexpr double DIFFERENT_SHARE = 0.01;
const PixelBox WHOLE{0, 0, 640, 480};

const int VK_ENTER = 13, VK_SPACE = 32, VK_S = 83;

struct Scenario {
    std::string keys;          // the seam's keys= list, may be empty
    std::vector<int> shots;    // frames to save; the run closes after the last
};

std::string press(int frame, int vk) {
    return std::to_string(frame) + ":down:" + std::to_string(vk) + "," + std::to_string(frame + 1) + ":up:" +
           std::to_string(vk);
}

std::string down(int frame, int vk) { return std::to_string(frame) + ":down:" + std::to_string(vk); }

// Space held down: the keyboard repeats the key-down every frame.
std::string spaceHeld(int lastFrame) {
    std::string keys;
    for (int f = 0; f <= lastFrame; f++) keys += "," + down(f, VK_SPACE);
    return keys;
}

const std::map<std::string, Scenario>& scenarios() {
    static const std::map<std::string, Scenario> all = {
        // Russian page 0 from start, stars on; Space taken in pass 251, the fall ends in frame 361.
        {"russian", {press(250, VK_SPACE), {1, 90, 200, 300, 361, 362, 600}}},
        // English from the first frame; stars switched off after frame 210.
        {"english", {press(0, VK_ENTER) + "," + press(210, VK_S), {200, 220}}},
        // The rest are without stars, so that only the page decides the picture.
        {"still", {press(0, VK_S), {1, 180}}},
        {"held", {press(0, VK_S) + spaceHeld(1640), {391, 470, 471, 474, 582, 1630}}},
        {"single", {press(0, VK_S) + "," + down(0, VK_SPACE), {391, 471, 474}}},
        {"enter_in_fall", {press(0, VK_S) + "," + down(0, VK_SPACE) + "," + press(230, VK_ENTER), {240, 471}}},
        {"english_from_start", {press(0, VK_S) + "," + down(0, VK_SPACE) + "," + press(0, VK_ENTER), {240, 471}}},
    };
    return all;
}

std::string shotPath(const std::string& dir, int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%05d.png", frame);
    return dir + name;
}

struct RunResult {
    bool ok = false;
    std::string error;
    std::map<int, RgbImage> shots;
};

// Runs the intro once per scenario and keeps its screenshots.
const RunResult& run(const std::string& name) {
    static std::map<std::string, RunResult> done;
    auto found = done.find(name);
    if (found != done.end()) return found->second;
    RunResult& result = done[name];
    const Scenario& s = scenarios().at(name);

    std::string dir = ::testing::TempDir() + "render-shots-" + std::to_string(getpid()) + "-" + name;
    std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
    std::string seam = "nopace;nobox;out=" + dir + ";shots=";
    for (size_t i = 0; i < s.shots.size(); i++) seam += (i ? "," : "") + std::to_string(s.shots[i]);
    seam += ";close=" + std::to_string(s.shots.back());
    if (!s.keys.empty()) seam += ";keys=" + s.keys;
    std::string command = "TEXTRO_TEST='" + seam + "' LD_PRELOAD='" FIXED_CLOCK "' SDL_AUDIODRIVER=dummy "
                          "ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0 '" TEXTRO_EXE "' > '" + dir +
                          "/log.txt' 2>&1";
    int status = std::system(command.c_str());
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::ifstream log(dir + "/log.txt");
        result.error = "textro failed (status " + std::to_string(status) + "): " +
                       std::string(std::istreambuf_iterator<char>(log), {});
        return result;
    }
    for (int frame : s.shots) {
        if (!readPng(shotPath(dir, frame), result.shots[frame])) {
            result.error = "no screenshot of frame " + std::to_string(frame);
            return result;
        }
    }
    result.ok = true;
    return result;
}

const RgbImage& shot(const std::string& scenario, int frame) {
    const RunResult& r = run(scenario);
    static const RgbImage none;
    if (!r.ok) {
        ADD_FAILURE() << scenario << ": " << r.error;
        return none;
    }
    return r.shots.at(frame);
}

// True when a frame of the running intro shows the backdrop of the current art (defined below).
bool builtInBackdropIsCurrent();

bool updatingGoldens() {
    const char* v = std::getenv("TEXTRO_UPDATE_GOLDEN");
    return v != nullptr && std::string(v) == "1";
}

struct GoldenCase {
    const char* golden;     // file in tests/render/golden, without .png
    const char* scenario;
    int frame;
};

const GoldenCase GOLDENS[] = {
    {"first_frame", "russian", 1},
    {"mid_growth", "russian", 90},
    {"at_rest", "russian", 200},
    {"mid_fall", "russian", 300},
    {"fall_end", "russian", 361},
    {"next_page_first_frame", "russian", 362},
    {"next_page", "russian", 600},
    {"english_text", "english", 200},
    {"stars_off", "english", 220},
    {"held_page_1_grown", "held", 471},
    {"held_second_fall", "held", 474},
    {"held_page_2_first_frame", "held", 582},
};

class GoldenTest : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenTest, ScreenshotMatchesReviewedImage) {
    const GoldenCase& c = GetParam();
    const RgbImage& actual = shot(c.scenario, c.frame);
    ASSERT_EQ(actual.width, 640);
    ASSERT_EQ(actual.height, 480);
    std::string path = std::string(GOLDEN_DIR) + "/" + c.golden + ".png";
    if (updatingGoldens()) {
        // A stale build would draw goldens that fail in every fresh checkout.
        ASSERT_TRUE(builtInBackdropIsCurrent()) << "textro shows another backdrop than " << LOGO_TGA
                                                << ": rebuild it before redrawing the goldens";
        ASSERT_TRUE(writePng(path, actual)) << path;
        return;
    }
    RgbImage golden;
    ASSERT_TRUE(readPng(path, golden)) << "missing golden " << path;
    EXPECT_LE(differingShare(actual, golden, DIFF_THRESHOLD, WHOLE), GOLDEN_SHARE)
        << c.scenario << " frame " << c.frame << " differs from " << path;
}

// One suite per run, so that ctest can give each run a process of its own (tests/render/CMakeLists.txt).
std::vector<GoldenCase> goldensOf(const std::string& scenario) {
    std::vector<GoldenCase> cases;
    for (const GoldenCase& c : GOLDENS)
        if (scenario == c.scenario) cases.push_back(c);
    return cases;
}

std::string goldenName(const ::testing::TestParamInfo<GoldenCase>& info) { return info.param.golden; }

INSTANTIATE_TEST_SUITE_P(Russian, GoldenTest, ::testing::ValuesIn(goldensOf("russian")), goldenName);
INSTANTIATE_TEST_SUITE_P(English, GoldenTest, ::testing::ValuesIn(goldensOf("english")), goldenName);
INSTANTIATE_TEST_SUITE_P(Held, GoldenTest, ::testing::ValuesIn(goldensOf("held")), goldenName);

TEST(Goldens, EachBelongsToASuite) {
    size_t suites = goldensOf("russian").size() + goldensOf("english").size() + goldensOf("held").size();
    EXPECT_EQ(suites, std::size(GOLDENS)) << "a golden of another run needs its own INSTANTIATE_TEST_SUITE_P";
}

double share(const RgbImage& a, const RgbImage& b) { return differingShare(a, b, DIFF_THRESHOLD, WHOLE); }

TEST(IntroRuns, SpaceHeldTurnsAgainOnceTheNextPageHasGrown) {
    // The first turn is the same whether Space is held or pressed once.
    EXPECT_LE(share(shot("held", 391), shot("single", 391)), SAME_SHARE);
    // Held, the repeat starts the second fall; pressed once, page 1 stays.
    EXPECT_GE(share(shot("held", 474), shot("single", 474)), DIFFERENT_SHARE);
}

TEST(IntroRuns, SpaceOnPage4LeadsToPage0) {
    // Held Space has gone round all five pages when the fall of page 4 ends in frame 1451; 179
    // frames later page 0 shows as it did 179 frames after start (the scale differs by 0.001), and
    // not as page 1 did 179 frames after its own start.
    EXPECT_LE(share(shot("held", 1630), shot("still", 180)), 0.02);
    EXPECT_GE(share(shot("held", 1630), shot("held", 470)), DIFFERENT_SHARE);
}

TEST(IntroRuns, EnterDuringAFallRefillsTheOldPageAndTheNextComesInTheNewLanguage) {
    EXPECT_LE(share(shot("enter_in_fall", 240), shot("english_from_start", 240)), SAME_SHARE);
    EXPECT_LE(share(shot("enter_in_fall", 471), shot("english_from_start", 471)), SAME_SHARE);
    EXPECT_GE(share(shot("enter_in_fall", 471), shot("single", 471)), DIFFERENT_SHARE)
        << "page 1 in English must differ from page 1 in Russian";
}

// The 512 x 512 backdrop image as stored: 24-bit, top row first, blue-green-red.
bool readLogo(std::vector<unsigned char>& bgr) {
    std::ifstream file(LOGO_TGA, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), {});
    if (bytes.size() < 18 + 512 * 512 * 3 || bytes[12] + 256 * bytes[13] != 512 || bytes[16] != 24) return false;
    bgr.assign(bytes.begin() + 18, bytes.begin() + 18 + 512 * 512 * 3);
    return true;
}

// Linear sample of the logo at texture coordinates (s, t), t = 0 being the first stored row.
void sampleLogo(const std::vector<unsigned char>& bgr, double s, double t, double rgb[3]) {
    double x = s * 512 - 0.5, y = t * 512 - 0.5;
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    double fx = x - x0, fy = y - y0;
    for (int c = 0; c < 3; c++) rgb[c] = 0;
    for (int dy = 0; dy <= 1; dy++) {
        for (int dx = 0; dx <= 1; dx++) {
            int xi = std::min(511, std::max(0, x0 + dx)), yi = std::min(511, std::max(0, y0 + dy));
            double w = (dx ? fx : 1 - fx) * (dy ? fy : 1 - fy);
            const unsigned char* p = &bgr[(size_t(yi) * 512 + xi) * 3];
            rgb[0] += w * p[2];
            rgb[1] += w * p[1];
            rgb[2] += w * p[0];
        }
    }
}

// Compares the backdrop around a small page with the logo on a grid of sample points; returns the
// points that differ, and counts the points compared and those on the bright red title.
std::vector<std::string> backdropMismatches(const RgbImage& frame, const std::vector<unsigned char>& logo,
                                            int& compared, int& bright) {
    std::vector<std::string> mismatches;
    compared = bright = 0;
    if (frame.width != 640 || frame.height != 480) return {"not a 640 x 480 frame"};
    const double f = 1.0 / std::tan(22.5 * M_PI / 180.0);
    for (int py = 10; py < 480; py += 23) {
        for (int px = 10; px < 640; px += 29) {
            if (std::abs(px - 320) < 80 && std::abs(py - 240) < 80) continue;   // the page
            // Window pixel -> point on the backdrop quad at z = -2 -> texture coordinates.
            double x = ((px + 0.5) / 320.0 - 1.0) / (f / (640.0 / 480.0) / 2.0);
            double y = (1.0 - (py + 0.5) / 240.0) / (f / 2.0);
            if (std::fabs(x) > 0.98) continue;   // the strips beside the quad
            double expected[3];
            sampleLogo(logo, (x + 1.0) / 2.0, (1.0 - y) / 2.0, expected);
            const unsigned char* got = &frame.rgb[(size_t(py) * 640 + px) * 3];
            for (int c = 0; c < 3; c++) {
                if (std::fabs(got[c] - expected[c]) > 24.0) {
                    mismatches.push_back("pixel " + std::to_string(px) + "," + std::to_string(py) + " channel " +
                                         std::to_string(c) + ": " + std::to_string(got[c]) + " instead of " +
                                         std::to_string(int(expected[c])));
                    break;
                }
            }
            compared++;
            bright += expected[0] > 100;
        }
    }
    return mismatches;
}

bool builtInBackdropIsCurrent() {
    std::vector<unsigned char> logo;
    int compared = 0, bright = 0;
    return readLogo(logo) && backdropMismatches(shot("still", 1), logo, compared, bright).empty();
}

TEST(IntroRuns, BackdropShowsTheLogoUpright) {
    std::vector<unsigned char> logo;
    ASSERT_TRUE(readLogo(logo)) << LOGO_TGA;
    int compared = 0, bright = 0;
    std::vector<std::string> off = backdropMismatches(shot("still", 1), logo, compared, bright);   // page still tiny
    EXPECT_TRUE(off.empty()) << off.size() << " sample points differ, first: " << off.front();
    EXPECT_GT(compared, 200);
    EXPECT_GT(bright, 5) << "some samples must fall on the red title, or the check proves little";
}

// The goldens must have been drawn with the art that is built in now. A golden drawn by a build
// with older pictures fails every fresh checkout while a stale local build passes; this names the
// cause instead of leaving a difference in per cent. Goldens with stars pass the points a star
// covers (a star is a few pixels; stale art differs along whole shapes).
TEST(Goldens, WereDrawnWithTheBuiltInBackdrop) {
    std::vector<unsigned char> logo;
    ASSERT_TRUE(readLogo(logo)) << LOGO_TGA;
    const struct {
        const char* golden;
        size_t allowed;   // sample points a star may cover
    } smallPage[] = {{"first_frame", 3}, {"fall_end", 3}, {"next_page_first_frame", 3}, {"held_page_2_first_frame", 0}};
    for (const auto& g : smallPage) {
        std::string path = std::string(GOLDEN_DIR) + "/" + g.golden + ".png";
        RgbImage golden;
        ASSERT_TRUE(readPng(path, golden)) << path;
        int compared = 0, bright = 0;
        std::vector<std::string> off = backdropMismatches(golden, logo, compared, bright);
        EXPECT_LE(off.size(), g.allowed) << path << " shows another backdrop than " << LOGO_TGA
                                         << " (first: " << off.front()
                                         << "); rebuild textro and redraw the goldens with TEXTRO_UPDATE_GOLDEN=1";
        EXPECT_GT(compared, 200);
    }
}

}  // namespace
