// Row and tick sequencing: the tracker's clock, run once per tick by the block renderer.
#pragma once

#include <cstdint>

#include "module/song.h"
#include "player/channel.h"

constexpr int32_t OUTPUT_RATE = 44100;   // output frames per second

// The instrument and sample a channel plays on this tick; never null.
struct ChannelSelection {
    Instrument* instrument;   // the song's instrument, or &empty_instrument
    Sample* sample;           // the keymapped sample, or &empty_sample
};

// Stores bpm and sets frames_per_tick = floor(5 * rate / (2 * bpm)) in integers; a bpm
// below 1 or above 5 * rate / 2 is first bounded to that range (so at least one frame per tick).
void set_bpm(Song* song, int32_t bpm);

// Puts the song at its start: channels and voices reset, playback fields at their start
// values (order 0, row 0, tick 0, default tempo, global volume) and set_bpm with default_bpm.
void reset_song_playback(Song* song);

// The song's tick_callback: runs one tick (a row on tick 0, the continuing effects otherwise),
// then advances tick. Null does nothing; never reads a cell outside the current pattern.
void player_tick(Song* song);

// Tick 0 of the current row for all channels; returns at once when the song has no channels,
// the order position names no pattern with cells, or the row lies outside it.
void process_row(Song* song);

// The pattern played at the song's order position; null when the position or the pattern
// number is out of range or the pattern has no cells.
const Pattern* current_pattern(const Song* song);

// The cells of the current row, one per channel, with the number of channels played (at most
// MAX_CHANNELS) in count; null when the song has no channels, the order position names no
// pattern with cells, or the row lies outside it.
const NoteCell* current_row_cells(const Song* song, int32_t* count);

// The value held within the int32 range.
int32_t clamp_to_int32(int64_t value);

// The instrument and sample selected by the channel's instrument and note: empty_instrument
// and empty_sample (its data set to null again) for an instrument outside the song, and
// empty_sample for a keymap entry of 16 or more or a missing slot.
ChannelSelection select_instrument(Song* song, const Channel* channel);

// Period of a real note with a signed finetune in the song's frequency mode (linear when
// SONG_LINEAR_FREQUENCIES is set, else Amiga).
int32_t note_period(const Song* song, int32_t real_note, int32_t finetune);

// Amiga-mode period of note n with a signed finetune; notes far outside 0..270 are held at
// -1024..1024 and the result at the int32 range, so any argument gives a defined value.
int32_t amiga_period(int32_t note, int32_t finetune);

// Puts the channel into its note-start state from the sample's volume and panning (envelopes,
// fadeout, key-off, auto-vibrato, waveform phases, tremor) and flags volume and panning.
void instrument_reset(Channel* channel, const Sample* sample);

// Passes the channel's flagged changes to its voice: trigger with voice pairing, volume,
// panning, frequency and restart. Frequencies below 100 Hz become 100; a linear frequency of
// 2^31 or more is held at 2^31 - 1; a period of 0 with its offset leaves the frequency alone.
// A table channel not yet linked to a voice takes its first voice; any other unlinked channel
// is left alone.
void update_voice(Channel* channel, Sample* sample, const Song* song);

// Frequency in Hz for a period with its offset in the song's mode, before the 100 Hz floor;
// the offset must not bring the period to 0 in Amiga mode (the result is then 0).
int64_t period_frequency(const Song* song, int32_t period, int32_t period_offset);
