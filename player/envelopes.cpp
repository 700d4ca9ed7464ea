// Envelope stepping with sustain and loop, the Lxx envelope position, the key-off fadeout
// and the instrument auto-vibrato.
#include "player/envelopes.h"

#include <cmath>

namespace {

constexpr float AUTOVIBRATO_PHASE_STEP = 0.024543688f;  // close to pi / 128, as a float

// Slope of the segment from point a to point b in 16.16; 0 when both lie on the same tick.
// Computed in 64 bits so out-of-format y values cannot overflow; kept modulo 2^32.
int32_t segment_slope(const EnvelopePoint& a, const EnvelopePoint& b) {
    const int64_t dx = static_cast<int64_t>(b.x) - a.x;
    if (dx == 0) return 0;
    const int64_t dy = (static_cast<int64_t>(b.y) << 16) - (static_cast<int64_t>(a.y) << 16);
    return static_cast<int32_t>(static_cast<uint32_t>(dy / dx));
}

int32_t fixed_value(uint16_t y) { return static_cast<int32_t>(static_cast<uint32_t>(y) << 16); }

// The accumulator's integer part, as a signed 16-bit number.
int32_t upper_half(int32_t accumulator) { return static_cast<int16_t>(static_cast<uint32_t>(accumulator) >> 16); }

}  // namespace

void envelope_step(Channel* channel, EnvelopeState* state, const EnvelopePoint* points, uint8_t count,
                   uint8_t sustain, uint8_t loop_start, uint8_t loop_end, uint8_t type, uint8_t flag) {
    if (count > MAX_ENVELOPE_POINTS) count = MAX_ENVELOPE_POINTS;
    const bool has_loop = (type & ENVELOPE_LOOP) && loop_start < count && loop_end < count;
    const bool has_sustain = (type & ENVELOPE_SUSTAIN) && sustain < count;
    int32_t i = state->point;
    if (i >= 0 && i < count) {
        if (state->tick == points[i].x) {
            if (has_loop && i == loop_end) {
                i = loop_start;
                state->point = i;
                state->tick = points[i].x;
            }
            if (i == count - 1) {
                state->value = points[i].y;
                state->finished = 1;
                channel->update_flags |= flag;
                return;
            }
            if (has_sustain && i == sustain && !channel->key_off) {
                state->value = points[i].y;
                channel->update_flags |= flag;
                return;  // holds here until the key is released
            }
            state->slope = segment_slope(points[i], points[i + 1]);
            state->accumulator = fixed_value(points[i].y);
            state->point = i + 1;
        } else {
            state->accumulator = static_cast<int32_t>(static_cast<uint32_t>(state->accumulator) +
                                                      static_cast<uint32_t>(state->slope));
        }
    }
    state->value = upper_half(state->accumulator);
    state->tick = static_cast<int32_t>(static_cast<uint32_t>(state->tick) + 1u);
    channel->update_flags |= flag;
}

void step_envelopes(Channel* channel, const Instrument* instrument) {
    if ((instrument->volume_type & ENVELOPE_ON) && !channel->volume_env.finished)
        envelope_step(channel, &channel->volume_env, instrument->volume_envelope, instrument->volume_points,
                      instrument->volume_sustain, instrument->volume_loop_start, instrument->volume_loop_end,
                      instrument->volume_type, UPDATE_VOLUME);
    if ((instrument->panning_type & ENVELOPE_ON) && !channel->panning_env.finished)
        envelope_step(channel, &channel->panning_env, instrument->panning_envelope, instrument->panning_points,
                      instrument->panning_sustain, instrument->panning_loop_start, instrument->panning_loop_end,
                      instrument->panning_type, UPDATE_PANNING);
}

void set_envelope_position(Channel* channel, const Instrument* instrument, int32_t p) {
    if (!(instrument->volume_type & ENVELOPE_ON)) return;
    int32_t count = instrument->volume_points;
    if (count > MAX_ENVELOPE_POINTS) count = MAX_ENVELOPE_POINTS;
    if (count < 2) return;
    const EnvelopePoint* points = instrument->volume_envelope;
    EnvelopeState* state = &channel->volume_env;
    // The search stops at the last point: j is the first segment ending at or after p.
    int32_t j = 0;
    while (j < count - 1 && p > points[j + 1].x) ++j;
    state->point = j;
    if (j >= count - 1) {
        state->value = points[count - 1].y;
        state->finished = 1;
        return;
    }
    state->finished = 0;
    state->tick = p;
    state->slope = segment_slope(points[j], points[j + 1]);
    state->point = j + 1;
    const int64_t accumulator = (static_cast<int64_t>(p) - points[j].x) * state->slope + fixed_value(points[j].y);
    state->accumulator = static_cast<int32_t>(static_cast<uint32_t>(accumulator));
    state->value = upper_half(state->accumulator);
}

void fadeout_step(Channel* channel, const Instrument* instrument) {
    if (!channel->key_off) return;
    const int32_t volume = channel->fadeout_volume - instrument->fadeout;
    channel->fadeout_volume = volume < 0 ? 0 : volume;
    channel->update_flags |= UPDATE_VOLUME;
}

namespace {

int32_t autovibrato_sine(int32_t pos) {
    // deliberate: the phase product is a float, widened only for sin.
    const float angle = static_cast<float>(pos) * AUTOVIBRATO_PHASE_STEP;
    return static_cast<int32_t>(std::sin(static_cast<double>(angle)) * 64);
}

// The sine at the 256 phases a channel steps through, worked out once: a sin per channel and
// tick cost more than the rest of the tick's envelope work.
struct AutovibratoSines {
    int32_t value[256];
};

AutovibratoSines autovibrato_sines() {
    AutovibratoSines t;
    for (int32_t pos = 0; pos < 256; ++pos) t.value[pos] = autovibrato_sine(pos);
    return t;
}

}  // namespace

int32_t autovibrato_value(uint8_t type, int32_t pos) {
    switch (type) {
    case 0: {
        static const AutovibratoSines sines = autovibrato_sines();
        return pos >= 0 && pos < 256 ? sines.value[pos] : autovibrato_sine(pos);
    }
    case 1:
        return pos < 128 ? 64 : -64;
    case 2:
        return (128 - ((pos + 128) % 256)) >> 1;
    case 3:
        return (128 - ((384 - pos) % 256)) >> 1;
    default:
        return 0;  // no waveform: no vibrato
    }
}

void autovibrato_step(Channel* channel, const Instrument* instrument) {
    int32_t x = autovibrato_value(instrument->vibrato_type, channel->autovibrato_position) * instrument->vibrato_depth;
    if (instrument->vibrato_sweep != 0) x = (channel->autovibrato_sweep * x) / instrument->vibrato_sweep;
    channel->period_offset += x >> 6;
    if (channel->autovibrato_sweep < instrument->vibrato_sweep) channel->autovibrato_sweep += 1;
    int32_t pos = channel->autovibrato_position + instrument->vibrato_rate;
    if (pos > 255) pos -= 256;
    channel->autovibrato_position = pos;
    channel->update_flags |= UPDATE_FREQUENCY;
}
