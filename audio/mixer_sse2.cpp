// The mixer's loops two frames at a time in SSE2 registers (every x86-64 processor has them):
// the same double-precision products and sums as the scalar loops, rounded the same way.
#include "audio/mixer_kernels.h"

#if TEXTRO_MIX_X86
#include <emmintrin.h>

#include <cstring>

#include "audio/mixer_frames.h"

namespace {

using namespace mixer_frames;

// Interpolated values at positions p and q: both frame pairs read as one 32-bit load each,
// the fractions made exact doubles by way of the signed conversion.
inline __m128d sse2_samples(const int16_t* data, uint64_t p, uint64_t q) {
    int32_t at_p, at_q;
    std::memcpy(&at_p, data + (int32_t)(uint32_t)(p >> 32), sizeof(at_p));
    std::memcpy(&at_q, data + (int32_t)(uint32_t)(q >> 32), sizeof(at_q));
    const __m128i pair = _mm_unpacklo_epi32(_mm_cvtsi32_si128(at_p), _mm_cvtsi32_si128(at_q));
    const __m128i s0 = _mm_srai_epi32(_mm_slli_epi32(pair, 16), 16);
    const __m128i s1 = _mm_srai_epi32(pair, 16);
    const __m128i fraction = _mm_unpacklo_epi32(_mm_cvtsi32_si128((int32_t)(uint32_t)p),
                                                _mm_cvtsi32_si128((int32_t)(uint32_t)q));
    const __m128d t = _mm_mul_pd(
        _mm_add_pd(_mm_cvtepi32_pd(_mm_xor_si128(fraction, _mm_set1_epi32(INT32_MIN))),
                   _mm_set1_pd(2147483648.0)),
        _mm_set1_pd(FRACTION_UNIT));
    return _mm_add_pd(_mm_cvtepi32_pd(s0), _mm_mul_pd(t, _mm_cvtepi32_pd(_mm_sub_epi32(s1, s0))));
}

// Two frames out: x[j] * gains_j (left, right), added to the sums there when ADD.
template <bool ADD>
inline void sse2_store(float* dst, __m128d x, __m128d gains_0, __m128d gains_1) {
    __m128d first = _mm_mul_pd(_mm_unpacklo_pd(x, x), gains_0);
    __m128d second = _mm_mul_pd(_mm_unpackhi_pd(x, x), gains_1);
    if (ADD) {
        const __m128 sums = _mm_loadu_ps(dst);
        first = _mm_add_pd(_mm_cvtps_pd(sums), first);
        second = _mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(sums, sums)), second);
    }
    _mm_storeu_ps(dst, _mm_movelh_ps(_mm_cvtpd_ps(first), _mm_cvtpd_ps(second)));
}

template <bool BACKWARD, bool ADD>
uint64_t sse2_steady(float* dst, int n, const int16_t* data, uint64_t p, uint64_t step,
                     double gain_left, double gain_right) {
    const __m128d gains = _mm_setr_pd(gain_left, gain_right);
    int k = 0;
    for (; k + 2 <= n; k += 2) {
        const uint64_t q = BACKWARD ? p - step : p + step;
        sse2_store<ADD>(dst + 2 * k, sse2_samples(data, p, q), gains, gains);
        p = BACKWARD ? q - step : q + step;
    }
    return steady_frames<BACKWARD, false, ADD>(dst + 2 * k, n - k, data, p, step, gain_left,
                                               gain_right);
}

template <bool BACKWARD, bool ADD>
uint64_t sse2_ramp(float* dst, int n, const int16_t* data, uint64_t p, uint64_t step,
                   float* gain_left, float* gain_right, float step_left, float step_right) {
    // Left and right gain side by side; each frame's gains follow from the previous frame's
    // by one float addition, in order, as in the scalar loop.
    __m128 gains = _mm_setr_ps(*gain_left, *gain_right, 0.0f, 0.0f);
    const __m128 steps = _mm_setr_ps(step_left, step_right, 0.0f, 0.0f);
    int k = 0;
    for (; k + 2 <= n; k += 2) {
        const uint64_t q = BACKWARD ? p - step : p + step;
        const __m128 next = _mm_add_ps(gains, steps);
        sse2_store<ADD>(dst + 2 * k, sse2_samples(data, p, q), _mm_cvtps_pd(gains),
                        _mm_cvtps_pd(next));
        gains = _mm_add_ps(next, steps);
        p = BACKWARD ? q - step : q + step;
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
uint64_t sse2_wrapping(float* dst, int n, const int16_t* data, uint64_t p, uint64_t step,
                       uint64_t end, uint64_t length, uint64_t, double gain_left, double gain_right) {
    const __m128d gains = _mm_setr_pd(gain_left, gain_right);
    int k = 0;
    for (; k + 2 <= n; k += 2) {
        const uint64_t q = advance_wrapping(p, step, end, length);
        sse2_store<ADD>(dst + 2 * k, sse2_samples(data, p, q), gains, gains);
        p = advance_wrapping(q, step, end, length);
    }
    return wrapping_frames<ADD>(dst + 2 * k, n - k, data, p, step, end, length, gain_left,
                                gain_right);
}

// NaN becomes +0, the rest is bounded to the 16-bit range and rounded by the processor's
// rounding (to nearest, ties to even), as the scalar conversion does.
inline __m128i sse2_round_bounded(__m128 x) {
    x = _mm_and_ps(x, _mm_cmpord_ps(x, x));
    x = _mm_max_ps(_mm_min_ps(x, _mm_set1_ps(32767.0f)), _mm_set1_ps(-32768.0f));
    return _mm_cvtps_epi32(x);
}

void sse2_convert(int16_t* dst, const float* src, int count) {
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128i a = sse2_round_bounded(_mm_loadu_ps(src + i));
        const __m128i b = sse2_round_bounded(_mm_loadu_ps(src + i + 4));
        _mm_storeu_si128((__m128i*)(dst + i), _mm_packs_epi32(a, b));
    }
    convert_values(dst + i, src + i, count - i);
}

}  // namespace

const MixKernels sse2_kernels = {
    {{sse2_steady<false, false>, sse2_steady<false, true>},
     {sse2_steady<true, false>, sse2_steady<true, true>}},
    {{sse2_ramp<false, false>, sse2_ramp<false, true>},
     {sse2_ramp<true, false>, sse2_ramp<true, true>}},
    {sse2_wrapping<false>, sse2_wrapping<true>},
    sse2_convert,
};

#endif
