#include "render/star_random.h"

namespace {

uint32_t state = 1;  // the state an unseeded generator starts from

}  // namespace

void seedStarRandom(uint32_t seed) { state = seed; }

int nextStarRandom() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7fffu);
}

float nextStarUnit() { return static_cast<float>(nextStarRandom()) * 3.0518509e-05f; }

uint32_t starRandomState() { return state; }
