/*
 * Decides whether a loaded Song keeps the invariants the XM loader sets up, and stops at the first
 * one that is broken. check_song runs the header, pattern and per-instrument checks in that order,
 * because each later check indexes orders, patterns and instruments with counts an earlier check
 * has already bounded. Every check returns through fail, which writes one message into the
 * caller's why buffer carried by a Verdict. On success why is left as an empty string.
 */
#include "module/song_check.h"

#include <cstdarg>
#include <cstdio>

namespace {

// The buffer fail writes into; why may be null or why_size 0, and then nothing is written.
struct Verdict {
    char* why;
    size_t why_size;
};

// Records the broken invariant and returns false, so a check reads `return fail(...)`.
bool fail(const Verdict& v, const char* format, ...) {
    if (v.why != nullptr && v.why_size > 0) {
        va_list args;
        va_start(args, format);
        vsnprintf(v.why, v.why_size, format, args);
        va_end(args);
    }
    return false;
}

// Bounds the counts that later checks index with, and also requires the fields read_xm sets before
// parsing: the tick callback and a global volume of exactly 64.
bool check_header(const Song* song, const Verdict& v) {
    if (song->num_channels < 1 || song->num_channels > MAX_CHANNELS)
        return fail(v, "num_channels %d outside 1..%d", song->num_channels, MAX_CHANNELS);
    if (song->song_length < 1 || song->song_length > MAX_SONG_LENGTH)
        return fail(v, "song_length %d outside 1..%d", song->song_length, MAX_SONG_LENGTH);
    // restart_position must name an order inside the song; song_length 5 allows 0..4.
    if (song->restart_position < 0 || song->restart_position >= song->song_length)
        return fail(v, "restart_position %d outside 0..%d", song->restart_position, song->song_length - 1);
    if (song->default_bpm < MIN_BPM || song->default_bpm > MAX_BPM)
        return fail(v, "default_bpm %d outside %d..%d", song->default_bpm, MIN_BPM, MAX_BPM);
    if (song->num_instruments < 0 || song->num_instruments > MAX_INSTRUMENTS)
        return fail(v, "num_instruments %d outside 0..%d", song->num_instruments, MAX_INSTRUMENTS);
    if (song->num_instruments > 0 && song->instruments == nullptr) return fail(v, "instruments missing");
    if (song->tick_callback == nullptr) return fail(v, "tick_callback not set");
    if (song->initial_global_volume != 64) return fail(v, "initial_global_volume %d, not 64", song->initial_global_volume);
    return true;
}

bool check_patterns(const Song* song, const Verdict& v) {
    // The highest order entry plus one is the number of patterns the order table needs. Orders 0,
    // 3, 1 give 4, so num_used_patterns must be 4 and num_patterns at least 4.
    int32_t used = 0;
    for (int i = 0; i < song->song_length; i++)
        if (song->orders[i] + 1 > used) used = song->orders[i] + 1;
    if (song->num_used_patterns != used) return fail(v, "num_used_patterns %d, orders give %d", song->num_used_patterns, used);
    if (song->num_patterns < used || song->num_patterns > MAX_PATTERNS)
        return fail(v, "num_patterns %d outside %d..%d", song->num_patterns, used, MAX_PATTERNS);
    if (song->patterns == nullptr) return fail(v, "patterns missing");
    for (int32_t p = 0; p < song->num_patterns; p++) {
        const Pattern& pattern = song->patterns[p];
        if (pattern.rows < 1 || pattern.rows > MAX_ROWS)
            return fail(v, "pattern %d: rows %d outside 1..%d", p, pattern.rows, MAX_ROWS);
        if (pattern.cells == nullptr) return fail(v, "pattern %d: cells missing", p);
        int32_t count = pattern.rows * song->num_channels;
        for (int32_t c = 0; c < count; c++) {
            const NoteCell& cell = pattern.cells[c];
            // The loader turns a stored note 97 into NOTE_KEY_OFF and clears instrument numbers
            // above MAX_INSTRUMENTS, so either value here means a cell skipped that decoding.
            if (cell.note == 97) return fail(v, "pattern %d cell %d: key off stored as 97", p, c);
            if (cell.instrument > MAX_INSTRUMENTS)
                return fail(v, "pattern %d cell %d: instrument %d above %d", p, c, cell.instrument, MAX_INSTRUMENTS);
        }
    }
    return true;
}

// Holds an envelope to what bound_envelope leaves: at most MAX_ENVELOPE_POINTS points, no type
// below 2 points, and sustain or loop flags only when their point indices are below points.
bool check_envelope(const Verdict& v, int instrument, const char* name, uint8_t points, uint8_t type,
                    uint8_t sustain, uint8_t loop_start, uint8_t loop_end) {
    if (points > MAX_ENVELOPE_POINTS)
        return fail(v, "instrument %d: %s points %d above %d", instrument, name, points, MAX_ENVELOPE_POINTS);
    if (points < 2 && type != 0) return fail(v, "instrument %d: %s type %d with %d points", instrument, name, type, points);
    if ((type & ENVELOPE_SUSTAIN) && sustain >= points)
        return fail(v, "instrument %d: %s sustain point %d of %d", instrument, name, sustain, points);
    if ((type & ENVELOPE_LOOP) && (loop_start >= points || loop_end >= points))
        return fail(v, "instrument %d: %s loop %d..%d of %d points", instrument, name, loop_start, loop_end, points);
    return true;
}

bool check_sample(const Sample* s, const Verdict& v, int instrument, int slot) {
    // An empty sample must have no buffer and no loop.
    if (s->length == 0) {
        if (s->data != nullptr) return fail(v, "instrument %d sample %d: data for an empty sample", instrument, slot);
        if (s->loop_mode != LOOP_NONE || s->loop_start != 0 || s->loop_length != 0)
            return fail(v, "instrument %d sample %d: empty sample with a loop", instrument, slot);
        return true;
    }
    if (s->data == nullptr) return fail(v, "instrument %d sample %d: data missing", instrument, slot);
    // Every stored sample is 16-bit, because the loader widens 8-bit data as it reads it.
    if (s->bits != 16) return fail(v, "instrument %d sample %d: bits %d, not 16", instrument, slot, s->bits);
    if (s->loop_mode != LOOP_NONE && s->loop_mode != LOOP_FORWARD && s->loop_mode != LOOP_PINGPONG)
        return fail(v, "instrument %d sample %d: loop_mode %d", instrument, slot, s->loop_mode);
    if (s->loop_length == 0) return fail(v, "instrument %d sample %d: loop_length 0", instrument, slot);
    // The sum is widened to 64 bits so that a loop start near the 32-bit limit cannot wrap around
    // and pass.
    if (static_cast<uint64_t>(s->loop_start) + s->loop_length > s->length)
        return fail(v, "instrument %d sample %d: loop %u+%u beyond length %u", instrument, slot, s->loop_start,
                    s->loop_length, s->length);
    if (s->loop_mode == LOOP_NONE && (s->loop_start != 0 || s->loop_length != s->length))
        return fail(v, "instrument %d sample %d: unlooped sample with loop %u+%u", instrument, slot, s->loop_start,
                    s->loop_length);
    // The guard frame repeats the frame playback moves to after loop end. For length 100 and a
    // forward loop 20+30, guard_at is 50 and must hold data[20]. An unlooped sample needs a zero
    // at index length.
    uint32_t loop_end = s->loop_start + s->loop_length;
    int16_t guard = 0;
    if (s->loop_mode == LOOP_FORWARD) guard = s->data[s->loop_start];
    if (s->loop_mode == LOOP_PINGPONG) guard = s->data[loop_end - 1];
    uint32_t guard_at = s->loop_mode == LOOP_NONE ? s->length : loop_end;
    if (s->data[guard_at] != guard)
        return fail(v, "instrument %d sample %d: guard frame %u holds %d, not %d", instrument, slot, guard_at,
                    s->data[guard_at], guard);
    // Frames length to length + SAMPLE_SPARE_FRAMES - 1 must be zero, apart from the guard.
    // Reading them relies on the buffer holding those spare frames.
    for (uint32_t f = s->length; f < s->length + SAMPLE_SPARE_FRAMES; f++)
        if (f != guard_at && s->data[f] != 0)
            return fail(v, "instrument %d sample %d: spare frame %u holds %d", instrument, slot, f, s->data[f]);
    return true;
}

bool check_instrument(const Instrument* in, const Verdict& v, int i) {
    if (in->num_samples < 0 || in->num_samples > MAX_SAMPLES)
        return fail(v, "instrument %d: num_samples %d outside 0..%d", i, in->num_samples, MAX_SAMPLES);
    // Slots from num_samples up to MAX_SAMPLES must share empty_sample, which free_song skips.
    // Owned slots must be separate, non-null samples.
    for (int j = 0; j < MAX_SAMPLES; j++) {
        const Sample* s = in->samples[j];
        if (j >= in->num_samples) {
            if (s != &empty_sample) return fail(v, "instrument %d: slot %d is not the empty sample", i, j);
            continue;
        }
        if (s == nullptr || s == &empty_sample) return fail(v, "instrument %d: owned slot %d missing", i, j);
        if (!check_sample(s, v, i, j)) return false;
    }
    if (!check_envelope(v, i, "volume", in->volume_points, in->volume_type, in->volume_sustain,
                        in->volume_loop_start, in->volume_loop_end))
        return false;
    return check_envelope(v, i, "panning", in->panning_points, in->panning_type, in->panning_sustain,
                          in->panning_loop_start, in->panning_loop_end);
}

}  // namespace

bool check_song(const Song* song, char* why, size_t why_size) {
    Verdict v{why, why_size};
    if (song == nullptr) return fail(v, "no song");
    // check_patterns reads orders up to song_length, and the loop below indexes instruments. Both
    // are trusted only after check_header passes.
    if (!check_header(song, v) || !check_patterns(song, v)) return false;
    for (int i = 0; i < song->num_instruments; i++)
        if (!check_instrument(&song->instruments[i], v, i)) return false;
    // empty_sample is shared by the unused slots of all instruments, so it is checked once, after
    // every instrument, for a buffer or a length written into it.
    if (empty_sample.data != nullptr || empty_sample.length != 0) return fail(v, "empty_sample was written");
    if (why != nullptr && why_size > 0) why[0] = '\0';
    return true;
}
