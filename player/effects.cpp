// Pattern effects and volume-column commands on tick 0 and on the later ticks of a row.
#include "player/effects.h"

#include <cmath>

#include "player/envelopes.h"
#include "player/player.h"

namespace {

constexpr double SINE_PHASE_STEP = 0.049087375;  // close to pi / 64; part of the behaviour
constexpr int32_t PORTA_UP_FLOOR = 56;           // 1xx never slides the period below this

// Callers pass nibble amounts 0..15, so only the bound of 64 can be crossed; the volume is flagged
// even for amount 0.
void slide_volume_up(Channel* channel, int32_t amount) {
    // deliberate: a volume that Cxx left above 64 is pulled down to 64 as well.
    int32_t volume = channel->volume + amount;
    channel->volume = volume > 64 ? 64 : volume;
    channel->update_flags |= UPDATE_VOLUME;
}

// Only 0 bounds this slide: a volume that Cxx set to 80 goes to 75 with amount 5.
void slide_volume_down(Channel* channel, int32_t amount) {
    int32_t volume = channel->volume - amount;
    channel->volume = volume < 0 ? 0 : volume;
    channel->update_flags |= UPDATE_VOLUME;
}

// Period changes are held within int32: 2xx and the extra-fine slides have no bound of their own.
void add_to_period(Channel* channel, int64_t amount) {
    channel->period = clamp_to_int32(channel->period + amount);
}

// The volume-column panning slides are not bounded; they are only kept within int32.
void add_to_panning(Channel* channel, int32_t amount) {
    channel->panning = clamp_to_int32(static_cast<int64_t>(channel->panning) + amount);
    channel->update_flags |= UPDATE_PANNING;
}

// Up wins when both nibbles are set: memory 0x35 raises the volume by 3 and ignores the 5. With
// memory 0 the volume is still flagged.
void volume_slide(Channel* channel) {
    const int32_t x = channel->volume_slide >> 4;
    const int32_t y = channel->volume_slide & 0x0F;
    if (x != 0) slide_volume_up(channel, x);
    else if (y != 0) slide_volume_down(channel, y);
    channel->update_flags |= UPDATE_VOLUME;
}

// Same nibble rule as volume_slide, kept within 0..64; no channel flag is set, as this is
// song-wide state.
void global_volume_slide(Song* song) {
    const int32_t x = song->global_volume_slide >> 4;
    const int32_t y = song->global_volume_slide & 0x0F;
    if (x != 0) {
        int32_t volume = song->global_volume + x;
        song->global_volume = volume > 64 ? 64 : volume;
    } else if (y != 0) {
        int32_t volume = song->global_volume - y;
        song->global_volume = volume < 0 ? 0 : volume;
    }
}

// Tick-0 part of the Exy commands that act once per row; for the slides y = 0 reuses the stored
// memory.
void extended_row_effect(Channel* channel, uint8_t command, int32_t y, Sample* sample) {
    switch (command) {
    case EXTENDED_FINE_PORTA_UP:
        if (y != 0) channel->fine_porta_up = static_cast<uint8_t>(y);
        // Fine slides move the period 4 units per step of y; the extra-fine X1y/X2y move it 1.
        add_to_period(channel, -static_cast<int64_t>(channel->fine_porta_up) * 4);
        break;
    case EXTENDED_FINE_PORTA_DOWN:
        if (y != 0) channel->fine_porta_down = static_cast<uint8_t>(y);
        add_to_period(channel, static_cast<int64_t>(channel->fine_porta_down) * 4);
        break;
    case EXTENDED_VIBRATO_WAVEFORM:
        channel->waveforms = static_cast<uint8_t>((channel->waveforms & 0xF0) | y);
        break;
    case EXTENDED_SET_FINETUNE:
        sample->finetune = static_cast<int8_t>(y);  // lasts for every later note of the sample
        break;
    case EXTENDED_TREMOLO_WAVEFORM:
        channel->waveforms = static_cast<uint8_t>((channel->waveforms & 0x0F) | (y << 4));
        break;
    case EXTENDED_SET_PANNING:
        channel->panning = y * 16;
        channel->update_flags |= UPDATE_PANNING;
        break;
    case EXTENDED_FINE_VOLUME_UP:
        if (y != 0) channel->fine_volume_slide = static_cast<uint8_t>(y);
        slide_volume_up(channel, channel->fine_volume_slide);
        break;
    case EXTENDED_FINE_VOLUME_DOWN:
        if (y != 0) channel->fine_volume_slide = static_cast<uint8_t>(y);
        slide_volume_down(channel, channel->fine_volume_slide);
        break;
    default:
        break;
    }
}

// A param of 0 reuses the 9xx memory; the offset is memory * 256 frames, e.g. 0x10 gives 4096.
void sample_offset(Channel* channel, uint8_t param, const Sample* sample) {
    if (param != 0) channel->sample_offset = param;
    const uint32_t offset = static_cast<uint32_t>(channel->sample_offset) * 256;
    const uint64_t loop_end = static_cast<uint64_t>(sample->loop_start) + sample->loop_length;
    if (offset < loop_end) {
        channel->voice->start_offset = static_cast<int32_t>(offset);
    } else {
        // Past the loop: the new note is not started, the playing one starts over.
        channel->update_flags &= ~UPDATE_TRIGGER;
        channel->update_flags |= UPDATE_RESTART;
    }
}

// tick % 3 picks the base note (0), x (1) or y (2); on phase 0 period_offset keeps the 0 that
// process_tick set. Example: 0x47 on tick 4 takes x = 4, giving 4 * 64 = 256 with linear
// frequencies.
void arpeggio_tick(const Song* song, Channel* channel, uint8_t param, const Sample* sample) {
    if (param == 0) return;
    const int32_t phase = song->tick % 3;
    if (phase != 0) {
        const int32_t steps = phase == 1 ? param >> 4 : param & 0x0F;
        if (song->flags & SONG_LINEAR_FREQUENCIES) {
            channel->period_offset = steps * 64;
        } else {
            // Amiga periods are not linear in the note, so the offset is the difference of both
            // notes' periods at the sample's finetune.
            channel->period_offset = amiga_period(channel->real_note + steps, sample->finetune) -
                                     amiga_period(channel->real_note, sample->finetune);
        }
    }
    channel->update_flags |= UPDATE_FREQUENCY;
}

// On tick y the delayed note starts from note_period with the cell's volume column; on other ticks
// the four flags are cleared, dropping what earlier steps of this tick, such as
// volume_column_tick, set.
void note_delay_tick(const Song* song, Channel* channel, const NoteCell& cell, int32_t y, const Sample* sample) {
    if (song->tick == y) {
        instrument_reset(channel, sample);
        channel->period = channel->note_period;
        channel->update_flags |= UPDATE_FREQUENCY;
        if (cell.volume != 0) volume_column(channel, cell.volume);
        channel->update_flags |= UPDATE_TRIGGER;
    } else {
        channel->update_flags &= ~(UPDATE_FREQUENCY | UPDATE_VOLUME | UPDATE_PANNING | UPDATE_TRIGGER);
    }
}

void extended_tick_effect(const Song* song, Channel* channel, const NoteCell& cell, const Sample* sample) {
    const int32_t y = cell.param & 0x0F;
    switch (cell.param >> 4) {
    case EXTENDED_RETRIGGER:
        // A y of 0 is skipped, which also keeps the modulo from dividing by zero; E93 retriggers
        // on ticks 3, 6, 9 and so on.
        if (y != 0 && song->tick % y == 0)
            channel->update_flags |= UPDATE_TRIGGER | UPDATE_VOLUME | UPDATE_FREQUENCY;
        break;
    case EXTENDED_NOTE_CUT:
        if (song->tick == y) {
            channel->volume = 0;
            channel->update_flags |= UPDATE_VOLUME;
        }
        break;
    case EXTENDED_NOTE_DELAY:
        note_delay_tick(song, channel, cell, y, sample);
        break;
    default:
        break;
    }
}

// Every retrig_interval ticks the note restarts; kind 0 keeps the volume, other kinds go through
// retrigger_volume and are clamped to 0..64, e.g. kind 6 turns 48 into 32.
void multi_retrigger_tick(const Song* song, Channel* channel) {
    if (channel->retrig_interval == 0 || song->tick % channel->retrig_interval != 0) return;
    if (channel->retrig_volume != 0) {
        int32_t volume = retrigger_volume(channel->retrig_volume, channel->volume);
        channel->volume = volume < 0 ? 0 : (volume > 64 ? 64 : volume);
        channel->update_flags |= UPDATE_VOLUME;
    }
    channel->update_flags |= UPDATE_TRIGGER;
}

// Later-tick dispatch; the slides and oscillators read the memories row_effect stored on tick 0,
// not this tick's parameter.
void tick_effect(Song* song, Channel* channel, const NoteCell& cell, const Sample* sample) {
    const uint8_t param = cell.param;
    switch (cell.effect) {
    case EFFECT_ARPEGGIO:
        arpeggio_tick(song, channel, param, sample);
        break;
    case EFFECT_PORTA_UP: {
        // Taken in 64 bits so subtracting up to 255 * 4 cannot overflow before the floor is
        // applied.
        int64_t period = static_cast<int64_t>(channel->period) - channel->porta_up_speed * 4;
        // deliberate: the floor is applied after subtracting, so a lower period is raised to it.
        channel->period = static_cast<int32_t>(period < PORTA_UP_FLOOR ? PORTA_UP_FLOOR : period);
        // Like the other portamento cases, this discards any period_offset a volume-column vibrato
        // set earlier in the same tick.
        channel->period_offset = 0;
        channel->update_flags |= UPDATE_FREQUENCY;
        break;
    }
    case EFFECT_PORTA_DOWN:
        add_to_period(channel, static_cast<int64_t>(channel->porta_down_speed) * 4);
        channel->period_offset = 0;
        channel->update_flags |= UPDATE_FREQUENCY;
        break;
    case EFFECT_TONE_PORTA:
        channel->period_offset = 0;
        tone_porta_step(channel);
        break;
    case EFFECT_VIBRATO:
        // The current phase is applied, then advanced for the next tick; on tick 0 row_effect only
        // applies it.
        vibrato_offset(channel);
        advance_vibrato(channel);
        break;
    case EFFECT_TONE_PORTA_VOLUME_SLIDE:
        channel->period_offset = 0;
        tone_porta_step(channel);
        volume_slide(channel);
        break;
    case EFFECT_VIBRATO_VOLUME_SLIDE:
        vibrato_offset(channel);
        advance_vibrato(channel);
        volume_slide(channel);
        break;
    case EFFECT_TREMOLO:
        tremolo_step(channel);
        break;
    case EFFECT_VOLUME_SLIDE:
        volume_slide(channel);
        break;
    case EFFECT_EXTENDED:
        extended_tick_effect(song, channel, cell, sample);
        break;
    case EFFECT_GLOBAL_VOLUME_SLIDE:
        global_volume_slide(song);
        break;
    // x wins over y as in volume_slide; unlike the volume-column slides this one is bounded to
    // 0..255, in 64 bits since panning may already lie far outside that range.
    case EFFECT_PANNING_SLIDE: {
        const int32_t x = channel->panning_slide >> 4;
        const int32_t y = channel->panning_slide & 0x0F;
        if (x != 0) {
            int64_t panning = static_cast<int64_t>(channel->panning) + x;
            channel->panning = static_cast<int32_t>(panning > 255 ? 255 : panning);
        } else if (y != 0) {
            int64_t panning = static_cast<int64_t>(channel->panning) - y;
            channel->panning = static_cast<int32_t>(panning < 0 ? 0 : panning);
        }
        channel->update_flags |= UPDATE_PANNING;
        break;
    }
    case EFFECT_MULTI_RETRIGGER:
        multi_retrigger_tick(song, channel);
        break;
    case EFFECT_TREMOR:
        tremor_step(channel);
        break;
    default:
        break;
    }
}

}  // namespace

namespace {

// Doubling the step makes the 64 phases about one full turn, so |sin| peaks twice; at pos 16 the
// angle falls just short of pi/2 and 255.99... truncates to 255.
int32_t sine_amplitude(int32_t pos) { return static_cast<int32_t>(std::fabs(std::sin(pos * 2 * SINE_PHASE_STEP)) * 256); }

// The sine's 64 amplitudes, worked out once: a sin per channel and tick cost more than the
// rest of the effect.
struct SineAmplitudes {
    int32_t value[64];  // of the phases -32..31
};

SineAmplitudes sine_amplitudes() {
    SineAmplitudes t;
    for (int32_t pos = -32; pos < 32; ++pos) t.value[pos + 32] = sine_amplitude(pos);
    return t;
}

}  // namespace

int32_t waveform_amplitude(WaveShape shape, int32_t pos) {
    // Folds any phase into -32..31: 40 becomes (72 & 63) - 32 = -24, and the mask works the same
    // for negative phases.
    pos = ((pos + 32) & 63) - 32;
    switch (shape) {
    case WAVE_SINE: {
        // Built on the first sine lookup and kept for the rest of the process.
        static const SineAmplitudes amplitudes = sine_amplitudes();
        return amplitudes.value[pos + 32];
    }
    case WAVE_RAMP:
        // Negative phases mirror: -32 gives 255 - 0 = 255 and -1 gives 255 - 248 = 7; then 0 gives
        // 0 and 31 gives 248.
        return pos >= 0 ? (pos * 8) & 255 : 255 - ((pos * 8) & 255);
    default:
        return 255;
    }
}

WaveShape vibrato_shape(uint8_t waveforms) {
    switch (waveforms & 3) {
    case 0: return WAVE_SINE;
    case 1: return WAVE_RAMP;
    default: return WAVE_SQUARE;
    }
}

WaveShape tremolo_shape(uint8_t waveforms) {
    switch ((waveforms >> 4) & 3) {
    case 1: return WAVE_RAMP;
    case 2: return WAVE_SQUARE;
    default: return WAVE_SINE;
    }
}

int32_t retrigger_volume(uint8_t kind, int32_t volume) {
    switch (kind) {
    case 1: return volume - 1;
    case 2: return volume - 2;
    case 3: return volume - 4;
    case 4: return volume - 8;
    case 5: return volume - 16;
    case 6: return volume * 2 / 3;
    case 7: return volume / 2;
    case 9: return volume + 1;
    case 10: return volume + 2;
    case 11: return volume + 4;
    case 12: return volume + 8;
    case 13: return volume + 16;
    case 14: return volume * 3 / 2;
    case 15: return volume * 2;
    default: return volume;  // 0 and 8 leave it unchanged
    }
}

// The 64-bit sums cannot overflow, and the period never passes the target: period 1000, target
// 900, speed 0x10 (64 per tick) gives 936, then 900. At the target it stays but is still flagged.
void tone_porta_step(Channel* channel) {
    const int64_t target = channel->porta_target;
    const int64_t speed = static_cast<int64_t>(channel->porta_speed) * 4;
    int64_t period = channel->period;
    if (period < target) {
        period += speed;
        if (period > target) period = target;
    } else if (period > target) {
        period -= speed;
        if (period < target) period = target;
    }
    channel->period = static_cast<int32_t>(period);
    channel->update_flags |= UPDATE_FREQUENCY;
}

void vibrato_offset(Channel* channel) {
    const int32_t pos = channel->vibrato_position;
    const int32_t amplitude = waveform_amplitude(vibrato_shape(channel->waveforms), pos);
    // Scaled by depth / 32 and rounded down to a multiple of 4, e.g. amplitude 255 with depth 8:
    // 2040 >> 5 = 63, then 60.
    const int32_t depth = ((amplitude * channel->vibrato_depth) >> 5) & ~3;
    // The amplitude has no sign, so the half of the cycle sets it: phases 0..31 lower the period,
    // -32..-1 raise it.
    channel->period_offset = pos >= 0 ? -depth : depth;
    channel->update_flags |= UPDATE_FREQUENCY;
}

void advance_vibrato(Channel* channel) {
    int32_t pos = channel->vibrato_position + channel->vibrato_speed;
    while (pos > 31) pos -= 64;
    channel->vibrato_position = static_cast<int8_t>(pos);
}

void tremolo_step(Channel* channel) {
    const int32_t pos = channel->tremolo_position;
    const int32_t amplitude = waveform_amplitude(tremolo_shape(channel->waveforms), pos);
    // Half the vibrato's scale: amplitude 255 with depth 15 gives 3825 >> 6 = 59.
    const int32_t depth = (amplitude * channel->tremolo_depth) >> 6;
    if (pos >= 0) {
        // The positive half adds at most up to 64, the negative half subtracts at most down to 0:
        // volume 40 with depth 59 gives +24 or -40.
        channel->volume_offset = channel->volume + depth > 64 ? 64 - channel->volume : depth;
    } else {
        channel->volume_offset = channel->volume - depth < 0 ? -channel->volume : -depth;
    }
    int32_t next = pos + channel->tremolo_speed;
    while (next > 31) next -= 64;
    channel->tremolo_position = static_cast<int8_t>(next);
    channel->update_flags |= UPDATE_VOLUME;
}

void tremor_step(Channel* channel) {
    // Counts below tremor_on play and the rest of the cycle is silenced: T21 (on 3, off 2) plays
    // on counts 0..2, is silent on 3 and 4, then starts over.
    if (channel->tremor_count >= channel->tremor_on) channel->volume_offset = -channel->volume;
    int32_t count = channel->tremor_count + 1;
    // At or past the cycle end: a Txy that shortened the cycle must not leave the count above it.
    if (count >= channel->tremor_on + channel->tremor_off) count = 0;
    channel->tremor_count = static_cast<uint8_t>(count);
    channel->update_flags |= UPDATE_VOLUME;
}

void volume_column(Channel* channel, uint8_t byte) {
    const int32_t y = byte & 0x0F;
    // 0x10..0x50 set volume 0..64, e.g. 0x30 gives 32; 0x51..0x5F reach the switch with high
    // nibble 5 and do nothing.
    if (byte >= 0x10 && byte <= 0x50) {
        channel->volume = byte - 0x10;
        channel->update_flags |= UPDATE_VOLUME;
        return;
    }
    switch (byte >> 4) {
    // 6x and 7x slide again on every later tick through volume_column_tick; 8x and 9x slide on
    // tick 0 only.
    case 0x6: slide_volume_down(channel, y); break;
    case 0x7: slide_volume_up(channel, y); break;
    case 0x8: slide_volume_down(channel, y); break;
    case 0x9: slide_volume_up(channel, y); break;
    // Ax and Bx only store speed and depth here; the vibrato runs on later ticks in
    // volume_column_tick.
    case 0xA: channel->vibrato_speed = static_cast<uint8_t>(y); break;
    case 0xB: channel->vibrato_depth = static_cast<uint8_t>(y); break;
    case 0xC:
        channel->panning = y * 16;
        channel->update_flags |= UPDATE_PANNING;
        break;
    case 0xD: add_to_panning(channel, -y); break;
    case 0xE: add_to_panning(channel, y); break;
    case 0xF:
        // y is scaled by 16 into the 3xx memory, e.g. F4 gives 64, a period step of 256 per tick;
        // F0 keeps the memory.
        if (y != 0) channel->porta_speed = static_cast<uint8_t>(y * 16);
        channel->porta_target = channel->note_period;
        // The written note becomes the slide target instead of being started.
        channel->update_flags &= ~UPDATE_TRIGGER;
        break;
    default:
        break;
    }
}

// Only the slides, Bx vibrato and tone portamento have a later-tick part; set volume, set panning,
// Ax and the 8x/9x fine slides do nothing here.
void volume_column_tick(Channel* channel, uint8_t byte) {
    const int32_t y = byte & 0x0F;
    switch (byte >> 4) {
    case 0x6: slide_volume_down(channel, y); break;
    case 0x7: slide_volume_up(channel, y); break;
    case 0xB:
        // Bx stores its depth again each tick, then applies and advances the vibrato with the
        // speed stored last.
        channel->vibrato_depth = static_cast<uint8_t>(y);
        vibrato_offset(channel);
        advance_vibrato(channel);
        break;
    case 0xD: add_to_panning(channel, -y); break;
    case 0xE: add_to_panning(channel, y); break;
    case 0xF: tone_porta_step(channel); break;
    default: break;
    }
}

// On tick 0 of a row, stores the effect memories tick_effect uses later and applies the
// once-per-row effects directly.
void row_effect(Song* song, Channel* channel, const NoteCell& cell, const Instrument* instrument,
                Sample* sample, const ChannelSnapshot& before) {
    const uint8_t param = cell.param;
    const int32_t x = param >> 4;
    const int32_t y = param & 0x0F;
    switch (cell.effect) {
    case EFFECT_PORTA_UP:
        if (param != 0) channel->porta_up_speed = param;
        break;
    case EFFECT_PORTA_DOWN:
        if (param != 0) channel->porta_down_speed = param;
        break;
    case EFFECT_TONE_PORTA:
        if (param != 0) channel->porta_speed = param;
        channel->porta_target = channel->note_period;
        // The note is neither restarted nor flagged for a frequency change; later ticks slide
        // toward porta_target instead.
        channel->update_flags &= ~(UPDATE_TRIGGER | UPDATE_FREQUENCY);
        break;
    case EFFECT_VIBRATO:
        if (x != 0) channel->vibrato_speed = static_cast<uint8_t>(x);
        if (y != 0) channel->vibrato_depth = static_cast<uint8_t>(y);
        vibrato_offset(channel);
        break;
    case EFFECT_TONE_PORTA_VOLUME_SLIDE:
        channel->porta_target = channel->note_period;
        if (param != 0) channel->volume_slide = param;
        channel->update_flags &= ~(UPDATE_TRIGGER | UPDATE_FREQUENCY);
        break;
    case EFFECT_VIBRATO_VOLUME_SLIDE:
        if (param != 0) channel->volume_slide = param;
        vibrato_offset(channel);
        break;
    case EFFECT_TREMOLO:
        if (x != 0) channel->tremolo_speed = static_cast<uint8_t>(x);
        if (y != 0) channel->tremolo_depth = static_cast<uint8_t>(y);
        break;
    case EFFECT_SET_PANNING:
        channel->panning = param;
        channel->update_flags |= UPDATE_PANNING;
        break;
    case EFFECT_SAMPLE_OFFSET:
        sample_offset(channel, param, sample);
        break;
    case EFFECT_VOLUME_SLIDE:
        if (param != 0) channel->volume_slide = param;
        break;
    case EFFECT_SET_VOLUME:
        channel->volume = param;  // deliberate: not bounded to 64
        channel->update_flags |= UPDATE_VOLUME;
        break;
    case EFFECT_EXTENDED:
        // EDy drops all four flags and puts period, volume and panning back to before the cell, so
        // the row's note takes effect only when note_delay_tick reaches tick y.
        if (x == EXTENDED_NOTE_DELAY) {
            channel->update_flags &= ~(UPDATE_FREQUENCY | UPDATE_VOLUME | UPDATE_PANNING | UPDATE_TRIGGER);
            channel->period = before.period;
            channel->volume = before.volume;
            channel->panning = before.panning;
        } else {
            extended_row_effect(channel, static_cast<uint8_t>(x), y, sample);
        }
        break;
    case EFFECT_GLOBAL_VOLUME_SLIDE:
        if (param != 0) song->global_volume_slide = param;
        break;
    case EFFECT_ENVELOPE_POSITION:
        set_envelope_position(channel, instrument, param);
        break;
    case EFFECT_PANNING_SLIDE:
        if (param != 0) channel->panning_slide = param;
        channel->update_flags |= UPDATE_PANNING;
        break;
    case EFFECT_MULTI_RETRIGGER:
        // A nonzero parameter replaces both nibbles, so R04 sets kind 0 and interval 4; R00 keeps
        // both.
        if (param != 0) {
            channel->retrig_volume = static_cast<uint8_t>(x);
            channel->retrig_interval = static_cast<uint8_t>(y);
        }
        break;
    case EFFECT_TREMOR:
        if (param != 0) {
            // Stored as x + 1 and y + 1, so T00 means one tick on and one off; tick 0 also counts
            // in the cycle.
            channel->tremor_on = static_cast<uint8_t>(x + 1);
            channel->tremor_off = static_cast<uint8_t>(y + 1);
        }
        tremor_step(channel);
        break;
    case EFFECT_EXTRA_FINE_PORTA:
        // X1y and X2y move the period by y units; other x values do nothing.
        if (x == 1) {
            if (y != 0) channel->xfine_porta_up = static_cast<uint8_t>(y);
            add_to_period(channel, -static_cast<int64_t>(channel->xfine_porta_up));
        } else if (x == 2) {
            if (y != 0) channel->xfine_porta_down = static_cast<uint8_t>(y);
            add_to_period(channel, channel->xfine_porta_down);
        }
        break;
    default:
        break;
    }
}

void process_tick(Song* song) {
    int32_t count = 0;
    const NoteCell* row_cells = current_row_cells(song, &count);
    if (!row_cells) return;
    for (int32_t i = 0; i < count; ++i) {
        Channel* channel = &channels[i];
        const NoteCell& cell = row_cells[i];
        ChannelSelection selection = select_instrument(song, channel);
        // Offsets and flags restart from zero each tick, so only this tick's changes reach
        // update_voice.
        channel->volume_offset = 0;
        channel->period_offset = 0;
        channel->update_flags = 0;
        step_envelopes(channel, selection.instrument);
        fadeout_step(channel, selection.instrument);
        // The volume column runs before the cell's effect, so an effect that resets period_offset
        // discards a volume-column vibrato; update_voice runs last and sees every flag of the
        // tick.
        if (cell.volume != 0) volume_column_tick(channel, cell.volume);
        tick_effect(song, channel, cell, selection.sample);
        autovibrato_step(channel, selection.instrument);
        update_voice(channel, selection.sample, song);
    }
}
