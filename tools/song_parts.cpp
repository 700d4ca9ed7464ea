// The arranger's parts: how each channel of the song turns melodies and chords into cells.
#include "tools/song_parts.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void taken(int row, int ch, const char* what) {
    std::fprintf(stderr, "make_song: row %d channel %d: %s already taken\n", row, ch, what);
    std::exit(1);
}

}  // namespace

// Writes one cell's note, instrument and volume-column byte. A note clashes with any earlier note,
// but instrument and volume clash only when both old and new are non-zero, so passing 0 for either
// never counts as taken.
void put_note(Section& s, int row, int ch, int note, uint8_t instrument, uint8_t volume) {
    XmCell& c = s.at(row, ch);
    if (c.note || (instrument && c.instrument) || (volume && c.volume)) taken(row, ch, "note");
    c.note = uint8_t(note);
    c.instrument = instrument;
    // With volume 0, whatever the volume column already holds stays, as for key offs and
    // effect-form glides.
    if (volume) c.volume = volume;
}

// Free means effect and parameter are both zero; an arpeggio (effect 0) with a non-zero parameter
// counts as taken.
bool effect_free(Section& s, int row, int ch) {
    const XmCell& c = s.at(row, ch);
    return c.effect == 0 && c.param == 0;
}

// Stops on any used column, so optional effects such as vibrato, tremolo and hat cuts are guarded
// by effect_free at the call site.
void put_effect(Section& s, int row, int ch, uint8_t effect, uint8_t param) {
    if (!effect_free(s, row, ch)) taken(row, ch, "effect");
    XmCell& c = s.at(row, ch);
    c.effect = effect;
    c.param = param;
}

// Any non-zero byte counts as taken, whether it sets volume or panning or slides.
void put_volume(Section& s, int row, int ch, uint8_t volume) {
    XmCell& c = s.at(row, ch);
    if (c.volume) taken(row, ch, "volume column");
    c.volume = volume;
}

// The search starts at PERC, the last channel, and walks down. Each call takes one more column, so
// two calls on one row, such as speed and then BPM, land in different channels.
void put_global(Section& s, int row, uint8_t effect, uint8_t param) {
    for (int ch = NUM_CHANNELS - 1; ch >= 0; --ch)
        if (effect_free(s, row, ch)) {
            put_effect(s, row, ch, effect, param);
            return;
        }
    // Reached only when all twelve effect columns of the row are used.
    song_fail("no free effect column for a song-wide effect");
}

namespace {

// False for the last entry, so a line that ends on a note gets no key off from this test.
bool rest_follows(const std::vector<MelodyNote>& line, size_t i) {
    return i + 1 < line.size() && line[i + 1].note == 0;
}

// Rows at or past the section end are dropped. A row that already holds a note keeps it instead of
// taking the key off.
void key_off_if_free(Section& s, int row, int ch) {
    if (row < s.rows && s.at(row, ch).note == 0) put_note(s, row, ch, NOTE_OFF, 0, 0);
}

// The pitch (XM note) of pitch class pc in [low, low + 11].
int note_in_range(int pc, int low) {
    // XM note n has pitch class (n - 1) % 12. For pc 7 and low 18 the loop tries 18 (class 5),
    // then 19 (class 6), then 20 (class 7), and returns 20.
    for (int n = low; n < low + 12; ++n)
        if ((n - 1) % 12 == pc) return n;
    return low;
}

constexpr int BASS_LOW = 18;  // F-1
constexpr int CHIP_LOW = 61;  // C-5
constexpr int PAD_LOW = 43;   // F#3
constexpr int PAD_HIGH = 57;  // G#4

}  // namespace

// Rests write nothing themselves; they show only through the key off set by the note before them.
// The break on the first row past the section assumes starts grow along the line.
void lay_lead(Section& s, int ch, const std::vector<MelodyNote>& line, const LeadStyle& st) {
    // Successive glides alternate between the effect form and the volume-column form, starting
    // with the effect form.
    bool column_glide = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const MelodyNote& n = line[i];
        const int row = st.offset + n.start;
        if (!n.note || row < 0) continue;
        if (row >= s.rows) break;
        const int note = n.note + st.transpose;
        const MelodyNote* prev = i > 0 ? &line[i - 1] : nullptr;
        // A glide needs a sounding previous note at most two semitones away and a note of at least
        // 4 rows. The distance is taken before transposition, which moves both notes alike.
        const bool glide = st.glide && prev && prev->note && prev->note != n.note &&
                           std::abs(prev->note - n.note) <= 2 && n.length >= 4;
        // Glide notes carry no instrument, so the sample keeps playing and only its pitch moves.
        if (glide && column_glide) {
            put_note(s, row, ch, note, 0, vc_tone_porta(1));
        } else if (glide) {
            put_note(s, row, ch, note, 0, 0);
            put_effect(s, row, ch, FX_TONE_PORTA, 0x0C);
        } else {
            put_note(s, row, ch, note, st.instrument, vc_volume(st.volume));
        }
        if (glide) column_glide = !column_glide;
        // Vibrato begins two rows into the note, so it never meets the glide's 3xx on the note's
        // own row.
        if (st.vibrato && n.length >= st.vibrato_rows)
            for (int r = row + 2; r < row + n.length && r < s.rows; ++r)
                if (effect_free(s, r, ch)) put_effect(s, r, ch, FX_VIBRATO, st.vibrato);
        if (rest_follows(line, i)) key_off_if_free(s, row + n.length, ch);
    }
}

// The volume comes from a Cxx effect because the volume column carries the panning, 11 or 5, which
// is 176 or 80 after the times-16 scaling.
void lay_echo(Section& s, int ch, const std::vector<MelodyNote>& line, uint8_t instrument,
              int volume, int transpose, int delay, int offset) {
    bool left = true;
    for (size_t i = 0; i < line.size(); ++i) {
        const MelodyNote& n = line[i];
        const int row = offset + n.start + delay;
        if (!n.note || row < 0) continue;
        if (row >= s.rows - 1) break;  // no room left to release it before the next part
        put_note(s, row, ch, n.note + transpose, instrument, vc_panning(left ? 11 : 5));
        put_effect(s, row, ch, FX_SET_VOLUME, uint8_t(volume));
        left = !left;
        // The repeat dies away a little within each note.
        for (int r = row + 1; r < row + n.length && r < s.rows; ++r)
            if (s.at(r, ch).volume == 0) put_volume(s, r, ch, vc_fine_down(1));
        // Released before a rest, and before the end of the part unless the next repeat sounds.
        const bool last = i + 1 == line.size() || offset + line[i + 1].start + delay >= s.rows - 1;
        // The release is clamped to the final row. In intro() the hook's last note starts at row
        // 24, so its echo starts at 27, lasts 8 rows, and is released at min(35, 31) = 31.
        if (last || rest_follows(line, i)) key_off_if_free(s, std::min(row + n.length, s.rows - 1), ch);
    }
}

void lay_third_below(Section& s, int ch, const std::vector<MelodyNote>& line, int key,
                     const LeadStyle& style) {
    // major[] marks the scale tones above the tonic. Each note drops a semitone at a time until
    // two scale tones are passed. In G (key 7), note 60 passes 59 (off the scale), 58 (first), 57
    // (off) and 56 (second), so it becomes 56. The + 24 keeps the index non-negative.
    static const bool major[12] = {true, false, true, false, true, true, false, true, false, true, false, true};
    std::vector<MelodyNote> lower = line;
    for (MelodyNote& n : lower) {
        if (!n.note) continue;
        int m = n.note;
        for (int steps = 0; steps < 2;) {
            --m;
            if (major[((m - 1) % 12 - key + 24) % 12]) ++steps;
        }
        n.note = m;
    }
    lay_lead(s, ch, lower, style);
}

// Each chord tries all six ways of giving its three tones to the three voices and keeps the one
// with the least total movement. Tremolo and the release come after all chords, so they fill only
// columns the chord writing left free.
void lay_pad(Section& s, const std::vector<Chord>& chords, int to, int volume, uint8_t tremolo,
             int release_row) {
    std::array<int, 3> voice = {44, 48, 51};  // G-3 B-3 D-4 as the starting shape
    // In turnaround() the release row is 30 and to is 32, which gives end = min(31, 32) = 31.
    const int end = std::min(release_row >= 0 ? release_row + 1 : to, s.rows);
    for (size_t k = 0; k < chords.size(); ++k) {
        const Chord& c = chords[k];
        // This break assumes the chords come in row order.
        if (c.row >= s.rows) break;
        const std::vector<int> tones = chord_tones(c);
        // Nearest chord tone for every voice, over every assignment of tones to voices.
        std::array<int, 3> order = {0, 1, 2};
        std::array<int, 3> best{};
        // next_permutation starting from the sorted {0, 1, 2} visits all six orders. The cost test
        // is strict, so on a tie the earlier order wins.
        int best_cost = 1 << 30;
        do {
            std::array<int, 3> pick{};
            int cost = 0;
            for (int v = 0; v < 3; ++v) {
                int nearest = -1;
                // The range 43..57 spans 15 semitones, so every pitch class has a candidate and
                // nearest never stays -1. On equal distance the lower note wins.
                for (int n = PAD_LOW; n <= PAD_HIGH; ++n)
                    if ((n - 1) % 12 == tones[size_t(order[size_t(v)])] &&
                        (nearest < 0 || std::abs(n - voice[size_t(v)]) < std::abs(nearest - voice[size_t(v)])))
                        nearest = n;
                pick[size_t(v)] = nearest;
                cost += std::abs(nearest - voice[size_t(v)]);
            }
            if (cost < best_cost) best_cost = cost, best = pick;
        } while (std::next_permutation(order.begin(), order.end()));
        for (int v = 0; v < 3; ++v) {
            const int ch = PAD0 + v;
            // On later chords, voices that keep their note get nothing and simply sustain.
            if (k == 0) {
                put_note(s, c.row, ch, best[size_t(v)], I_PAD, vc_volume(volume));
            } else if (best[size_t(v)] != voice[size_t(v)]) {
                // Legato change: glide to the new tone without a new attack; the volume is
                // set again so that a preceding tremolo leaves nothing behind.
                put_note(s, c.row, ch, best[size_t(v)], 0, vc_volume(volume));
                put_effect(s, c.row, ch, FX_TONE_PORTA, 0x10);
                // 300 on the next row continues the slide at the speed set on the chord row.
                if (c.row + 1 < s.rows) put_effect(s, c.row + 1, ch, FX_TONE_PORTA, 0);
            }
        }
        voice = best;
    }
    for (int v = 0; v < 3; ++v) {
        const int ch = PAD0 + v;
        // Tremolo starts at the first chord's row, so chords must not be empty. The portamento
        // rows already hold effects and are skipped.
        if (tremolo)
            for (int r = chords[0].row; r < end; ++r)
                if (effect_free(s, r, ch)) put_effect(s, r, ch, FX_TREMOLO, tremolo);
        // put_note stops the generator if a chord change lands on the release row.
        if (release_row >= 0 && release_row < s.rows) put_note(s, release_row, ch, NOTE_OFF, 0, 0);
    }
}

namespace {

void bass_note(Section& s, int row, int note, int volume) {
    put_note(s, row, BASS, note, I_BASS, vc_volume(volume));
}

int bass_root(const std::vector<Chord>& chords, int row) {
    return note_in_range(chord_at(chords, row).root, BASS_LOW);
}

}  // namespace

// BASS_HELD walks every row. The other styles walk the bar starts from first_bar onward and skip
// those before from.
void lay_bass(Section& s, const std::vector<Chord>& chords, BassStyle style, int first_bar,
              int bar_rows, int from, int to, int volume) {
    if (style == BASS_HELD) {
        int last = -1;
        for (int r = from; r < to; ++r) {
            const bool bar = (r - first_bar) % bar_rows == 0;
            const bool change = chord_at(chords, r).row == r;
            // A root is struck on the first row, on every bar line even when unchanged, and on
            // every chord change that moves it. In intro() the C at row 24 is written, and so is
            // the D7 change at row 28.
            if (r == from || bar || change) {
                const int n = bass_root(chords, r);
                if (n != last || bar) bass_note(s, r, n, volume);
                last = n;
            }
        }
        return;
    }
    for (int b = first_bar; b < to; b += bar_rows) {
        if (b < from) continue;
        const int root = bass_root(chords, b);
        switch (style) {
        case BASS_POLKA: {
            // Oom-pah: root on the first beat, fifth on the second, each released early.
            const int half = bar_rows / 2;
            // For an 8-row bar: root at b, key off at b + 3, fifth at b + 4 (the chord at that row
            // plus 7, 8 quieter), key off at b + 7.
            const int fifth_row = b + half;
            bass_note(s, b, root, volume);
            key_off_if_free(s, b + half - 1, BASS);
            if (fifth_row < to) {
                bass_note(s, fifth_row, bass_root(chords, fifth_row) + 7, volume - 8);
                key_off_if_free(s, fifth_row + half - 1, BASS);
            }
            break;
        }
        case BASS_ROCK: {
            // These offsets fit a 16-row bar. Each hit uses the chord sounding at its own row, and
            // only the downbeat is at full volume.
            static const int rows[5] = {0, 6, 8, 12, 14};
            static const int steps[5] = {0, 0, 7, 12, 7};
            for (int i = 0; i < 5; ++i) {
                const int r = b + rows[i];
                if (r < to) bass_note(s, r, bass_root(chords, r) + steps[i], i == 0 ? volume : volume - 6);
            }
            break;
        }
        case BASS_WALTZ: {
            // Root and fifth below on alternate bars, released before the next downbeat.
            const bool fifth = ((b - first_bar) / bar_rows) % 2 == 1;
            bass_note(s, b, fifth ? root - 5 : root, volume);
            if (b + 10 < to) key_off_if_free(s, b + 10, BASS);
            break;
        }
        // Only BASS_HELD reaches this, and it returned above.
        default:
            break;
        }
    }
}

void lay_chip(Section& s, const std::vector<Chord>& chords, ChipStyle style, int first_bar,
              int bar_rows, int from, int to, int volume) {
    // A stab places the chord root in 61..72 with the chord's arpeggio and releases it length rows
    // later if that cell is free. Rows outside [from, to) are ignored, so the bar loop needs no
    // range check.
    auto stab = [&](int row, int length) {
        if (row < from || row >= to) return;
        const Chord& c = chord_at(chords, row);
        put_note(s, row, CHIP, note_in_range(c.root, CHIP_LOW), I_CHIP, vc_volume(volume));
        put_effect(s, row, CHIP, FX_ARPEGGIO, chord_arpeggio(c));
        key_off_if_free(s, row + length, CHIP);
    };
    // The note is struck only on from and on chord changes, but every row gets the arpeggio, so
    // each CHIP effect column in [from, to) must be free.
    if (style == CHIP_ROLL) {
        for (int r = from; r < to; ++r) {
            const Chord& c = chord_at(chords, r);
            if (r == from || c.row == r)
                put_note(s, r, CHIP, note_in_range(c.root, CHIP_LOW), I_CHIP, vc_volume(volume));
            put_effect(s, r, CHIP, FX_ARPEGGIO, chord_arpeggio(c));
        }
        key_off_if_free(s, to, CHIP);
        return;
    }
    for (int b = first_bar; b < to; b += bar_rows) {
        if (style == CHIP_OFFBEAT) {
            // For an 8-row bar the stabs land on b + 2 and b + 6.
            stab(b + bar_rows / 4, 1);
            stab(b + 3 * bar_rows / 4, 1);
        } else {
            // For a 12-row bar the stabs land on b + 4 and b + 8, each 2 rows long.
            stab(b + bar_rows / 3, 2);
            stab(b + 2 * bar_rows / 3, 2);
        }
    }
}

namespace {

// Unlike put_note, a cell that already has a note is skipped silently, so where drum parts
// overlap, the part laid first keeps the cell.
void hit(Section& s, int row, int ch, uint8_t instrument, int volume, int note = DRUM_NOTE) {
    if (s.at(row, ch).note) return;
    put_note(s, row, ch, note, instrument, vc_volume(volume));
}

// A closed hat: the long hat sample cut after two ticks.
void closed_hat(Section& s, int row, int volume) {
    hit(s, row, HAT, I_HAT, volume);
    // With the effect column used, no cut is placed and the hat rings on.
    if (effect_free(s, row, HAT)) put_effect(s, row, HAT, FX_EXTENDED, EX_NOTE_CUT | 2);
}

}  // namespace

void lay_drums(Section& s, DrumStyle style, int first_bar, int bar_rows, int from, int to) {
    // bar_index also counts bars skipped before from, so the odd-bar and every-fourth-bar figures
    // stay tied to first_bar.
    int bar_index = 0;
    for (int b = first_bar; b < to; b += bar_rows, ++bar_index) {
        if (b < from) continue;
        // The downbeat needs no check because from <= b < to.
        auto in = [&](int r) { return r >= from && r < to; };
        switch (style) {
        case DRUMS_POLKA:
            hit(s, b, KICK, I_KICK, 62);
            if (bar_index % 2 && in(b + 6)) hit(s, b + 6, KICK, I_KICK, 44);
            if (in(b + 4)) hit(s, b + 4, SNARE, I_SNARE, 56);
            // Quarter-beat hats (offsets 0, 4) are softer at 26; the ones between (2, 6) get 38.
            for (int r = b; r < b + bar_rows && r < to; r += 2)
                closed_hat(s, r, (r - b) % 4 ? 38 : 26);
            // Offset 7 is odd, so this retriggered hat never meets a closed hat.
            if (bar_index % 4 == 3 && in(b + 7)) {
                hit(s, b + 7, HAT, I_HAT, 24);
                put_effect(s, b + 7, HAT, FX_EXTENDED, EX_RETRIGGER | 3);
            }
            break;
        case DRUMS_ROCK:
            hit(s, b, KICK, I_KICK, 64);
            if (in(b + 8)) hit(s, b + 8, KICK, I_KICK, 58);
            if (bar_index % 2 && in(b + 10)) hit(s, b + 10, KICK, I_KICK, 42);
            if (in(b + 4)) hit(s, b + 4, SNARE, I_SNARE, 58);
            if (in(b + 12)) hit(s, b + 12, SNARE, I_SNARE, 58);
            if (bar_index % 2 && in(b + 11)) {
                // A ghost note half a row late, before the backbeat.
                hit(s, b + 11, SNARE, I_SNARE, 16);
                put_effect(s, b + 11, SNARE, FX_EXTENDED, EX_NOTE_DELAY | 3);
            }
            for (int r = b; r < b + bar_rows && r < to; r += 2) {
                if (r - b == 14) hit(s, r, HAT, I_HAT, 28);  // open on the last eighth
                else closed_hat(s, r, (r - b) % 4 ? 36 : 26);
            }
            break;
        case DRUMS_WALTZ:
            hit(s, b, KICK, I_KICK, 62);
            if (in(b + 4)) hit(s, b + 4, SNARE, I_SNARE, 30);
            if (in(b + 8)) hit(s, b + 8, SNARE, I_SNARE, 26);
            for (int r = b + 2; r < b + bar_rows && r < to; r += 4) closed_hat(s, r, 32);
            break;
        case DRUMS_SOFT:
            // bar_rows must be at least 2, or the step is zero and the loop never ends.
            for (int r = b + bar_rows / 4; r < b + bar_rows && r < to; r += bar_rows / 2) closed_hat(s, r, 22);
            break;
        }
    }
}

void lay_sleigh(Section& s, int first_bar, int bar_rows, int step, int from, int to, int volume) {
    bool left = true;
    for (int r = from; r < to; ++r) {
        // In jingle_bells (first_bar 2, step 4) the hits fall on rows 2, 6, 10, and so on. Rows
        // already holding a crash are skipped, so crashes must be laid first.
        if ((r - first_bar) % step != 0 || s.at(r, PERC).note) continue;
        put_note(s, r, PERC, DRUM_NOTE, I_SLEIGH, vc_volume(volume));
        if ((r - first_bar) % bar_rows == 0) {
            put_effect(s, r, PERC, FX_RETRIGGER, 0x32);  // shake: retrigger on ticks 2, 4, 4 softer each
        } else {
            put_effect(s, r, PERC, FX_PANNING, left ? 0xA0 : 0x60);
            left = !left;
        }
    }
}

void lay_fill(Section& s, int from, int to) {
    static const int toms[4] = {68, 65, 63, 60};
    for (int r = from; r < to; ++r) {
        const int step = r - from;
        // The volume rises linearly from 18 to 58. Over rows 28..31, steps 0 to 3 give 18, 31, 44
        // and 58. std::max keeps a one-row fill from dividing by zero.
        hit(s, r, SNARE, I_SNARE, 18 + 40 * step / std::max(1, to - from - 1));
        if (effect_free(s, r, SNARE)) put_effect(s, r, SNARE, FX_RETRIGGER, 0x93);  // second stroke on tick 3
        // A tom every second row, falling through four pitches and then starting over.
        if (step % 2 == 0) hit(s, r, KICK, I_KICK, 50, toms[(step / 2) % 4]);
    }
}
