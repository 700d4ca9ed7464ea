// The mixer's loops eight frames at a time in AVX-512 registers, used when the processor has
// them: the same double-precision products and sums as the scalar loops, rounded the same way.
// Only these functions use AVX-512 (a target attribute each), as with the AVX2 loops.
#include "audio/mixer_kernels.h"

#if TEXTRO_MIX_X86
// GCC 12's own AVX-512 headers start some results from an undefined register and then warn
// about it; nothing here reads such a value.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>

#include <algorithm>

#include "audio/mixer_frames.h"

#define AVX512 __attribute__((target("avx2,avx512f,avx512dq,avx512bw,avx512vl")))

namespace {

using namespace mixer_frames;

// Frames i and i + 1 of the position q as one 32-bit value in every lane: a broadcast from
// memory is a plain load, where inserting the pair would cost a shuffle.
AVX512 inline __m256i pair_at(const int16_t* data, uint64_t q) {
    __m256i pair = _mm256_set1_epi32(sample_pair(data, q));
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

// Frames out: x[j] times frame j's gains (left, right pairs: frames 0-3 in `first_gains`,
// 4-7 in `second_gains`), added to the sums when ADD. Only the first `frames` (1..8) are read
// and written; the rest of dst is left alone.
template <bool ADD>
AVX512 inline void store8(float* dst, __m512d x, __m512d first_gains, __m512d second_gains, int frames = 8) {
    const __mmask8 first_values = (__mmask8)((1u << (2 * std::min(frames, 4))) - 1);
    const __mmask8 second_values = (__mmask8)((1u << (2 * std::max(frames - 4, 0))) - 1);
    __m512d first = _mm512_mul_pd(_mm512_permutexvar_pd(_mm512_setr_epi64(0, 0, 1, 1, 2, 2, 3, 3), x), first_gains);
    __m512d second = _mm512_mul_pd(_mm512_permutexvar_pd(_mm512_setr_epi64(4, 4, 5, 5, 6, 6, 7, 7), x), second_gains);
    if (ADD) {
        first = _mm512_add_pd(_mm512_cvtps_pd(_mm256_maskz_loadu_ps(first_values, dst)), first);
        second = _mm512_add_pd(_mm512_cvtps_pd(_mm256_maskz_loadu_ps(second_values, dst + 8)), second);
    }
    _mm256_mask_storeu_ps(dst, first_values, _mm512_cvtpd_ps(first));
    _mm256_mask_storeu_ps(dst + 8, second_values, _mm512_cvtpd_ps(second));
}

// store8 with a ramp's float gains (left, right side by side for the eight frames).
template <bool ADD>
AVX512 inline void store8_ramp(float* dst, __m512d x, __m512 gains, int frames = 8) {
    store8<ADD>(dst, x, _mm512_cvtps_pd(_mm512_castps512_ps256(gains)),
                _mm512_cvtps_pd(_mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(gains), 1))), frames);
}

AVX512 inline __m512i positions8(uint64_t p, uint64_t s) {
    return _mm512_setr_epi64((long long)p, (long long)(p + s), (long long)(p + 2 * s), (long long)(p + 3 * s),
                             (long long)(p + 4 * s), (long long)(p + 5 * s), (long long)(p + 6 * s),
                             (long long)(p + 7 * s));
}

// Interpolated values at the eight positions p + j * s, a load per frame.
AVX512 inline __m512d plain_values8(const int16_t* data, uint64_t p, uint64_t s, __m512i positions) {
    const uint64_t q[8] = {p, p + s, p + 2 * s, p + 3 * s, p + 4 * s, p + 5 * s, p + 6 * s, p + 7 * s};
    return samples8(data, q, positions);
}

// Whether eight frames at most `step` apart read sample frames within 15 of the lowest: the
// frames of eight positions span at most ceil(7 * step) + 1, so a step of up to two frames.
inline bool fits_window(uint64_t step) { return step <= (uint64_t)2 << 32; }

// The interpolated values at the eight `positions`, times 2^32, gathered without a load each.
// Only the lanes from first_position to last_position (positions of consecutive lanes, at
// most two frames a step apart) are read and right; the others are left over from whatever
// the window held. The sample frames they read (at most 16 from the
// lowest) come in one masked load, which touches nothing past the highest frame read. Each
// value is the exact integer x * 2^32 = s0 * 2^32 + f * (s1 - s0), f the 32-bit fraction;
// taking the 2^-32 back later, in a gain or on its own, changes no rounding (a power of two).
// The product takes f as signed, f - 2^32 for f >= 2^31, which the other term makes up for by
// starting from s1 in place of s0: s1 * 2^32 + (f - 2^32) * (s1 - s0) is the same integer.
template <bool BACKWARD>
AVX512 inline __m512d window_values8(const int16_t* data, uint64_t first_position, uint64_t last_position,
                                     __m512i positions) {
    const int32_t first = (int32_t)(uint32_t)(first_position >> 32);
    const int32_t last = (int32_t)(uint32_t)(last_position >> 32);
    const int32_t low = BACKWARD ? last : first;
    const int32_t reach = (BACKWARD ? first : last) + 1 - low;  // the highest frame read, from low
    const __mmask16 read = (__mmask16)((2u << reach) - 1);
    const __m512i window = _mm512_cvtepi16_epi32(_mm256_maskz_loadu_epi16(read, data + low));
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
    return _mm512_cvtepi64_pd(_mm512_add_epi64(starts, _mm512_mul_epi32(positions, differences)));
}

// Two floats side by side in every pair of lanes.
AVX512 inline __m512 float_pairs(float left, float right) {
    return _mm512_castpd_ps(_mm512_set1_pd(_mm_cvtsd_f64(_mm_castps_pd(_mm_setr_ps(left, right, 0, 0)))));
}

// The floats in lanes 14 and 15.
AVX512 inline void last_pair(__m512 v, float* left, float* right) {
    alignas(64) float lanes[16];
    _mm512_store_ps(lanes, v);
    *left = lanes[14];
    *right = lanes[15];
}

// A ramp's gains, left and right side by side, eight frames at a time. Each frame's gains are
// the previous frame's plus the steps in float, and within one binade, without ties, every
// such addition moves a gain by the same amount: so the gains are guessed on a line from the
// last known ones, and each group of eight is checked by doing its additions all at once. A
// guess stands only if it starts with the gains the previous group ends at and every frame's
// gains plus the steps give, bit for bit, the next frame's; otherwise the group is added one
// frame after another and a new line starts after it. The guesses do not wait for the checks,
// which a chain of additions, one per frame, would.
struct RampLine {
    __m512 start;        // the gains the line starts from, in every pair of lanes
    __m512 moved;        // what one addition moved them by there
    __m512 frames;       // frames from the line's start to each lane's frame
    __m512 steps;        // the steps, in every pair of lanes
    __m512 last_next;    // lanes 14 and 15: the gains after the group before
    float step_left, step_right;
};

AVX512 inline void start_line(RampLine* line, float left, float right) {
    line->start = float_pairs(left, right);
    line->moved = _mm512_sub_ps(_mm512_add_ps(line->start, line->steps), line->start);
    line->frames = _mm512_setr_ps(0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7);
    line->last_next = line->start;
}

// The gains of the next eight frames.
AVX512 inline __m512 next_ramp_gains8(RampLine* line) {
    const __m512 guess = _mm512_add_ps(line->start, _mm512_mul_ps(line->frames, line->moved));
    const __m512 next = _mm512_add_ps(guess, line->steps);
    const __m512i expected = _mm512_alignr_epi32(_mm512_castps_si512(next), _mm512_castps_si512(line->last_next), 14);
    line->frames = _mm512_add_ps(line->frames, _mm512_set1_ps(8.0f));
    if (_mm512_cmpeq_epi32_mask(_mm512_castps_si512(guess), expected) == 0xFFFF) {
        line->last_next = next;
        return guess;
    }
    float l, r;
    last_pair(line->last_next, &l, &r);
    alignas(64) float gains[16];
    for (int j = 0; j < 8; ++j) {
        gains[2 * j] = l;
        gains[2 * j + 1] = r;
        l += line->step_left;
        r += line->step_right;
    }
    start_line(line, l, r);
    return _mm512_load_ps(gains);
}

// NaN becomes +0, the rest is bounded to the 16-bit range and rounded by the processor's
// rounding (to nearest, ties to even), as the scalar conversion does; sixteen values a time.
AVX512 void avx512_convert(int16_t* dst, const float* src, int count) {
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        __m512 x = _mm512_loadu_ps(src + i);
        x = _mm512_maskz_mov_ps(_mm512_cmp_ps_mask(x, x, _CMP_ORD_Q), x);
        x = _mm512_max_ps(_mm512_min_ps(x, _mm512_set1_ps(32767.0f)), _mm512_set1_ps(-32768.0f));
        _mm256_storeu_si256((__m256i*)(dst + i), _mm512_cvtepi32_epi16(_mm512_cvtps_epi32(x)));
    }
    convert_values(dst + i, src + i, count - i);
}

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
            store8<ADD>(dst + 2 * k, window_values8<BACKWARD>(data, p, p + 7 * s, positions), scaled_gains, scaled_gains);
            p += 8 * s;
            positions = _mm512_add_epi64(positions, stride);
        }
        if (k == n) return p;
        // The last few frames as one group, cut to size.
        store8<ADD>(dst + 2 * k, window_values8<BACKWARD>(data, p, p + (uint64_t)(n - k - 1) * s, positions), scaled_gains,
                         scaled_gains, n - k);
        return p + (uint64_t)(n - k) * s;
    }
    for (; k + 8 <= n; k += 8) {
        store8<ADD>(dst + 2 * k, plain_values8(data, p, s, positions), gains, gains);
        p += 8 * s;
        positions = _mm512_add_epi64(positions, stride);
    }
    return steady_frames<BACKWARD, false, ADD>(dst + 2 * k, n - k, data, p, step, gain_left,
                                               gain_right);
}

template <bool BACKWARD, bool ADD>
AVX512 uint64_t avx512_ramp(float* dst, int n, const int16_t* data, uint64_t p, uint64_t step,
                            float* gain_left, float* gain_right, float step_left, float step_right) {
    const uint64_t s = BACKWARD ? (uint64_t)0 - step : step;
    const bool window = fits_window(step);
    __m512i positions = positions8(p, s);
    const __m512i stride = _mm512_set1_epi64((long long)(8 * s));
    RampLine line;
    line.steps = float_pairs(step_left, step_right);
    line.step_left = step_left;
    line.step_right = step_right;
    start_line(&line, *gain_left, *gain_right);
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        const __m512 gains = next_ramp_gains8(&line);
        const __m512d x = window ? _mm512_mul_pd(window_values8<BACKWARD>(data, p, p + 7 * s, positions),
                                                 _mm512_set1_pd(FRACTION_UNIT))
                                 : plain_values8(data, p, s, positions);
        store8_ramp<ADD>(dst + 2 * k, x, gains);
        p += 8 * s;
        positions = _mm512_add_epi64(positions, stride);
    }
    if (window && k < n) {
        // The last few frames as one group, cut to size; the gains after them are the next
        // frame's in the group.
        const int frames = n - k;
        const __m512 gains = next_ramp_gains8(&line);
        store8_ramp<ADD>(dst + 2 * k,
                         _mm512_mul_pd(window_values8<BACKWARD>(data, p, p + (uint64_t)(frames - 1) * s, positions),
                                       _mm512_set1_pd(FRACTION_UNIT)),
                         gains, frames);
        alignas(64) float lanes[16];
        _mm512_store_ps(lanes, gains);
        *gain_left = lanes[2 * frames];
        *gain_right = lanes[2 * frames + 1];
        return p + (uint64_t)frames * s;
    }
    float gl, gr;
    last_pair(line.last_next, &gl, &gr);
    p = ramp_frames<BACKWARD, false, ADD>(dst + 2 * k, n - k, data, p, step, &gl, &gr, step_left,
                                          step_right);
    *gain_left = gl;
    *gain_right = gr;
    return p;
}

template <bool ADD>
AVX512 uint64_t avx512_wrapping(float* dst, int n, const int16_t* data, uint64_t p, uint64_t step,
                                uint64_t end, uint64_t length, uint64_t inverse, double gain_left,
                                double gain_right) {
    const __m512d gains = _mm512_setr_pd(gain_left, gain_right, gain_left, gain_right, gain_left,
                                         gain_right, gain_left, gain_right);
    const __m512i stride = _mm512_set1_epi64((long long)(8 * step));
    const bool window = fits_window(step);
    // A loop of at least eight steps wraps at most once in a group of eight: such a group reads
    // through two windows, the frames before the wrap and those after.
    const bool one_wrap = window && length / 8 >= step;
    const __m512d scaled_gains = _mm512_mul_pd(gains, _mm512_set1_pd(FRACTION_UNIT));
    int k = 0;
    while (k + 8 <= n) {
        // The frames before the next wrap go eight at a time unchecked (a product per lap
        // counts them), then one group wraps. A wrap moves the positions by whole frames,
        // which the windowed groups read: they start again from p.
        __m512i positions = positions8(p, step);
        const uint64_t before_wrap = frames_to_reach(end - p, step, inverse);
        const int plain = (int)std::min<uint64_t>((uint64_t)(n - k) / 8, before_wrap / 8);
        for (int g = 0; g < plain; ++g, k += 8) {
            if (window)
                store8<ADD>(dst + 2 * k, window_values8<false>(data, p, p + 7 * step, positions), scaled_gains,
                            scaled_gains);
            else
                store8<ADD>(dst + 2 * k, plain_values8(data, p, step, positions), gains, gains);
            p += 8 * step;
            positions = _mm512_add_epi64(positions, stride);
        }
        if (p >= end) p -= length;  // the last plain frame came right before the end
        if (k + 8 > n) break;
        const int before = (int)(before_wrap - 8 * (uint64_t)plain);  // frames of this group before the wrap
        if (one_wrap && before > 0 && before < 8) {
            const uint64_t wrapped = p + (uint64_t)before * step - length;
            const __m512d x = _mm512_mask_blend_pd(
                (__mmask8)(0xFF << before),
                window_values8<false>(data, p, p + (uint64_t)(before - 1) * step, positions),
                window_values8<false>(data, wrapped, wrapped + (uint64_t)(7 - before) * step,
                                      _mm512_sub_epi64(positions, _mm512_set1_epi64((long long)length))));
            store8<ADD>(dst + 2 * k, x, scaled_gains, scaled_gains);
            p = wrapped + (uint64_t)(8 - before) * step;
            k += 8;
            continue;
        }
        uint64_t q[8];
        q[0] = p;
        for (int j = 1; j < 8; ++j) q[j] = advance_wrapping(q[j - 1], step, end, length);
        store8<ADD>(dst + 2 * k, samples8(data, q, positions), gains, gains);
        p = advance_wrapping(q[7], step, end, length);
        k += 8;
    }
    return wrapping_frames<ADD>(dst + 2 * k, n - k, data, p, step, end, length, gain_left,
                                gain_right);
}

}  // namespace

const MixKernels avx512_kernels = {
    {{avx512_steady<false, false>, avx512_steady<false, true>},
     {avx512_steady<true, false>, avx512_steady<true, true>}},
    {{avx512_ramp<false, false>, avx512_ramp<false, true>},
     {avx512_ramp<true, false>, avx512_ramp<true, true>}},
    {avx512_wrapping<false>, avx512_wrapping<true>},
    avx512_convert,
};

#endif
