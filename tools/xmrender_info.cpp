/*
 * Prints a ModuleInfo either as "key: value" lines of text or as one JSON object, both drawn from
 * the same fields: the source, the title and tracker names, the length in seconds and frames, and
 * each instrument with its samples. The text form leaves the song's header figures to
 * print_song_summary, while the JSON form writes them itself and passes every name through
 * put_json_string. Both walk the samples of an instrument only up to MAX_SAMPLES, even when its
 * count is higher.
 */
#include "tools/xmrender_info.h"

#include "module/song_summary.h"
#include "player/player.h"

namespace {

// Any mode other than the two named, an unknown value included, reads as "none".
const char* loop_word(uint8_t mode) {
    switch (mode) {
    case LOOP_FORWARD: return "forward";
    case LOOP_PINGPONG: return "ping-pong";
    default: return "none";
    }
}

// A JSON string; names are free of control bytes, and bytes from 0x80 up (old code pages, not
// UTF-8) are written as the Latin-1 characters of the same number, so the output stays valid.
void put_json_string(FILE* out, const char* text) {
    std::fputc('"', out);
    // A null text prints as "". The bytes are read unsigned so that those from 0x80 up compare
    // above 0x7F.
    for (const unsigned char* c = (const unsigned char*)(text != nullptr ? text : ""); *c != 0; ++c) {
        if (*c == '"' || *c == '\\') std::fprintf(out, "\\%c", *c);
        else if (*c < 0x20 || *c >= 0x7F) std::fprintf(out, "\\u%04x", *c);
        else std::fputc(*c, out);
    }
    std::fputc('"', out);
}

// A null source is the built-in song, named by this label where a path would be.
const char* source_name(const ModuleInfo& info) { return info.source != nullptr ? info.source : "(built-in song)"; }

}  // namespace

void print_info_text(FILE* out, const ModuleInfo& info) {
    std::fprintf(out, "file: %s\n", source_name(info));
    std::fprintf(out, "title: %s\n", info.names->title);
    std::fprintf(out, "tracker: %s\n", info.names->tracker);
    // Seconds are frames divided by OUTPUT_RATE, e.g. 441000 frames at 44100 print "10.000 s". The
    // note appears only when returns is false, when the length is the default cap.
    std::fprintf(out, "length: %.3f s (%lld frames)%s\n", (double)info.frames / OUTPUT_RATE, (long long)info.frames,
                 info.returns ? "" : ", the song does not go back; rendering stops there");
    print_song_summary(out, info.song);
    std::fprintf(out, "names:\n");
    for (int i = 0; i < info.song->num_instruments; i++) {
        // Instruments and samples are numbered from 1.
        std::fprintf(out, "  instrument %d: %s\n", i + 1, info.names->instruments[i]);
        for (int j = 0; j < info.song->instruments[i].num_samples && j < MAX_SAMPLES; j++)
            std::fprintf(out, "    sample %d: %s\n", j + 1, info.names->samples[i][j]);
    }
}

// Every array element after the first gets a leading comma, and a closing bracket goes on its own
// line only when the array has elements, so an empty list prints as [].
void print_info_json(FILE* out, const ModuleInfo& info) {
    const Song* song = info.song;
    std::fprintf(out, "{\n  \"file\": ");
    put_json_string(out, source_name(info));
    std::fprintf(out, ",\n  \"title\": ");
    put_json_string(out, info.names->title);
    std::fprintf(out, ",\n  \"tracker\": ");
    put_json_string(out, info.names->tracker);
    std::fprintf(out, ",\n  \"seconds\": %.3f,\n  \"frames\": %lld,\n  \"returns\": %s,\n",
                 (double)info.frames / OUTPUT_RATE, (long long)info.frames, info.returns ? "true" : "false");
    std::fprintf(out, "  \"channels\": %d,\n  \"song_length\": %d,\n  \"restart_position\": %d,\n", song->num_channels,
                 song->song_length, song->restart_position);
    std::fprintf(out, "  \"patterns\": %d,\n  \"tempo\": %d,\n  \"bpm\": %d,\n  \"linear_frequencies\": %s,\n",
                 song->num_patterns, song->default_tempo, song->default_bpm, (song->flags & 1) ? "true" : "false");
    std::fprintf(out, "  \"instruments\": [");
    for (int i = 0; i < song->num_instruments; i++) {
        const Instrument& in = song->instruments[i];
        std::fprintf(out, "%s\n    {\"number\": %d, \"name\": ", i == 0 ? "" : ",", i + 1);
        put_json_string(out, info.names->instruments[i]);
        std::fprintf(out, ", \"samples\": [");
        for (int j = 0; j < in.num_samples && j < MAX_SAMPLES; j++) {
            const Sample* s = in.samples[j];
            std::fprintf(out, "%s\n      {\"number\": %d, \"name\": ", j == 0 ? "" : ",", j + 1);
            put_json_string(out, info.names->samples[i][j]);
            // The sample's length field is printed as its frame count.
            std::fprintf(out, ", \"frames\": %u, \"loop\": \"%s\", \"volume\": %d}", s->length, loop_word(s->loop_mode),
                         s->volume);
        }
        std::fprintf(out, "%s]}", in.num_samples > 0 ? "\n    " : "");
    }
    std::fprintf(out, "%s]\n}\n", song->num_instruments > 0 ? "\n  " : "");
}
