// Row and tick sequencing: order positions, rows and ticks, note triggering, the
// song-position effects, periods and frequencies, and the hand-over to the voices.
#include "player/player.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "player/effects.h"
#include "player/envelopes.h"
#include "player/trace.h"

namespace {

constexpr float LINEAR_EXPONENT_STEP = 1.0f / 768.0f;  // 0.0013020834 as a float
constexpr float AMIGA_EXPONENT_STEP = 1.0f / 12.0f;    // 0.083333336 as a float
constexpr int64_t AMIGA_CLOCK = 14317056;              // Hz times the Amiga period
constexpr int64_t MIN_FREQUENCY = 100;                 // Hz; lower and negative results are raised
constexpr int64_t MAX_FREQUENCY = 2147483647;          // 2^31 - 1 Hz
// Bounding the note keeps amiga_table_period's power within a range it can represent. At 1024 the
// exponent is about -74, so the period truncates to 0. At -1024 the exponent is about 96, and the
// period is held at INT32_MAX.
constexpr int32_t MAX_NOTE_RANGE = 1024;               // amiga_period holds notes to +-this

int32_t clamp_note(int32_t note) {
    if (note < -MAX_NOTE_RANGE) return -MAX_NOTE_RANGE;
    if (note > MAX_NOTE_RANGE) return MAX_NOTE_RANGE;
    return note;
}

// P(k) = trunc(13.375 * 2^((132 - k) * t)): the exponent is a float product, the power double.
int64_t amiga_table_period(int32_t k) {
    // Worked value: k = 132 gives exponent 0, so 13.375 truncates to 13. k = 0 gives exponent 11,
    // so the period is 13.375 * 2048 = 27392.
    float exponent = static_cast<float>(132 - k) * AMIGA_EXPONENT_STEP;
    double period = 13.375 * std::pow(2.0, static_cast<double>(exponent));
    // The saturation comes before the conversion because clamped notes can reach about 2^100. That
    // value would not fit an int64.
    if (period >= 2147483647.0) return INT32_MAX;
    return static_cast<int64_t>(period);
}

// Song-position effects of a cell at tick 0; true when the cell carried one.
bool position_effect(Song* song, Channel* channel, const NoteCell& cell, bool* jump_seen) {
    // x and y are the parameter's high and low nibbles; the extended effect uses x as its
    // sub-command.
    const int32_t x = cell.param >> 4;
    const int32_t y = cell.param & 0x0F;
    switch (cell.effect) {
    case EFFECT_POSITION_JUMP:
        song->next_row = 0;
        // A target order at or past song_length wraps to order 0. Either way, the jump always
        // starts at row 0.
        song->next_order_position = cell.param < song->song_length ? cell.param : 0;
        *jump_seen = true;
        return true;
    case EFFECT_PATTERN_BREAK: {
        // The break row is read as two decimal digits: 0x32 gives row 32, while 0x99 gives 99 and
        // falls back to row 0.
        int32_t row = x * 10 + y;
        song->next_row = row > 63 ? 0 : row;
        // jump_seen is shared by all channels of the row. A break that follows a jump in an
        // earlier channel keeps the jump's order and only sets the row.
        if (!*jump_seen) song->next_order_position = song->order_position + 1;
        if (song->next_order_position >= song->song_length) song->next_order_position = 0;
        return true;
    }
    case EFFECT_EXTENDED:
        if (x == EXTENDED_PATTERN_LOOP) {
            if (y == 0) {
                channel->loop_row = song->row;
            } else {
                // Worked value for E62: the first arrival sets the count to 2 and jumps back. The
                // second lowers it to 1 and jumps. The third reaches 0 and plays on, so the loop
                // body sounds three times.
                if (channel->loop_count == 0) channel->loop_count = y;
                else channel->loop_count -= 1;
                if (channel->loop_count != 0) song->next_row = channel->loop_row;
            }
            return true;
        }
        if (x == EXTENDED_PATTERN_DELAY) {
            // Worked value: EE2 at tempo 6 adds 12 ticks, so the row lasts 18 ticks. player_tick
            // clears extra_ticks when the row ends.
            song->extra_ticks = y * song->tempo;
            return true;
        }
        return false;
    case EFFECT_SPEED_TEMPO:
        // Parameters below 32 set ticks per row; 32 and above go to set_bpm as a bpm.
        if (cell.param < 32) song->tempo = cell.param;
        else set_bpm(song, cell.param);
        return true;
    case EFFECT_GLOBAL_VOLUME:
        song->global_volume = cell.param > 64 ? 64 : cell.param;
        channel->update_flags |= UPDATE_VOLUME;
        return true;
    default:
        return false;
    }
}

void process_channel_row(Song* song, Channel* channel, const NoteCell& cell, bool* jump_seen) {
    // Under tone portamento, the cell's instrument and note do not replace the channel's. The note
    // only sets note_period as a slide target, and the period itself is left alone at 294.
    const bool porta = cell.effect == EFFECT_TONE_PORTA || cell.effect == EFFECT_TONE_PORTA_VOLUME_SLIDE;
    const bool has_note = cell.note >= 1 && cell.note <= 96;
    // Cell instrument numbers start at 1 and the channel stores them from 0; a cell value of 0
    // keeps the current instrument.
    if (cell.instrument != 0 && !porta) channel->instrument = static_cast<uint8_t>(cell.instrument - 1);
    if (has_note && !porta) channel->note = static_cast<uint8_t>(cell.note - 1);

    // The selection uses the instrument and note as just updated. A portamento cell therefore
    // keeps playing the previous sample.
    ChannelSelection selection = select_instrument(song, channel);
    Instrument* instrument = selection.instrument;
    Sample* sample = selection.sample;

    // The snapshot holds the values from before this row's changes, so row_effect can compare
    // against them.
    const ChannelSnapshot before = {channel->period, channel->volume, channel->panning};
    // The last tremolo offset stays in the volume when the tremolo ends.
    if (channel->last_effect == EFFECT_TREMOLO && cell.effect != EFFECT_TREMOLO)
        channel->volume += channel->volume_offset;
    channel->volume_offset = 0;
    // The flags are cleared so that only this row's changes reach the voice. That is also why 295
    // can assign the trigger flag rather than OR it in.
    channel->update_flags = 0;
    channel->last_effect = cell.effect;

    if (has_note) {
        // The 1-based cell note is shifted by the sample's relative_note. Worked value: note 49
        // with relative_note 0 gives real_note 48.
        channel->real_note = static_cast<uint8_t>(cell.note + sample->relative_note - 1);
        channel->note_period = note_period(song, channel->real_note, sample->finetune);
        if (!porta) channel->period = channel->note_period;
        channel->update_flags = UPDATE_TRIGGER;
    }
    // period_offset starts at 0 each row. Vibrato effects and autovibrato_step at 311 add to it
    // during the row.
    channel->period_offset = 0;
    channel->update_flags |= UPDATE_FREQUENCY | UPDATE_VOLUME;

    // An instrument number resets the channel even without a note. This restores the sample's
    // volume and panning and restarts the envelopes and fadeout.
    if (cell.instrument != 0) instrument_reset(channel, sample);
    // The volume column runs after the reset, so it overrides the sample's default volume.
    if (cell.volume != 0) volume_column(channel, cell.volume);
    if (cell.note == NOTE_KEY_OFF || cell.effect == EFFECT_KEY_OFF) channel->key_off = 1;

    // Without a volume envelope the key-off silences at once.
    if (!(instrument->volume_type & ENVELOPE_ON) && channel->key_off) channel->volume_env.value = 0;
    // Envelopes and fadeout step before the effects, so the row's effects see this tick's envelope
    // values.
    step_envelopes(channel, instrument);
    fadeout_step(channel, instrument);

    // A song-position effect replaces the cell's other effect handling. Extended commands other
    // than pattern loop and delay return false and go on to row_effect.
    if (!position_effect(song, channel, cell, jump_seen))
        row_effect(song, channel, cell, instrument, sample, before);
    autovibrato_step(channel, instrument);
    update_voice(channel, sample, song);
}

}  // namespace

int32_t clamp_to_int32(int64_t value) {
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// Worked value: 125 bpm gives 5 * 44100 / 250 = 882 frames per tick. The top bound of 110250 bpm
// gives exactly 1 frame.
void set_bpm(Song* song, int32_t bpm) {
    const int32_t max_bpm = 5 * OUTPUT_RATE / 2;
    if (bpm < 1) bpm = 1;
    if (bpm > max_bpm) bpm = max_bpm;
    song->bpm = bpm;
    song->frames_per_tick = 5 * OUTPUT_RATE / (2 * bpm);
}

const Pattern* current_pattern(const Song* song) {
    if (!song->patterns || song->order_position < 0 || song->order_position >= song->song_length ||
        song->order_position >= 256)
        return nullptr;
    // The order entry is checked against num_patterns before it is used as an index.
    const int32_t number = song->orders[song->order_position];
    if (number >= song->num_patterns) return nullptr;
    const Pattern* pattern = &song->patterns[number];
    if (!pattern->cells || pattern->rows <= 0) return nullptr;
    return pattern;
}

const NoteCell* current_row_cells(const Song* song, int32_t* count) {
    const Pattern* pattern = current_pattern(song);
    if (song->num_channels <= 0 || !pattern || song->row < 0 || song->row >= pattern->rows) return nullptr;
    // Cells are stored row by row, num_channels wide. The stride keeps the full width even when
    // count is cut to MAX_CHANNELS, so later rows still start at the right cell.
    const int32_t stride = song->num_channels;
    *count = stride > MAX_CHANNELS ? MAX_CHANNELS : stride;
    return pattern->cells + static_cast<int64_t>(song->row) * stride;
}

ChannelSelection select_instrument(Song* song, const Channel* channel) {
    if (!song->instruments || channel->instrument >= song->num_instruments) {
        empty_sample.data = nullptr;
        return {&empty_instrument, &empty_sample};
    }
    Instrument* instrument = &song->instruments[channel->instrument];
    Sample* sample = &empty_sample;
    if (channel->note < 96) {
        // The keymap is read only for notes 0..95. A slot counts only when it is below MAX_SAMPLES
        // and holds a sample.
        const uint8_t slot = instrument->keymap[channel->note];
        if (slot < MAX_SAMPLES && instrument->samples[slot]) sample = instrument->samples[slot];
    }
    return {instrument, sample};
}

int32_t amiga_period(int32_t note, int32_t finetune) {
    note = clamp_note(note);
    const int64_t base = amiga_table_period(note);
    const int64_t tune = finetune;
    int64_t result;
    // Finetune interpolates a part of the way toward a neighbouring note's period. Worked value:
    // finetune -128 gives base + (128 * (base - P(n-1))) / -128 = P(n-1) exactly. Note 0 has no
    // lower neighbour, so a negative finetune there extrapolates along the upper segment, which
    // raises the period.
    if (tune < 0 && note != 0)
        result = base + (-tune * (base - amiga_table_period(note - 1))) / -128;
    else
        result = base + (tune * (base - amiga_table_period(note + 1))) / -128;
    return clamp_to_int32(result);
}

int32_t note_period(const Song* song, int32_t real_note, int32_t finetune) {
    // Worked value: real_note 48 with finetune 0 gives 7680 - 3072 = 4608. Finetune -128 adds 64,
    // giving 4672. The division truncates toward zero.
    if (song->flags & SONG_LINEAR_FREQUENCIES) return clamp_to_int32(7680 - static_cast<int64_t>(real_note) * 64 - finetune / 2);
    return amiga_period(real_note, finetune);
}

void instrument_reset(Channel* channel, const Sample* sample) {
    channel->volume = sample->volume;
    channel->panning = sample->panning;
    // 64 and 32 are the envelope values until the first step replaces them. Fadeout starts at
    // 65536, so the volume product at 472 is not reduced before key-off.
    channel->volume_env.value = 64;
    channel->panning_env.value = 32;
    for (EnvelopeState* env : {&channel->volume_env, &channel->panning_env}) {
        env->point = 0;
        env->tick = 0;
        env->slope = 0;
        env->finished = 0;
    }
    channel->key_off = 0;
    channel->fadeout_volume = 65536;
    channel->autovibrato_sweep = 0;
    channel->autovibrato_position = 0;
    // A waveform nibble below 4 restarts that oscillator's phase on each reset. A nibble of 4 or
    // more lets the phase run across notes.
    if ((channel->waveforms & 0x0F) < 4) channel->vibrato_position = 0;
    if ((channel->waveforms >> 4) < 4) channel->tremolo_position = 0;
    channel->tremor_count = 0;
    channel->update_flags |= UPDATE_VOLUME | UPDATE_PANNING;
}

int64_t period_frequency(const Song* song, int32_t period, int32_t period_offset) {
    if (song->flags & SONG_LINEAR_FREQUENCIES) {
        // Worked value: period 4608 with no offset gives 0 steps and 8363 Hz. Period 3840 gives
        // 768 steps, an exponent of 1 and 16726 Hz.
        const int64_t exponent_steps = 4608 - static_cast<int64_t>(period) + period_offset;
        // deliberate: the product is formed in single precision, then widened for pow.
        const float exponent = static_cast<float>(exponent_steps) * LINEAR_EXPONENT_STEP;
        const double frequency = 8363.0 * std::pow(2.0, static_cast<double>(exponent));
        // Extra-fine slides have no floor: hold the result before converting it.
        if (frequency >= 2147483648.0) return MAX_FREQUENCY;
        return static_cast<int64_t>(frequency);
    }
    const int64_t sum = static_cast<int64_t>(period) + period_offset;
    if (sum == 0) return 0;
    // Worked value: a sum of 428 gives 14317056 / 428 = 33451 Hz. A negative sum gives a negative
    // frequency, which update_voice raises to 100 Hz.
    return AMIGA_CLOCK / sum;
}

// period_frequency remembered per voice for linear pitches: a held note asks for the same
// pitch tick after tick, and the power is the costliest call of a tick. The frequency depends
// on the exponent steps alone, so a remembered one is the one the power would give again.
static int64_t voice_frequency(Voice* voice, const Song* song, int32_t period, int32_t period_offset) {
    if (!(song->flags & SONG_LINEAR_FREQUENCIES)) return period_frequency(song, period, period_offset);
    const int64_t steps = 4608 - static_cast<int64_t>(period) + period_offset;
    // The cache is keyed on the exponent steps only and is filled on first use or whenever the
    // steps change. Amiga mode returns before this point and never uses it.
    if (voice->pitch_known != 1 || voice->pitch_steps != steps) {
        voice->pitch_frequency = period_frequency(song, period, period_offset);
        voice->pitch_steps = steps;
        voice->pitch_known = 1;
    }
    return voice->pitch_frequency;
}

void update_voice(Channel* channel, Sample* sample, const Song* song) {
    Voice* voice = channel->voice;
    if (!voice) {
        // A channel of the table that no reset has linked yet drives its own first voice.
        const uintptr_t at = reinterpret_cast<uintptr_t>(channel);
        const uintptr_t table = reinterpret_cast<uintptr_t>(channels);
        // A channel outside the channels table is left unlinked. A table channel takes the voice
        // with its own index, so channels[3] drives voices[3].
        if (at < table || at >= table + sizeof(channels)) return;
        voice = channel->voice = &voices[(at - table) / sizeof(Channel)];
    }
    uint8_t flags = channel->update_flags;
    // A zero period sum skips the frequency update. The Amiga division never sees zero, and the
    // voice keeps its last step.
    if (static_cast<int64_t>(channel->period) + channel->period_offset == 0) flags &= ~UPDATE_FREQUENCY;

    if (flags & UPDATE_TRIGGER) {
        if (voice->sample) {
            // The channel moves to the pair voice; the voice left behind keeps the old
            // note at zero gain, so it ramps to silence while the new note starts.
            const int32_t pair_index = voice->index < 32 ? voice->index + 32 : voice->index - 32;
            Voice* pair = &voices[pair_index];
            *pair = *voice;
            pair->index = pair_index;
            voice->volume = 0;
            voice->left_volume = 0;
            voice->right_volume = 0;
            channel->voice = pair;
            voice = pair;
        }
        voice->sample = sample;
        const uint64_t loop_end = static_cast<uint64_t>(sample->loop_start) + sample->loop_length;
        // An offset at or past the loop's end restarts from 0. With loop_start and loop_length
        // both 0, every offset starts at frame 0.
        if (static_cast<uint32_t>(voice->start_offset) >= loop_end) voice->start_offset = 0;
        voice->position = voice->start_offset;
        voice->position_fraction = 0;
        voice->silent_travel = 0;
        voice->direction = 1;
        voice->start_offset = 0;
        voice->current_left = 0;
        voice->current_right = 0;
        voice->ramp_frames = 0;
    }

    if (flags & UPDATE_VOLUME) {
        // 64-bit: Cxx may leave the channel volume up to 255.
        const int64_t product = (static_cast<int64_t>(channel->volume) + channel->volume_offset) *
                                channel->volume_env.value * channel->fadeout_volume * song->global_volume * 255;
        // Worked value: volume 64, envelope 64, fadeout 65536, global 64 and the factor 255 give
        // 2^34 * 255. Dividing by 2^35 yields 127. The sides use the voice's current panning; the
        // panning block below recomputes them when it also runs.
        const int32_t v = static_cast<int32_t>(product / (static_cast<int64_t>(1) << 35));
        voice->volume = v;
        voice->left_volume = v * voice->panning / 255;
        voice->right_volume = (255 - voice->panning) * v / 255;
    }

    if (flags & UPDATE_PANNING) {
        const int64_t panning = channel->panning;
        const int64_t distance = std::llabs(panning - 128);
        // The envelope's swing scales with the distance from the edges. Worked value: panning 128
        // gives 4 * (env - 32), so env 64 reaches 256, which is held at 255. Panning 200 gives a
        // factor of 1, while panning 0 or 255 gives 0 and ignores the envelope.
        int64_t p = ((128 - distance) / 32) * (channel->panning_env.value - 32) + panning;
        if (p < 0) p = 0;
        if (p > 255) p = 255;
        voice->panning = static_cast<int32_t>(p);
        voice->left_volume = voice->volume * voice->panning / 255;
        voice->right_volume = (255 - voice->panning) * voice->volume / 255;
    }

    if (flags & UPDATE_FREQUENCY) {
        int64_t frequency = voice_frequency(voice, song, channel->period, channel->period_offset);
        if (frequency < MIN_FREQUENCY) frequency = MIN_FREQUENCY;
        // The step is split into whole frames per output frame plus a 32-bit fraction. Worked
        // value: 44100 Hz gives step 1 and fraction 0, while 8363 Hz gives step 0 and fraction
        // 8363 * 2^32 / 44100.
        voice->step = static_cast<uint32_t>(frequency / OUTPUT_RATE);
        voice->step_fraction = static_cast<uint32_t>((static_cast<uint64_t>(frequency % OUTPUT_RATE) << 32) / OUTPUT_RATE);
    }

    if (flags & UPDATE_RESTART) {
        voice->position = 0;
        voice->position_fraction = 0;
        voice->silent_travel = 0;
        voice->start_offset = 0;
        // A ping-pong voice caught going backward must run forward from frame 0.
        voice->direction = 1;
    }
}

void process_row(Song* song) {
    // -1 means that no effect has chosen the next position. player_tick fills in the default
    // afterward.
    song->next_row = -1;
    song->next_order_position = -1;
    bool jump_seen = false;
    int32_t count = 0;
    const NoteCell* row_cells = current_row_cells(song, &count);
    if (!row_cells) return;
    // Channels at or beyond count are left untouched this row.
    for (int32_t i = 0; i < count; ++i) process_channel_row(song, &channels[i], row_cells[i], &jump_seen);
}

void player_tick(Song* song) {
    if (!song) return;
    if (song->tick == 0) {
        // Positions chosen on the previous row take effect only now, at the start of the next row.
        if (song->next_order_position >= 0) song->order_position = song->next_order_position;
        if (song->next_row >= 0) song->row = song->next_row;
        const Pattern* pattern = current_pattern(song);
        // A break or loop row at or past the end of the pattern plays its row 0 instead.
        if (pattern && (song->row >= pattern->rows || song->row < 0)) song->row = 0;
        process_row(song);
        if (song->next_row == -1) {
            song->next_row = song->row + 1;
            // rows comes from the pattern looked up before process_row. A missing pattern counts
            // as 0 rows, which moves straight to the next order.
            const int32_t rows = pattern ? pattern->rows : 0;
            if (song->next_row >= rows) {
                int32_t next = song->order_position + 1;
                // Past the last order, playback continues at restart_position rather than order 0.
                if (next >= song->song_length) next = song->restart_position;
                song->next_order_position = next;
                song->next_row = 0;
            }
        }
    } else {
        process_tick(song);
    }
    // The trace runs before the tick advances, so it reports the tick that was just processed.
    trace_tick(song);
    song->tick += 1;
    // Worked value: at tempo 6 with no delay, ticks 0..5 make one row, and only tick 0 processes
    // the row.
    if (song->tick >= song->tempo + song->extra_ticks) {
        song->tick = 0;
        song->extra_ticks = 0;
    }
}

void reset_song_playback(Song* song) {
    reset_playback_state(song);
    song->global_volume = song->initial_global_volume;
    // With both set to -1, the first tick plays order 0, row 0 as stored.
    song->next_order_position = -1;
    song->next_row = -1;
    song->tempo = song->default_tempo;
    song->row = 0;
    song->order_position = 0;
    song->tick = 0;
    song->extra_ticks = 0;
    song->tick_frames_left = 0;
    set_bpm(song, song->default_bpm);
}
