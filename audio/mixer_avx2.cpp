// The mixer's loops four frames at a time in AVX2 registers, used when the processor has them:
// the same double-precision products and sums as the scalar loops, rounded the same way. Only
// these functions may use AVX2 (a target attribute each, never a file-wide flag), so nothing
// of it leaks into code that runs before the processor was asked.
#include "audio/mixer_kernels.h"

#if TEXTRO_MIX_X86
#include <immintrin.h>

#include <algorithm>

#include "audio/mixer_frames.h"

#define AVX2 __attribute__((target("avx2")))

namespace {

using namespace mixer_frames;

// The positions p + j * s of four consecutive frames as 64-bit lanes (s is the signed step).
AVX2 inline __m256i avx2_positions(uint64_t p, uint64_t s) {
    return _mm256_setr_epi64x((long long)p, (long long)(p + s), (long long)(p + 2 * s),
                              (long long)(p + 3 * s));
}

// Frames i and i + 1 of the position q as one 32-bit value in every lane, wherever they are
// aligned. A broadcast from memory is a plain load; inserting the pair instead would cost a
// shuffle per frame, and shuffles bound the loops here.
AVX2 inline __m128i avx2_pair_at(const int16_t* data, uint64_t q) {
    __m128i pair = _mm_set1_epi32(sample_pair(data, q));
    __asm__("" : "+x"(pair));  // keeps the compiler from folding load and blend into an insert
    return pair;
}

// Interpolated values at the positions p0..p3, whose fractions are the low halves of
// `positions` (a loop's wrap changes a position by whole frames, so not its fraction). Each
// frame's sample pair is read as one 32-bit value and blended into place (loads and blends); a fraction f becomes the exact double f * 2^-32 as
// (2^20 + f * 2^-32) - 2^20, its bits placed under a fixed exponent.
AVX2 inline __m256d avx2_samples(const int16_t* data, uint64_t p0, uint64_t p1, uint64_t p2, uint64_t p3,
                                 __m256i positions) {
    __m128i pair = avx2_pair_at(data, p0);
    pair = _mm_blend_epi32(pair, avx2_pair_at(data, p1), 0x2);
    pair = _mm_blend_epi32(pair, avx2_pair_at(data, p2), 0x4);
    pair = _mm_blend_epi32(pair, avx2_pair_at(data, p3), 0x8);
    const __m128i s0 = _mm_srai_epi32(_mm_slli_epi32(pair, 16), 16);
    const __m128i s1 = _mm_srai_epi32(pair, 16);
    const __m256d t = _mm256_sub_pd(
        _mm256_castsi256_pd(_mm256_or_si256(_mm256_and_si256(positions, _mm256_set1_epi64x(0xFFFFFFFFll)),
                                            _mm256_set1_epi64x(0x4130000000000000ll))),
        _mm256_set1_pd(1048576.0));
    return _mm256_add_pd(_mm256_cvtepi32_pd(s0),
                         _mm256_mul_pd(t, _mm256_cvtepi32_pd(_mm_sub_epi32(s1, s0))));
}

// Four frames out: x[j] times the gains of frame j (left, right pairs, frames 0-1 in
// gains_01, 2-3 in gains_23), added to the sums there when ADD.
template <bool ADD>
AVX2 inline void avx2_store(float* dst, __m256d x, __m256d gains_01, __m256d gains_23) {
    __m256d first = _mm256_mul_pd(_mm256_permute4x64_pd(x, 0x50), gains_01);   // x0 x0 x1 x1
    __m256d second = _mm256_mul_pd(_mm256_permute4x64_pd(x, 0xFA), gains_23);  // x2 x2 x3 x3
    if (ADD) {
        first = _mm256_add_pd(_mm256_cvtps_pd(_mm_loadu_ps(dst)), first);
        second = _mm256_add_pd(_mm256_cvtps_pd(_mm_loadu_ps(dst + 4)), second);
    }
    _mm_storeu_ps(dst, _mm256_cvtpd_ps(first));
    _mm_storeu_ps(dst + 4, _mm256_cvtpd_ps(second));
}

template <bool BACKWARD, bool ADD>
AVX2 uint64_t avx2_steady(float* dst, int n, const int16_t* data, uint64_t p, uint64_t step,
                          double gain_left, double gain_right) {
    const __m256d gains = _mm256_setr_pd(gain_left, gain_right, gain_left, gain_right);
    const uint64_t s = BACKWARD ? (uint64_t)0 - step : step;
    __m256i positions = avx2_positions(p, s);
    const __m256i stride = _mm256_set1_epi64x((long long)(4 * s));
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        avx2_store<ADD>(dst + 2 * k, avx2_samples(data, p, p + s, p + 2 * s, p + 3 * s, positions),
                        gains, gains);
        p += 4 * s;
        positions = _mm256_add_epi64(positions, stride);
    }
    return steady_frames<BACKWARD, false, ADD>(dst + 2 * k, n - k, data, p, step, gain_left,
                                               gain_right);
}

template <bool BACKWARD, bool ADD>
AVX2 uint64_t avx2_ramp(float* dst, int n, const int16_t* data, uint64_t p, uint64_t step,
                        float* gain_left, float* gain_right, float step_left, float step_right) {
    // Left and right gain side by side; each frame's gains follow from the previous frame's
    // by one float addition, in order, as in the scalar loop.
    __m128 gains = _mm_setr_ps(*gain_left, *gain_right, 0.0f, 0.0f);
    const __m128 steps = _mm_setr_ps(step_left, step_right, 0.0f, 0.0f);
    const uint64_t s = BACKWARD ? (uint64_t)0 - step : step;
    __m256i positions = avx2_positions(p, s);
    const __m256i stride = _mm256_set1_epi64x((long long)(4 * s));
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        const __m128 g1 = _mm_add_ps(gains, steps);
        const __m128 g2 = _mm_add_ps(g1, steps);
        const __m128 g3 = _mm_add_ps(g2, steps);
        avx2_store<ADD>(dst + 2 * k, avx2_samples(data, p, p + s, p + 2 * s, p + 3 * s, positions),
                        _mm256_cvtps_pd(_mm_movelh_ps(gains, g1)),
                        _mm256_cvtps_pd(_mm_movelh_ps(g2, g3)));
        gains = _mm_add_ps(g3, steps);
        p += 4 * s;
        positions = _mm256_add_epi64(positions, stride);
    }
    float gl = _mm_cvtss_f32(gains);
    float gr = _mm_cvtss_f32(_mm_shuffle_ps(gains, gains, 1));
    p = ramp_frames<BACKWARD, false, ADD>(dst + 2 * k, n - k, data, p, step, &gl, &gr, step_left,
                                          step_right);
    *gain_left = gl;
    *gain_right = gr;
    return p;
}

template <bool ADD>
AVX2 uint64_t avx2_wrapping(float* dst, int n, const int16_t* data, uint64_t p, uint64_t step,
                            uint64_t end, uint64_t length, uint64_t inverse, double gain_left,
                            double gain_right) {
    const __m256d gains = _mm256_setr_pd(gain_left, gain_right, gain_left, gain_right);
    __m256i positions = avx2_positions(p, step);
    const __m256i stride = _mm256_set1_epi64x((long long)(4 * step));
    int k = 0;
    while (k + 4 <= n) {
        // The frames before the next wrap go four at a time with no check at all (counting
        // them costs a product per lap, far less than testing every frame), then one group wraps.
        const uint64_t before_wrap = frames_to_reach(end - p, step, inverse);
        const int plain = (int)std::min<uint64_t>((uint64_t)(n - k) / 4, before_wrap / 4);
        for (int g = 0; g < plain; ++g, k += 4) {
            avx2_store<ADD>(dst + 2 * k, avx2_samples(data, p, p + step, p + 2 * step, p + 3 * step, positions),
                            gains, gains);
            p += 4 * step;
            positions = _mm256_add_epi64(positions, stride);
        }
        if (p >= end) p -= length;  // the last plain frame came right before the end
        if (k + 4 > n) break;
        const uint64_t p1 = advance_wrapping(p, step, end, length);
        const uint64_t p2 = advance_wrapping(p1, step, end, length);
        const uint64_t p3 = advance_wrapping(p2, step, end, length);
        avx2_store<ADD>(dst + 2 * k, avx2_samples(data, p, p1, p2, p3, positions), gains, gains);
        p = advance_wrapping(p3, step, end, length);
        positions = _mm256_add_epi64(positions, stride);
        k += 4;
    }
    return wrapping_frames<ADD>(dst + 2 * k, n - k, data, p, step, end, length, gain_left,
                                gain_right);
}

// NaN becomes +0, the rest is bounded to the 16-bit range and rounded by the processor's
// rounding (to nearest, ties to even), as the scalar conversion does.
AVX2 inline __m256i avx2_round_bounded(__m256 x) {
    x = _mm256_and_ps(x, _mm256_cmp_ps(x, x, _CMP_ORD_Q));
    x = _mm256_max_ps(_mm256_min_ps(x, _mm256_set1_ps(32767.0f)), _mm256_set1_ps(-32768.0f));
    return _mm256_cvtps_epi32(x);
}

AVX2 void avx2_convert(int16_t* dst, const float* src, int count) {
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m256i a = avx2_round_bounded(_mm256_loadu_ps(src + i));
        const __m256i b = avx2_round_bounded(_mm256_loadu_ps(src + i + 8));
        // The packing works per 128-bit half: a0-3 b0-3 a4-7 b4-7, put back in order.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8);
        _mm256_storeu_si256((__m256i*)(dst + i), packed);
    }
    convert_values(dst + i, src + i, count - i);
}

}  // namespace

const MixKernels avx2_kernels = {
    {{avx2_steady<false, false>, avx2_steady<false, true>},
     {avx2_steady<true, false>, avx2_steady<true, true>}},
    {{avx2_ramp<false, false>, avx2_ramp<false, true>},
     {avx2_ramp<true, false>, avx2_ramp<true, true>}},
    {avx2_wrapping<false>, avx2_wrapping<true>},
    avx2_convert,
};

#endif
