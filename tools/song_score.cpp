// The built-in song: instruments and the arrangement of a holiday medley.
//
// Tunes (all public domain): "Jingle Bells" (1857), "V lesu rodilas yolochka" (1905 melody),
// "Deck the Halls" (traditional Welsh) and "We Wish You a Merry Christmas" (traditional
// English). Rows are sixteenth notes at speed 6; each section sets its own BPM.
#include "tools/song_score.h"

#include <initializer_list>
#include <utility>

#include "tools/song_parts.h"

namespace {

// ---------------------------------------------------------------- instruments

XmEnvelope envelope(std::vector<std::pair<uint16_t, uint16_t>> points, int sustain = -1,
                    int loop_start = -1, int loop_end = -1) {
    // sustain, loop_start and loop_end are point indices; -1 is passed where the envelope has
    // none.
    XmEnvelope e;
    e.points = std::move(points);
    e.sustain = sustain;
    e.loop_start = loop_start;
    e.loop_end = loop_end;
    return e;
}

// A one-sample instrument; every other field keeps its default until the caller sets it.
XmInstrument instrument(const char* name, SynthSample sample) {
    XmInstrument ins;
    ins.name = name;
    ins.samples.push_back(std::move(sample));
    return ins;
}

std::vector<XmInstrument> make_instruments() {
    // List order is the instrument numbering: entry one is instrument 1, matching I_PULSE through
    // I_SLEIGH. Inserting or moving an entry changes what every I_ constant plays.
    std::vector<XmInstrument> list;

    XmInstrument pulse = instrument("pulse lead", make_pulse_lead());
    // Points are (tick, value) pairs. Sustain 2 holds at the third point, (10, 48), while the key
    // is down.
    pulse.volume = envelope({{0, 64}, {4, 56}, {10, 48}, {30, 0}}, 2);
    pulse.fadeout = 1200;
    pulse.vibrato_sweep = 24, pulse.vibrato_depth = 5, pulse.vibrato_rate = 14;
    list.push_back(pulse);

    XmInstrument saw = instrument("saw lead", make_saw_lead());
    saw.volume = envelope({{0, 40}, {2, 64}, {8, 50}, {28, 0}}, 2);
    saw.fadeout = 1000;
    saw.vibrato_sweep = 30, saw.vibrato_depth = 6, saw.vibrato_rate = 16;
    list.push_back(saw);

    XmInstrument pad = instrument("soft pad", make_soft_pad());
    pad.volume = envelope({{0, 0}, {12, 60}, {30, 64}, {90, 0}}, 2);
    // The loop runs over points 0..3, and both ends are 32, so the wrap is seamless.
    pad.panning = envelope({{0, 32}, {48, 38}, {96, 26}, {144, 32}}, -1, 0, 3);  // slow drift
    pad.fadeout = 400;
    pad.vibrato_sweep = 60, pad.vibrato_depth = 2, pad.vibrato_rate = 6;
    list.push_back(pad);

    XmInstrument bell = instrument("bell", make_bell());
    bell.samples[0].panning = 128;
    bell.volume = envelope({{0, 64}, {6, 44}, {24, 24}, {60, 10}, {120, 0}});
    bell.panning = envelope({{0, 32}, {8, 40}, {20, 26}, {40, 32}});
    bell.fadeout = 800;
    list.push_back(bell);

    XmInstrument bass = instrument("bass", make_bass());
    bass.volume = envelope({{0, 64}, {3, 56}, {12, 44}, {20, 0}}, 2);
    bass.fadeout = 2000;
    list.push_back(bass);

    XmInstrument chip = instrument("chip arpeggio", make_chip_square());
    chip.samples[0].panning = 156;
    // The loop's last point, at tick 6, restarts the pluck every 6 ticks, which is one row at
    // speed 6.
    chip.volume = envelope({{0, 64}, {2, 40}, {5, 20}, {6, 64}}, -1, 0, 3);  // a pluck per row
    chip.fadeout = 3000;
    list.push_back(chip);

    list.push_back(instrument("kick", make_kick()));
    list.push_back(instrument("snare", make_snare()));
    XmInstrument hat = instrument("hihat", make_hat());
    hat.samples[0].panning = 152;
    list.push_back(hat);
    XmInstrument crash = instrument("crash", make_crash());
    crash.samples[0].panning = 108;
    list.push_back(crash);
    XmInstrument sleigh = instrument("sleigh bells", make_sleigh_bells());
    sleigh.samples[0].panning = 100;
    list.push_back(sleigh);
    return list;
}

// ---------------------------------------------------------------- tunes

const char* const INTRO_BELLS = "b5/2 b5/2 b5/4 | b5/2 b5/2 b5/4 | b5/2 d6/2 g5/3 a5/1 | b5/8";

// Sixteen 8-row bars make 128 rows, the length of jingle_bells().
const char* const JINGLE_BELLS =
    "b4/2 b4/2 b4/4 | b4/2 b4/2 b4/4 | b4/2 d5/2 g4/3 a4/1 | b4/8 |"
    "c5/2 c5/2 c5/3 c5/1 | c5/2 b4/2 b4/2 b4/1 b4/1 | b4/2 a4/2 a4/2 b4/2 | a4/4 d5/4 |"
    "b4/2 b4/2 b4/4 | b4/2 b4/2 b4/4 | b4/2 d5/2 g4/3 a4/1 | b4/8 |"
    "c5/2 c5/2 c5/3 c5/1 | c5/2 b4/2 b4/2 b4/1 b4/1 | d5/2 d5/2 c5/2 a4/2 | g4/6 r/2";
const char* const JINGLE_CHORDS = "0:G 32:C 40:G 48:A7 56:D7 64:G 96:C 104:G 112:D7 120:G";

// One verse with its pickup; the last bar is three eighths long and the next verse's
// pickup completes it.
const char* const YOLOCHKA =
    "g4/2 | e4/2 e4/2 d4/2 e4/2 | c4/2 g4/2 g4/2 g4/2 | e4/2 e4/2 f4/2 d4/2 | g4/6 g4/2 |"
    "a4/2 a4/2 f4/2 f4/2 | e4/2 d4/2 c4/2 c4/2 | e4/2 e4/2 d4/2 e4/2 | c4/6";
// Each verse is 64 rows: a 2-row pickup, seven 8-row bars and a 6-row last bar.
const char* const YOLOCHKA_CHORDS = "0:C 22:G7 34:F 42:C 50:Am 54:G7 58:C";
const char* const YOLOCHKA_CHORDS_2 = "64:C 86:G7 98:F 106:C 114:Am 118:G7 122:C";

// Sixteen 16-row bars, 256 rows.
const char* const DECK_THE_HALLS =
    "c5/6 bb4/2 a4/4 g4/4 | f4/4 g4/4 a4/4 f4/4 | g4/2 a4/2 bb4/2 g4/2 a4/6 g4/2 | f4/4 e4/4 f4/8 |"
    "c5/6 bb4/2 a4/4 g4/4 | f4/4 g4/4 a4/4 f4/4 | g4/2 a4/2 bb4/2 g4/2 a4/6 g4/2 | f4/4 e4/4 f4/8 |"
    "g4/6 a4/2 bb4/4 g4/4 | a4/6 bb4/2 c5/4 g4/4 | a4/2 b4/2 c5/4 d5/2 e5/2 f5/4 | e5/4 d5/4 c5/8 |"
    "c5/6 bb4/2 a4/4 g4/4 | f4/4 g4/4 a4/4 f4/4 | d5/2 d5/2 d5/2 d5/2 c5/6 bb4/2 | a4/4 g4/4 f4/8";
const char* const DECK_CHORDS =
    "0:F 12:C7 16:F 32:C7 40:F 52:C7 56:F "
    "64:F 76:C7 80:F 96:C7 104:F 116:C7 120:F "
    "128:C7 144:F 152:C 168:Dm 172:G7 176:C "
    "192:F 204:C7 208:F 224:Bb 232:F 244:C7 248:F";

// A 4-row pickup and eight 12-row bars give 100 rows; the last note starts at row 88.
const char* const WE_WISH_YOU =
    "d4/4 | g4/4 g4/2 a4/2 g4/2 f#4/2 | e4/4 e4/4 e4/4 | a4/4 a4/2 b4/2 a4/2 g4/2 |"
    "f#4/4 d4/4 d4/4 | b4/4 b4/2 c5/2 b4/2 a4/2 | g4/4 e4/4 d4/2 d4/2 | e4/4 a4/4 f#4/4 | g4/12";
const char* const WE_WISH_CHORDS = "0:D7 4:G 16:C 28:A7 40:D 52:B7 64:Em 76:C 80:D7 88:G";

const char* const TURNAROUND =
    "d5/2 g5/2 b5/2 g5/2 | g#5/2 e5/2 d5/2 b4/2 | c#5/2 e5/2 g5/2 e5/2 | f#5/2 a5/2 c6/2 r/2";
const char* const TURNAROUND_CHORDS = "0:G 8:E7 16:A7 24:D7";

// Tonic pitch classes for lay_third_below, with C = 0.
constexpr int KEY_C = 0, KEY_F = 5, KEY_G = 7;

// Keeps entries, rests included, without shifting their starts, so the extract lands on its
// original rows.
std::vector<MelodyNote> between(const std::vector<MelodyNote>& line, int from, int to) {
    std::vector<MelodyNote> part;
    for (const MelodyNote& n : line)
        if (n.start >= from && n.start < to) part.push_back(n);
    return part;
}

// Must precede lay_sleigh on a row. The bells skip a taken PERC note, but this put_note would stop
// the generator.
void crash(Section& s, int row) { put_note(s, row, PERC, DRUM_NOTE, I_CRASH, vc_volume(48)); }

// ---------------------------------------------------------------- sections

// Music-box bells over a trembling pad, the volume rising from a quarter.
Section intro() {
    Section s(32);
    const auto hook = parse_melody(INTRO_BELLS, 8, 0);
    const auto chords = parse_chords("0:G 16:Em 24:C 28:D7");
    lay_lead(s, LEAD, hook, {I_BELL, 54});
    lay_echo(s, ECHO, hook, I_BELL, 20, 0, 3);
    // Panning slides go into the bells' empty volume column, up in rows 0..7 and 16..23 and down
    // in the others. The check skips the note rows lay_lead filled.
    for (int r = 0; r < 32; ++r)  // let each bell drift across the stereo field
        if (s.at(r, LEAD).volume == 0) put_volume(s, r, LEAD, (r / 8) % 2 ? vc_pan_slide_down(2) : vc_pan_slide_up(2));
    lay_pad(s, chords, 32, 30, 0x63, -1);
    lay_bass(s, chords, BASS_HELD, 0, 8, 24, 32, 52);
    lay_sleigh(s, 0, 8, 2, 16, 28, 28);
    lay_fill(s, 28, 32);
    // The first Fxx sets 6 ticks per row and the second sets 105 BPM, since XM reads 0x20 and
    // above as BPM. put_global gives each its own column.
    put_global(s, 0, FX_SPEED, 6);
    put_global(s, 0, FX_SPEED, 105);
    // Global volume starts at 16 of 64 and slides up on rows 1 to 10.
    put_global(s, 0, FX_GLOBAL_VOLUME, 16);
    for (int r = 1; r <= 10; ++r) put_global(s, r, FX_GLOBAL_SLIDE, 0x10);
    return s;
}

Section jingle_bells() {
    Section s(128);
    const auto tune = parse_melody(JINGLE_BELLS, 8, 0);
    const auto chords = parse_chords(JINGLE_CHORDS);
    crash(s, 0);
    crash(s, 64);
    // The fields are instrument, volume, transpose, offset, vibrato and vibrato_rows: here vibrato
    // 0x43 on notes of 6 rows or more.
    lay_lead(s, LEAD, tune, {I_PULSE, 56, 0, 0, 0x43, 6});
    lay_echo(s, ECHO, tune, I_PULSE, 18, 0, 3);
    // A counter line a third below and an octave up, only in the second half.
    lay_third_below(s, COUNTER, between(tune, 64, 128), KEY_G, {I_BELL, 28, 12});
    lay_pad(s, chords, 128, 26, 0, -1);
    lay_bass(s, chords, BASS_POLKA, 0, 8, 0, 128, 56);
    lay_chip(s, chords, CHIP_OFFBEAT, 0, 8, 0, 128, 22);
    // Drums stop at 120, so the fill owns the last bar.
    lay_drums(s, DRUMS_POLKA, 0, 8, 0, 120);
    lay_fill(s, 120, 128);
    lay_sleigh(s, 2, 8, 4, 0, 128, 30);
    put_global(s, 0, FX_SPEED, 6);
    put_global(s, 0, FX_SPEED, 105);
    put_global(s, 0, FX_GLOBAL_VOLUME, 64);
    return s;
}

// Two verses: bells and a trembling pad first, then the saw lead with the band.
Section yolochka() {
    Section s(128);
    const auto verse = parse_melody(YOLOCHKA, 8, 2);
    const auto chords1 = parse_chords(YOLOCHKA_CHORDS);
    const auto chords2 = parse_chords(YOLOCHKA_CHORDS_2);
    // The second verse is laid first: the first verse's last echo then ends where it begins.
    crash(s, 66);
    // The second verse sits at offset 64, and row 66 is its first downbeat after the pickup, hence
    // first_bar 66 below.
    lay_lead(s, LEAD, verse, {I_SAW, 52, 12, 64, 0x43, 6});
    // The first verse's last echo starts at 61 and would be released at 67, but this echo's first
    // note already holds 67, so key_off_if_free leaves it. In the other order, the key off would
    // make this put_note stop the generator.
    lay_echo(s, ECHO, verse, I_PULSE, 16, 12, 3, 64);
    lay_third_below(s, COUNTER, verse, KEY_C, {I_BELL, 24, 12, 64});
    lay_pad(s, chords2, 128, 26, 0, -1);
    lay_bass(s, chords2, BASS_POLKA, 66, 8, 64, 128, 56);
    lay_chip(s, chords2, CHIP_OFFBEAT, 66, 8, 64, 128, 20);
    lay_drums(s, DRUMS_POLKA, 66, 8, 66, 122);
    lay_fill(s, 122, 128);
    lay_sleigh(s, 66, 8, 2, 66, 122, 26);

    lay_lead(s, LEAD, verse, {I_BELL, 54, 12});
    lay_echo(s, ECHO, verse, I_BELL, 18, 12, 3);
    lay_pad(s, chords1, 64, 28, 0x62, -1);
    lay_bass(s, chords1, BASS_HELD, 2, 8, 0, 64, 52);
    lay_drums(s, DRUMS_SOFT, 2, 8, 2, 64);
    lay_sleigh(s, 2, 8, 4, 2, 64, 24);

    // Only the BPM is set; the speed stays at the 6 set by earlier patterns.
    put_global(s, 0, FX_SPEED, 100);
    return s;
}

Section deck_the_halls() {
    Section s(256);
    const auto tune = parse_melody(DECK_THE_HALLS, 16, 0);
    const auto chords = parse_chords(DECK_CHORDS);
    crash(s, 0);
    crash(s, 128);
    crash(s, 192);
    // The lead is split by range to change instrument. Glide is on only in rows 128..191, and the
    // last quarter uses vibrato 0x44.
    lay_lead(s, LEAD, between(tune, 0, 128), {I_PULSE, 56, 0, 0, 0x43, 8});
    lay_lead(s, LEAD, between(tune, 128, 192), {I_SAW, 52, 0, 0, 0x43, 8, true});
    lay_lead(s, LEAD, between(tune, 192, 256), {I_PULSE, 56, 0, 0, 0x44, 8});
    lay_echo(s, ECHO, between(tune, 64, 256), I_PULSE, 16, 0, 3);
    lay_third_below(s, COUNTER, between(tune, 96, 128), KEY_F, {I_BELL, 26, 12});
    lay_third_below(s, COUNTER, between(tune, 224, 256), KEY_F, {I_BELL, 26, 12});
    lay_pad(s, chords, 256, 26, 0, -1);
    lay_bass(s, chords, BASS_ROCK, 0, 16, 0, 256, 56);
    // The roll's key off falls on row 248, in the chip column, beside the fill.
    lay_chip(s, chords, CHIP_ROLL, 0, 16, 128, 248, 16);
    lay_drums(s, DRUMS_ROCK, 0, 16, 0, 248);
    lay_fill(s, 248, 256);
    lay_sleigh(s, 4, 16, 8, 0, 248, 26);
    put_global(s, 0, FX_SPEED, 120);
    return s;
}

// A waltz; the last bar slows down (speed 7, 8, 10) and a break leaves the pattern early.
Section we_wish_you() {
    Section s(100);
    const auto tune = parse_melody(WE_WISH_YOU, 12, 4);
    const auto chords = parse_chords(WE_WISH_CHORDS);
    crash(s, 4);
    crash(s, 88);
    lay_lead(s, LEAD, tune, {I_SAW, 52, 12});
    // The final note gets vibrato through the volume column: speed on row 89, depth on rows
    // 90..99, and a volume slide on rows 94..99.
    put_volume(s, 89, LEAD, vc_vibrato_speed(5));
    for (int r = 90; r < 100; ++r) put_volume(s, r, LEAD, vc_vibrato(3));
    for (int r = 94; r < 100; ++r) put_effect(s, r, LEAD, FX_VOLUME_SLIDE, 0x01);
    lay_echo(s, ECHO, tune, I_PULSE, 16, 12, 3);
    lay_pad(s, chords, 100, 26, 0, -1);
    lay_bass(s, chords, BASS_WALTZ, 4, 12, 4, 100, 56);
    lay_chip(s, chords, CHIP_WALTZ, 4, 12, 4, 88, 18);
    // Drums run to 89 so that the downbeat kick at 88 sounds with the crash.
    lay_drums(s, DRUMS_WALTZ, 4, 12, 4, 89);
    lay_sleigh(s, 4, 12, 4, 4, 88, 24);
    put_global(s, 0, FX_SPEED, 150);
    put_global(s, 88, FX_SPEED, 7);
    put_global(s, 92, FX_SPEED, 8);
    put_global(s, 96, FX_SPEED, 10);
    // D00 ends the pattern here and starts the next order at row 0.
    put_global(s, 99, FX_BREAK, 0);
    return s;
}

// I-VI-II-V turnaround that leads back into the chorus: a saw swoops down and rises again.
Section turnaround() {
    Section s(32);
    const auto line = parse_melody(TURNAROUND, 8, 0);
    const auto chords = parse_chords(TURNAROUND_CHORDS);
    crash(s, 0);
    lay_lead(s, LEAD, line, {I_PULSE, 52});
    lay_echo(s, ECHO, line, I_PULSE, 16, 0, 3);
    // This note falls through rows 1..7 as it fades, and the key off on row 8 releases it. A
    // quieter note at 16 then rises through row 27, and the K00 at 28 releases it.
    put_note(s, 0, COUNTER, 68, I_SAW, vc_volume(40));
    for (int r = 1; r < 8; ++r) {
        put_effect(s, r, COUNTER, FX_PORTA_DOWN, 0x06);
        put_volume(s, r, COUNTER, vc_slide_down(1));
    }
    put_note(s, 8, COUNTER, NOTE_OFF, 0, 0);
    put_note(s, 16, COUNTER, 51, I_SAW, vc_volume(16));
    for (int r = 17; r < 28; ++r) {
        put_effect(s, r, COUNTER, FX_PORTA_UP, 0x04);
        if (r < 24) put_volume(s, r, COUNTER, vc_slide_up(1));
    }
    put_volume(s, 24, COUNTER, vc_fine_up(4));
    put_effect(s, 28, COUNTER, FX_KEY_OFF, 0);
    // Tremolo runs through row 30, where all three voices take a key off.
    lay_pad(s, chords, 32, 26, 0x42, 30);
    lay_bass(s, chords, BASS_POLKA, 0, 8, 0, 32, 56);
    // Chip, drums and sleigh stop at 24, leaving the last bar to the fill and the swoop.
    lay_chip(s, chords, CHIP_ROLL, 0, 8, 0, 24, 16);
    lay_drums(s, DRUMS_POLKA, 0, 8, 0, 24);
    lay_fill(s, 24, 32);
    lay_sleigh(s, 0, 8, 2, 0, 24, 26);
    put_global(s, 0, FX_SPEED, 6);
    put_global(s, 0, FX_SPEED, 105);
    return s;
}

// Cuts rows [from, from + played) of a section into a pattern of `rows` rows (the rest blank).
XmPattern cut(const Section& s, int from, int played, int rows) {
    // Rows from played up to rows stay blank. from + played must not exceed the section's rows.
    XmPattern p;
    p.rows = rows;
    p.cells.assign(size_t(rows) * NUM_CHANNELS, XmCell{});
    for (int r = 0; r < played; ++r)
        for (int ch = 0; ch < NUM_CHANNELS; ++ch)
            p.cells[size_t(r) * NUM_CHANNELS + size_t(ch)] = s.cells[size_t(from + r) * NUM_CHANNELS + size_t(ch)];
    return p;
}

void add_pattern(XmModule& m, const Section& s, int from, int played, int rows) {
    // Each pattern gets its own order entry, so no pattern is shared.
    m.orders.push_back(uint8_t(m.patterns.size()));
    m.patterns.push_back(cut(s, from, played, rows));
}

// Each length becomes a pattern of exactly that many rows; the lengths must add up to the section.
void add_section(XmModule& m, const Section& s, std::initializer_list<int> lengths) {
    int from = 0;
    for (int length : lengths) {
        add_pattern(m, s, from, length, length);
        from += length;
    }
    if (from != s.rows) song_fail("section not cut whole");
}

}  // namespace

XmModule compose_song() {
    XmModule m;
    m.name = "Holiday Medley";
    m.channels = NUM_CHANNELS;
    // Order 0 is the intro. Restarting at order 1 loops the turnaround back into Jingle Bells, so
    // the intro plays only once.
    m.restart_position = 1;
    // These header values match the Fxx commands on the intro's first row.
    m.tempo = 6;
    m.bpm = 105;
    m.instruments = make_instruments();
    add_section(m, intro(), {32});
    add_section(m, jingle_bells(), {64, 64});
    add_section(m, yolochka(), {64, 64});
    add_section(m, deck_the_halls(), {64, 64, 64, 64});
    const Section waltz = we_wish_you();
    // The waltz is cut by hand: rows 0..51 (the pickup and four bars), then rows 52..99.
    add_pattern(m, waltz, 0, 52, 52);
    add_pattern(m, waltz, 52, 48, 64);  // a 64-row pattern that its break leaves at row 47
    add_section(m, turnaround(), {32});
    return m;
}

// Composes the module again on each call.
std::vector<uint8_t> song_file_bytes() { return encode_xm(compose_song()); }
