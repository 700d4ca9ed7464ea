// The capture's wall clock: the intro seeds its star field from the clock in seconds, so a clock
// that always reads the same second makes two captures alike.
#pragma once

#include <cstdint>

// From now on time() reads `seconds` in this process.
void fix_clock_seconds(int64_t seconds);
