// The 15-bit random generator of the star field, the same on every platform.
#pragma once

#include <cstdint>

constexpr int STAR_RANDOM_MAX = 32767;

// Sets the generator state (the intro seeds it once with the clock in seconds).
void seedStarRandom(uint32_t seed);

// Advances the state to state * 214013 + 2531011 (mod 2^32) and returns its bits 16..30, 0..32767.
int nextStarRandom();

// One draw scaled to 0..1: the draw times the single-precision 1/32767.
float nextStarUnit();

// The current state, for checks that nothing else draws from the generator.
uint32_t starRandomState();
