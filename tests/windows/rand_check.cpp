// Does the Windows C runtime's rand give the star field's 15-bit sequence? The stars use their
// own generator (render/star_random) either way; this shows whether a build that called rand
// would draw the same field. Exit code 0 when the two agree on every draw, 1 otherwise.
#include <cstdio>
#include <cstdlib>

#include "render/star_random.h"

namespace {

// Compares `draws` values of rand and of the star generator after the same seed.
bool sameSequence(unsigned seed, bool seeded, int draws) {
    if (seeded) {
        std::srand(seed);
        seedStarRandom(seed);
    }
    for (int i = 0; i < draws; ++i) {
        const int crt = std::rand();
        const int ours = nextStarRandom();
        if (crt != ours) {
            std::printf("seed %u draw %d: rand gives %d, the star generator %d\n", seed, i, crt, ours);
            return false;
        }
    }
    return true;
}

}  // namespace

int main() {
    bool same = RAND_MAX == STAR_RANDOM_MAX;
    if (!same) std::printf("RAND_MAX is %d, the stars need %d\n", RAND_MAX, STAR_RANDOM_MAX);
    // Unseeded, both start from state 1; then seeds like time(NULL) and the edges of 32 bits.
    same = same && sameSequence(1, false, 1000);
    const unsigned seeds[] = {0u, 1u, 12345u, 1797000000u, 0x7FFFFFFFu, 0xFFFFFFFFu};
    for (unsigned seed : seeds) same = same && sameSequence(seed, true, 100000);
    std::printf("%s\n", same ? "rand is the 15-bit generator of the stars" : "rand differs from the star generator");
    return same ? 0 : 1;
}
