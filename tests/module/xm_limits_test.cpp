// The agreed limits: which modules are refused, which values are clamped, and how a file that
// holds less than it declares is read.
#include <gtest/gtest.h>

#include <functional>

#include "tests/module/module_fixture.h"

namespace {

// Frames hold i × 5 − 40; one byte per frame, so frames, length and loop values agree.
XmSampleDef sample8(int frames, uint8_t type = 0, uint32_t loop_start = 0, uint32_t loop_length = 0) {
    std::vector<int> values;
    for (int i = 0; i < frames; i++) values.push_back(i * 5 - 40);
    XmSampleDef s;
    s.data = delta8(values);
    s.length = static_cast<uint32_t>(frames);
    s.type = type;
    s.loop_start = loop_start;
    s.loop_length = loop_length;
    return s;
}

// Frame counts are doubled into the stored byte counts and bit 4 is forced on, so callers give
// loop values in frames.
XmSampleDef sample16(int frames, uint8_t type = 0, uint32_t loop_start = 0, uint32_t loop_length = 0) {
    std::vector<int> values;
    for (int i = 0; i < frames; i++) values.push_back(i * 300 - 9000);
    XmSampleDef s;
    s.data = delta16(values);
    s.length = static_cast<uint32_t>(2 * frames);
    s.type = static_cast<uint8_t>(type | 0x10);
    s.loop_start = 2 * loop_start;
    s.loop_length = 2 * loop_length;
    return s;
}

// Each sample has 3 frames, so one sample occupies 40 header bytes plus 3 data bytes.
XmInstrumentDef with_samples(int count) {
    XmInstrumentDef in;
    for (int j = 0; j < count; j++) in.samples.push_back(sample8(3));
    return in;
}

// ---- refusals ---------------------------------------------------------------------------

struct LimitCase {
    const char* name;
    std::function<void(XmModuleDef&)> build;
    bool loads;
};

// The cases pin each bound at its last accepted and first refused value: 1..32 channels, song
// length 1..256, up to 256 patterns and 128 instruments, 1..256 rows, bpm 32..255 and up to 16
// samples per instrument.
const LimitCase limit_cases[] = {
    {"Channels0", [](XmModuleDef& m) { m.channels = 0; }, false},
    {"Channels1", [](XmModuleDef& m) { m.channels = 1; }, true},
    {"Channels32", [](XmModuleDef& m) { m.channels = 32; }, true},
    {"Channels33", [](XmModuleDef& m) { m.channels = 33; }, false},
    {"Channels65535", [](XmModuleDef& m) { m.channels = 0xFFFF; }, false},
    {"SongLength0", [](XmModuleDef& m) { m.song_length = 0; }, false},
    {"SongLength256", [](XmModuleDef& m) { m.song_length = 256; }, true},
    {"SongLength257", [](XmModuleDef& m) { m.song_length = 257; }, false},
    {"SongLength65535", [](XmModuleDef& m) { m.song_length = 0xFFFF; }, false},
    {"Patterns256", [](XmModuleDef& m) { m.patterns.assign(256, XmPatternDef{1, {}}); }, true},
    {"Patterns257", [](XmModuleDef& m) { m.patterns.assign(257, XmPatternDef{1, {}}); }, false},
    {"Patterns65535", [](XmModuleDef& m) { m.declared_patterns = 0xFFFF; }, false},
    {"Instruments128", [](XmModuleDef& m) { m.instruments.assign(128, XmInstrumentDef{}); }, true},
    {"Instruments129", [](XmModuleDef& m) { m.instruments.assign(129, XmInstrumentDef{}); }, false},
    {"Instruments65535", [](XmModuleDef& m) { m.declared_instruments = 0xFFFF; }, false},
    {"Rows0", [](XmModuleDef& m) { m.patterns = {{4, {}}, {0, {}}}; }, false},
    {"Rows1", [](XmModuleDef& m) { m.patterns = {{4, {}}, {1, {}}}; }, true},
    {"Rows256", [](XmModuleDef& m) { m.patterns = {{4, {}}, {256, {}}}; }, true},
    {"Rows257", [](XmModuleDef& m) { m.patterns = {{4, {}}, {257, {}}}; }, false},
    {"Rows65535", [](XmModuleDef& m) { m.patterns = {{4, {}}, {0xFFFF, {}}}; }, false},
    {"Bpm31", [](XmModuleDef& m) { m.bpm = 31; }, false},
    {"Bpm32", [](XmModuleDef& m) { m.bpm = 32; }, true},
    {"Bpm255", [](XmModuleDef& m) { m.bpm = 255; }, true},
    {"Bpm256", [](XmModuleDef& m) { m.bpm = 256; }, false},
    {"Bpm65535", [](XmModuleDef& m) { m.bpm = 0xFFFF; }, false},
    // Refused on the second instrument, after the first one's samples were built.
    {"Samples16", [](XmModuleDef& m) { m.instruments = {with_samples(2), with_samples(16)}; }, true},
    {"Samples17", [](XmModuleDef& m) { m.instruments = {with_samples(2), with_samples(17)}; }, false},
    {"Samples65535",
     [](XmModuleDef& m) {
         XmInstrumentDef in = with_samples(2);
         // 65535 samples are declared but only two sample headers follow.
         in.declared_samples = 0xFFFF;
         m.instruments = {with_samples(1), in};
     },
     false},
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class XmLimits : public testing::TestWithParam<LimitCase> {};

TEST_P(XmLimits, RefusesOutsideAndLoadsInside) {
    const LimitCase& c = GetParam();
    XmModuleDef module;
    // All 256 orders are stored so SongLength256 has an order for every position; each names
    // pattern 0.
    module.orders.assign(256, 0);
    c.build(module);
    SongPtr song = load_module_bytes(build_xm(module));
    // A refused module must come back as null; nothing else is checked then.
    if (!c.loads) {
        EXPECT_EQ(song, nullptr);
        return;
    }
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song_problem(song.get()), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, XmLimits, testing::ValuesIn(limit_cases),
                         [](const testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

// ---- clamps and short files --------------------------------------------------------------

struct ClampCase {
    const char* name;
    std::function<Bytes()> bytes;
    std::function<void(const Song&)> verify;
};

Bytes module_with(const std::function<void(XmModuleDef&)>& build) {
    XmModuleDef module;
    build(module);
    return build_xm(module);
}

// A module whose last sample holds only `present` of the bytes it declares.
Bytes cut_after(XmSampleDef sample, uint32_t declared, size_t present) {
    // Since this sample is the last thing written, the file ends after `present` data bytes; any
    // bytes added by the resize are 0x11 deltas.
    sample.length = declared;
    sample.data.resize(present, 0x11);
    return module_with([&](XmModuleDef& m) { m.instruments = {one_sample_instrument(sample)}; });
}

Bytes with_envelope(const XmEnvelopeDef& volume, const XmEnvelopeDef& panning) {
    return module_with([&](XmModuleDef& m) {
        XmInstrumentDef in = with_samples(1);
        in.volume_envelope = volume;
        in.panning_envelope = panning;
        m.instruments = {in};
    });
}

// Four points with sustain 1, loop 1 to 3 and type 7, so clearing a bit shows in the type: 7 − 2 =
// 5 without sustain, 7 − 4 = 3 without loop.
const XmEnvelopeDef four_points{{{0, 64}, {4, 32}, {8, 16}, {12, 0}}, 4, 1, 1, 3, 7};
const XmEnvelopeDef twelve_points{
    {{0, 0}, {1, 8}, {2, 16}, {3, 24}, {4, 32}, {5, 40}, {6, 48}, {7, 56}, {8, 64}, {9, 32}, {10, 16}, {11, 0}},
    12, 1, 1, 3, 7};

const Sample& first_sample(const Song& s, int instrument = 0) { return *s.instruments[instrument].samples[0]; }

void expect_loop(const Sample& sm, uint32_t length, uint8_t mode, uint32_t start, uint32_t loop_length) {
    EXPECT_EQ(sm.length, length);
    EXPECT_EQ(sm.loop_mode, mode);
    EXPECT_EQ(sm.loop_start, start);
    EXPECT_EQ(sm.loop_length, loop_length);
}

// Each case returns the file bytes itself, so it can cut them after building.
const ClampCase clamp_cases[] = {
    {"RestartAtSongLengthBecomes0",
     [] { return module_with([](XmModuleDef& m) { m.song_length = 2; m.orders = {0, 0}; m.restart_position = 2; }); },
     [](const Song& s) { EXPECT_EQ(s.restart_position, 0); }},
    {"RestartBeyondSongLengthBecomes0",
     [] { return module_with([](XmModuleDef& m) { m.song_length = 2; m.orders = {0, 0}; m.restart_position = 0xFFFF; }); },
     [](const Song& s) { EXPECT_EQ(s.restart_position, 0); }},
    {"RestartInsideSongStays",
     [] { return module_with([](XmModuleDef& m) { m.song_length = 2; m.orders = {0, 0}; m.restart_position = 1; }); },
     [](const Song& s) { EXPECT_EQ(s.restart_position, 1); }},
    {"EnvelopePointCountsAbove12Become12",
     [] {
         XmEnvelopeDef many = twelve_points;
         // Counts 13 and 255 are both clamped to 12 while the type keeps all its bits.
         many.count = 13;
         XmEnvelopeDef pan = twelve_points;
         pan.count = 255;
         return with_envelope(many, pan);
     },
     [](const Song& s) {
         EXPECT_EQ(s.instruments[0].volume_points, 12);
         EXPECT_EQ(s.instruments[0].panning_points, 12);
         EXPECT_EQ(s.instruments[0].volume_type, 7);
     }},
    {"SustainAtPointCountClearsSustainBit",
     [] {
         XmEnvelopeDef e = four_points;
         // Sustain must lie below the point count; 4 of 4 clears the sustain bit.
         e.sustain = 4;
         return with_envelope(e, e);
     },
     [](const Song& s) {
         EXPECT_EQ(s.instruments[0].volume_type, 5);
         EXPECT_EQ(s.instruments[0].panning_type, 5);
     }},
    {"SustainBeyondClampedCountClearsSustainBit",
     [] {
         XmEnvelopeDef e = twelve_points;
         e.count = 20;
         // The check uses the clamped count: 20 becomes 12, and sustain 12 is no longer below it.
         e.sustain = 12;
         return with_envelope(e, four_points);
     },
     [](const Song& s) {
         EXPECT_EQ(s.instruments[0].volume_points, 12);
         EXPECT_EQ(s.instruments[0].volume_type, 5);
         EXPECT_EQ(s.instruments[0].panning_type, 7);
     }},
    {"LoopStartAtPointCountClearsLoopBit",
     [] {
         XmEnvelopeDef e = four_points;
         // Loop start 4 equals the point count, so the loop bit is cleared even though loop_end is
         // valid.
         e.loop_start = 4;
         e.loop_end = 1;
         return with_envelope(e, four_points);
     },
     [](const Song& s) {
         EXPECT_EQ(s.instruments[0].volume_type, 3);
         EXPECT_EQ(s.instruments[0].panning_type, 7);
     }},
    {"LoopEndBeyondPointCountClearsLoopBit",
     [] {
         XmEnvelopeDef e = four_points;
         e.loop_end = 200;
         return with_envelope(four_points, e);
     },
     [](const Song& s) {
         EXPECT_EQ(s.instruments[0].volume_type, 7);
         EXPECT_EQ(s.instruments[0].panning_type, 3);
     }},
    {"LoopStartingAtSampleEndBecomesNoLoop",
     [] { return module_with([](XmModuleDef& m) { m.instruments = {one_sample_instrument(sample8(10, 1, 10, 5))}; }); },
     [](const Song& s) { expect_loop(first_sample(s), 10, LOOP_NONE, 0, 10); }},
    {"LoopStartingBeyondSampleEndBecomesNoLoop",
     [] { return module_with([](XmModuleDef& m) { m.instruments = {one_sample_instrument(sample16(10, 2, 50, 5))}; }); },
     [](const Song& s) { expect_loop(first_sample(s), 10, LOOP_NONE, 0, 10); }},
    {"LoopEndingBeyondSampleIsShortened",
     [] { return module_with([](XmModuleDef& m) { m.instruments = {one_sample_instrument(sample8(10, 1, 6, 10))}; }); },
     [](const Song& s) {
         const Sample& sm = first_sample(s);
         expect_loop(sm, 10, LOOP_FORWARD, 6, 4);
         EXPECT_EQ(sm.data[10], sm.data[6]);
     }},
    {"PingPongLoopEndingBeyond16BitSampleIsShortened",
     [] { return module_with([](XmModuleDef& m) { m.instruments = {one_sample_instrument(sample16(10, 2, 3, 100))}; }); },
     [](const Song& s) {
         const Sample& sm = first_sample(s);
         expect_loop(sm, 10, LOOP_PINGPONG, 3, 7);
         // For ping-pong the frame after the shortened loop repeats the last loop frame, 9.
         EXPECT_EQ(sm.data[10], sm.data[9]);
     }},
    {"LoopLengthThatWrapsIsShortened",
     [] {
         XmSampleDef sm = sample8(10, 1, 4, 0);
         // 4 + 0xFFFFFFFF wraps to 3 in 32 bits, but the loop is still cut to 10 − 4 = 6.
         sm.loop_length = 0xFFFFFFFF;
         return module_with([&](XmModuleDef& m) { m.instruments = {one_sample_instrument(sm)}; });
     },
     [](const Song& s) { expect_loop(first_sample(s), 10, LOOP_FORWARD, 4, 6); }},
    {"SampleLongerThanFileIsCutToBytesPresent",
     [] { return cut_after(sample8(0), 0xFFFFFFFF, 10); },
     [](const Song& s) {
         const Sample& sm = first_sample(s);
         expect_loop(sm, 10, LOOP_NONE, 0, 10);
         // Ten 0x11 deltas sum to 0x11, 0x22 and so on, each shifted into the high byte.
         EXPECT_EQ(sm.data[0], 0x11 * 256);
         EXPECT_EQ(sm.data[1], 0x22 * 256);
         EXPECT_EQ(sm.data[10], 0);
     }},
    {"SixteenBitSampleCutToWholeFramesPresent",
     [] { return cut_after(sample16(0), 0x7FFFFFFE, 11); },
     [](const Song& s) { expect_loop(first_sample(s), 5, LOOP_NONE, 0, 5); }},
    {"CutSampleLoopIsShortened",
     [] { return cut_after(sample8(0, 1, 8, 100), 1000, 10); },
     [](const Song& s) {
         const Sample& sm = first_sample(s);
         // Only 10 of 1000 bytes exist, so loop 8 + 100 is cut to 10 − 8 = 2.
         expect_loop(sm, 10, LOOP_FORWARD, 8, 2);
         EXPECT_EQ(sm.data[10], sm.data[8]);
     }},
    {"CutSampleLoopBeyondBytesPresentBecomesNoLoop",
     [] { return cut_after(sample8(0, 2, 500, 100), 1000, 10); },
     [](const Song& s) { expect_loop(first_sample(s), 10, LOOP_NONE, 0, 10); }},
    {"LaterSamplesGetOnlyTheBytesLeft",
     [] {
         XmSampleDef a = sample8(0);
         a.length = 1000;
         // Six 1-deltas for a 1000-byte declaration; sample b's data would begin after them but
         // none is stored.
         a.data.assign(6, 1);
         XmSampleDef b = sample8(0, 1, 0, 4);
         b.length = 1000;
         return module_with([&](XmModuleDef& m) {
             XmInstrumentDef in;
             in.samples = {a, b};
             m.instruments = {in};
         });
     },
     [](const Song& s) {
         expect_loop(*s.instruments[0].samples[0], 6, LOOP_NONE, 0, 6);
         EXPECT_EQ(s.instruments[0].samples[0]->data[5], 6 * 256);
         const Sample& b = *s.instruments[0].samples[1];
         // A sample with no bytes left gets length 0 and null data.
         expect_loop(b, 0, LOOP_NONE, 0, 0);
         EXPECT_EQ(b.data, nullptr);
     }},
    {"FileEndingInsidePatternDataReadsZeros",
     [] {
         // The file ends where the second cell's instrument byte should be.
         return module_with([](XmModuleDef& m) { m.patterns = {{4, {0x81, 5, 0x83, 6}, 40}}; });
     },
     [](const Song& s) {
         EXPECT_EQ(s.patterns[0].cells[0].note, 5);
         EXPECT_EQ(s.patterns[0].cells[1].note, 6);
         EXPECT_EQ(s.patterns[0].cells[1].instrument, 0);
         // Past the last byte every cell reads as zero, up to all 4 rows × 2 channels = 8 cells.
         for (int c = 2; c < 8; c++) EXPECT_EQ(s.patterns[0].cells[c].note, 0);
     }},
    {"FileEndingInsideInstrumentHeaderReadsZeros",
     [] {
         Bytes b = module_with([](XmModuleDef& m) {
             XmInstrumentDef in = with_samples(1);
             for (uint8_t& k : in.keymap) k = 3;
             m.instruments = {in};
         });
         // 336 is 60 leading bytes plus header_size 276; the blank pattern header is 9 bytes; 33
         // covers the 29-byte instrument header and the 4-byte sample header size.
         b.resize(336 + 9 + 33 + 10);   // header, blank pattern, instrument up to 10 keymap bytes
         return b;
     },
     [](const Song& s) {
         const Instrument& in = s.instruments[0];
         ASSERT_EQ(in.num_samples, 1);
         EXPECT_EQ(in.keymap[9], 3);
         EXPECT_EQ(in.keymap[10], 0);
         EXPECT_EQ(in.volume_points, 0);
         expect_loop(*in.samples[0], 0, LOOP_NONE, 0, 0);
     }},
    {"FileEndingBeforeLaterInstrumentsGivesEmptyOnes",
     [] {
         Bytes b = module_with([](XmModuleDef& m) { m.instruments = {with_samples(1), with_samples(2)}; });
         // The first instrument keeps its 263-byte header, 40-byte sample header and 3 data bytes;
         // the file then ends before the second instrument.
         b.resize(336 + 9 + 263 + 40 + 3);
         return b;
     },
     [](const Song& s) {
         ASSERT_EQ(s.num_instruments, 2);
         EXPECT_EQ(s.instruments[0].samples[0]->length, 3u);
         // The missing instrument still counts toward num_instruments but gets no samples.
         EXPECT_EQ(s.instruments[1].num_samples, 0);
     }},
};

void PrintTo(const ClampCase& c, std::ostream* os) { *os << c.name; }

class XmClamps : public testing::TestWithParam<ClampCase> {};

TEST_P(XmClamps, LoadBounded) {
    const ClampCase& c = GetParam();
    SongPtr song = load_module_bytes(c.bytes());
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song_problem(song.get()), "");
    c.verify(*song);
}

INSTANTIATE_TEST_SUITE_P(Cases, XmClamps, testing::ValuesIn(clamp_cases),
                         [](const testing::TestParamInfo<ClampCase>& info) { return std::string(info.param.name); });

// ---- envelope points: cut where x stops growing, y held at 64 ----------------------------

struct EnvelopeCase {
    const char* name;
    XmEnvelopeDef stored;
    uint8_t count;                  // point count after load
    uint8_t type;                   // type after load
    std::vector<uint16_t> ys;       // the first stored y values after load
};

// Fields are name, stored envelope, then expected count, type and y values; x must rise strictly
// from point to point or the count is cut there.
const EnvelopeCase envelope_cases[] = {
    {"IncreasingXKeepsAllPoints", four_points, 4, 7, {64, 32, 16, 0}},
    {"EqualXCutsBeforeIt", {{{0, 10}, {5, 20}, {5, 30}, {9, 40}}, 4, 0, 0, 1, 1}, 2, 1, {10, 20, 30, 40}},
    {"SmallerXCutsBeforeIt", {{{0, 0}, {100, 64}, {50, 0}}, 3, 0, 0, 1, 5}, 2, 5, {0, 64, 0}},
    {"CutBelowTwoPointsTurnsOff", {{{7, 30}, {7, 30}}, 2, 0, 0, 1, 7}, 1, 0, {30, 30}},
    {"CutBeforeSustainClearsSustain", {{{0, 10}, {4, 20}, {2, 30}}, 3, 2, 0, 1, 7}, 2, 5, {10, 20, 30}},
    {"CutBeforeLoopEndClearsLoop", {{{0, 10}, {4, 20}, {1, 30}}, 3, 0, 0, 2, 7}, 2, 3, {10, 20, 30}},
    // 255 stored points cut to 12; the zero padding after the third point runs x backwards.
    {"ZeroPaddingAfterCountOf255IsCut", {{{0, 0}, {10, 64}, {20, 0}}, 255, 0, 0, 2, 5}, 3, 5, {0, 64, 0, 0}},
    {"YAbove64Becomes64", {{{0, 0x7FFF}, {10, 0x7FFF}}, 2, 0, 0, 1, 1}, 2, 1, {64, 64}},
    {"Y65BecomesY64AndY64Stays", {{{0, 65}, {10, 64}, {20, 0xFFFF}}, 3, 0, 0, 2, 1}, 3, 1, {64, 64, 64}},
    // The points past the count are stored too and are held to 64 as well.
    {"YBeyondCountIsHeldToo", {{{0, 1}, {10, 2}, {20, 500}, {30, 65535}}, 2, 0, 0, 1, 1}, 2, 1, {1, 2, 64, 64}},
};

void PrintTo(const EnvelopeCase& c, std::ostream* os) { *os << c.name; }

class XmEnvelopeBounds : public testing::TestWithParam<EnvelopeCase> {};

TEST_P(XmEnvelopeBounds, VolumeAndPanningAlike) {
    const EnvelopeCase& c = GetParam();
    SongPtr song = load_module_bytes(with_envelope(c.stored, c.stored));
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song_problem(song.get()), "");
    const Instrument& in = song->instruments[0];
    EXPECT_EQ(in.volume_points, c.count);
    EXPECT_EQ(in.panning_points, c.count);
    EXPECT_EQ(in.volume_type, c.type);
    EXPECT_EQ(in.panning_type, c.type);
    for (size_t i = 0; i < c.ys.size(); i++) {
        EXPECT_EQ(in.volume_envelope[i].y, c.ys[i]) << "point " << i;
        EXPECT_EQ(in.panning_envelope[i].y, c.ys[i]) << "point " << i;
        // Stored x values are kept as written even past the cut; slots past the given points read
        // 0.
        EXPECT_EQ(in.volume_envelope[i].x, i < c.stored.points.size() ? c.stored.points[i].first : 0) << "point " << i;
    }
    // Every y, counted or not, must come back no higher than 64.
    for (int i = 0; i < MAX_ENVELOPE_POINTS; i++) EXPECT_LE(in.volume_envelope[i].y, 64) << "point " << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, XmEnvelopeBounds, testing::ValuesIn(envelope_cases),
                         [](const testing::TestParamInfo<EnvelopeCase>& info) { return std::string(info.param.name); });

TEST(XmShortFile, EndingBeforeThePatternsIsJudgedAsZeroRows) {
    Bytes b = module_with([](XmModuleDef& m) { m.patterns = {{4, {}}}; });
    // Cut after the order table, the 4-row pattern's header is absent and its rows read as 0,
    // which is refused like Rows0.
    b.resize(336);
    EXPECT_EQ(load_module_bytes(b), nullptr);
    // Without stored patterns the same header loads: the order table names a blank pattern.
    Bytes none = module_with([](XmModuleDef& m) { m.patterns.clear(); });
    SongPtr song = load_module_bytes(none);
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->patterns[0].rows, 64);
}

TEST(XmShortFile, EndingInsideTheHeaderIsRefused) {
    Bytes b = module_with([](XmModuleDef&) {});
    // A 70-byte file stops partway through the fixed header fields and must be refused.
    b.resize(70);   // the channel count reads as 0
    EXPECT_EQ(load_module_bytes(b), nullptr);
}

}  // namespace
