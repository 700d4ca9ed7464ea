// The arranger's tools: instrument numbers, effect numbers and the parts that write a
// melody, chords, bass, arpeggios and drums into a Section.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/song_notation.h"

enum SongInstrument : uint8_t {
    I_PULSE = 1, I_SAW, I_PAD, I_BELL, I_BASS, I_CHIP, I_KICK, I_SNARE, I_HAT, I_CRASH, I_SLEIGH,
};

enum SongEffect : uint8_t {
    FX_ARPEGGIO = 0x0, FX_PORTA_UP = 0x1, FX_PORTA_DOWN = 0x2, FX_TONE_PORTA = 0x3,
    FX_VIBRATO = 0x4, FX_TREMOLO = 0x7, FX_PANNING = 0x8, FX_VOLUME_SLIDE = 0xA,
    FX_SET_VOLUME = 0xC, FX_BREAK = 0xD, FX_EXTENDED = 0xE, FX_SPEED = 0xF,
    FX_GLOBAL_VOLUME = 16, FX_GLOBAL_SLIDE = 17, FX_KEY_OFF = 20, FX_RETRIGGER = 27,
};

// Extended effect sub-commands (high nibble of the parameter).
constexpr uint8_t EX_RETRIGGER = 0x90, EX_NOTE_CUT = 0xC0, EX_NOTE_DELAY = 0xD0;

constexpr uint8_t NOTE_OFF = 97;    // key off as stored in the file
constexpr uint8_t DRUM_NOTE = 61;   // C-5: the drum samples' own pitch

// Volume-column commands.
inline uint8_t vc_volume(int v) { return uint8_t(0x10 + v); }     // set volume 0..64
inline uint8_t vc_slide_down(int y) { return uint8_t(0x60 + y); }
inline uint8_t vc_slide_up(int y) { return uint8_t(0x70 + y); }
inline uint8_t vc_fine_down(int y) { return uint8_t(0x80 + y); }
inline uint8_t vc_fine_up(int y) { return uint8_t(0x90 + y); }
inline uint8_t vc_vibrato_speed(int y) { return uint8_t(0xA0 + y); }
inline uint8_t vc_vibrato(int y) { return uint8_t(0xB0 + y); }
inline uint8_t vc_panning(int y) { return uint8_t(0xC0 + y); }     // panning y * 16
inline uint8_t vc_pan_slide_down(int y) { return uint8_t(0xD0 + y); }
inline uint8_t vc_pan_slide_up(int y) { return uint8_t(0xE0 + y); }
inline uint8_t vc_tone_porta(int y) { return uint8_t(0xF0 + y); }

// Cell writers; each stops the generator when the field it writes is already taken.
void put_note(Section& s, int row, int ch, int note, uint8_t instrument, uint8_t volume);
void put_effect(Section& s, int row, int ch, uint8_t effect, uint8_t param);
void put_volume(Section& s, int row, int ch, uint8_t volume);
bool effect_free(Section& s, int row, int ch);
// Places a song-wide effect (speed, tempo, global volume, break) in the first free effect
// column, searching from the last channel down.
void put_global(Section& s, int row, uint8_t effect, uint8_t param);

struct LeadStyle {
    uint8_t instrument;
    int volume;             // 0..64 on every note
    int transpose = 0;      // semitones
    int offset = 0;         // rows the line starts after the section start
    uint8_t vibrato = 0;    // 4xy on the later rows of long notes; 0 for none
    int vibrato_rows = 8;   // shortest note that gets vibrato
    bool glide = false;     // slide into close notes that follow without a rest
};

// Writes a melody: notes with instrument and volume, key off before rests, vibrato on long
// notes, and with `glide` tone portamento (effect and volume-column form alternately).
void lay_lead(Section& s, int ch, const std::vector<MelodyNote>& line, const LeadStyle& style);

// Writes a quieter copy of a line `delay` rows later, bouncing between two pannings.
void lay_echo(Section& s, int ch, const std::vector<MelodyNote>& line, uint8_t instrument,
              int volume, int transpose, int delay, int offset = 0);

// Writes the line a diatonic third lower (in the major key with tonic `key`).
void lay_third_below(Section& s, int ch, const std::vector<MelodyNote>& line, int key,
                     const LeadStyle& style);

// Three pad voices gliding between chord tones with tone portamento until row `to`;
// `tremolo` (7xy) on the held rows when non-zero; a key off at `release_row` (-1: none).
void lay_pad(Section& s, const std::vector<Chord>& chords, int to, int volume, uint8_t tremolo,
             int release_row);

enum BassStyle { BASS_HELD, BASS_POLKA, BASS_ROCK, BASS_WALTZ };
void lay_bass(Section& s, const std::vector<Chord>& chords, BassStyle style, int first_bar,
              int bar_rows, int from, int to, int volume);

enum ChipStyle { CHIP_OFFBEAT, CHIP_ROLL, CHIP_WALTZ };
void lay_chip(Section& s, const std::vector<Chord>& chords, ChipStyle style, int first_bar,
              int bar_rows, int from, int to, int volume);

enum DrumStyle { DRUMS_POLKA, DRUMS_ROCK, DRUMS_WALTZ, DRUMS_SOFT };
void lay_drums(Section& s, DrumStyle style, int first_bar, int bar_rows, int from, int to);

// Sleigh bells every `step` rows in [from, to), a shake (Rxy with falling volume) on bar starts.
void lay_sleigh(Section& s, int first_bar, int bar_rows, int step, int from, int to, int volume);

// A tom run on the kick channel and a snare roll with rising volume over [from, to).
void lay_fill(Section& s, int from, int to);
