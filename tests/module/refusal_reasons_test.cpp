// Why a module was refused, in words a user can act on, and the names a loaded module stores.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>

#include "module/disk_file.h"
#include "tests/module/module_fixture.h"

namespace {

struct RefusalCase {
    const char* name;
    std::function<Bytes()> bytes;
    const char* reason;
};

Bytes module_with(const std::function<void(XmModuleDef&)>& build) {
    XmModuleDef module;
    build(module);
    return build_xm(module);
}

XmInstrumentDef with_samples(int count) {
    XmInstrumentDef in;
    for (int j = 0; j < count; j++) {
        XmSampleDef s;
        s.data = delta8({1, 2, 3});
        s.length = 3;
        in.samples.push_back(s);
    }
    return in;
}

const RefusalCase refusal_cases[] = {
    {"EmptyFile", [] { return Bytes(); }, "the file is empty"},
    {"WrongSignature", [] { return module_with([](XmModuleDef& m) { m.id = "Extended Modulo: "; }); },
     "not an XM module: it does not start with \"Extended Module: \""},
    {"NoChannels", [] { return module_with([](XmModuleDef& m) { m.channels = 0; }); }, "0 channels is outside 1..32"},
    {"TooManyChannels", [] { return module_with([](XmModuleDef& m) { m.channels = 33; }); },
     "33 channels is outside 1..32"},
    {"EmptySong", [] { return module_with([](XmModuleDef& m) { m.song_length = 0; }); },
     "song length 0 is outside 1..256"},
    {"LongSong", [] { return module_with([](XmModuleDef& m) { m.song_length = 300; }); },
     "song length 300 is outside 1..256"},
    {"TooManyPatterns", [] { return module_with([](XmModuleDef& m) { m.declared_patterns = 257; }); },
     "257 patterns (at most 256)"},
    {"TooManyInstruments", [] { return module_with([](XmModuleDef& m) { m.declared_instruments = 200; }); },
     "200 instruments (at most 128)"},
    {"SlowBpm", [] { return module_with([](XmModuleDef& m) { m.bpm = 31; }); }, "BPM 31 is outside 32..255"},
    {"FastBpm", [] { return module_with([](XmModuleDef& m) { m.bpm = 300; }); }, "BPM 300 is outside 32..255"},
    {"PatternWithoutRows",
     [] {
         return module_with([](XmModuleDef& m) {
             m.patterns.assign(8, XmPatternDef{4, {}});
             m.patterns[7].rows = 0;
         });
     },
     "pattern 7 has 0 rows (1..256)"},
    {"PatternWithTooManyRows", [] { return module_with([](XmModuleDef& m) { m.patterns = {{257, {}}}; }); },
     "pattern 0 has 257 rows (1..256)"},
    // Counted from 1, as trackers show instruments.
    {"InstrumentWithTooManySamples",
     [] { return module_with([](XmModuleDef& m) { m.instruments = {with_samples(1), with_samples(2), with_samples(17)}; }); },
     "instrument 3 has 17 samples (at most 16)"},
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class RefusalReasons : public testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalReasons, SayWhichLimitAndTheValueFound) {
    LoadReport report;
    report.names = nullptr;
    SongPtr song = load_module_bytes_reporting(GetParam().bytes(), &report);
    EXPECT_EQ(song, nullptr);
    EXPECT_STREQ(report.reason, GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusalReasons, testing::ValuesIn(refusal_cases),
                         [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST(RefusalReasons, SuccessLeavesNoReason) {
    LoadReport report;
    snprintf(report.reason, sizeof report.reason, "stale");
    report.names = nullptr;
    SongPtr song = load_module_bytes_reporting(module_with([](XmModuleDef&) {}), &report);
    ASSERT_NE(song, nullptr);
    EXPECT_STREQ(report.reason, "");
}

TEST(RefusalReasons, OpenFailureGivesTheSystemsReason) {
    install_disk_file_callbacks();
    LoadReport report;
    report.names = nullptr;
    EXPECT_EQ(load_song_reporting("/nonexistent/song.xm", &report), nullptr);
    EXPECT_STREQ(report.reason, "cannot open /nonexistent/song.xm: No such file or directory");
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define UNDER_SANITIZER 1
#endif
#endif

#ifndef UNDER_SANITIZER
// Virtual memory in use now, from /proc; 0 when it cannot be read.
size_t address_space_in_use() {
    FILE* statm = fopen("/proc/self/statm", "r");
    if (statm == nullptr) return 0;
    unsigned long pages = 0;
    int got = fscanf(statm, "%lu", &pages);
    fclose(statm);
    return got == 1 ? pages * 4096ul : 0;
}

// In a death-test child: holds the address space to 32 MiB above what is in use, loads, writes
// the reason and exits 0 when the load was refused.
void load_with_little_memory(const Bytes& bytes) {
    const size_t in_use = address_space_in_use();
    if (in_use == 0) _exit(3);
    rlimit limit;
    limit.rlim_cur = limit.rlim_max = in_use + (32u << 20);
    setrlimit(RLIMIT_AS, &limit);
    LoadReport report;
    report.names = nullptr;
    SongPtr song = load_module_bytes_reporting(bytes, &report);
    fprintf(stderr, "%s\n", report.reason);
    _exit(song == nullptr ? 0 : 2);
}
#endif

// A sample of 64 Mi frames needs 128 MiB once widened; with the address space held to 32 MiB
// above what is in use, that allocation fails and the load says so.
TEST(RefusalReasons, AllocationFailureSaysSo) {
#ifdef UNDER_SANITIZER
    GTEST_SKIP() << "sanitizers reserve address space; the limit would stop them, not the loader";
#else
    XmSampleDef big;
    big.length = 64u << 20;
    big.data.assign(big.length, 1);
    const Bytes bytes = module_with([&](XmModuleDef& m) { m.instruments = {with_samples(1), one_sample_instrument(big)}; });
    EXPECT_EXIT(load_with_little_memory(bytes), testing::ExitedWithCode(0),
                "out of memory for the 67108864 frames of instrument 2 sample 1");
#endif
}

TEST(ModuleNames, KeptWithoutControlBytesOrTrailingBlanks) {
    XmModuleDef m;
    m.title = "Night\tDrive   ";
    m.tracker = "FastTracker v2.00   ";
    XmInstrumentDef lead = with_samples(2);
    lead.name = "lead \x01synth";
    lead.samples[0].name = "saw 1";
    lead.samples[1].name = "a name of twenty-two!!";   // all 22 bytes used, no ending zero stored
    XmInstrumentDef empty;
    empty.name = "   ";
    m.instruments = {lead, empty};
    std::unique_ptr<ModuleNames> names(new ModuleNames());
    LoadReport report;
    report.names = names.get();
    SongPtr song = load_module_bytes_reporting(build_xm(m), &report);
    ASSERT_NE(song, nullptr);
    EXPECT_STREQ(names->title, "Night Drive");
    EXPECT_STREQ(names->tracker, "FastTracker v2.00");
    EXPECT_STREQ(names->instruments[0], "lead  synth");
    EXPECT_STREQ(names->samples[0][0], "saw 1");
    EXPECT_STREQ(names->samples[0][1], "a name of twenty-two!!");
    EXPECT_STREQ(names->instruments[1], "");
    // Reading the names moves through the file exactly as skipping them did.
    SongPtr plain = load_module_bytes(build_xm(m));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(song->instruments[0].samples[1]->length, plain->instruments[0].samples[1]->length);
    EXPECT_EQ(song->instruments[0].samples[1]->data[2], plain->instruments[0].samples[1]->data[2]);
}

}  // namespace
