// The software mixer: voices rendered in stretches between loop boundaries and ramp
// ends, with 32.32 positions, linear interpolation in double and float gains.
#include "audio/mixer.h"
#include "audio/mixer_frames.h"
#include "audio/mixer_kernels.h"

#include <cmath>
#include <cstring>

#include "module/song.h"
#include "player/channel.h"

int32_t volume_ramp_frames = 128;
float volume_ramp_inverse = 1.0f / 128.0f;

namespace {

constexpr float ONE_OVER_255 = (float)(1.0 / 255.0);  // single-precision constant
constexpr int64_t MAX_FRAME_DISTANCE = 0xFFFFFFFFll;  // keeps distance << 32 in 64 bits
// Steps of more frames than this per output frame would carry positions past 2^32 frames,
// out of the 32.32 range; no playable pitch comes near it.
constexpr uint32_t MAX_STEP_FRAMES = 0x00FFFFFF;

// A voice's 32.32 step, held at the largest the positions allow.
uint64_t voice_step(const Voice* v) {
    return v->step > MAX_STEP_FRAMES ? (uint64_t)MAX_STEP_FRAMES << 32 : ((uint64_t)v->step << 32) | v->step_fraction;
}

struct StretchGains {
    bool ramp;
    double steady_left, steady_right;  // gains without ramp
    float ramp_left, ramp_right;       // running ramp gains
    float step_left, step_right;
};

// Renders n frames of one stretch; the bulk goes to the active path's loops.
template <bool BACKWARD, bool ADD>
uint64_t render_stretch(float* dst, int n, const int16_t* data, uint64_t p, uint64_t step,
                        StretchGains* g) {
    // A silent voice (a note left behind after its fade) adds only zeros: advance it at once.
    // The sums keep their values; at most a -0.0 becomes +0.0, which converts the same.
    if (!g->ramp && g->steady_left == 0.0 && g->steady_right == 0.0) {
        if (!ADD) std::memset(dst, 0, (size_t)n * 2 * sizeof(float));
        return BACKWARD ? p - (uint64_t)n * step : p + (uint64_t)n * step;
    }
    // Frames before the sample start occur only right after a reflection at frame 0:
    // render those few one by one with the guarded read, the rest in the plain loop.
    int head = 0;
    while (head < n && (int32_t)(uint32_t)(p >> 32) < 0) {
        if (g->ramp)
            p = mixer_frames::ramp_frames<BACKWARD, true, ADD>(
                dst, 1, data, p, step, &g->ramp_left, &g->ramp_right, g->step_left, g->step_right);
        else
            p = mixer_frames::steady_frames<BACKWARD, true, ADD>(dst, 1, data, p, step,
                                                                 g->steady_left, g->steady_right);
        dst += 2;
        ++head;
    }
    if (head == n) return p;
    if (g->ramp)
        return active_kernels->ramp[BACKWARD][ADD](dst, n - head, data, p, step, &g->ramp_left,
                                                   &g->ramp_right, g->step_left, g->step_right);
    return active_kernels->steady[BACKWARD][ADD](dst, n - head, data, p, step, g->steady_left,
                                                 g->steady_right);
}

// 32.32 distance still to go before the boundary; 0 when it is reached or passed.
uint64_t boundary_distance(const Voice* v, const Sample* s, uint64_t p) {
    int64_t position = (int32_t)(uint32_t)(p >> 32);
    uint32_t fraction = (uint32_t)p;
    if (v->direction == 2) {
        int64_t frames = position - (int64_t)s->loop_start;
        // deliberate: a backward position outside the loop is reflected at once
        if (frames < 0 || position >= (int64_t)s->loop_start + (int64_t)s->loop_length) return 0;
        if (frames > MAX_FRAME_DISTANCE) frames = MAX_FRAME_DISTANCE;
        return ((uint64_t)frames << 32) + fraction;
    }
    int64_t end = (int64_t)s->loop_start + (int64_t)s->loop_length;
    if (position > end) end = (int64_t)s->length;
    int64_t frames = end - position;
    if (frames < 0) return 0;  // deliberate: already past the end, handle it at once
    if (frames > MAX_FRAME_DISTANCE) frames = MAX_FRAME_DISTANCE;
    uint64_t whole = (uint64_t)frames << 32;
    return whole > fraction ? whole - fraction : 0;
}

// Output frames after which a position moving by `step` has covered `distance`.
uint64_t frames_to_boundary(uint64_t distance, uint64_t step) {
    if (step == 0) return distance == 0 ? 0 : UINT64_MAX;
    return distance / step + (distance % step != 0 ? 1 : 0);
}

// The same count without a division, for distance <= limit * step where that product fits
// in 64 bits: a guess from `inverse` (2^64 / step rounded down, so the guess is never above
// the quotient), put right with exact products: the smallest q with q * step >= distance.
// A stretch costs a division otherwise, a tenth of a many-voice render.
uint64_t frames_to_boundary_within(uint64_t distance, uint64_t step, uint64_t inverse,
                                   uint64_t limit) {
    uint64_t q = (uint64_t)(((unsigned __int128)distance * inverse) >> 64);
    if (q > limit) q = limit;
    while (q > 0 && (q - 1) * step >= distance) --q;
    while (q < limit && q * step < distance) ++q;
    return q;
}

// std::nearbyint without the library call: adding and removing 1.5 * 2^52 rounds a double
// below 2^51 in magnitude to an integer by the processor's rounding, as nearbyint does.
double round_to_integer(double x) {
    constexpr double SHIFT = 6755399441055744.0;
    if (!(std::fabs(x) < 2251799813685248.0)) return std::nearbyint(x);  // large, or NaN
    return (x + SHIFT) - SHIFT;
}

// Starts or continues the volume ramp; true when one runs for this stretch.
inline bool settle_ramp(Voice* v) {
    // The usual case, a voice whose gains reached its volumes, leaves everything as it is.
    if (v->ramp_frames == 0 && v->ramp_left_target == v->left_volume && v->ramp_right_target == v->right_volume &&
        (v->current_left >> 8) == v->left_volume && (v->current_right >> 8) == v->right_volume &&
        v->ramp_left_step == 0.0f && v->ramp_right_step == 0.0f)
        return false;
    if (v->ramp_frames < 0) v->ramp_frames = 0;  // deliberate: a negative count means none
    if (v->ramp_frames != 0 && v->left_volume == v->ramp_left_target &&
        v->right_volume == v->ramp_right_target)
        return true;
    v->ramp_left_target = v->left_volume;
    int32_t dl = v->left_volume - (v->current_left >> 8);
    if (dl != 0) {
        v->ramp_left_step = (float)dl * ONE_OVER_255 * volume_ramp_inverse;
        v->ramp_frames = volume_ramp_frames;
    } else {
        v->ramp_left_step = 0.0f;
    }
    v->ramp_right_target = v->right_volume;
    int32_t dr = v->right_volume - (v->current_right >> 8);
    if (dr != 0) {
        v->ramp_right_step = (float)dr * ONE_OVER_255 * volume_ramp_inverse;
        v->ramp_frames = volume_ramp_frames;
    } else {
        v->ramp_right_step = 0.0f;
    }
    if (v->ramp_frames < 0) v->ramp_frames = 0;
    return v->ramp_frames != 0;
}

// Mirrors an unfolded forward offset w (from the loop start, 2^-32 units) into the loop:
// even laps run forward, odd laps backward. Reflections sit half a unit before each end.
void fold_into_loop(Voice* v, uint64_t* p, uint64_t start, uint64_t length, uint64_t w) {
    uint64_t lap = 0, rest = w;  // within the first two laps (the usual case) without a division
    if (rest >= length) {
        lap = 1;
        rest -= length;
        if (rest >= length) {
            lap = w / length;
            rest = w % length;
        }
    }
    if (lap % 2 == 0) {
        *p = start + rest;
        v->direction = 1;
    } else {
        *p = start + length - 1 - rest;
        v->direction = 2;
    }
}

// Constant-time ping-pong reflection at whichever end was reached.
void reflect_pingpong(Voice* v, const Sample* s, uint64_t* p) {
    uint64_t start = (uint64_t)s->loop_start << 32;
    uint64_t length = (uint64_t)s->loop_length << 32;
    if (v->direction != 2) {
        fold_into_loop(v, p, start, length, *p - start);
        return;
    }
    uint64_t before = start - *p;  // how far the position went below the start
    if (before == 0) {
        // deliberate: landing exactly on the start reflects to half a unit below it
        *p = start - 1;
        v->direction = 1;
        return;
    }
    fold_into_loop(v, p, start, length, before - 1);
}

// The unfolded offset u of a voice on its loop (0..2L, L the loop length; a ping-pong voice
// goes backward for u in L..2L). Reflections sit half a unit before each end, so a backward
// voice that lands exactly on the start carries on forward from a unit below it, which is
// u = 2L - 1. False for a voice outside its loop's usual range (the stretches handle those).
bool loop_offset(const Voice* v, const Sample* s, uint64_t p, uint64_t* u) {
    const uint64_t start = (uint64_t)s->loop_start << 32;
    const uint64_t length = (uint64_t)s->loop_length << 32;
    const uint64_t end = start + length;
    const bool pingpong = s->loop_mode == LOOP_PINGPONG;
    if ((s->loop_mode != LOOP_FORWARD && !pingpong) || (uint64_t)s->loop_start + s->loop_length > 0x7FFFFFFF)
        return false;
    if (v->direction != 2 && p >= start && p < end) {
        *u = p - start;
    } else if (pingpong && v->direction != 2 && p == start - 1) {
        *u = 2 * length - 1;
    } else if (pingpong && v->direction == 2 && p > start && p < end) {
        *u = start + 2 * length - 1 - p;
    } else {
        return false;
    }
    return true;
}

// The position and direction for an unfolded offset u of any size: the stretches' place.
void place_on_loop(Voice* v, const Sample* s, uint64_t* p, uint64_t u) {
    const uint64_t start = (uint64_t)s->loop_start << 32;
    const uint64_t length = (uint64_t)s->loop_length << 32;
    if (s->loop_mode != LOOP_PINGPONG) {
        *p = start + u % length;
        return;
    }
    u %= 2 * length;
    if (u < length) {
        *p = start + u;
        v->direction = 1;
    } else if (u == 2 * length - 1) {
        *p = start - 1;
        v->direction = 1;
    } else {
        *p = start + 2 * length - 1 - u;
        v->direction = 2;
    }
}

// A silent voice (no gains, no ramp) on a loop moved on by `travel` (32.32) at once: the
// position and direction the stretches would leave. False, changing nothing, for a voice
// outside its loop's usual range or a jump that would overflow.
bool skip_silent_loop(Voice* v, const Sample* s, uint64_t* p, uint64_t travel) {
    uint64_t u;
    if (!loop_offset(v, s, *p, &u) || __builtin_add_overflow(u, travel, &u)) return false;
    place_on_loop(v, s, p, u);
    return true;
}

constexpr uint64_t MAX_SILENT_TRAVEL = 1ull << 62;

// The distance a silent voice has gathered, plus `frames` more at `step`; false past the bound.
bool travel_after(const Voice* v, uint64_t frames, uint64_t step, uint64_t* travel) {
    return !__builtin_mul_overflow(frames, step, travel) && !__builtin_add_overflow(*travel, v->silent_travel, travel) &&
           *travel <= MAX_SILENT_TRAVEL;
}

// Silent voices on loops (notes faded out but never cut) are many, and moving each one every
// block cost a tenth of a render: so the distance such a voice travels is only added up, and
// its position brought up to date once it sounds again (settle_silent_travel) or is asked for
// (settle_voice_position). Whoever sets a voice's position drops what it gathered. The loop is
// kept short enough, and the distance small enough, that the sum cannot overflow then.
bool gather_silent_travel(Voice* v, const Sample* s, uint64_t p, uint64_t frames, uint64_t step) {
    uint64_t travel, u;
    if (!travel_after(v, frames, step, &travel)) return false;
    // A voice starts gathering only from a place on its loop; nothing moves it until it settles.
    if (v->silent_travel == 0 &&
        ((uint64_t)s->loop_start + s->loop_length > 0x3FFFFFFF || !loop_offset(v, s, p, &u)))
        return false;
    v->silent_travel = travel;
    return true;
}

// A voice already gathering (see above) whose volumes are still 0 and that starts no ramp
// (its gains were settled at 0 when it began, and nothing but a new note changes them) only
// adds this call's distance: checked before the call to mix it, which costs more than this.
inline bool still_silent(Voice* v, int frames) {
    if (v->silent_travel == 0 || v->left_volume != 0 || v->right_volume != 0 || v->ramp_frames != 0) return false;
    uint64_t travel;
    if (!travel_after(v, (uint64_t)frames, voice_step(v), &travel)) return false;
    v->silent_travel = travel;
    return true;
}

// Moves a voice by the distance gathered while it was silent.
void settle_silent_travel(Voice* v, const Sample* s, uint64_t* p) {
    if (v->silent_travel == 0) return;
    uint64_t u = 0;
    loop_offset(v, s, *p, &u);  // a place on the loop, as when the gathering started
    place_on_loop(v, s, p, u + v->silent_travel);
    v->silent_travel = 0;
}

// A position at or past the end of a forward loop taken back into the loop, its fraction kept.
uint64_t wrap_forward_loop(const Sample* s, uint64_t p) {
    uint32_t position = (uint32_t)(p >> 32);
    if (position >= (uint64_t)s->loop_start + s->loop_length) {
        // Past the end by less than a loop length (the usual case) needs no division.
        uint32_t into = position - s->loop_start;
        into = into - s->loop_length < s->loop_length ? into - s->loop_length : into % s->loop_length;
        position = s->loop_start + into;
    }
    return ((uint64_t)position << 32) | (uint32_t)p;
}

// A steady voice moving forward on a forward loop, from a position within 0..loop end: the
// stretches from wrap to wrap follow one another here without the general loop's checks,
// which on a short loop cost as much as its frames. Same stretches and wraps as the general
// loop. Returns the frames still to render; 0 once all are done.
template <bool ADD>
int render_forward_loop(const Sample* s, float** dst, int left, uint64_t* position, uint64_t step,
                        uint64_t inverse, StretchGains* g) {
    const uint64_t end = ((uint64_t)s->loop_start + s->loop_length) << 32;
    const uint64_t length = (uint64_t)s->loop_length << 32;
    uint64_t p = *position;
    // A sounding voice whose step fits in the loop: one call renders everything, wrapping as
    // it goes (a silent one is only moved on, stretch by stretch, below).
    if (step <= length && (g->steady_left != 0.0 || g->steady_right != 0.0)) {
        if (p >= end) p -= length;  // at the end already: the wrap the loop below would make
        *position = active_kernels->wrapping[ADD](*dst, left, s->data, p, step, end, length, inverse,
                                                  g->steady_left, g->steady_right);
        *dst += 2 * left;
        return 0;
    }
    while (left > 0) {
        uint64_t reach;
        if (__builtin_mul_overflow((uint64_t)left, step, &reach)) break;  // the general loop
        const uint64_t distance = end > p ? end - p : 0;
        int n = left;
        const bool boundary = distance <= reach;
        if (boundary)
            n = (int)frames_to_boundary_within(distance, step, inverse, (uint64_t)left);
        if (n > 0) p = render_stretch<false, ADD>(*dst, n, s->data, p, step, g);
        *dst += 2 * n;
        left -= n;
        if (!boundary) break;
        p = wrap_forward_loop(s, p);
    }
    *position = p;
    return left;
}

// 2^64 / step, worked out again only when the voice's step changed: a division per voice and
// block cost as much as a short stretch.
uint64_t inverse_of_step(Voice* v, uint64_t step) {
    if (step == 0) return 0;
    if (v->inverse_of != step) {
        v->inverse_of = step;
        v->step_inverse = mixer_frames::step_inverse(step);
    }
    return v->step_inverse;
}

// Renders one busy voice, adding into dst (ADD) or storing over it; returns with the voice's
// position stored, or with the voice idle. Returns the frames rendered: all `left` of them
// unless the voice ends (or has no data) before.
template <bool ADD>
int mix_voice(Voice* v, float* dst, const int frames) {
    const Sample* s = v->sample;
    if (s->data == nullptr && s->length != 0) {  // deliberate: frames without data are silence
        v->sample = nullptr;
        return 0;
    }
    int left = frames;
    uint64_t p = ((uint64_t)(uint32_t)v->position << 32) | v->position_fraction;
    const uint64_t step = voice_step(v);
    // A silent voice on a loop (a note faded out but not cut) adds nothing: only its place
    // moves, straight to where the stretches would take it. Many voices are such, so this is
    // decided before any other work.
    if (v->left_volume == 0 && v->right_volume == 0 && step != 0 && s->loop_length != 0 && !settle_ramp(v)) {
        if (gather_silent_travel(v, s, p, (uint64_t)frames, step)) {
            if (!ADD) std::memset(dst, 0, (size_t)frames * 2 * sizeof(float));
            return frames;
        }
        settle_silent_travel(v, s, &p);
        uint64_t travel;
        if (!__builtin_mul_overflow((uint64_t)frames, step, &travel) && skip_silent_loop(v, s, &p, travel)) {
            if (!ADD) std::memset(dst, 0, (size_t)frames * 2 * sizeof(float));
            v->position = (int32_t)(uint32_t)(p >> 32);
            v->position_fraction = (uint32_t)p;
            return frames;
        }
    }
    settle_silent_travel(v, s, &p);  // a voice sounding again starts where its silence left it
    const uint64_t inverse = inverse_of_step(v, step);
    // The volumes stay as they are for the whole call.
    const double steady_left = (double)((float)v->left_volume / 255.0f);
    const double steady_right = (double)((float)v->right_volume / 255.0f);
    for (;;) {
        if (s->loop_mode == LOOP_FORWARD && s->loop_length != 0 && v->direction != 2 && step != 0 &&
            (uint64_t)s->loop_start + s->loop_length <= 0x7FFFFFFF &&
            (p >> 32) <= (uint64_t)s->loop_start + s->loop_length && !settle_ramp(v)) {
            StretchGains g = {};
            g.steady_left = steady_left;
            g.steady_right = steady_right;
            const int before = left;
            left = render_forward_loop<ADD>(s, &dst, left, &p, step, inverse, &g);
            if (left == 0) break;
            if (left != before) continue;  // moved on: look again at where the voice is
        }
        int n = left;
        bool boundary = false;
        const uint64_t distance = boundary_distance(v, s, p);
        // The count is needed only when the boundary lies within reach of this call.
        uint64_t reach;
        const bool overflows = __builtin_mul_overflow((uint64_t)left, step, &reach);
        const bool within_reach = step == 0 || overflows || distance <= reach;
        if (within_reach) {
            uint64_t q = step == 0 || overflows
                             ? frames_to_boundary(distance, step)
                             : frames_to_boundary_within(distance, step, inverse, (uint64_t)left);
            if (q <= (uint64_t)left) {
                n = (int)q;
                boundary = true;
            }
        }
        StretchGains g = {};
        g.ramp = settle_ramp(v);
        bool ramp_cut = false;
        if (g.ramp && v->ramp_frames < n) {
            n = v->ramp_frames;
            boundary = false;
            ramp_cut = true;
        }
        if (g.ramp) {
            g.ramp_left = (float)v->current_left / 256.0f / 255.0f;
            g.ramp_right = (float)v->current_right / 256.0f / 255.0f;
            g.step_left = v->ramp_left_step;
            g.step_right = v->ramp_right_step;
        } else {
            g.steady_left = steady_left;
            g.steady_right = steady_right;
        }
        if (n > 0) {
            p = v->direction == 2 ? render_stretch<true, ADD>(dst, n, s->data, p, step, &g)
                                  : render_stretch<false, ADD>(dst, n, s->data, p, step, &g);
        }
        if (g.ramp) {
            v->current_left = (int32_t)round_to_integer((double)g.ramp_left * 255 * 256);
            v->current_right = (int32_t)round_to_integer((double)g.ramp_right * 255 * 256);
            v->ramp_frames -= n;
            if (v->ramp_frames == 0) {
                v->ramp_left_step = 0.0f;
                v->ramp_right_step = 0.0f;
                v->current_left = v->left_volume * 256;
                v->current_right = v->right_volume * 256;
            }
        }
        dst += 2 * n;
        left -= n;
        if (ramp_cut) continue;
        if (!boundary) break;
        if (s->loop_mode == LOOP_FORWARD && s->loop_length != 0) {
            p = wrap_forward_loop(s, p);
        } else if (s->loop_mode == LOOP_PINGPONG && s->loop_length != 0) {
            reflect_pingpong(v, s, &p);
        } else {
            v->position = 0;
            v->position_fraction = 0;
            v->sample = nullptr;
            return frames - left;
        }
        if (left == 0) break;
    }
    v->position = (int32_t)(uint32_t)(p >> 32);
    v->position_fraction = (uint32_t)p;
    return frames;
}

}  // namespace

void settle_voice_position(Voice* v) {
    if (v->sample == nullptr || v->silent_travel == 0) return;
    uint64_t p = ((uint64_t)(uint32_t)v->position << 32) | v->position_fraction;
    settle_silent_travel(v, v->sample, &p);
    v->position = (int32_t)(uint32_t)(p >> 32);
    v->position_fraction = (uint32_t)p;
}

void mix_voices(float* buffer, int frames) {
    if (frames <= 0 || buffer == nullptr) return;
    for (int i = 0; i < MIXED_VOICES; ++i) {
        Voice* v = &voices[i];
        if (v->sample != nullptr && !still_silent(v, frames)) mix_voice<true>(v, buffer, frames);
    }
}

void mix_voices_over(float* buffer, int frames) {
    if (frames <= 0 || buffer == nullptr) return;
    int i = 0;
    int stored = 0;  // frames from the start the first voice stored
    while (i < MIXED_VOICES && stored == 0) {
        Voice* v = &voices[i++];
        if (v->sample != nullptr) stored = mix_voice<false>(v, buffer, frames);
    }
    std::memset(buffer + 2 * stored, 0, (size_t)(frames - stored) * 2 * sizeof(float));
    for (; i < MIXED_VOICES; ++i) {
        Voice* v = &voices[i];
        if (v->sample != nullptr && !still_silent(v, frames)) mix_voice<true>(v, buffer, frames);
    }
}

void convert_mix(int16_t* dst, const float* buffer, int frames) {
    if (frames <= 0 || dst == nullptr || buffer == nullptr) return;
    active_kernels->convert(dst, buffer, 2 * frames);
}
