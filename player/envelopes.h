// Instrument volume and panning envelopes, the Lxx envelope position, the key-off fadeout
// and the instrument auto-vibrato.
#pragma once

#include <cstdint>

#include "module/song.h"
#include "player/channel.h"

// One tick of one envelope; flag (UPDATE_VOLUME or UPDATE_PANNING) is added to the channel's
// update_flags. A count above 12, and a sustain or loop point outside the points, are ignored
// as the loader would bound them, so no point outside the array is ever read.
void envelope_step(Channel* channel, EnvelopeState* state, const EnvelopePoint* points, uint8_t count,
                   uint8_t sustain, uint8_t loop_start, uint8_t loop_end, uint8_t type, uint8_t flag);

// Steps the volume then the panning envelope, each when it is on and not finished.
void step_envelopes(Channel* channel, const Instrument* instrument);

// Lxx: moves the volume envelope to tick p when the envelope is on; the search stops at the
// last point, past which the envelope is finished at the last point's value.
void set_envelope_position(Channel* channel, const Instrument* instrument, int32_t p);

// While the key is off, lowers fadeout_volume by the instrument's fadeout (not below 0) and
// flags volume.
void fadeout_step(Channel* channel, const Instrument* instrument);

// Auto-vibrato waveform value for a vibrato_type and phase 0..255; 0 for types above 3.
int32_t autovibrato_value(uint8_t type, int32_t pos);

// One tick of instrument vibrato: adds to period_offset, grows the sweep, advances the phase
// and flags frequency.
void autovibrato_step(Channel* channel, const Instrument* instrument);
