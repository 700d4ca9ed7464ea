// Textures, GL state, projection and frames with a real GL context (run under a virtual X server).
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/gl.h"
#include "platform/resource_table.h"
#include "render/frame.h"
#include "render/page_animation.h"
#include "render/page_state.h"
#include "render/scene.h"
#include "render/star_random.h"
#include "render/stars.h"
#include "render/texture.h"
#include "shell/page_text.h"
#include "tests/render/tga_fixture.h"

namespace {

// Indexed by texture slot. useFixture registers under these names and TearDown unregisters all of
// them, so the order must follow the TEXTURE_ slot numbers.
const char* const SLOT_NAMES[TEXTURE_COUNT] = {"DATA_BACK", "DATA_FONT", "DATA_LOGO", "DATA_1", "DATA_3", "DATA_2"};

// Pixel bytes start after this many header bytes in every image that makeTga produces.
constexpr size_t TGA_HEADER = 18;

// A 24-bit image of one colour (given as red, green, blue), stored as the file does (blue first).
std::vector<uint8_t> solidTga(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    // Each 3-byte pixel after the header is overwritten, which replaces whatever pixel content
    // makeTga wrote.
    std::vector<uint8_t> bytes = makeTga(width, height, 24);
    for (size_t i = TGA_HEADER; i < bytes.size(); i += 3) {
        bytes[i] = b;
        bytes[i + 1] = g;
        bytes[i + 2] = r;
    }
    return bytes;
}
// The fixtures outlive every use: the resource table keeps pointers to them.
std::vector<uint8_t> fixtures[TEXTURE_COUNT];

// The bytes are moved into the global slot before registering, so the registered pointer refers to
// storage that lives until the slot is replaced.
void useFixture(int slot, std::vector<uint8_t> bytes) {
    fixtures[slot] = std::move(bytes);
    platform_set_test_resource("TGA", SLOT_NAMES[slot], fixtures[slot].data(), fixtures[slot].size());
}

// Black page, black font, black backdrop; pictures green (page 0), red (page 1), blue (page 4).
void useDarkScene() {
    // The font is 256 x 256 because the glyph coordinates are fractions of 256. The three page
    // pictures are small, solid and distinct so a single pixel read tells them apart.
    useFixture(TEXTURE_BACK, solidTga(16, 16, 0, 0, 0));
    useFixture(TEXTURE_FONT, solidTga(256, 256, 0, 0, 0));
    useFixture(TEXTURE_LOGO, solidTga(16, 16, 0, 0, 0));
    useFixture(TEXTURE_PAGE_0, solidTga(8, 8, 0, 255, 0));
    useFixture(TEXTURE_PAGE_1, solidTga(8, 8, 255, 0, 0));
    useFixture(TEXTURE_PAGE_4, solidTga(8, 8, 0, 0, 255));
}

void forgetTextures() {
    // Each test starts with name 0 and no pixel copy in every slot, which the load tests check
    // directly.
    for (Texture& t : textures) {
        delete[] t.pixels;
        t = Texture{nullptr, 0, 0, 0, 0};
    }
}

struct Rgb {
    int r, g, b;
};

// Reads one pixel of the back buffer; y counts from the bottom.
Rgb pixelAt(int x, int y) {
    // With pack alignment 1, reading one RGBA pixel writes exactly the 4 bytes of p. Alpha is
    // dropped.
    uint8_t p[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
}

// Window pixel (y from the bottom) of the centre of mesh cell (k, j) on an unspun full-size page
// 13 units away, with the 45-degree perspective of a 640 x 480 viewport.
void cellPixel(int k, int j, int& x, int& y) {
    // f is cot(22.5 degrees), about 2.414, and +0.1 is half of the 0.2-unit cell. For example, k =
    // 21 and j = 12 give px = -0.2 and py = -2.0, so x = lround(320 * (1 - 0.0279)) = 311 and y =
    // lround(240 * 0.6286) = 151.
    const double f = 1.0 / std::tan(22.5 * M_PI / 180.0);
    double px = k * 0.2 - 4.5 + 0.1, py = j * 0.2 - 4.5 + 0.1;
    x = static_cast<int>(std::lround(320.0 * (1.0 + f / (640.0 / 480.0) * px / 13.0)));
    y = static_cast<int>(std::lround(240.0 * (1.0 + f * py / 13.0)));
}

class GlScene : public ::testing::Test {
protected:
    static SDL_Window* window;

    // If SDL_Init or window creation fails, window stays null and SetUp skips every test instead
    // of failing. The compatibility profile keeps the fixed-function matrix and GLU calls
    // available.
    static void SetUpTestSuite() {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        window = SDL_CreateWindow("render test", 0, 0, 640, 480, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    }

    static void TearDownTestSuite() {
        if (window != nullptr) SDL_DestroyWindow(window);
        window = nullptr;
        SDL_Quit();
    }

    // A fresh context for each test, plus resetting the page, star and text globals, keeps GL
    // state and animation from leaking between tests.
    void SetUp() override {
        if (window == nullptr) GTEST_SKIP() << "no display: " << SDL_GetError();
        context = SDL_GL_CreateContext(window);
        ASSERT_NE(context, nullptr) << SDL_GetError();
        SDL_GL_MakeCurrent(window, context);
        forgetTextures();
        useDarkScene();
        quadric = nullptr;
        pageScale = 0.1f;
        pageDrop = 0.0f;
        frameCount = 0;
        pageAngleZ = 0.0f;
        pageTurning = 0;
        pageIndex = 0;
        starsVisible = 1;
        clearTextLines();
    }

    // initScene creates the quadric, so it is freed here when a test made one. Unregistering every
    // slot name leaves no fixture pointer behind.
    void TearDown() override {
        if (quadric != nullptr) gluDeleteQuadric(quadric);
        quadric = nullptr;
        for (const char* name : SLOT_NAMES) platform_set_test_resource("TGA", name, nullptr, 0);
        if (context != nullptr) SDL_GL_DeleteContext(context);
    }

    SDL_GLContext context = nullptr;
};

SDL_Window* GlScene::window = nullptr;

TEST_F(GlScene, ZeroHeightGivesAViewportOneRowHigh) {
    // A height of 0 is handled as 1, which gives a one-row viewport and an aspect of 640 / 1, so
    // projection[0] is f / 640.
    resizeScene(640, 0);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], 640);
    EXPECT_EQ(viewport[3], 1);
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    const double f = 1.0 / std::tan(22.5 * M_PI / 180.0);
    EXPECT_NEAR(projection[5], f, 1e-5);
    EXPECT_NEAR(projection[0], f / 640.0, 1e-7) << "aspect 640 / 1";
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW) << "the model-view matrix stays current for the frame";
}

TEST_F(GlScene, PerspectiveIs45DegreesWithTheWindowAspect) {
    resizeScene(640, 480);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 640);
    EXPECT_EQ(viewport[3], 480);
    GLfloat p[16];
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    EXPECT_NEAR(p[5] / p[0], 640.0 / 480.0, 1e-5);
    // For a perspective matrix, p[10] = (f + n) / (n - f) and p[14] = 2fn / (n - f). Dividing
    // p[14] by p[10] - 1 gives n, and dividing by p[10] + 1 gives f. The far plane gets a wider
    // tolerance because float precision is lost there.
    double nearPlane = p[14] / (p[10] - 1.0), farPlane = p[14] / (p[10] + 1.0);
    EXPECT_NEAR(nearPlane, 0.1, 1e-4);
    EXPECT_NEAR(farPlane, 100.0, 0.5);
}

TEST_F(GlScene, BrokenLogoLeavesEarlierSlotsLoadedAndLaterOnesUntouched) {
    std::vector<uint8_t> broken = solidTga(16, 16, 1, 2, 3);
    // Changing header byte 7 makes the loader refuse the logo image.
    broken[7] = 0;
    useFixture(TEXTURE_LOGO, broken);
    // Loading runs in slot order and stops at the first refusal. BACK and FONT get names, while
    // LOGO and every later slot stay zeroed.
    EXPECT_FALSE(loadTextures());
    EXPECT_NE(textures[TEXTURE_BACK].name, 0u);
    EXPECT_NE(textures[TEXTURE_FONT].name, 0u);
    EXPECT_EQ(textures[TEXTURE_LOGO].name, 0u) << "no texture name for a refused image";
    for (int slot = TEXTURE_PAGE_0; slot < TEXTURE_COUNT; slot++) {
        EXPECT_EQ(textures[slot].name, 0u);
        EXPECT_EQ(textures[slot].width, 0u);
        EXPECT_EQ(textures[slot].pixels, nullptr);
    }
}

TEST_F(GlScene, MissingOrShortResourceFailsTheLoad) {
    // Registering null data stands for a missing resource. forgetTextures between loads clears
    // whatever the partial load left.
    platform_set_test_resource("TGA", "DATA_2", nullptr, 1);
    EXPECT_FALSE(loadTextures());
    forgetTextures();
    std::vector<uint8_t> shortImage = solidTga(64, 64, 9, 9, 9);
    // Dropping the last pixel byte makes the file one byte short of its declared size.
    shortImage.pop_back();
    useFixture(TEXTURE_PAGE_4, shortImage);
    EXPECT_FALSE(loadTextures());
    forgetTextures();
    useDarkScene();
    EXPECT_TRUE(loadTextures());
}

TEST_F(GlScene, UploadKeepsStoredRowsAndReadsUnpaddedOddRows) {
    // 3 x 2 at 24 bits: 9-byte rows, and the top-left origin bit that must not flip anything.
    std::vector<uint8_t> image = makeTga(3, 2, 24, 0x20);
    Texture t{nullptr, 0, 0, 0, 0};
    platform_set_test_resource("TGA", "ODD", image.data(), image.size());
    // This texture is not in the textures array, so it is freed by hand below.
    ASSERT_TRUE(loadTexture(t, "ODD"));
    std::vector<uint8_t> back(18, 0);
    glBindTexture(GL_TEXTURE_2D, t.name);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, back.data());
    for (size_t i = 0; i < 18; i += 3) {
        // Red is read from the file's third byte of each pixel, so the check confirms the
        // blue-first order is swapped to RGB. The 9-byte rows come back without padding.
        EXPECT_EQ(back[i], image[18 + i + 2]) << "texel " << i / 3 << ": red from the file's third byte";
        EXPECT_EQ(back[i + 1], image[18 + i + 1]);
        EXPECT_EQ(back[i + 2], image[18 + i]);
    }
    std::vector<uint8_t> rgba = makeTga(2, 1, 32);
    Texture a{nullptr, 0, 0, 0, 0};
    platform_set_test_resource("TGA", "ALPHA", rgba.data(), rgba.size());
    ASSERT_TRUE(loadTexture(a, "ALPHA"));
    std::vector<uint8_t> backA(8, 0);
    glBindTexture(GL_TEXTURE_2D, a.name);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, backA.data());
    // Pack alignment is still 1 from the first read. For 32-bit images, alpha stays in byte 3
    // while red and blue swap.
    EXPECT_EQ(backA[3], rgba[18 + 3]) << "alpha stays in place";
    EXPECT_EQ(backA[0], rgba[18 + 2]);
    platform_set_test_resource("TGA", "ODD", nullptr, 0);
    platform_set_test_resource("TGA", "ALPHA", nullptr, 0);
    delete[] t.pixels;
    delete[] a.pixels;
}

TEST_F(GlScene, FailedInitSetsNoState) {
    std::vector<uint8_t> broken = solidTga(16, 16, 1, 2, 3);
    // With page 1's header byte 2 changed, initScene must fail before it enables any state,
    // creates the quadric or draws from the star generator.
    broken[2] = 10;
    useFixture(TEXTURE_PAGE_1, broken);
    uint32_t randomBefore = starRandomState();
    EXPECT_FALSE(initScene());
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(quadric, nullptr);
    EXPECT_EQ(starRandomState(), randomBefore) << "no stars created";
}

TEST_F(GlScene, InitSetsTheStateEveryFrameReliesOn) {
    // The nonzero z set here lets the test see that initScene rests the mesh.
    pageMesh[meshIndex(3, 3)].z = 5.0f;
    ASSERT_TRUE(initScene());
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLint depthFunc = 0, shade = 0, hint = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    glGetIntegerv(GL_SHADE_MODEL, &shade);
    glGetIntegerv(GL_PERSPECTIVE_CORRECTION_HINT, &hint);
    EXPECT_EQ(depthFunc, GL_LEQUAL);
    EXPECT_EQ(shade, GL_SMOOTH);
    EXPECT_EQ(hint, GL_NICEST);
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_FLOAT_EQ(clear[3], 0.5f);
    EXPECT_NE(quadric, nullptr);
    EXPECT_EQ(pageMesh[meshIndex(3, 3)].z, 0.0f) << "the mesh is put at rest";
}

TEST_F(GlScene, StarsOffFreezeTheFieldAndDrawNothingFromTheGenerator) {
    ASSERT_TRUE(initScene());
    resizeScene(640, 480);
    starsVisible = 0;
    // The stars, spin angle and random state are snapshotted. 300 frames with stars off must leave
    // all three unchanged and raise no GL error.
    std::vector<Star> before(stars, stars + STAR_COUNT);
    float angleBefore = starAngle;
    uint32_t randomBefore = starRandomState();
    for (int i = 0; i < 300; i++) drawFrame();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(starAngle, angleBefore);
    EXPECT_EQ(starRandomState(), randomBefore);
    for (int i = 0; i < STAR_COUNT; i++) {
        EXPECT_EQ(stars[i].x, before[i].x);
        EXPECT_EQ(stars[i].z, before[i].z);
    }
    starsVisible = 1;
    drawFrame();
    // A single frame with stars on turns the field by 0.5 and moves every star by STAR_SPEED in z,
    // or respawns it at STAR_FAR_Z.
    EXPECT_EQ(starAngle, angleBefore + 0.5f);
    int moved = 0;
    for (int i = 0; i < STAR_COUNT; i++) moved += stars[i].z == before[i].z + STAR_SPEED || stars[i].z == STAR_FAR_Z;
    EXPECT_EQ(moved, STAR_COUNT);
}

TEST_F(GlScene, BackdropStandsUpright) {
    // Stored top row first: the first 8 rows red (top of the image), the last 8 blue.
    std::vector<uint8_t> logo = solidTga(16, 16, 255, 0, 0);
    // Starting at pixel row 8 (18 + 16 * 8 * 3 bytes), each pixel is set to blue and its red is
    // cleared.
    for (size_t i = TGA_HEADER + 16 * 8 * 3; i < logo.size(); i += 3) {
        logo[i] = 255;
        logo[i + 2] = 0;
    }
    useFixture(TEXTURE_LOGO, logo);
    ASSERT_TRUE(initScene());
    resizeScene(640, 480);
    starsVisible = 0;
    drawFrame();
    // Window y counts from the bottom, so y = 440 is near the top. It must be red, which shows the
    // first stored rows are drawn at the top.
    Rgb top = pixelAt(320, 440), bottom = pixelAt(320, 40);
    EXPECT_GT(top.r, 200);
    EXPECT_LT(top.b, 50);
    EXPECT_GT(bottom.b, 200);
    EXPECT_LT(bottom.r, 50);
}

// Draws one frame of a fully grown, unspun page of spaces with the given picture page.
Rgb pictureCentre(int page) {
    // Full scale, no spin and a freshly reset mesh put the page exactly where cellPixel assumes.
    pageIndex = page;
    pageScale = 1.0f;
    pageAngleZ = 0.0f;
    resetPageMesh();
    drawFrame();
    int x, y;
    cellPixel(21, 12, x, y);   // inside the picture's cells 11..32 x 2..23
    return pixelAt(x, y);
}

TEST_F(GlScene, PictureOnPages0And1And4Only) {
    ASSERT_TRUE(initScene());
    resizeScene(640, 480);
    starsVisible = 0;
    Rgb p0 = pictureCentre(0), p1 = pictureCentre(1), p2 = pictureCentre(2), p3 = pictureCentre(3),
        p4 = pictureCentre(4);
    EXPECT_GT(p0.g, 200);
    EXPECT_LT(p0.r + p0.b, 50);
    EXPECT_GT(p1.r, 200);
    EXPECT_LT(p1.g + p1.b, 50);
    EXPECT_GT(p4.b, 200);
    EXPECT_LT(p4.r + p4.g, 50);
    // Pages 2 and 3 have no picture, and the black page and font leave their centres near black.
    EXPECT_LT(p2.r + p2.g + p2.b, 30);
    EXPECT_LT(p3.r + p3.g + p3.b, 30);
}

TEST_F(GlScene, TildeShowsTheWhitePatchAndOtherBytesTheirCells) {
    // A black font whose bottom-left 4 x 4 texels are white (stored bottom row first).
    std::vector<uint8_t> font = solidTga(256, 256, 0, 0, 0);
    // Image rows 0..3 and columns 0..3 are written as white, the patch the tilde glyph samples.
    for (int row = 0; row < 4; row++)
        for (int col = 0; col < 4; col++)
            for (int c = 0; c < 3; c++) font[TGA_HEADER + (row * 256 + col) * 3 + c] = 255;
    useFixture(TEXTURE_FONT, font);
    ASSERT_TRUE(initScene());
    resizeScene(640, 480);
    starsVisible = 0;
    pageIndex = 2;
    // Row 30 and columns 21 and 23 match the cellPixel(k, j) arguments below, with column as k and
    // row as j.
    textLines[30][21] = '~';
    textLines[30][23] = 'a';
    pageScale = 1.0f;
    resetPageMesh();
    drawFrame();
    int tx, ty, lx, ly;
    cellPixel(21, 30, tx, ty);
    cellPixel(23, 30, lx, ly);
    Rgb tilde = pixelAt(tx, ty), letter = pixelAt(lx, ly);
    EXPECT_GT(tilde.r + tilde.g + tilde.b, 600);
    EXPECT_LT(letter.r + letter.g + letter.b, 30);
}

}  // namespace
