#include "tests/module/xm_builder.h"

namespace {

void put8(Bytes& out, uint32_t v) { out.push_back(static_cast<uint8_t>(v)); }
void put16(Bytes& out, uint32_t v) {
    put8(out, v & 0xFF);
    put8(out, (v >> 8) & 0xFF);
}
void put32(Bytes& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
void pad_to(Bytes& out, size_t size) {
    while (out.size() < size) out.push_back(0);
}
// A name field of `size` bytes: the text's first bytes, then zeros.
void put_name(Bytes& out, const std::string& text, size_t size) {
    const size_t end = out.size() + size;
    for (size_t i = 0; i < text.size() && i < size; i++) put8(out, static_cast<uint8_t>(text[i]));
    pad_to(out, end);
}

void put_envelope_points(Bytes& out, const XmEnvelopeDef& e) {
    for (size_t i = 0; i < 12; i++) {
        put16(out, i < e.points.size() ? e.points[i].first : 0);
        put16(out, i < e.points.size() ? e.points[i].second : 0);
    }
}

void put_instrument(Bytes& out, const XmInstrumentDef& in) {
    size_t start = out.size();
    uint32_t declared = in.declared_samples >= 0 ? static_cast<uint32_t>(in.declared_samples)
                                                  : static_cast<uint32_t>(in.samples.size());
    uint32_t header_size = in.header_size >= 0 ? static_cast<uint32_t>(in.header_size) : (declared > 0 ? 263u : 29u);
    put32(out, header_size);
    put_name(out, in.name, 22);
    put8(out, 0);              // type
    put16(out, declared);
    if (declared > 0) {
        put32(out, 40);
        for (int n = 0; n < 96; n++) put8(out, in.keymap[n]);
        put_envelope_points(out, in.volume_envelope);
        put_envelope_points(out, in.panning_envelope);
        put8(out, in.volume_envelope.count);
        put8(out, in.panning_envelope.count);
        put8(out, in.volume_envelope.sustain);
        put8(out, in.volume_envelope.loop_start);
        put8(out, in.volume_envelope.loop_end);
        put8(out, in.panning_envelope.sustain);
        put8(out, in.panning_envelope.loop_start);
        put8(out, in.panning_envelope.loop_end);
        put8(out, in.volume_envelope.type);
        put8(out, in.panning_envelope.type);
        put8(out, in.vibrato_type);
        put8(out, in.vibrato_sweep);
        put8(out, in.vibrato_depth);
        put8(out, in.vibrato_rate);
        put16(out, in.fadeout);
    }
    pad_to(out, start + header_size);
    for (const XmSampleDef& s : in.samples) {
        size_t header = out.size();
        put32(out, s.length);
        put32(out, s.loop_start);
        put32(out, s.loop_length);
        put8(out, s.volume);
        put8(out, static_cast<uint8_t>(s.finetune));
        put8(out, s.type);
        put8(out, s.panning);
        put8(out, static_cast<uint8_t>(s.relative_note));
        put8(out, 0);   // reserved
        put_name(out, s.name, 22);
        pad_to(out, header + 40);
    }
    for (const XmSampleDef& s : in.samples) out.insert(out.end(), s.data.begin(), s.data.end());
}

}  // namespace

Bytes build_xm(const XmModuleDef& module) {
    Bytes out;
    for (size_t i = 0; i < 17; i++) put8(out, i < module.id.size() ? static_cast<uint8_t>(module.id[i]) : 0);
    put_name(out, module.title, 20);
    put8(out, module.marker);
    put_name(out, module.tracker, 20);
    put16(out, module.version);
    put32(out, module.header_size);
    put16(out, module.song_length);
    put16(out, module.restart_position);
    put16(out, module.channels);
    put16(out, module.declared_patterns >= 0 ? static_cast<uint32_t>(module.declared_patterns)
                                           : static_cast<uint32_t>(module.patterns.size()));
    put16(out, module.declared_instruments >= 0 ? static_cast<uint32_t>(module.declared_instruments)
                                              : static_cast<uint32_t>(module.instruments.size()));
    put16(out, module.flags);
    put16(out, module.tempo);
    put16(out, module.bpm);
    for (size_t i = 0; i < 256; i++) put8(out, i < module.orders.size() ? module.orders[i] : 0);
    out.resize(60 + module.header_size, 0);
    for (const XmPatternDef& p : module.patterns) {
        put32(out, 9);
        put8(out, 0);
        put16(out, p.rows);
        put16(out, p.packed_size >= 0 ? static_cast<uint32_t>(p.packed_size) : static_cast<uint32_t>(p.packed.size()));
        out.insert(out.end(), p.packed.begin(), p.packed.end());
    }
    for (const XmInstrumentDef& in : module.instruments) put_instrument(out, in);
    return out;
}

Bytes delta8(const std::vector<int>& values) {
    Bytes out;
    int previous = 0;
    for (int v : values) {
        put8(out, static_cast<uint32_t>(v - previous) & 0xFF);
        previous = v;
    }
    return out;
}

Bytes delta16(const std::vector<int>& values) {
    Bytes out;
    int previous = 0;
    for (int v : values) {
        put16(out, static_cast<uint32_t>(v - previous) & 0xFFFF);
        previous = v;
    }
    return out;
}

XmInstrumentDef one_sample_instrument(const XmSampleDef& sample) {
    XmInstrumentDef in;
    in.samples = {sample};
    return in;
}
