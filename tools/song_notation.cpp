// Melody and chord notation for the song generator.
#include "tools/song_notation.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

// Never returns: after the message, the process exits with status 1.
void song_fail(const char* what) {
    std::fprintf(stderr, "make_song: %s\n", what);
    std::exit(1);
}

// Cells are stored row-major, NUM_CHANNELS per row, all starting as empty XmCell values.
Section::Section(int row_count) : rows(row_count), cells(size_t(row_count) * NUM_CHANNELS, XmCell{}) {}

XmCell& Section::at(int row, int channel) {
    if (row < 0 || row >= rows || channel < 0 || channel >= NUM_CHANNELS) song_fail("cell outside the section");
    return cells[size_t(row) * NUM_CHANNELS + size_t(channel)];
}

namespace {

int pitch_class(char letter) {
    // Semitones above C for each letter; 'a' is 9.
    static const int classes[7] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
    if (letter < 'a' || letter > 'g') song_fail("bad pitch letter");
    return classes[letter - 'a'];
}

// Reads an accidental after a pitch letter: '#' sharp, 'b' flat (a 'b' followed by a digit
// or a separator would be the octave or the chord's end, so only letters that precede
// another character count).
int accidental(const char*& p) {
    if (*p == '#') {
        ++p;
        return 1;
    }
    // Example: in "bb3/2" the first b is the pitch letter. The second b is followed by '3', so it
    // reads as a flat.
    if (*p == 'b' && p[1] != '\0' && p[1] != ' ') {
        ++p;
        return -1;
    }
    return 0;
}

}  // namespace

// Each token is a pitch letter, an optional accidental, an octave digit, '/', and a length in
// rows; 'r' starts a rest. `position` sums the lengths, so each note's start row comes from the
// notes before it.
std::vector<MelodyNote> parse_melody(const char* text, int bar_rows, int pickup_rows) {
    std::vector<MelodyNote> notes;
    int position = 0;
    const char* p = text;
    while (*p) {
        if (std::isspace(static_cast<unsigned char>(*p))) {
            ++p;
            continue;
        }
        if (*p == '|') {
            // A bar line may only fall at pickup_rows + k*bar_rows. With 16-row bars and a 4-row
            // pickup, that is rows 4, 20, 36 and so on.
            if ((position - pickup_rows) % bar_rows != 0) {
                std::fprintf(stderr, "make_song: bar line at row %d in \"%s\"\n", position, text);
                std::exit(1);
            }
            ++p;
            continue;
        }
        MelodyNote n{position, 0, 0};
        if (*p == 'r') {
            ++p;
        } else {
            const int pc = pitch_class(*p++);
            const int shift = accidental(p);
            if (!std::isdigit(static_cast<unsigned char>(*p))) song_fail("missing octave");
            const int octave = *p++ - '0';
            // Gives XM note numbers, where 1 is C in octave 0. For example, a4 is 4*12 + 9 + 1 =
            // 58.
            n.note = octave * 12 + pc + shift + 1;
            if (n.note < 1 || n.note > 96) song_fail("note out of range");
        }
        // Rests need the '/' and a length too.
        if (*p++ != '/') song_fail("missing '/' before a length");
        while (std::isdigit(static_cast<unsigned char>(*p))) n.length = n.length * 10 + (*p++ - '0');
        // A zero length is rejected, so every note moves `position` forward.
        if (n.length <= 0) song_fail("note without length");
        position += n.length;
        notes.push_back(n);
    }
    return notes;
}

// Tokens are "row:Root" with an optional # or b, then m (minor) or 7 (seventh), separated by
// spaces. For example, "32:F#m" is row 32, root (5+1+12)%12 = 6, minor.
std::vector<Chord> parse_chords(const char* text) {
    std::vector<Chord> chords;
    const char* p = text;
    while (*p) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        Chord c{0, 0, CHORD_MAJOR};
        while (std::isdigit(static_cast<unsigned char>(*p))) c.row = c.row * 10 + (*p++ - '0');
        if (*p++ != ':') song_fail("chord without ':'");
        const int pc = pitch_class(char(std::tolower(static_cast<unsigned char>(*p++))));
        int shift = 0;
        if (*p == '#') shift = 1, ++p;
        else if (*p == 'b') shift = -1, ++p;
        c.root = (pc + shift + 12) % 12;
        if (*p == 'm') c.quality = CHORD_MINOR, ++p;
        else if (*p == '7') c.quality = CHORD_SEVENTH, ++p;
        // Rows must strictly increase, because `chord_at` scans forward.
        if (!chords.empty() && c.row <= chords.back().row) song_fail("chords out of order");
        chords.push_back(c);
    }
    if (chords.empty()) song_fail("no chords");
    return chords;
}

// Returns the last chord starting at or before `row`. Rows before the first chord get the first
// chord.
const Chord& chord_at(const std::vector<Chord>& chords, int row) {
    size_t k = 0;
    while (k + 1 < chords.size() && chords[k + 1].row <= row) ++k;
    return chords[k];
}

std::vector<int> chord_tones(const Chord& c) {
    const int third = c.quality == CHORD_MINOR ? 3 : 4;
    // A seventh chord replaces the fifth with the tone 10 semitones up. A minor triad on 9 gives
    // 9, 0, 4.
    const int top = c.quality == CHORD_SEVENTH ? 10 : 7;
    return {c.root, (c.root + third) % 12, (c.root + top) % 12};
}

// The XM arpeggio parameter holds two semitone offsets, one per nibble. These match `chord_tones`:
// +3/+7 for minor, +4/+10 for a seventh, +4/+7 for major.
uint8_t chord_arpeggio(const Chord& c) {
    switch (c.quality) {
    case CHORD_MINOR: return 0x37;
    case CHORD_SEVENTH: return 0x4A;
    default: return 0x47;
    }
}
