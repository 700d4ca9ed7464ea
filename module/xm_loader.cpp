#include "module/xm_loader.h"

#include <cstdlib>
#include <cstring>

#include "audio/stream.h"
#include "player/player.h"

namespace {

constexpr int32_t BLANK_PATTERN_ROWS = 64;
constexpr int32_t SAMPLE_HEADER_BYTES = 40;

// Bits of a sample header's type byte.
constexpr uint8_t SAMPLE_TYPE_FORWARD_LOOP = 0x01;
constexpr uint8_t SAMPLE_TYPE_PINGPONG_LOOP = 0x02;
constexpr uint8_t SAMPLE_TYPE_16_BIT = 0x10;

const char XM_ID[] = "Extended Module: ";   // 17 bytes, ending in a blank

// Reads count bytes into a zeroed dst; bytes beyond the end of the file stay 0.
// Returns true only when all of them were there.
bool read_bytes(ModuleFile* file, void* dst, int32_t count) {
    memset(dst, 0, static_cast<size_t>(count));
    return module_read(dst, count, file) == count;
}

uint8_t read_u8(ModuleFile* file) {
    uint8_t b[1];
    read_bytes(file, b, 1);
    return b[0];
}

uint16_t read_u16(ModuleFile* file) {
    uint8_t b[2];
    read_bytes(file, b, 2);
    return static_cast<uint16_t>(b[0] | b[1] << 8);
}

uint32_t read_u32(ModuleFile* file) {
    uint8_t b[4];
    read_bytes(file, b, 4);
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
}

// Seeks to base + offset from the start; a target past 2 GiB lands on the end like any seek past it.
void seek_to(ModuleFile* file, int64_t base, uint32_t offset) {
    int64_t target = base + offset;
    if (target > INT32_MAX) target = INT32_MAX;
    module_seek(file, static_cast<int32_t>(target), SEEK_FROM_START);
}

int32_t file_size(ModuleFile* file) {
    module_seek(file, 0, SEEK_FROM_END);
    int32_t size = module_tell(file);
    module_seek(file, 0, SEEK_FROM_START);
    return size;
}

// Decodes one cell as packed (first byte with bit 7) or as five plain bytes. False when the
// file had ended before the cell's first byte.
bool read_cell(ModuleFile* file, NoteCell* cell) {
    uint8_t b = 0;
    bool present = read_bytes(file, &b, 1);
    if (b & 0x80) {
        if (b & 0x01) cell->note = read_u8(file);
        if (b & 0x02) cell->instrument = read_u8(file);
        if (b & 0x04) cell->volume = read_u8(file);
        if (b & 0x08) cell->effect = read_u8(file);
        if (b & 0x10) cell->param = read_u8(file);
    } else {
        cell->note = b;
        cell->instrument = read_u8(file);
        cell->volume = read_u8(file);
        cell->effect = read_u8(file);
        cell->param = read_u8(file);
    }
    if (cell->note == 97) cell->note = NOTE_KEY_OFF;
    if (cell->instrument > MAX_INSTRUMENTS) cell->instrument = 0;
    return present;
}

NoteCell* allocate_cells(int32_t rows, int32_t channels) {
    return static_cast<NoteCell*>(calloc(static_cast<size_t>(rows) * static_cast<size_t>(channels), sizeof(NoteCell)));
}

bool read_pattern(ModuleFile* file, Pattern* pattern, int32_t channels) {
    read_u32(file);   // header length: the header is taken as 9 bytes whatever it says
    read_u8(file);    // packing type
    uint32_t rows = read_u16(file);
    uint32_t packed_size = read_u16(file);
    if (rows == 0 || rows > MAX_ROWS) return false;
    pattern->rows = static_cast<int32_t>(rows);
    pattern->cells = allocate_cells(pattern->rows, channels);
    if (pattern->cells == nullptr) return false;
    if (packed_size == 0) return true;
    // deliberate: the packed size neither bounds nor skips the data; the next pattern starts
    // where the last cell ended.
    int32_t count = pattern->rows * channels;
    for (int32_t i = 0; i < count; i++) {
        // Past the end every byte reads as 0, which decodes to empty cells: stop early.
        if (!read_cell(file, &pattern->cells[i])) break;
    }
    return true;
}

// Bounds an envelope: at most 12 points, off below 2 points, and sustain or loop only when
// their points exist.
void bound_envelope(uint8_t* points, uint8_t* type, uint8_t sustain, uint8_t loop_start, uint8_t loop_end) {
    if (*points > MAX_ENVELOPE_POINTS) *points = MAX_ENVELOPE_POINTS;
    if (*points < 2) *type = 0;
    if (sustain >= *points) *type &= static_cast<uint8_t>(~ENVELOPE_SUSTAIN);
    if (loop_start >= *points || loop_end >= *points) *type &= static_cast<uint8_t>(~ENVELOPE_LOOP);
}

void read_envelope(ModuleFile* file, EnvelopePoint* points) {
    for (int i = 0; i < MAX_ENVELOPE_POINTS; i++) {
        points[i].x = read_u16(file);
        points[i].y = read_u16(file);
    }
}

// Reads one 40-byte sample header and converts widths and loops to frames.
void read_sample_header(ModuleFile* file, Sample* sample) {
    sample->length = read_u32(file);
    sample->loop_start = read_u32(file);
    sample->loop_length = read_u32(file);
    sample->volume = read_u8(file);
    sample->finetune = static_cast<int8_t>(read_u8(file));
    uint8_t type = read_u8(file);
    sample->loop_mode = LOOP_NONE;
    sample->bits = 8;
    if (type & SAMPLE_TYPE_FORWARD_LOOP) sample->loop_mode = LOOP_FORWARD;
    if (type & SAMPLE_TYPE_PINGPONG_LOOP) sample->loop_mode = LOOP_PINGPONG;
    if (type & SAMPLE_TYPE_16_BIT) sample->bits = 16;
    if (sample->loop_mode == LOOP_NONE) {
        sample->loop_start = 0;
        sample->loop_length = sample->length;
    }
    if (sample->bits == 16) {
        sample->length >>= 1;
        sample->loop_start >>= 1;
        sample->loop_length >>= 1;
    }
    if (sample->loop_length == 0) {
        sample->loop_start = 0;
        sample->loop_length = sample->length;
        sample->loop_mode = LOOP_NONE;
    }
    sample->panning = read_u8(file);
    sample->relative_note = static_cast<int8_t>(read_u8(file));
    module_seek(file, SAMPLE_HEADER_BYTES - 17, SEEK_FROM_CURRENT);   // reserved byte and name
}

// Cuts the sample to the frames the file holds and keeps its loop inside the sample, so the
// guard frame at loop end always falls inside the buffer.
void fit_sample(Sample* sample, uint32_t frames_present) {
    if (sample->length > frames_present) sample->length = frames_present;
    if (sample->loop_mode == LOOP_NONE || sample->loop_start >= sample->length) {
        sample->loop_mode = LOOP_NONE;
        sample->loop_start = 0;
        sample->loop_length = sample->length;
    } else if (static_cast<uint64_t>(sample->loop_start) + sample->loop_length > sample->length) {
        sample->loop_length = sample->length - sample->loop_start;
    }
}

// Reads the delta-coded frames of one sample, converts them to 16-bit and writes the guard frame.
bool read_sample_data(ModuleFile* file, Sample* sample) {
    uint32_t width = sample->bits / 8u;
    sample->data = static_cast<int16_t*>(calloc(static_cast<size_t>(sample->length) + SAMPLE_SPARE_FRAMES, sizeof(int16_t)));
    if (sample->data == nullptr) return false;
    // length was cut to the bytes left in the file, so this fits in 32 bits.
    int32_t bytes = static_cast<int32_t>(sample->length * width);
    unsigned char* raw = reinterpret_cast<unsigned char*>(sample->data);
    module_read(raw, bytes, file);
    if (width == 1) {
        // Backwards, so no byte is overwritten before it has been widened.
        for (uint32_t i = sample->length; i-- > 0;) sample->data[i] = static_cast<int16_t>(static_cast<uint16_t>(raw[i] << 8));
        sample->bits = 16;
    } else {
        for (uint32_t i = 0; i < sample->length; i++)
            sample->data[i] = static_cast<int16_t>(static_cast<uint16_t>(raw[2 * i] | raw[2 * i + 1] << 8));
    }
    uint16_t sum = 0;
    for (uint32_t i = 0; i < sample->length; i++) {
        sum = static_cast<uint16_t>(sum + static_cast<uint16_t>(sample->data[i]));
        sample->data[i] = static_cast<int16_t>(sum);
    }
    uint32_t loop_end = sample->loop_start + sample->loop_length;
    if (sample->loop_mode == LOOP_FORWARD) sample->data[loop_end] = sample->data[sample->loop_start];
    if (sample->loop_mode == LOOP_PINGPONG) sample->data[loop_end] = sample->data[loop_end - 1];
    return true;
}

bool read_instrument(ModuleFile* file, Instrument* instrument, int32_t file_bytes) {
    int32_t start = module_tell(file);
    uint32_t header_size = read_u32(file);
    module_seek(file, 23, SEEK_FROM_CURRENT);   // name and type
    uint32_t num_samples = read_u16(file);
    if (num_samples > MAX_SAMPLES) return false;
    instrument->num_samples = static_cast<int32_t>(num_samples);
    for (int j = 0; j < MAX_SAMPLES; j++) instrument->samples[j] = &empty_sample;
    for (uint32_t j = 0; j < num_samples; j++) instrument->samples[j] = nullptr;
    if (num_samples == 0) {
        seek_to(file, start, header_size);
        return true;
    }

    read_u32(file);   // sample header size: headers are taken as 40 bytes whatever it says
    read_bytes(file, instrument->keymap, sizeof instrument->keymap);
    read_envelope(file, instrument->volume_envelope);
    read_envelope(file, instrument->panning_envelope);
    instrument->volume_points = read_u8(file);
    instrument->panning_points = read_u8(file);
    instrument->volume_sustain = read_u8(file);
    instrument->volume_loop_start = read_u8(file);
    instrument->volume_loop_end = read_u8(file);
    instrument->panning_sustain = read_u8(file);
    instrument->panning_loop_start = read_u8(file);
    instrument->panning_loop_end = read_u8(file);
    instrument->volume_type = read_u8(file);
    instrument->panning_type = read_u8(file);
    instrument->vibrato_type = read_u8(file);
    instrument->vibrato_sweep = read_u8(file);
    instrument->vibrato_depth = read_u8(file);
    instrument->vibrato_rate = read_u8(file);
    // deliberate: a 16-bit shift; a stored value of 32768 or more loses its top bit.
    instrument->fadeout = static_cast<uint16_t>(read_u16(file) << 1);
    bound_envelope(&instrument->volume_points, &instrument->volume_type, instrument->volume_sustain,
                   instrument->volume_loop_start, instrument->volume_loop_end);
    bound_envelope(&instrument->panning_points, &instrument->panning_type, instrument->panning_sustain,
                   instrument->panning_loop_start, instrument->panning_loop_end);
    seek_to(file, start, header_size);

    for (uint32_t j = 0; j < num_samples; j++) {
        Sample* sample = static_cast<Sample*>(calloc(1, sizeof(Sample)));
        if (sample == nullptr) return false;
        instrument->samples[j] = sample;
        read_sample_header(file, sample);
    }
    // The frames follow the headers, sample after sample. Each sample keeps only the frames the
    // file still holds, so a short file cannot ask for more memory than it carries.
    for (uint32_t j = 0; j < num_samples; j++) {
        Sample* sample = instrument->samples[j];
        int32_t left = file_bytes - module_tell(file);
        uint32_t frames_present = left > 0 ? static_cast<uint32_t>(left) / (sample->bits / 8u) : 0;
        fit_sample(sample, frames_present);
        if (sample->length > 0 && !read_sample_data(file, sample)) return false;
    }
    return true;
}

}  // namespace

bool read_xm(Song* song, ModuleFile* file) {
    int32_t file_bytes = file_size(file);
    char id[sizeof XM_ID - 1];
    module_seek(file, 0, SEEK_FROM_START);
    read_bytes(file, id, sizeof id);
    if (memcmp(id, XM_ID, sizeof id) != 0) return false;

    song->tick_callback = player_tick;
    song->initial_global_volume = 64;
    module_seek(file, 60, SEEK_FROM_START);
    uint32_t header_size = read_u32(file);
    uint32_t song_length = read_u16(file);
    uint32_t restart_position = read_u16(file);
    uint32_t num_channels = read_u16(file);
    uint32_t file_patterns = read_u16(file);
    uint32_t num_instruments = read_u16(file);
    uint16_t flags = read_u16(file);
    uint16_t default_tempo = read_u16(file);
    uint32_t default_bpm = read_u16(file);
    read_bytes(file, song->orders, sizeof song->orders);

    if (num_channels == 0 || num_channels > MAX_CHANNELS) return false;
    if (song_length == 0 || song_length > MAX_SONG_LENGTH) return false;
    if (file_patterns > MAX_PATTERNS || num_instruments > MAX_INSTRUMENTS) return false;
    if (default_bpm < MIN_BPM || default_bpm > MAX_BPM) return false;
    if (restart_position >= song_length) restart_position = 0;

    song->song_length = static_cast<int16_t>(song_length);
    song->restart_position = static_cast<int16_t>(restart_position);
    song->num_channels = static_cast<int16_t>(num_channels);
    song->num_instruments = static_cast<int16_t>(num_instruments);
    song->flags = flags;
    // deliberate: the tempo is taken as stored; 0 makes every tick a row tick.
    song->default_tempo = static_cast<int16_t>(default_tempo);
    song->default_bpm = static_cast<int16_t>(default_bpm);
    seek_to(file, 60, header_size);

    int32_t used = 0;
    for (uint32_t i = 0; i < song_length; i++)
        if (song->orders[i] + 1 > used) used = song->orders[i] + 1;
    song->num_used_patterns = used;
    song->num_patterns = static_cast<int32_t>(file_patterns) > used ? static_cast<int32_t>(file_patterns) : used;
    song->patterns = static_cast<Pattern*>(calloc(static_cast<size_t>(song->num_patterns), sizeof(Pattern)));
    if (song->patterns == nullptr) return false;
    for (uint32_t i = 0; i < file_patterns; i++)
        if (!read_pattern(file, &song->patterns[i], song->num_channels)) return false;
    for (int32_t i = static_cast<int32_t>(file_patterns); i < song->num_patterns; i++) {
        song->patterns[i].rows = BLANK_PATTERN_ROWS;
        song->patterns[i].cells = allocate_cells(BLANK_PATTERN_ROWS, song->num_channels);
        if (song->patterns[i].cells == nullptr) return false;
    }

    if (num_instruments == 0) return true;
    song->instruments = static_cast<Instrument*>(calloc(num_instruments, sizeof(Instrument)));
    if (song->instruments == nullptr) return false;
    for (uint32_t i = 0; i < num_instruments; i++)
        if (!read_instrument(file, &song->instruments[i], file_bytes)) return false;
    return true;
}

Song* load_song(const char* name) {
    Song* song = static_cast<Song*>(calloc(1, sizeof(Song)));
    if (song == nullptr) return nullptr;
    ModuleFile* file = module_open(name);
    if (file == nullptr) {
        free(song);
        return nullptr;
    }
    bool loaded = read_xm(song, file);
    module_close(file);
    if (!loaded) {
        free_song(song);
        return nullptr;
    }
    return song;
}

bool free_song(Song* song) {
    if (song == nullptr) return false;
    while (block_fill_busy()) {
    }
    stop_song(song);
    if (song->instruments != nullptr) {
        for (int32_t i = 0; i < song->num_instruments; i++) {
            Instrument* instrument = &song->instruments[i];
            for (int32_t j = 0; j < instrument->num_samples && j < MAX_SAMPLES; j++) {
                Sample* sample = instrument->samples[j];
                if (sample == nullptr || sample == &empty_sample) continue;
                free(sample->data);
                free(sample);
            }
        }
        free(song->instruments);
    }
    if (song->patterns != nullptr) {
        for (int32_t i = 0; i < song->num_patterns; i++) free(song->patterns[i].cells);
        free(song->patterns);
    }
    free(song);
    return true;
}
