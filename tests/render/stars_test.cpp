// The star generator and the movement of the field, without drawing.
#include <gtest/gtest.h>

#include <cmath>

#include "render/star_random.h"
#include "render/stars.h"

namespace {

TEST(StarRandom, Is15BitLinearCongruentialSequence) {
    // state * 214013 + 2531011, bits 16..30: from seed 1 the well-known 41, 18467, 6334, ...
    seedStarRandom(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (int e : expected) EXPECT_EQ(nextStarRandom(), e);
    // The largest seed checks that every one of 10000 draws stays in the range 0 to
    // STAR_RANDOM_MAX.
    seedStarRandom(0xFFFFFFFFu);
    for (int i = 0; i < 10000; i++) {
        int n = nextStarRandom();
        ASSERT_GE(n, 0);
        ASSERT_LE(n, STAR_RANDOM_MAX);
    }
}

TEST(StarRandom, UnitDrawSpansZeroToOne) {
    seedStarRandom(1);
    // A unit draw is the 15-bit value times 3.0518509e-05, so 41 gives about 0.00125 and the
    // largest value 32767 gives 1.
    EXPECT_FLOAT_EQ(nextStarUnit(), 41 * 3.0518509e-05f);
    EXPECT_NEAR(32767 * 3.0518509e-05f, 1.0f, 1e-6);
}

// Draws the creation makes: four per star.
uint32_t stateAfterDraws(uint32_t seed, int draws) {
    seedStarRandom(seed);
    for (int i = 0; i < draws; i++) nextStarRandom();
    return starRandomState();
}

TEST(Stars, CreationFillsTheSpawnBoxWithMagentaStars) {
    // The expected state comes from raw draws alone, so any extra or missing draw in createStars
    // changes it.
    uint32_t expectedState = stateAfterDraws(12345, 4 * STAR_COUNT);
    seedStarRandom(12345);
    createStars();
    EXPECT_EQ(starRandomState(), expectedState) << "four draws per star, no more";
    // The starting values lie inside the z range, so the first star always moves both minZ and
    // maxZ.
    float minZ = 0, maxZ = -100;
    for (const Star& s : stars) {
        EXPECT_GE(s.x, -15.0f);
        EXPECT_LE(s.x, 15.0f);
        EXPECT_GE(s.y, -12.5f);
        EXPECT_LE(s.y, 12.5f);
        EXPECT_GE(s.z, -40.0f);
        // u * 43 - 40 with u near 1 can round just past 3, hence the small tolerance.
        EXPECT_LE(s.z, 3.0f + 1e-5f);
        EXPECT_EQ(s.color[1], 0.0f);
        // Red equals blue and green is zero: each star is magenta, with its brightness as the red
        // and blue level and alpha fixed at 0.1.
        EXPECT_EQ(s.color[2], s.color[0]);
        EXPECT_EQ(s.color[3], 0.1f);
        minZ = std::fmin(minZ, s.z);
        maxZ = std::fmax(maxZ, s.z);
    }
    EXPECT_LT(minZ, -35.0f) << "stars start spread over the whole depth";
    EXPECT_GT(maxZ, -5.0f);
}

// The same four unit draws, in the same order, give x over 30 units, y over 25 units, z from -40
// to 3, and then brightness.
TEST(Stars, CreationDrawsXThenYThenZThenBrightness) {
    seedStarRandom(777);
    float u[4];
    for (float& v : u) v = nextStarUnit();
    seedStarRandom(777);
    createStars();
    EXPECT_EQ(stars[0].x, (u[0] - 0.5f) * 30.0f);
    EXPECT_EQ(stars[0].y, (u[1] - 0.5f) * 25.0f);
    EXPECT_EQ(stars[0].z, u[2] * 43.0f - 40.0f);
    EXPECT_EQ(stars[0].color[0], u[3]);
}

// Each star gets its own x and y from its index, so a replaced star is easy to tell apart; the
// 0.25 colour shows whether replacement keeps the colour.
void placeAll(float z) {
    for (int i = 0; i < STAR_COUNT; i++) {
        stars[i] = Star{float(i) / 30.0f, -float(i) / 40.0f, z, {0.25f, 0.0f, 0.25f, 0.1f}};
    }
}

// 214 steps of 0.2 move a star 42.8 units, leaving it between 2.7 and 3; the 215th step takes
// every star past 3 at once, so all are replaced together.
TEST(Stars, StarBackAtFarEndIsReplacedAfterExactly215Frames) {
    seedStarRandom(99);
    placeAll(STAR_FAR_Z);
    uint32_t before = starRandomState();
    for (int i = 0; i < 214; i++) moveStars();
    EXPECT_EQ(starRandomState(), before) << "no star replaced within 214 frames";
    EXPECT_LE(stars[0].z, 3.0f);
    EXPECT_GT(stars[0].z, 2.7f);
    moveStars();
    // A replacement draws only x and y; z is set to STAR_FAR_Z and the colour is kept, with no
    // draw for either.
    EXPECT_EQ(starRandomState(), stateAfterDraws(99, 2 * STAR_COUNT)) << "two draws per replaced star";
    seedStarRandom(99);
    float x = (nextStarUnit() - 0.5f) * 30.0f;
    float y = (nextStarUnit() - 0.5f) * 25.0f;
    EXPECT_EQ(stars[0].x, x);
    EXPECT_EQ(stars[0].y, y);
    EXPECT_EQ(stars[0].z, STAR_FAR_Z);
    EXPECT_EQ(stars[0].color[0], 0.25f) << "a replaced star keeps its colour";
}

// The test is strictly greater than 3: a star that lands exactly on 3.0 stays one more frame.
TEST(Stars, StarAtExactly3IsReplacedOnlyAfterTheNextStep) {
    // Find the float just below 3 that the step of 0.2 takes to exactly 3.0.
    float z = 2.8f;
    while (z + STAR_SPEED < 3.0f) z = std::nextafter(z, 4.0f);
    while (z + STAR_SPEED > 3.0f) z = std::nextafter(z, 0.0f);
    // The two loops nudge z up past the target and then back down one float at a time, until z +
    // STAR_SPEED is exactly 3.0.
    ASSERT_EQ(z + STAR_SPEED, 3.0f);
    seedStarRandom(5);
    placeAll(z);
    moveStars();
    EXPECT_EQ(stars[0].z, 3.0f) << "exactly 3.0 is not past the near end";
    // The state still equals the seed, so no draw was made and no star was replaced.
    EXPECT_EQ(starRandomState(), 5u);
    moveStars();
    EXPECT_EQ(stars[0].z, STAR_FAR_Z);
}

}  // namespace
