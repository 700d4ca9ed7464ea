// time() of the capture executable: it replaces the C library's for the whole process, so the
// intro's star seed comes from the chosen second instead of the real clock.
#include "platform/linux/capture/fixed_clock.h"

#include <atomic>
#include <ctime>

namespace {

std::atomic<int64_t> fixedSeconds{1703980800};

}  // namespace

void fix_clock_seconds(int64_t seconds) { fixedSeconds = seconds; }

extern "C" time_t time(time_t* out) noexcept {
    const time_t now = static_cast<time_t>(fixedSeconds.load());
    if (out != nullptr) *out = now;
    return now;
}
