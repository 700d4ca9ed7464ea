// The mixer's instruction-set paths: the scalar reference table, and the choice of the path
// once at start from what the processor reports.
#include "audio/mixer.h"

#include <cstdlib>
#include <cstring>
#include "audio/mixer_frames.h"
#include "audio/mixer_kernels.h"

namespace {

using namespace mixer_frames;

template <bool BACKWARD, bool ADD>
uint64_t scalar_steady(float* dst, int n, const int16_t* data, uint64_t p, uint64_t step,
                       double gain_left, double gain_right) {
    return steady_frames<BACKWARD, false, ADD>(dst, n, data, p, step, gain_left, gain_right);
}

template <bool BACKWARD, bool ADD>
uint64_t scalar_ramp(float* dst, int n, const int16_t* data, uint64_t p, uint64_t step,
                     float* gain_left, float* gain_right, float step_left, float step_right) {
    return ramp_frames<BACKWARD, false, ADD>(dst, n, data, p, step, gain_left, gain_right,
                                             step_left, step_right);
}

template <bool ADD>
uint64_t scalar_wrapping(float* dst, int n, const int16_t* data, uint64_t p, uint64_t step,
                         uint64_t end, uint64_t length, uint64_t, double gain_left, double gain_right) {
    return wrapping_frames<ADD>(dst, n, data, p, step, end, length, gain_left, gain_right);
}

bool processor_has(MixPath path) {
    switch (path) {
    case MIX_PATH_SCALAR:
        return true;
#if TEXTRO_MIX_X86
    case MIX_PATH_SSE2:
        return true;  // part of every x86-64 processor
    case MIX_PATH_AVX2:
        // Checks the operating system's support for the wide registers as well.
        __builtin_cpu_init();  // safe to call before the runtime's own start-up reading
        return __builtin_cpu_supports("avx2");
    case MIX_PATH_AVX512:
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") &&
               __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("avx512vl");
#endif
    default:
        return false;
    }
}

const MixKernels* kernels_of(MixPath path) {
#if TEXTRO_MIX_X86
    if (path == MIX_PATH_AVX512) return &avx512_kernels;
    if (path == MIX_PATH_AVX2) return &avx2_kernels;
    if (path == MIX_PATH_SSE2) return &sse2_kernels;
#endif
    return &scalar_kernels;
}

MixPath fastest_path() {
    if (processor_has(MIX_PATH_AVX512)) return MIX_PATH_AVX512;
    if (processor_has(MIX_PATH_AVX2)) return MIX_PATH_AVX2;
    if (processor_has(MIX_PATH_SSE2)) return MIX_PATH_SSE2;
    return MIX_PATH_SCALAR;
}

MixPath chosen_path = MIX_PATH_SCALAR;

}  // namespace

const MixKernels scalar_kernels = {
    {{scalar_steady<false, false>, scalar_steady<false, true>},
     {scalar_steady<true, false>, scalar_steady<true, true>}},
    {{scalar_ramp<false, false>, scalar_ramp<false, true>},
     {scalar_ramp<true, false>, scalar_ramp<true, true>}},
    {scalar_wrapping<false>, scalar_wrapping<true>},
    convert_values,
};

// Scalar until the choice at start below, so even mixing from another file's start-up code works.
const MixKernels* active_kernels = &scalar_kernels;

bool mix_path_available(MixPath path) { return processor_has(path); }

MixPath current_mix_path() { return chosen_path; }

bool set_mix_path(MixPath path) {
    if (!processor_has(path)) return false;
    chosen_path = path;
    active_kernels = kernels_of(path);
    return true;
}

namespace {

// TEXTRO_MIX_PATH=scalar|sse2|avx2|avx512 forces a path from the start (for comparing paths from
// the command line, and for tools such as valgrind that lack the wider instructions); a path
// the processor lacks leaves the fastest one.
MixPath path_at_start() {
    const char* wanted = std::getenv("TEXTRO_MIX_PATH");
    for (int p = 0; wanted != nullptr && p < MIX_PATH_COUNT; ++p)
        if (std::strcmp(wanted, mix_path_name((MixPath)p)) == 0 && processor_has((MixPath)p))
            return (MixPath)p;
    return fastest_path();
}

const bool path_chosen_at_start = set_mix_path(path_at_start());

}  // namespace

const char* mix_path_name(MixPath path) {
    static const char* const names[MIX_PATH_COUNT] = {"scalar", "sse2", "avx2", "avx512"};
    return path >= 0 && path < MIX_PATH_COUNT ? names[path] : "unknown";
}
