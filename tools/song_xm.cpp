// XM encoding of the generated module: header, packed patterns, instruments and
// delta-coded sample data, all little-endian.
#include "tools/song_xm.h"

namespace {

// Collects the whole file in one growing byte vector; wider integers go out low byte first, so
// u32(0x0104) appends 04 01 00 00.
struct Writer {
    std::vector<uint8_t> bytes;
    void u8(unsigned v) { bytes.push_back(uint8_t(v)); }
    void u16(unsigned v) {
        u8(v & 0xFF);
        u8((v >> 8) & 0xFF);
    }
    void u32(uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    // Fixed-width text, padded with zero bytes (or blanks where the layout expects them).
    void text(const std::string& s, size_t width, char pad = '\0') {
        for (size_t i = 0; i < width; ++i) u8(i < s.size() ? uint8_t(s[i]) : uint8_t(pad));
    }
};

// Writes one cell in packed form: bit i of the leading mask byte says field i (note, instrument,
// volume, effect, param) follows, and zero fields are left out, so zero and absent mean the same.
// A note 49 with instrument 1 and nothing else gives 0x83, 49, 1, and an empty cell is the single
// byte 0x80.
void write_cell(Writer& w, const XmCell& c) {
    const uint8_t fields[5] = {c.note, c.instrument, c.volume, c.effect, c.param};
    uint8_t mask = 0;
    for (int i = 0; i < 5; ++i)
        if (fields[i]) mask |= uint8_t(1 << i);
    // Packed, a full cell would take six bytes. The raw five still read back, because a reader
    // takes a first byte without its top bit as a note, and notes up to 97 keep that bit clear.
    if (mask == 0x1F) {
        for (uint8_t f : fields) w.u8(f);  // all five present: the unpacked form is shorter
        return;
    }
    w.u8(0x80 | mask);
    for (int i = 0; i < 5; ++i)
        if (fields[i]) w.u8(fields[i]);
}

// Packs the cells into a separate writer first, because the header must hold the packed size
// before the data. Cells are read row by row, so cells needs at least rows times channels entries.
void write_pattern(Writer& w, const XmPattern& p, int channels) {
    Writer packed;
    for (int i = 0; i < p.rows * channels; ++i) write_cell(packed, p.cells[size_t(i)]);
    w.u32(9);  // pattern header length
    w.u8(0);   // packing type
    w.u16(unsigned(p.rows));
    w.u16(unsigned(packed.bytes.size()));
    w.bytes.insert(w.bytes.end(), packed.bytes.begin(), packed.bytes.end());
}

// Always writes 12 points of two 16-bit values, 48 bytes: missing points are zero and points past
// the twelfth are dropped.
void write_envelope_points(Writer& w, const XmEnvelope& e) {
    for (size_t i = 0; i < 12; ++i) {
        w.u16(i < e.points.size() ? e.points[i].first : 0);
        w.u16(i < e.points.size() ? e.points[i].second : 0);
    }
}

// The type bits are 1 for on, 2 for sustain and 4 for loop. With fewer than two points the
// envelope is off, whatever sustain or loop say.
unsigned envelope_type(const XmEnvelope& e) {
    if (e.points.size() < 2) return 0;
    return 1u | (e.sustain >= 0 ? 2u : 0u) | (e.loop_start >= 0 ? 4u : 0u);
}

unsigned index_or_zero(int i) { return i < 0 ? 0u : unsigned(i); }

uint32_t sample_bytes(const SynthSample& s) { return uint32_t(s.frames.size()) * (s.sixteen_bit ? 2u : 1u); }

// These are the 40 bytes announced per sample header. Lengths are counted in bytes, so a 16-bit
// loop of 256 frames is stored as 512. Without a loop, both loop fields are 0 whatever loop_start
// holds.
void write_sample_header(Writer& w, const SynthSample& s) {
    const uint32_t unit = s.sixteen_bit ? 2 : 1;
    w.u32(sample_bytes(s));
    w.u32(s.loop == SYNTH_LOOP_NONE ? 0 : s.loop_start * unit);
    w.u32(s.loop == SYNTH_LOOP_NONE ? 0 : s.loop_length * unit);
    w.u8(s.volume);
    w.u8(uint8_t(s.finetune));
    w.u8(unsigned(s.loop) | (s.sixteen_bit ? 0x10u : 0u));
    w.u8(s.panning);
    w.u8(uint8_t(s.relative_note));
    w.u8(0);
    w.text(s.name, 22);
}

// Each stored value is the change from the previous frame, starting at 0, cut to the sample width.
// For 8-bit frames 100 then -100, the stored values are 100 and then -200 as 56; summing at 8
// bits, 100 + 56 = 156 wraps back to -100.
void write_sample_data(Writer& w, const SynthSample& s) {
    int32_t previous = 0;
    for (int16_t frame : s.frames) {
        const int32_t delta = int32_t(frame) - previous;
        previous = frame;
        if (s.sixteen_bit) w.u16(uint32_t(delta) & 0xFFFF);
        else w.u8(uint32_t(delta) & 0xFF);
    }
}

// Writes the 263-byte instrument header, counted from its own length field, then every sample
// header, then every sample's data in the same order.
void write_instrument(Writer& w, const XmInstrument& ins) {
    constexpr uint32_t HEADER_SIZE = 263;
    const size_t start = w.bytes.size();
    w.u32(HEADER_SIZE);
    w.text(ins.name, 22);
    w.u8(0);
    w.u16(unsigned(ins.samples.size()));
    w.u32(40);  // sample header size
    for (size_t n = 0; n < 96; ++n) w.u8(n < ins.keymap.size() ? ins.keymap[n] : 0);
    write_envelope_points(w, ins.volume);
    write_envelope_points(w, ins.panning);
    w.u8(unsigned(ins.volume.points.size()));
    w.u8(unsigned(ins.panning.points.size()));
    w.u8(index_or_zero(ins.volume.sustain));
    w.u8(index_or_zero(ins.volume.loop_start));
    w.u8(index_or_zero(ins.volume.loop_end));
    w.u8(index_or_zero(ins.panning.sustain));
    w.u8(index_or_zero(ins.panning.loop_start));
    w.u8(index_or_zero(ins.panning.loop_end));
    w.u8(envelope_type(ins.volume));
    w.u8(envelope_type(ins.panning));
    w.u8(ins.vibrato_type);
    w.u8(ins.vibrato_sweep);
    w.u8(ins.vibrato_depth);
    w.u8(ins.vibrato_rate);
    w.u16(ins.fadeout);
    while (w.bytes.size() < start + HEADER_SIZE) w.u8(0);  // reserved
    for (const SynthSample& s : ins.samples) write_sample_header(w, s);
    for (const SynthSample& s : ins.samples) write_sample_data(w, s);
}

}  // namespace

// The fixed part up to the header size is 60 bytes (17 + 20 + 1 + 20 + 2). The order table is
// always 256 bytes, and orders past 256 are dropped. Patterns follow in index order, then
// instruments.
std::vector<uint8_t> encode_xm(const XmModule& m) {
    Writer w;
    w.text("Extended Module: ", 17);
    w.text(m.name, 20, ' ');
    w.u8(0x1A);
    w.text("textro make_song", 20, ' ');
    w.u16(0x0104);
    w.u32(276);  // header size from offset 60: 20 bytes of fields and the order table
    w.u16(unsigned(m.orders.size()));
    w.u16(unsigned(m.restart_position));
    w.u16(unsigned(m.channels));
    w.u16(unsigned(m.patterns.size()));
    w.u16(unsigned(m.instruments.size()));
    w.u16(1);  // linear frequency table
    w.u16(unsigned(m.tempo));
    w.u16(unsigned(m.bpm));
    for (size_t i = 0; i < 256; ++i) w.u8(i < m.orders.size() ? m.orders[i] : 0);
    for (const XmPattern& p : m.patterns) write_pattern(w, p, m.channels);
    for (const XmInstrument& ins : m.instruments) write_instrument(w, ins);
    return w.bytes;
}
