/*
 * Prints a plain-text listing of a Song to a given stream, one field per line: its counts, order
 * table, frequency table, tempo, and each sample's frames, loop and tuning.
 */
#include "module/song_summary.h"

namespace {

// Any mode other than forward or ping-pong, unknown values included, prints as none.
const char* loop_name(uint8_t mode) {
    switch (mode) {
        case LOOP_FORWARD: return "forward";
        case LOOP_PINGPONG: return "ping-pong";
        default: return "none";
    }
}

int count_samples(const Song* song) {
    int total = 0;
    // Adds up the declared num_samples of each instrument, not the slots that are actually filled.
    for (int i = 0; i < song->num_instruments; i++) total += song->instruments[i].num_samples;
    return total;
}

}  // namespace

void print_song_summary(FILE* out, const Song* song) {
    if (song == nullptr) {
        fprintf(out, "no song\n");
        return;
    }
    fprintf(out, "channels: %d\n", song->num_channels);
    fprintf(out, "song length: %d\n", song->song_length);
    fprintf(out, "restart position: %d\n", song->restart_position);
    fprintf(out, "patterns: %d (%d named by the order table)\n", song->num_patterns, song->num_used_patterns);
    fprintf(out, "orders:");
    for (int i = 0; i < song->song_length; i++) fprintf(out, " %d", song->orders[i]);
    fprintf(out, "\n");
    fprintf(out, "instruments: %d\n", song->num_instruments);
    fprintf(out, "samples: %d\n", count_samples(song));
    fprintf(out, "frequency table: %s\n", (song->flags & SONG_LINEAR_FREQUENCIES) ? "linear" : "amiga");
    fprintf(out, "tempo: %d\n", song->default_tempo);
    fprintf(out, "bpm: %d\n", song->default_bpm);
    for (int i = 0; i < song->num_instruments; i++) {
        const Instrument& in = song->instruments[i];
        // Instruments are numbered from 1 here, while the sample slots below start at 0.
        fprintf(out, "instrument %d: %d sample%s\n", i + 1, in.num_samples, in.num_samples == 1 ? "" : "s");
        // The loop stops at MAX_SAMPLES even when num_samples is larger, and it skips null slots,
        // so only allocated samples are read.
        for (int j = 0; j < in.num_samples && j < MAX_SAMPLES; j++) {
            const Sample* s = in.samples[j];
            if (s == nullptr) continue;
            fprintf(out, "  slot %d: %u frames, loop %s %u+%u, volume %d, finetune %d, relative note %d, panning %d\n",
                    j, s->length, loop_name(s->loop_mode), s->loop_start, s->loop_length, s->volume, s->finetune,
                    s->relative_note, static_cast<int>(s->panning));
        }
    }
}
