// The mixer's inner loops as a table per instruction-set path: the voice logic in mixer.cpp
// cuts each voice into stretches and hands every stretch to the active table.
#pragma once

#include <cstdint>

// Frames of a stretch at fixed gains; returns the 32.32 position after them. Positions never
// fall before frame 0 (the voice logic renders those frames itself).
using SteadyLoop = uint64_t (*)(float* dst, int n, const int16_t* data, uint64_t p, uint64_t step,
                                double gain_left, double gain_right);
// Frames of a stretch whose float gains grow by a step after each frame; returns the position
// and leaves the gains after the last frame.
using RampLoop = uint64_t (*)(float* dst, int n, const int16_t* data, uint64_t p, uint64_t step,
                              float* gain_left, float* gain_right, float step_left, float step_right);
// Frames of a steady voice going forward round a forward loop: after each frame a position at
// or past `end` goes back by `length` (both 32.32, step <= length, so once is enough). The wraps
// fall between frames exactly where stretch after stretch would put them, without a call each.
// `inverse` is step_inverse(step).
using WrappingLoop = uint64_t (*)(float* dst, int n, const int16_t* data, uint64_t p, uint64_t step,
                                  uint64_t end, uint64_t length, uint64_t inverse, double gain_left,
                                  double gain_right);
// count floats to 16-bit values.
using ConvertLoop = void (*)(int16_t* dst, const float* src, int count);

struct MixKernels {
    SteadyLoop steady[2][2];  // [backward][add]: add 0 stores over the buffer, 1 adds into it
    RampLoop ramp[2][2];      // same indexing
    WrappingLoop wrapping[2]; // [add]
    ConvertLoop convert;
};

extern const MixKernels scalar_kernels;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TEXTRO_MIX_X86 1
extern const MixKernels sse2_kernels;
extern const MixKernels avx2_kernels;
extern const MixKernels avx512_kernels;

#endif

// The table in use: chosen once at start from the processor, or forced by set_mix_path.
extern const MixKernels* active_kernels;
