// Text notation for the song's melodies and chords, and the pattern grid they are laid on.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/song_xm.h"

enum SongChannel : int {
    LEAD, ECHO, COUNTER, PAD0, PAD1, PAD2, BASS, CHIP, KICK, SNARE, HAT, PERC, NUM_CHANNELS
};

// A stretch of the song in rows of NUM_CHANNELS cells; cut into patterns at the end.
struct Section {
    int rows;
    std::vector<XmCell> cells;
    explicit Section(int row_count);
    XmCell& at(int row, int channel);  // stops the generator on a row outside the section
};

struct MelodyNote {
    int start;   // row from the melody's start
    int length;  // rows
    int note;    // XM note 1..96, 0 for a rest
};

// Parses "g4/2 f#4/2 bb4/4 r/4 | ...": pitch class, accidental, octave, '/' and length in
// rows; 'r' is a rest; '|' marks a bar line, checked to fall on pickup + k * bar_rows.
// Stops the generator with a message on a malformed melody.
std::vector<MelodyNote> parse_melody(const char* text, int bar_rows, int pickup_rows);

enum ChordQuality { CHORD_MAJOR, CHORD_MINOR, CHORD_SEVENTH };

struct Chord {
    int row;       // first row of the chord
    int root;      // pitch class 0..11, C = 0
    ChordQuality quality;
};

// Parses "0:G 12:C7 40:Dm" (row, root, optional accidental, optional 'm' or '7').
std::vector<Chord> parse_chords(const char* text);

// The chord sounding at a row (the first chord for rows before it).
const Chord& chord_at(const std::vector<Chord>& chords, int row);

// Pitch classes of the three voiced tones: root, third and fifth (seventh for CHORD_SEVENTH).
std::vector<int> chord_tones(const Chord& chord);

// Arpeggio parameter (0xy) spelling the chord above its root.
uint8_t chord_arpeggio(const Chord& chord);

// Stops the generator with a message; used for impossible arrangements.
[[noreturn]] void song_fail(const char* what);
