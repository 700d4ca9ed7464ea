// Builds small XM modules byte by byte, so each test states exactly what the file holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

struct XmSampleDef {
    uint32_t length = 0;          // stored length in bytes
    uint32_t loop_start = 0;      // stored, bytes
    uint32_t loop_length = 0;     // stored, bytes
    uint8_t volume = 64;
    int8_t finetune = 0;
    uint8_t type = 0;             // bit 0 forward, bit 1 ping-pong, bit 4 16-bit
    uint8_t panning = 128;
    int8_t relative_note = 0;
    Bytes data;                   // the stored (delta-coded) bytes written after the headers
    std::string name;             // written as its first 22 bytes, zero-padded
};

struct XmEnvelopeDef {
    std::vector<std::pair<uint16_t, uint16_t>> points;   // written into the 12 slots
    uint8_t count = 0;            // stored point count
    uint8_t sustain = 0;
    uint8_t loop_start = 0;
    uint8_t loop_end = 0;
    uint8_t type = 0;
};

struct XmInstrumentDef {
    int64_t header_size = -1;     // -1: 263 with samples, 29 without
    int32_t declared_samples = -1;   // -1: samples.size()
    std::vector<uint8_t> keymap = std::vector<uint8_t>(96, 0);
    XmEnvelopeDef volume_envelope;
    XmEnvelopeDef panning_envelope;
    uint8_t vibrato_type = 0, vibrato_sweep = 0, vibrato_depth = 0, vibrato_rate = 0;
    uint16_t fadeout = 0;         // stored value
    std::vector<XmSampleDef> samples;
    std::string name;             // written as its first 22 bytes, zero-padded
};

struct XmPatternDef {
    uint16_t rows = 64;
    Bytes packed;                 // packed cell bytes; empty writes packed size 0
    int32_t packed_size = -1;     // -1: packed.size()
};

struct XmModuleDef {
    std::string id = "Extended Module: ";   // the first 17 bytes
    std::string title;                      // 20 bytes, zero-padded
    std::string tracker;                    // 20 bytes, zero-padded
    uint8_t marker = 0x1A;
    uint16_t version = 0x0104;
    uint32_t header_size = 276;
    uint16_t song_length = 1;
    uint16_t restart_position = 0;
    uint16_t channels = 2;
    int32_t declared_patterns = -1;      // -1: patterns.size()
    int32_t declared_instruments = -1;   // -1: instruments.size()
    uint16_t flags = 1;
    uint16_t tempo = 6;
    uint16_t bpm = 125;
    std::vector<uint8_t> orders = {0};
    std::vector<XmPatternDef> patterns = {XmPatternDef{}};
    std::vector<XmInstrumentDef> instruments;
};

// The module's bytes, laid out field by field as the XM format stores them.
Bytes build_xm(const XmModuleDef& module);

// Delta-codes frame values as the file stores them, 8-bit or 16-bit little-endian.
Bytes delta8(const std::vector<int>& values);
Bytes delta16(const std::vector<int>& values);

// A one-sample instrument with a default keymap.
XmInstrumentDef one_sample_instrument(const XmSampleDef& sample);
