// How the reader takes the fields of sound modules: cells, conversions, samples, envelopes.
#include <gtest/gtest.h>

#include <functional>

#include "player/player.h"
#include "tests/module/module_fixture.h"

namespace {

// Each case edits a default XmModuleDef (one blank 64-row pattern, two channels, no instruments)
// in build, and verify checks the Song that load_module_bytes makes from the built bytes.
struct FormatCase {
    const char* name;
    std::function<void(XmModuleDef&)> build;
    std::function<void(const Song&)> verify;
};

// For 8-bit data delta8 writes one byte per frame, so length is both the byte count and the frame
// count, and the loop arguments (given in bytes) equal frames.
XmSampleDef sample8(std::vector<int> frames, uint8_t type = 0, uint32_t loop_start = 0, uint32_t loop_length = 0) {
    XmSampleDef s;
    s.data = delta8(frames);
    s.length = static_cast<uint32_t>(s.data.size());
    s.type = type;
    s.loop_start = loop_start;
    s.loop_length = loop_length;
    return s;
}

// Gives count values from start in equal steps, e.g. ramp(8, 1, 3) is 1, 4, 7, 10, 13, 16, 19, 22.
std::vector<int> ramp(int count, int start, int step) {
    std::vector<int> v;
    for (int i = 0; i < count; i++) v.push_back(start + i * step);
    return v;
}

void expect_cell(const NoteCell& c, int note, int instrument, int volume, int effect, int param) {
    EXPECT_EQ(c.note, note);
    EXPECT_EQ(c.instrument, instrument);
    EXPECT_EQ(c.volume, volume);
    EXPECT_EQ(c.effect, effect);
    EXPECT_EQ(c.param, param);
}

// Instrument sample slots hold pointers; this dereferences slot 0 without checking num_samples.
const Sample& first_sample(const Song& s, int instrument = 0) { return *s.instruments[instrument].samples[0]; }

const FormatCase format_cases[] = {
    {"HeaderFieldsWithWrongVersionAndMarker",
     [](XmModuleDef& m) {
         // Neither an unusual version nor a zero marker stops the load; only the fields below are
         // checked.
         m.version = 0x0102;
         m.marker = 0x00;
         m.song_length = 3;
         m.restart_position = 2;
         m.channels = 5;
         m.flags = 0;
         m.tempo = 3;
         m.bpm = 140;
         // Four orders are stored but song_length is 3, so the fourth entry is kept in orders yet
         // never played.
         m.orders = {0, 0, 0, 9};
     },
     [](const Song& s) {
         EXPECT_EQ(s.song_length, 3);
         EXPECT_EQ(s.restart_position, 2);
         EXPECT_EQ(s.num_channels, 5);
         EXPECT_EQ(s.flags, 0);
         EXPECT_EQ(s.default_tempo, 3);
         EXPECT_EQ(s.default_bpm, 140);
         // Only the played orders count: the 9 beyond song_length names no pattern.
         EXPECT_EQ(s.num_used_patterns, 1);
         EXPECT_EQ(s.num_patterns, 1);
         EXPECT_EQ(s.orders[3], 9);
         EXPECT_EQ(s.tick_callback, &player_tick);
         // The loader puts 64 in initial_global_volume and leaves global_volume at 0; with no
         // instruments the array stays null.
         EXPECT_EQ(s.initial_global_volume, 64);
         EXPECT_EQ(s.global_volume, 0);
         EXPECT_EQ(s.num_instruments, 0);
         EXPECT_EQ(s.instruments, nullptr);
     }},
    {"PatternsStartAtHeaderSize",
     [](XmModuleDef& m) {
         // Patterns start 60 + header_size bytes into the file; the default 276 ends exactly after
         // the 256-entry order table.
         m.header_size = 300;   // 24 bytes beyond the order table before the first pattern
         // One row of two channels: each 0x81 byte announces a note only, so channel 0 gets 12 and
         // channel 1 gets 13.
         m.patterns = {{1, {0x81, 12, 0x81, 13}}};
     },
     [](const Song& s) {
         expect_cell(s.patterns[0].cells[0], 12, 0, 0, 0, 0);
         expect_cell(s.patterns[0].cells[1], 13, 0, 0, 0, 0);
     }},
    {"BlankPatternFollowedDirectlyByNext",
     [](XmModuleDef& m) {
         m.orders = {0, 1};
         m.song_length = 2;
         // A packed byte with the high bit set says which fields follow: bit 0 note, bit 1
         // instrument, so 0x81 49 is note 49, 0x80 an empty cell and 0x82 3 instrument 3.
         m.patterns = {{4, {}}, {2, {0x81, 49, 0x80, 0x80, 0x82, 3}}};
     },
     [](const Song& s) {
         ASSERT_EQ(s.patterns[0].rows, 4);
         // A pattern with packed size 0 reads as 4 rows × 2 channels = 8 empty cells, and the next
         // pattern header is read straight after it.
         for (int c = 0; c < 4 * 2; c++) expect_cell(s.patterns[0].cells[c], 0, 0, 0, 0, 0);
         ASSERT_EQ(s.patterns[1].rows, 2);
         expect_cell(s.patterns[1].cells[0], 49, 0, 0, 0, 0);
         expect_cell(s.patterns[1].cells[1], 0, 0, 0, 0, 0);
         expect_cell(s.patterns[1].cells[3], 0, 3, 0, 0, 0);
     }},
    {"Packed0x83AndEmpty0x80",
     [](XmModuleDef& m) {
         // 0x83 brings note 50 and instrument 2; 0x9F sets all five field bits, so five bytes
         // follow, one per field in cell order.
         m.patterns = {{2, {0x83, 50, 2, 0x80, 0x9F, 1, 2, 3, 4, 5, 0x80}}};
     },
     [](const Song& s) {
         expect_cell(s.patterns[0].cells[0], 50, 2, 0, 0, 0);
         expect_cell(s.patterns[0].cells[1], 0, 0, 0, 0, 0);
         expect_cell(s.patterns[0].cells[2], 1, 2, 3, 4, 5);
         expect_cell(s.patterns[0].cells[3], 0, 0, 0, 0, 0);
     }},
    {"PackedBits5And6Ignored",
     [](XmModuleDef& m) { m.patterns = {{1, {0xE4, 33, 0x88, 15}}}; },
     [](const Song& s) {
         // 0xE4 is 0x80 | 0x40 | 0x20 | 0x04: bits 5 and 6 are skipped and only bit 2 reads a
         // volume byte; 0x88 then reads an effect byte.
         expect_cell(s.patterns[0].cells[0], 0, 0, 33, 0, 0);
         expect_cell(s.patterns[0].cells[1], 0, 0, 0, 15, 0);
     }},
    {"UnpackedCellStartingWithZeroTakesFourMore",
     [](XmModuleDef& m) { m.patterns = {{1, {0, 7, 0x40, 0x0F, 0x06, 0x81, 12}}}; },
     [](const Song& s) {
         // A first byte without the high bit is the note itself, followed by four bytes for
         // instrument, volume, effect and param, so the next cell starts at 0x81.
         expect_cell(s.patterns[0].cells[0], 0, 7, 0x40, 0x0F, 0x06);
         expect_cell(s.patterns[0].cells[1], 12, 0, 0, 0, 0);
     }},
    {"Note97IsKeyOffAnd96Stays",
     [](XmModuleDef& m) { m.patterns = {{1, {97, 0, 0, 0, 0, 0x81, 96}}}; },
     [](const Song& s) {
         // Note 97 becomes NOTE_KEY_OFF while 96, the highest note, is left as stored.
         EXPECT_EQ(s.patterns[0].cells[0].note, NOTE_KEY_OFF);
         EXPECT_EQ(s.patterns[0].cells[1].note, 96);
     }},
    {"Instrument129IsNoneAnd128Stays",
     [](XmModuleDef& m) { m.patterns = {{1, {0x82, 129, 0x82, 128}}}; },
     [](const Song& s) {
         // Instrument 129 is read as 0, no instrument, while 128 is kept as stored.
         EXPECT_EQ(s.patterns[0].cells[0].instrument, 0);
         EXPECT_EQ(s.patterns[0].cells[1].instrument, 128);
     }},
    {"OrdersNamingPattern20Of14GetBlankPatterns",
     [](XmModuleDef& m) {
         m.patterns.assign(14, XmPatternDef{2, {}});
         m.song_length = 3;
         m.orders = {0, 20, 5};
     },
     [](const Song& s) {
         // Pattern slots reach the highest played order, 20, so 21 patterns exist though only 14
         // are stored.
         EXPECT_EQ(s.num_used_patterns, 21);
         ASSERT_EQ(s.num_patterns, 21);
         EXPECT_EQ(s.patterns[13].rows, 2);
         for (int p = 14; p <= 20; p++) {
             // Each pattern number past the stored 14 gets a blank 64-row pattern across both
             // channels.
             ASSERT_EQ(s.patterns[p].rows, 64) << p;
             for (int c = 0; c < 64 * 2; c++) expect_cell(s.patterns[p].cells[c], 0, 0, 0, 0, 0);
         }
     }},
    {"Orders0_1_7With3PatternsGive8",
     [](XmModuleDef& m) {
         m.patterns.assign(3, XmPatternDef{8, {}});
         m.song_length = 3;
         m.orders = {0, 1, 7};
     },
     [](const Song& s) {
         EXPECT_EQ(s.num_used_patterns, 8);
         ASSERT_EQ(s.num_patterns, 8);
         EXPECT_EQ(s.patterns[2].rows, 8);
         // Patterns 3 to 7 are created for order 7 only and each takes 64 rows, not the 8 of the
         // stored ones.
         for (int p = 3; p < 8; p++) EXPECT_EQ(s.patterns[p].rows, 64);
     }},
    {"InstrumentHeaderFields",
     [](XmModuleDef& m) {
         XmInstrumentDef in = one_sample_instrument(sample8({1, 2, 3}));
         for (int n = 0; n < 96; n++) in.keymap[n] = static_cast<uint8_t>(n % 20);
         // Envelope fields are points, count, sustain, loop_start, loop_end, type.
         in.volume_envelope = {{{0, 64}, {10, 32}, {20, 0}}, 3, 1, 0, 2, 7};
         in.panning_envelope = {{{0, 0}, {5, 64}}, 2, 0, 0, 1, 3};
         in.vibrato_type = 2;
         in.vibrato_sweep = 9;
         in.vibrato_depth = 8;
         in.vibrato_rate = 7;
         in.samples[0].volume = 40;
         in.samples[0].finetune = -16;
         in.samples[0].panning = 200;
         in.samples[0].relative_note = -12;
         m.instruments = {in};
     },
     [](const Song& s) {
         const Instrument& in = s.instruments[0];
         for (int n = 0; n < 96; n++) EXPECT_EQ(in.keymap[n], n % 20);
         EXPECT_EQ(in.volume_points, 3);
         EXPECT_EQ(in.volume_envelope[1].x, 10);
         EXPECT_EQ(in.volume_envelope[1].y, 32);
         EXPECT_EQ(in.volume_sustain, 1);
         EXPECT_EQ(in.volume_loop_end, 2);
         EXPECT_EQ(in.volume_type, 7);
         EXPECT_EQ(in.panning_points, 2);
         EXPECT_EQ(in.panning_envelope[1].y, 64);
         EXPECT_EQ(in.panning_type, 3);
         EXPECT_EQ(in.vibrato_type, 2);
         EXPECT_EQ(in.vibrato_sweep, 9);
         EXPECT_EQ(in.vibrato_depth, 8);
         EXPECT_EQ(in.vibrato_rate, 7);
         const Sample& sm = *in.samples[0];
         EXPECT_EQ(sm.volume, 40);
         EXPECT_EQ(sm.finetune, -16);
         EXPECT_EQ(sm.panning, 200);
         EXPECT_EQ(sm.relative_note, -12);
         // Stored frames are 8-bit, yet the loaded sample holds 16-bit values, as the data × 256
         // checks in later cases show.
         EXPECT_EQ(sm.bits, 16);
     }},
    {"FadeoutIsDoubledIn16Bits",
     [](XmModuleDef& m) {
         XmInstrumentDef a = one_sample_instrument(sample8({1}));
         a.fadeout = 268;
         XmInstrumentDef b = a;
         b.fadeout = 40000;
         m.instruments = {a, b};
     },
     [](const Song& s) {
         // The stored fadeout is doubled: 268 × 2 = 536.
         EXPECT_EQ(s.instruments[0].fadeout, 536);
         // 40000 × 2 = 80000 does not fit 16 bits and keeps its low part, 80000 − 65536 = 14464.
         EXPECT_EQ(s.instruments[1].fadeout, (40000 * 2) & 0xFFFF);
     }},
    {"OnePointEnvelopeTypeCleared",
     [](XmModuleDef& m) {
         XmInstrumentDef in = one_sample_instrument(sample8({1}));
         in.volume_envelope = {{{0, 64}}, 1, 0, 0, 0, 7};
         in.panning_envelope = {{}, 0, 0, 0, 0, 1};
         m.instruments = {in};
     },
     [](const Song& s) {
         // An envelope with fewer than two points gets type 0 while its point count stays as
         // stored: 1 point with type 7, and 0 points with type 1.
         EXPECT_EQ(s.instruments[0].volume_type, 0);
         EXPECT_EQ(s.instruments[0].panning_type, 0);
         EXPECT_EQ(s.instruments[0].volume_points, 1);
     }},
    {"InstrumentWithoutSamplesAndHeader29FollowedByNext",
     [](XmModuleDef& m) {
         XmInstrumentDef empty;
         // With header_size 29 the instrument stores no sample header size, so the second
         // instrument's header must be found right after these 29 bytes.
         empty.header_size = 29;
         m.instruments = {empty, one_sample_instrument(sample8({5, 6, 7, 8}))};
     },
     [](const Song& s) {
         const Instrument& a = s.instruments[0];
         EXPECT_EQ(a.num_samples, 0);
         // Unused sample slots point at the shared empty_sample rather than being null.
         for (int j = 0; j < 16; j++) EXPECT_EQ(a.samples[j], &empty_sample);
         const Sample& b = first_sample(s, 1);
         ASSERT_EQ(b.length, 4u);
         // 8-bit frame values land in the high byte: 5 becomes 1280.
         EXPECT_EQ(b.data[0], 5 * 256);
         EXPECT_EQ(b.data[3], 8 * 256);
     }},
    {"InstrumentHeaderLongerThanUsual",
     [](XmModuleDef& m) {
         XmInstrumentDef in = one_sample_instrument(sample8({9, 10}));
         // 37 bytes beyond the usual 263 are skipped before the sample headers, which would
         // otherwise be misread.
         in.header_size = 300;
         m.instruments = {in};
     },
     [](const Song& s) {
         const Sample& b = first_sample(s);
         ASSERT_EQ(b.length, 2u);
         EXPECT_EQ(b.data[1], 10 * 256);
     }},
    {"TwoSamplesLeaveSlots2To15Empty",
     [](XmModuleDef& m) {
         XmInstrumentDef in;
         // Both sample headers come first and then both sample data blocks in order, so the second
         // sample's data starts 2 bytes after the first.
         in.samples = {sample8({1, 2}), sample8({3, 4, 5})};
         m.instruments = {in};
     },
     [](const Song& s) {
         const Instrument& in = s.instruments[0];
         ASSERT_EQ(in.num_samples, 2);
         EXPECT_EQ(in.samples[0]->length, 2u);
         EXPECT_EQ(in.samples[1]->length, 3u);
         EXPECT_EQ(in.samples[1]->data[0], 3 * 256);
         for (int j = 2; j < 16; j++) EXPECT_EQ(in.samples[j], &empty_sample);
     }},
    {"SixteenSamplesLoad",
     [](XmModuleDef& m) {
         XmInstrumentDef in;
         for (int j = 0; j < 16; j++) in.samples.push_back(sample8({j, j}));
         m.instruments = {in};
     },
     [](const Song& s) {
         ASSERT_EQ(s.instruments[0].num_samples, 16);
         EXPECT_EQ(s.instruments[0].samples[15]->data[1], 15 * 256);
     }},
    {"Type3LoopsPingPong",
     [](XmModuleDef& m) { m.instruments = {one_sample_instrument(sample8(ramp(8, 1, 3), 3, 2, 4))}; },
     [](const Song& s) {
         const Sample& sm = first_sample(s);
         EXPECT_EQ(sm.loop_mode, LOOP_PINGPONG);
         EXPECT_EQ(sm.loop_start, 2u);
         EXPECT_EQ(sm.loop_length, 4u);
         // At the loop end, frame 6 reads as frame 5, 16 × 256 = 4096, not its stored 19 × 256.
         EXPECT_EQ(sm.data[6], sm.data[5]);
         EXPECT_EQ(sm.data[5], (1 + 5 * 3) * 256);
     }},
    {"ForwardLoopGuardCopiesLoopStart",
     [](XmModuleDef& m) { m.instruments = {one_sample_instrument(sample8(ramp(8, 1, 3), 1, 2, 4))}; },
     [](const Song& s) {
         const Sample& sm = first_sample(s);
         EXPECT_EQ(sm.loop_mode, LOOP_FORWARD);
         // In a forward loop the frame at the loop end repeats the loop start; frame 8, past the
         // sample end, reads 0.
         EXPECT_EQ(sm.data[6], sm.data[2]);
         EXPECT_EQ(sm.data[8], 0);
     }},
    {"StoredLoopWithoutLoopBitsIsNoLoop",
     [](XmModuleDef& m) { m.instruments = {one_sample_instrument(sample8(ramp(8, 1, 1), 0, 2, 4))}; },
     [](const Song& s) {
         const Sample& sm = first_sample(s);
         EXPECT_EQ(sm.loop_mode, LOOP_NONE);
         // A stored loop on a sample of type 0 is dropped: loop_start becomes 0 and loop_length
         // the whole sample, 8 frames.
         EXPECT_EQ(sm.loop_start, 0u);
         EXPECT_EQ(sm.loop_length, 8u);
         EXPECT_EQ(sm.data[8], 0);
     }},
    {"ZeroLoopLengthIsNoLoop",
     [](XmModuleDef& m) { m.instruments = {one_sample_instrument(sample8(ramp(20, 0, 2), 1, 10, 0))}; },
     [](const Song& s) {
         const Sample& sm = first_sample(s);
         EXPECT_EQ(sm.loop_mode, LOOP_NONE);
         // Loop bit set but length 0 gives no loop and a loop_length covering all 20 frames.
         EXPECT_EQ(sm.loop_start, 0u);
         EXPECT_EQ(sm.loop_length, 20u);
     }},
    {"SixteenBitLoopExample",
     [](XmModuleDef& m) {
         XmSampleDef sm;
         sm.data = delta16(ramp(1204, -3000, 5));
         sm.length = 2408;
         sm.loop_start = 52;
         sm.loop_length = 2356;
         // Type 0x11 is the 16-bit bit 4 plus forward bit 0; every stored byte count below is
         // halved into frames.
         sm.type = 0x11;
         m.instruments = {one_sample_instrument(sm)};
     },
     [](const Song& s) {
         const Sample& sm = first_sample(s);
         ASSERT_EQ(sm.length, 1204u);
         EXPECT_EQ(sm.loop_start, 26u);
         // 2408 / 2 = 1204 frames, 52 / 2 = 26 and 2356 / 2 = 1178, so the loop ends exactly at 26
         // + 1178 = 1204.
         EXPECT_EQ(sm.loop_length, 1178u);
         EXPECT_EQ(sm.loop_mode, LOOP_FORWARD);
         EXPECT_EQ(sm.data[0], -3000);
         // 16-bit values are kept as they are: −3000 + 1203 × 5 = 3015.
         EXPECT_EQ(sm.data[1203], -3000 + 1203 * 5);
         EXPECT_EQ(sm.data[1204], sm.data[26]);
     }},
    {"SixteenBit100BytesIs50Frames",
     [](XmModuleDef& m) {
         XmSampleDef sm;
         sm.data = delta16(ramp(50, 100, -7));
         sm.length = 100;
         sm.type = 0x10;
         m.instruments = {one_sample_instrument(sm)};
     },
     [](const Song& s) {
         const Sample& sm = first_sample(s);
         EXPECT_EQ(sm.length, 50u);
         // With no loop, loop_length is set to the full 50 frames.
         EXPECT_EQ(sm.loop_length, 50u);
         EXPECT_EQ(sm.data[49], 100 - 49 * 7);
     }},
    {"SixteenBitDeltasWrap",
     [](XmModuleDef& m) {
         XmSampleDef sm;
         // Delta sums wrap in 16 bits: 32767 + 1 gives −32768 and minus 1 returns to 32767.
         sm.data = {0xFF, 0x7F, 0x01, 0x00, 0xFF, 0xFF};   // +32767, +1, -1
         sm.length = 6;
         sm.type = 0x10;
         m.instruments = {one_sample_instrument(sm)};
     },
     [](const Song& s) {
         const Sample& sm = first_sample(s);
         EXPECT_EQ(sm.data[0], 32767);
         EXPECT_EQ(sm.data[1], -32768);
         EXPECT_EQ(sm.data[2], 32767);
     }},
    {"EightBitDeltasOfOneHold256",
     [](XmModuleDef& m) {
         XmSampleDef sm;
         sm.data = {1, 0, 0, 0, 0};
         sm.length = 5;
         m.instruments = {one_sample_instrument(sm)};
     },
     [](const Song& s) {
         const Sample& sm = first_sample(s);
         // Each byte adds to a running sum, so deltas 1, 0, 0, 0, 0 give frame value 1 five times,
         // stored as 256.
         for (int i = 0; i < 5; i++) EXPECT_EQ(sm.data[i], 256) << i;
     }},
    {"EightBitDeltas1And255Give256And0",
     [](XmModuleDef& m) {
         XmSampleDef sm;
         sm.data = {1, 255};
         sm.length = 2;
         m.instruments = {one_sample_instrument(sm)};
     },
     [](const Song& s) {
         const Sample& sm = first_sample(s);
         EXPECT_EQ(sm.data[0], 256);
         // The running sum wraps in 8 bits: 1 + 255 = 256 becomes 0.
         EXPECT_EQ(sm.data[1], 0);
     }},
    {"EightBitValuesGoToTheHighByte",
     [](XmModuleDef& m) { m.instruments = {one_sample_instrument(sample8({-1, 127, -128}))}; },
     [](const Song& s) {
         const Sample& sm = first_sample(s);
         // Signed 8-bit values shift left by 8: −1 becomes −256 and −128 becomes −32768.
         EXPECT_EQ(sm.data[0], -256);
         EXPECT_EQ(sm.data[1], 127 * 256);
         EXPECT_EQ(sm.data[2], -32768);
     }},
    {"SampleDataFollowsAcrossInstruments",
     [](XmModuleDef& m) {
         XmSampleDef wide;
         wide.data = delta16({1000, -1000});
         wide.length = 4;
         wide.type = 0x10;
         // The 16-bit sample uses exactly 4 bytes, so the next instrument's 8-bit data starts
         // right after them.
         m.instruments = {one_sample_instrument(wide), one_sample_instrument(sample8({4, 5, 6}))};
     },
     [](const Song& s) {
         EXPECT_EQ(first_sample(s, 0).data[1], -1000);
         EXPECT_EQ(first_sample(s, 1).data[2], 6 * 256);
     }},
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class XmFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(XmFormat, LoadsAsStored) {
    const FormatCase& c = GetParam();
    XmModuleDef module;
    c.build(module);
    // Every case must load and song_problem must report nothing before verify runs.
    SongPtr song = load_module_bytes(build_xm(module));
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song_problem(song.get()), "");
    c.verify(*song);
}

// Each case's name becomes its test name, so names must stay unique and valid identifiers.
INSTANTIATE_TEST_SUITE_P(Cases, XmFormat, testing::ValuesIn(format_cases),
                         [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

TEST(XmSignature, AnyDifferenceInTheFirst17BytesRefuses) {
    for (const char* id : {"Extended Module:X", "Extended Module:\0", "extended Module: ", "Extended Modulo: "}) {
        XmModuleDef module;
        // Copies exactly 17 bytes, so the embedded "\0" literal still yields a full-length id with
        // a zero as its last byte.
        module.id.assign(id, 17);
        EXPECT_EQ(load_module_bytes(build_xm(module)), nullptr) << id;
    }
    // A 3-byte file and an empty one are both too short to hold the id and must also be refused.
    EXPECT_EQ(load_module_bytes(Bytes{'E', 'x', 't'}), nullptr);
    EXPECT_EQ(load_module_bytes(Bytes{}), nullptr);
}

}  // namespace
