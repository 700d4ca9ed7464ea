// The mixer's steady loops eight frames at a time in AVX-512 registers, used when the processor
// has them: the same double-precision products and sums as the scalar loops, rounded the same
// way. Only these functions use AVX-512 (a target attribute each), as with the AVX2 loops.
#include "audio/mixer_kernels.h"

#if TEXTRO_MIX_X86
// GCC 12's own AVX-512 headers start some results from an undefined register and then warn
// about it; nothing here reads such a value.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "audio/mixer_frames.h"

#define AVX512 TEXTRO_AVX512

namespace {

using namespace mixer_frames;

// Frames i and i + 1 of the position q as one 32-bit value in every lane: a broadcast from
// memory is a plain load, where inserting the pair would cost a shuffle.
AVX512 inline __m256i pair_at(const int16_t* data, uint64_t q) {
    int32_t bits;  // the pair sits at any 2-byte boundary: copied, not read through a cast
    std::memcpy(&bits, data + (int32_t)(uint32_t)(q >> 32), sizeof bits);
    __m256i pair = _mm256_set1_epi32(bits);
    __asm__("" : "+x"(pair));  // keeps the compiler from folding load and blend into an insert
    return pair;
}

// Interpolated values at the eight positions q, whose fractions are also the low halves of
// `positions`; a fraction f becomes the exact double f * 2^-32 as (2^20 + f * 2^-32) - 2^20.
AVX512 inline __m512d samples8(const int16_t* data, const uint64_t* q, __m512i positions) {
    __m256i pair = pair_at(data, q[0]);
    pair = _mm256_blend_epi32(pair, pair_at(data, q[1]), 0x02);
    pair = _mm256_blend_epi32(pair, pair_at(data, q[2]), 0x04);
    pair = _mm256_blend_epi32(pair, pair_at(data, q[3]), 0x08);
    pair = _mm256_blend_epi32(pair, pair_at(data, q[4]), 0x10);
    pair = _mm256_blend_epi32(pair, pair_at(data, q[5]), 0x20);
    pair = _mm256_blend_epi32(pair, pair_at(data, q[6]), 0x40);
    pair = _mm256_blend_epi32(pair, pair_at(data, q[7]), 0x80);
    const __m256i s0 = _mm256_srai_epi32(_mm256_slli_epi32(pair, 16), 16);
    const __m256i s1 = _mm256_srai_epi32(pair, 16);
    const __m512d t = _mm512_sub_pd(
        _mm512_castsi512_pd(_mm512_or_si512(_mm512_and_si512(positions, _mm512_set1_epi64(0xFFFFFFFFll)),
                                            _mm512_set1_epi64(0x4130000000000000ll))),
        _mm512_set1_pd(1048576.0));
    return _mm512_add_pd(_mm512_cvtepi32_pd(s0),
                         _mm512_mul_pd(t, _mm512_cvtepi32_pd(_mm256_sub_epi32(s1, s0))));
}

// Eight frames out: x[j] times the gains (left, right repeated), added to the sums when ADD.
template <bool ADD>
AVX512 inline void store8(float* dst, __m512d x, __m512d gains) {
    __m512d first = _mm512_mul_pd(_mm512_permutexvar_pd(_mm512_setr_epi64(0, 0, 1, 1, 2, 2, 3, 3), x), gains);
    __m512d second = _mm512_mul_pd(_mm512_permutexvar_pd(_mm512_setr_epi64(4, 4, 5, 5, 6, 6, 7, 7), x), gains);
    if (ADD) {
        first = _mm512_add_pd(_mm512_cvtps_pd(_mm256_loadu_ps(dst)), first);
        second = _mm512_add_pd(_mm512_cvtps_pd(_mm256_loadu_ps(dst + 8)), second);
    }
    _mm256_storeu_ps(dst, _mm512_cvtpd_ps(first));
    _mm256_storeu_ps(dst + 8, _mm512_cvtpd_ps(second));
}

AVX512 inline __m512i positions8(uint64_t p, uint64_t s) {
    return _mm512_setr_epi64((long long)p, (long long)(p + s), (long long)(p + 2 * s), (long long)(p + 3 * s),
                             (long long)(p + 4 * s), (long long)(p + 5 * s), (long long)(p + 6 * s),
                             (long long)(p + 7 * s));
}

// Eight frames at p + j * s.
template <bool ADD>
AVX512 inline void plain8(float* dst, const int16_t* data, uint64_t p, uint64_t s, __m512i positions,
                          __m512d gains) {
    const uint64_t q[8] = {p, p + s, p + 2 * s, p + 3 * s, p + 4 * s, p + 5 * s, p + 6 * s, p + 7 * s};
    store8<ADD>(dst, samples8(data, q, positions), gains);
}

// Whether eight frames at most `step` apart read sample frames within 15 of the lowest: the
// frames of eight positions span at most ceil(7 * step) + 1, so a step of up to two frames.
inline bool fits_window(uint64_t step) { return step <= (uint64_t)2 << 32; }

// Eight frames at p + j * s (s the signed step, fits_window) with gains already scaled by
// 2^-32, their samples gathered without a load each. The sample frames they read (at most 16
// from the lowest) come in one masked load, which touches nothing past the highest frame read.
// Each value is found as the exact integer x * 2^32 = s0 * 2^32 + f * (s1 - s0), f the 32-bit
// fraction, and the scaled gain takes the 2^-32 back: a power of two changes no rounding.
// The product takes f as signed, f - 2^32 for f >= 2^31, which the other term makes up for by
// starting from s1 in place of s0: s1 * 2^32 + (f - 2^32) * (s1 - s0) is the same integer.
template <bool BACKWARD, bool ADD>
AVX512 inline void window8(float* dst, const int16_t* data, uint64_t p, uint64_t s, __m512i positions,
                           __m512d scaled_gains) {
    const int32_t first = (int32_t)(uint32_t)(p >> 32);
    const int32_t last = (int32_t)(uint32_t)((p + 7 * s) >> 32);
    const int32_t low = BACKWARD ? last : first;
    const int32_t reach = (BACKWARD ? first : last) + 1 - low;  // the highest frame read, from low
    const __mmask16 frames = (__mmask16)((2u << reach) - 1);
    const __m512i window = _mm512_cvtepi16_epi32(_mm256_maskz_loadu_epi16(frames, data + low));
    const __m512i steps = _mm512_sub_epi32(_mm512_alignr_epi32(window, window, 1), window);  // s1 - s0
    const __m512i from_low = _mm512_set1_epi32(low);
    // s1 - s0 of each frame in the low half of its 64-bit lane: indexed by the whole frame.
    const __m512i differences = _mm512_permutexvar_epi32(
        _mm512_sub_epi32(_mm512_srli_epi64(positions, 32), from_low), steps);
    // s0, or s1 where the fraction's top bit is set, times 2^32: indexed by the whole frame
    // of the position rounded to the nearest frame, placed in the high half, the low half zero.
    const __m512i starts = _mm512_maskz_permutexvar_epi32(
        0xAAAA, _mm512_sub_epi32(_mm512_add_epi64(positions, _mm512_set1_epi64(0x80000000ll)), from_low),
        window);
    const __m512i scaled = _mm512_add_epi64(starts, _mm512_mul_epi32(positions, differences));
    store8<ADD>(dst, _mm512_cvtepi64_pd(scaled), scaled_gains);
}

}  // namespace

template <bool BACKWARD, bool ADD>
AVX512 uint64_t avx512_steady(float* dst, int n, const int16_t* data, uint64_t p, uint64_t step,
                              double gain_left, double gain_right) {
    const __m512d gains = _mm512_setr_pd(gain_left, gain_right, gain_left, gain_right, gain_left,
                                         gain_right, gain_left, gain_right);
    const __m512d scaled_gains = _mm512_mul_pd(gains, _mm512_set1_pd(FRACTION_UNIT));
    const uint64_t s = BACKWARD ? (uint64_t)0 - step : step;
    __m512i positions = positions8(p, s);
    const __m512i stride = _mm512_set1_epi64((long long)(8 * s));
    int k = 0;
    if (fits_window(step)) {
        for (; k + 8 <= n; k += 8) {
            window8<BACKWARD, ADD>(dst + 2 * k, data, p, s, positions, scaled_gains);
            p += 8 * s;
            positions = _mm512_add_epi64(positions, stride);
        }
    }
    for (; k + 8 <= n; k += 8) {
        plain8<ADD>(dst + 2 * k, data, p, s, positions, gains);
        p += 8 * s;
        positions = _mm512_add_epi64(positions, stride);
    }
    return steady_frames<BACKWARD, false, ADD>(dst + 2 * k, n - k, data, p, step, gain_left,
                                               gain_right);
}

template <bool ADD>
AVX512 uint64_t avx512_wrapping(float* dst, int n, const int16_t* data, uint64_t p, uint64_t step,
                                uint64_t end, uint64_t length, double gain_left, double gain_right) {
    const __m512d gains = _mm512_setr_pd(gain_left, gain_right, gain_left, gain_right, gain_left,
                                         gain_right, gain_left, gain_right);
    const __m512i stride = _mm512_set1_epi64((long long)(8 * step));
    const bool window = fits_window(step);
    const __m512d scaled_gains = _mm512_mul_pd(gains, _mm512_set1_pd(FRACTION_UNIT));
    int k = 0;
    while (k + 8 <= n) {
        // The frames before the next wrap go eight at a time unchecked (a division per lap
        // counts them), then one group wraps frame by frame. A wrap moves the positions by
        // whole frames, which the windowed groups read: they start again from p.
        __m512i positions = positions8(p, step);
        const uint64_t before_wrap = (end - p - 1) / step + 1;
        const int plain = (int)std::min<uint64_t>((uint64_t)(n - k) / 8, before_wrap / 8);
        for (int g = 0; g < plain; ++g, k += 8) {
            if (window)
                window8<false, ADD>(dst + 2 * k, data, p, step, positions, scaled_gains);
            else
                plain8<ADD>(dst + 2 * k, data, p, step, positions, gains);
            p += 8 * step;
            positions = _mm512_add_epi64(positions, stride);
        }
        if (p >= end) p -= length;  // the last plain frame came right before the end
        if (k + 8 > n) break;
        uint64_t q[8];
        q[0] = p;
        for (int j = 1; j < 8; ++j) q[j] = advance_wrapping(q[j - 1], step, end, length);
        store8<ADD>(dst + 2 * k, samples8(data, q, positions), gains);
        p = advance_wrapping(q[7], step, end, length);
        k += 8;
    }
    return wrapping_frames<ADD>(dst + 2 * k, n - k, data, p, step, end, length, gain_left,
                                gain_right);
}

template AVX512 uint64_t avx512_steady<false, false>(float*, int, const int16_t*, uint64_t, uint64_t, double, double);
template AVX512 uint64_t avx512_steady<false, true>(float*, int, const int16_t*, uint64_t, uint64_t, double, double);
template AVX512 uint64_t avx512_steady<true, false>(float*, int, const int16_t*, uint64_t, uint64_t, double, double);
template AVX512 uint64_t avx512_steady<true, true>(float*, int, const int16_t*, uint64_t, uint64_t, double, double);
template AVX512 uint64_t avx512_wrapping<false>(float*, int, const int16_t*, uint64_t, uint64_t, uint64_t, uint64_t,
                                         double, double);
template AVX512 uint64_t avx512_wrapping<true>(float*, int, const int16_t*, uint64_t, uint64_t, uint64_t, uint64_t,
                                        double, double);

#endif
