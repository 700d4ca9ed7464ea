// The mixer's arithmetic for single frames, shared by every path: the scalar loops are the
// reference, and the vector paths use the same loops for the frames left after their groups.
// Each frame reads the samples at a 32.32 position, interpolates linearly in double and
// adds x * gain to the float sum (ADD), or stores x * gain over whatever was there (!ADD).
#pragma once

#include <cfloat>
#include <cstdint>
#include <cstring>

static_assert(FLT_EVAL_METHOD == 0, "float and double arithmetic must round at their own width");

namespace mixer_frames {

constexpr double FRACTION_UNIT = 1.0 / 4294967296.0;  // 2^-32

// Frames i and i + 1 of the position q as one 32-bit value, for the vector loops to broadcast:
// the pair sits at any 2-byte boundary, so it is copied, not read through a cast.
inline int32_t sample_pair(const int16_t* data, uint64_t q) {
    int32_t bits;
    std::memcpy(&bits, data + (int32_t)(uint32_t)(q >> 32), sizeof bits);
    return bits;
}

// Interpolated sample value at the 32.32 position p. SAFE reads frame 0 in place of
// frames before the start (a ping-pong loop from frame 0 can leave the position at -2^-32).
template <bool SAFE>
inline double sample_at(const int16_t* data, uint64_t p) {
    int32_t i = (int32_t)(uint32_t)(p >> 32);
    double t = (double)(uint32_t)p * FRACTION_UNIT;
    int32_t s0, s1;
    if (SAFE) {
        s0 = data[i < 0 ? 0 : i];
        s1 = data[i + 1 < 0 ? 0 : i + 1];
    } else {
        s0 = data[i];
        s1 = data[i + 1];
    }
    return (double)s0 + t * (double)(s1 - s0);
}

// One output value. Storing x * g instead of adding it to a cleared sum differs only in
// the sign of a zero (+0.0 + -0.0 is +0.0), and every later sum and the conversion to 16 bits
// treat both zeros alike.
template <bool ADD>
inline float accumulate(float sum, double x, double gain) {
    return ADD ? (float)((double)sum + x * gain) : (float)(x * gain);
}

// n frames at fixed gains; returns the position after them.
template <bool BACKWARD, bool SAFE, bool ADD>
inline uint64_t steady_frames(float* dst, int n, const int16_t* data, uint64_t p, uint64_t step,
                              double gain_left, double gain_right) {
    for (int k = 0; k < n; ++k) {
        double x = sample_at<SAFE>(data, p);
        dst[0] = accumulate<ADD>(dst[0], x, gain_left);
        dst[1] = accumulate<ADD>(dst[1], x, gain_right);
        dst += 2;
        p = BACKWARD ? p - step : p + step;
    }
    return p;
}

// 2^64 / step rounded down (step > 0): with it the frames to a boundary take a product, not a
// division, which a short loop pays on every lap.
inline uint64_t step_inverse(uint64_t step) { return UINT64_MAX / step; }

// The smallest q with q * step >= distance (step > 0, inverse = step_inverse(step)): the
// product's high half is at most two below it, and exact products put it right.
inline uint64_t frames_to_reach(uint64_t distance, uint64_t step, uint64_t inverse) {
    uint64_t q = (uint64_t)(((unsigned __int128)distance * inverse) >> 64);
    while ((unsigned __int128)q * step < distance) ++q;
    return q;
}

// A forward position `step` on, taken back by the loop's length once it reaches the end
// (exact for a step of at most the length from a position before the end).
inline uint64_t advance_wrapping(uint64_t p, uint64_t step, uint64_t end, uint64_t length) {
    p += step;
    return p >= end ? p - length : p;
}

// n frames at fixed gains round a forward loop (see WrappingLoop); returns the position.
template <bool ADD>
inline uint64_t wrapping_frames(float* dst, int n, const int16_t* data, uint64_t p, uint64_t step,
                                uint64_t end, uint64_t length, double gain_left, double gain_right) {
    for (int k = 0; k < n; ++k) {
        double x = sample_at<false>(data, p);
        dst[0] = accumulate<ADD>(dst[0], x, gain_left);
        dst[1] = accumulate<ADD>(dst[1], x, gain_right);
        dst += 2;
        p = advance_wrapping(p, step, end, length);
    }
    return p;
}

// n frames with gains growing by a float step after each frame; returns the position.
template <bool BACKWARD, bool SAFE, bool ADD>
inline uint64_t ramp_frames(float* dst, int n, const int16_t* data, uint64_t p, uint64_t step,
                            float* gain_left, float* gain_right, float step_left, float step_right) {
    float gl = *gain_left;
    float gr = *gain_right;
    for (int k = 0; k < n; ++k) {
        double x = sample_at<SAFE>(data, p);
        dst[0] = accumulate<ADD>(dst[0], x, (double)gl);
        dst[1] = accumulate<ADD>(dst[1], x, (double)gr);
        gl += step_left;
        gr += step_right;
        dst += 2;
        p = BACKWARD ? p - step : p + step;
    }
    *gain_left = gl;
    *gain_right = gr;
    return p;
}

// Adding and removing 1.5 * 2^23 leaves a float below 2^22 in magnitude rounded to an
// integer by the processor's rounding (to nearest, ties to even), without a library call.
constexpr float ROUNDING_SHIFT = 12582912.0f;

// count floats to 16 bits: rounded to nearest (ties to even), bounded, NaN to 0.
inline void convert_values(int16_t* dst, const float* src, int count) {
    for (int i = 0; i < count; ++i) {
        float x = src[i];
        if (x >= 32767.0f)
            dst[i] = 32767;
        else if (x <= -32768.0f)
            dst[i] = -32768;
        else if (x == x)
            dst[i] = (int16_t)(int32_t)((x + ROUNDING_SHIFT) - ROUNDING_SHIFT);
        else
            dst[i] = 0;  // NaN
    }
}

}  // namespace mixer_frames
