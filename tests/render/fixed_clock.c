/* Preloaded into the intro by the screenshot tests: the clock in seconds always reads the same
   value, so the star field, seeded from it, is the same in every run. */
#include <time.h>

time_t time(time_t* out) {
    const time_t fixed = 1703980800; /* 2023-12-31 00:00:00 UTC */
    if (out != NULL) *out = fixed;
    return fixed;
}
