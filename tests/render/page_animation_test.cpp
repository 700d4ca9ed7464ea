// The page's growth, spin, rest and fall, driven frame by frame through the steps drawFrame takes.
#include <gtest/gtest.h>

#include <cmath>

#include "render/page_animation.h"
#include "render/page_state.h"

namespace {

// The state at process start.
void startState(float scale = 0.1f) {
    // The scale parameter lets a test start from the 0.099 that a finished fall leaves.
    pageScale = scale;
    pageDrop = 0.0f;
    frameCount = 0;
    pageAngleZ = 0.0f;
    pageTurning = 0;
    resetPageMesh();
}

// One begin and end pair is the page step that drawFrame makes. The returned transform is what
// that frame draws.
PageTransform frame() {
    PageTransform t = beginPageFrame();
    endPageFrame();
    return t;
}

int framesUntilFullSize() {
    int frames = 0;
    // Capping at 1000 frames makes a scale that never lands on exactly 1.0 fail the count instead
    // of hanging.
    while (pageScale != 1.0f && frames < 1000) {
        frame();
        frames++;
    }
    return frames;
}

class GrowthTest : public ::testing::TestWithParam<float> {};

TEST_P(GrowthTest, TakesExactly181FramesToFullSize) {
    // Both 0.1 and 0.099 plus 180 steps of 0.005 stay below 1.0 in float, so the 181st step must
    // be the one that holds the scale at 1.0.
    startState(GetParam());
    for (int i = 0; i < 180; i++) frame();
    EXPECT_LT(pageScale, 1.0f) << "180 steps of 0.005 leave the page just short of 1.0";
    EXPECT_GT(pageScale, 0.998f);
    frame();
    EXPECT_EQ(pageScale, 1.0f) << "the 181st step is held at exactly 1.0";
    frame();
    EXPECT_EQ(pageScale, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(FromStartAndAfterFall, GrowthTest, ::testing::Values(0.1f, 0.099f));

TEST(PageAnimation, FirstFrameIsUnspunThenUnwindsFromAbout100Degrees) {
    startState();
    PageTransform first = frame();
    EXPECT_EQ(first.angleZ, 0.0f);
    EXPECT_EQ(first.scale, 0.1f);
    EXPECT_FALSE(first.falling);
    PageTransform second = frame();
    // The second frame is drawn with frame count 1, so its angle is 100 * cos(1 / 110), and its
    // scale is 0.1 + 0.005.
    EXPECT_NEAR(second.angleZ, 100.0 * std::cos(1.0 / 110.0), 1e-3);
    EXPECT_FLOAT_EQ(second.scale, 0.105f);
}

TEST(PageAnimation, RestsTurnedAndNarrowedAsTheLastGrowingFrameLeftIt) {
    startState();
    ASSERT_EQ(framesUntilFullSize(), 181);
    // The resting angle uses frame count 180, and 100 * cos(180 / 110) is about -6.55. The width
    // factor cos(179 / 27) uses the count one lower.
    const float restAngle = static_cast<float>(100.0 * std::cos(180.0 / 110.0));
    const double xScale = std::cos(179.0 / 27.0);
    EXPECT_NEAR(pageAngleZ, restAngle, 1e-3);
    EXPECT_NEAR(pageAngleZ, -6.55, 0.01);
    for (int k : {0, 10, 44}) {
        const MeshVertex& v = pageMesh[meshIndex(k, 20)];
        EXPECT_NEAR(v.x, pageMeshRest[meshIndex(k, 20)].x * xScale, 1e-5) << "column " << k;
        EXPECT_EQ(v.y, pageMeshRest[meshIndex(k, 20)].y);
    }
    float heldAngle = pageAngleZ;
    float restX = pageMesh[meshIndex(0, 0)].x;
    float restCornerZ = pageMesh[meshIndex(0, 0)].z;   // bottom-left keeps its last flap
    // While resting, 500 further frames change neither the angle, the narrowed x nor the last
    // flap.
    for (int i = 0; i < 500; i++) frame();
    EXPECT_EQ(pageAngleZ, heldAngle);
    EXPECT_EQ(pageMesh[meshIndex(0, 0)].x, restX);
    EXPECT_EQ(pageMesh[meshIndex(0, 0)].z, restCornerZ);
}

TEST(PageAnimation, RestingCornerCurlsAwayAndBreathes) {
    startState();
    framesUntilFullSize();
    frame();   // a resting frame: the curl is written with this frame's count
    // The curl used the count from before this frame's increment. Its depth is -0.01 * d * d *
    // |cos(0.01 * fc)| with d = j + k - 75. That gives d = 13 at (44, 44), d = 5 at (40, 40), and
    // no curl at 75 or below.
    int fc = frameCount - 1;
    double breath = std::fabs(std::cos(0.01 * fc));
    EXPECT_NEAR(pageMesh[meshIndex(44, 44)].z, -0.01 * 13 * 13 * breath, 1e-4);
    EXPECT_NEAR(pageMesh[meshIndex(40, 40)].z, -0.01 * 5 * 5 * breath, 1e-5);
    EXPECT_EQ(pageMesh[meshIndex(40, 35)].z, 0.0f) << "j + k = 75 does not curl";
    EXPECT_EQ(pageMesh[meshIndex(20, 20)].z, 0.0f);
}

TEST(PageAnimation, GrowingCornersFlapInOppositeDirections) {
    startState();
    for (int i = 0; i < 10; i++) frame();
    // Frame 10 animated the mesh with frame count 9.
    double a = 9 * 0.037037037;
    const MeshVertex& topRight = pageMesh[meshIndex(44, 44)];
    const MeshVertex& bottomLeft = pageMesh[meshIndex(0, 0)];
    double tTop = 4.3 + 4.3, tBottom = -4.5 - 4.5;
    EXPECT_NEAR(topRight.z, 0.4 * std::sin(3 * a) * (tTop - 6), 1e-4);
    EXPECT_NEAR(bottomLeft.z, 0.4 * std::sin(3 * a) * (tBottom + 6), 1e-4);
    EXPECT_NEAR(topRight.x, 4.3 * std::cos(a), 1e-4);
    EXPECT_EQ(pageMesh[meshIndex(22, 22)].z, 0.0f) << "the middle of the page does not flap";
}

TEST(PageAnimation, FallLasts110FramesAndStartsTheNextPageSmallAndUnspun) {
    startState();
    framesUntilFullSize();
    for (int i = 0; i < 40; i++) frame();
    pageTurning = 1;
    PageTransform t{};
    int frames = 0;
    bool meshWasReset = false;
    // The loop counts frames until the fall clears pageTurning. The mesh is checked between begin
    // and end on the frame that reports fallEnded, because that is the mesh drawn on that frame.
    while (pageTurning == 1 && frames < 1000) {
        EXPECT_EQ(pageScale, 1.0f) << "the page keeps full size while it falls";
        t = beginPageFrame();
        frames++;
        if (t.fallEnded) {
            meshWasReset = true;
            for (int i = 0; i < MESH_VERTICES * MESH_VERTICES; i++) {
                if (pageMesh[i].x != pageMeshRest[i].x || pageMesh[i].z != 0.0f) meshWasReset = false;
            }
        }
        endPageFrame();
        if (frames == 50) {
            EXPECT_LT(pageMesh[meshIndex(44, 44)].z, 0.0f) << "the corner still curls";
        }
    }
    EXPECT_EQ(frames, 110);
    EXPECT_TRUE(t.falling);
    EXPECT_TRUE(t.fallEnded);
    // The first falling frame draws drop 0, so 110 frames reach 109 * -0.1 = -10.9. Afterwards the
    // stored scale is 0.099 + 0.005 = 0.104 and frameCount restarts at 1.
    EXPECT_NEAR(t.drop, -10.9f, 1e-3);
    EXPECT_EQ(t.scale, 0.099f);
    EXPECT_EQ(t.angleZ, 0.0f) << "the frame that ends the fall is drawn unspun";
    EXPECT_TRUE(meshWasReset) << "the fall-ending frame draws the freshly reset mesh";
    EXPECT_EQ(pageDrop, 0.0f);
    EXPECT_EQ(frameCount, 1);
    EXPECT_FLOAT_EQ(pageScale, 0.104f);

    PageTransform next = frame();
    EXPECT_FALSE(next.falling);
    EXPECT_FLOAT_EQ(next.scale, 0.104f);
    EXPECT_NEAR(next.angleZ, 100.0 * std::cos(1.0 / 110.0), 1e-3);
    // From 0.099, growth takes 181 frames, and two of them ran above, which leaves 179.
    EXPECT_EQ(framesUntilFullSize(), 179) << "181 frames from 0.099, two of them already drawn";
}

TEST(PageAnimation, FallStepsDownByATenthEachFrame) {
    startState();
    framesUntilFullSize();
    pageTurning = 1;
    // Each frame reports the drop from before its step, so the values read 0, -0.1, -0.2.
    EXPECT_EQ(frame().drop, 0.0f);
    EXPECT_FLOAT_EQ(frame().drop, -0.1f);
    EXPECT_FLOAT_EQ(frame().drop, -0.2f);
}

TEST(PageAnimation, RestShapeIsA44By44GridOfFifthsFromMinus4Point5) {
    startState();
    // Rest coordinates are index * 0.2 - 4.5 for indices 0..44. Index 44 gives 4.3, and index 11
    // and row 2 give -2.3 and -4.1.
    EXPECT_EQ(pageMeshRest[meshIndex(0, 0)].x, -4.5f);
    EXPECT_EQ(pageMeshRest[meshIndex(44, 0)].x, static_cast<float>(44 * 0.2 - 4.5));
    EXPECT_NEAR(pageMeshRest[meshIndex(44, 0)].x, 4.3f, 1e-6);
    EXPECT_NEAR(pageMeshRest[meshIndex(0, 44)].y, 4.3f, 1e-6);
    EXPECT_NEAR(pageMeshRest[meshIndex(11, 2)].x, -2.3f, 1e-6);
    EXPECT_NEAR(pageMeshRest[meshIndex(11, 2)].y, -4.1f, 1e-6);
}

}  // namespace
