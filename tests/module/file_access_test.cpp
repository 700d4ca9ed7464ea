// Byte access through the callback table: the memory file over "XMFILE", the disk file, and
// the wrappers the loader calls. Every case runs on each backend it applies to.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "module/disk_file.h"
#include "module/file_callbacks.h"
#include "module/resource_file.h"
#include "module/xm_loader.h"
#include "platform/resource_table.h"

namespace {

enum class Op { Install, InstallWithout, TableInstalled, Open, OpenAnyName, Read, Seek, Tell, Close, NullWrappers, Missing };

struct Step {
    Op op;
    int32_t a = 0;       // count, offset or index of the null callback
    int32_t b = 0;       // seek origin
    int32_t expect = 0;  // result: bytes read, position after, or 1/0 for opened/installed
};

enum Where { MEMORY = 1, DISK = 2, BOTH = 3 };

struct AccessCase {
    const char* name;
    int32_t size;
    std::vector<Step> steps;
    Where where = BOTH;
};

uint8_t content_byte(int32_t i) { return static_cast<uint8_t>(i * 7 + 3); }

struct Backend {
    const char* name;
    Where kind;
    void* (*open)(const char*);
    void (*close)(void*);
    int32_t (*read)(void*, int32_t, void*);
    void (*seek)(void*, int32_t, uint8_t);
    int32_t (*tell)(void*);
};

const Backend backends[] = {
    {"memory", MEMORY, resfile_open, resfile_close, resfile_read, resfile_seek, resfile_tell},
    {"disk", DISK, disk_open, disk_close, disk_read, disk_seek, disk_tell},
};

void install(const Backend& be, int without) {
    set_file_callbacks(without == 0 ? nullptr : be.open, without == 1 ? nullptr : be.close,
                       without == 2 ? nullptr : be.read, without == 3 ? nullptr : be.seek,
                       without == 4 ? nullptr : be.tell);
}

const AccessCase access_cases[] = {
    {"ReadPastEndIsShort", 10,
     {{Op::Install}, {Op::Open, 0, 0, 1}, {Op::Read, 17, 0, 10}, {Op::Read, 17, 0, 0}, {Op::Tell, 0, 0, 10}}},
    {"ReadEndingOnTheEndIsTakenWhole", 10,
     {{Op::Install}, {Op::Open, 0, 0, 1}, {Op::Read, 4, 0, 4}, {Op::Read, 6, 0, 6}, {Op::Tell, 0, 0, 10}, {Op::Read, 1, 0, 0}}},
    {"SeekFromEndBy0LandsOnSize", 40,
     {{Op::Install}, {Op::Open, 0, 0, 1}, {Op::Seek, 0, SEEK_FROM_END, 40}, {Op::Read, 1, 0, 0}}},
    {"SeekFromStartBeyondSizeLandsOnEnd", 40,
     {{Op::Install}, {Op::Open, 0, 0, 1}, {Op::Seek, 100, SEEK_FROM_START, 40},
      {Op::Seek, 0x7FFFFFFF, SEEK_FROM_CURRENT, 40}}},
    {"SeekFromCurrentSkips", 40,
     {{Op::Install}, {Op::Open, 0, 0, 1}, {Op::Seek, 5, SEEK_FROM_START, 5}, {Op::Seek, 23, SEEK_FROM_CURRENT, 28},
      {Op::Read, 4, 0, 4}, {Op::Tell, 0, 0, 32}}},
    {"SeekWithUnknownOriginStays", 40,
     {{Op::Install}, {Op::Open, 0, 0, 1}, {Op::Seek, 7, SEEK_FROM_START, 7}, {Op::Seek, 3, 3, 7},
      {Op::Seek, 3, 255, 7}}},
    {"SeekBelowStartClampsTo0", 40,
     {{Op::Install}, {Op::Open, 0, 0, 1}, {Op::Seek, 5, SEEK_FROM_START, 5}, {Op::Seek, -9, SEEK_FROM_CURRENT, 0},
      {Op::Seek, -50, SEEK_FROM_END, 0}, {Op::Seek, -1, SEEK_FROM_START, 0},
      {Op::Seek, static_cast<int32_t>(0x80000000u), SEEK_FROM_CURRENT, 0}, {Op::Seek, -4, SEEK_FROM_END, 36},
      {Op::Read, 10, 0, 4}}},
    {"NegativeCountReadsNothing", 10,
     {{Op::Install}, {Op::Open, 0, 0, 1}, {Op::Read, -5, 0, 0}, {Op::Tell, 0, 0, 0}, {Op::Read, 3, 0, 3}}},
    {"EmptyFileReadsNothing", 0,
     {{Op::Install}, {Op::Open, 0, 0, 1}, {Op::Read, 4, 0, 0}, {Op::Seek, 0, SEEK_FROM_END, 0},
      {Op::Seek, 9, SEEK_FROM_START, 0}}},
    {"OneNullCallbackEmptiesTheWholeTable", 10,
     {{Op::Install}, {Op::TableInstalled, 0, 0, 1},
      {Op::InstallWithout, 0}, {Op::TableInstalled, 0, 0, 0}, {Op::Open, 0, 0, 0}, {Op::Install},
      {Op::InstallWithout, 1}, {Op::TableInstalled, 0, 0, 0}, {Op::Open, 0, 0, 0}, {Op::Install},
      {Op::InstallWithout, 2}, {Op::TableInstalled, 0, 0, 0}, {Op::Open, 0, 0, 0}, {Op::Install},
      {Op::InstallWithout, 3}, {Op::TableInstalled, 0, 0, 0}, {Op::Open, 0, 0, 0}, {Op::Install},
      {Op::InstallWithout, 4}, {Op::TableInstalled, 0, 0, 0}, {Op::Open, 0, 0, 0},
      {Op::Install}, {Op::TableInstalled, 0, 0, 1}, {Op::Open, 0, 0, 1}, {Op::Read, 2, 0, 2}}},
    {"NullFileWrappersDoNothing", 10, {{Op::NullWrappers}, {Op::Install}, {Op::NullWrappers}}},
    {"AnyNameOpensXMFILE", 10, {{Op::Install}, {Op::OpenAnyName, 0, 0, 1}, {Op::Read, 3, 0, 3}}, MEMORY},
    {"MissingResourceIsAnEmptyFile", 10,
     {{Op::Missing}, {Op::Install}, {Op::Open, 0, 0, 1}, {Op::Read, 4, 0, 0}, {Op::Tell, 0, 0, 0}}, MEMORY},
    {"MissingDiskFileDoesNotOpen", 10, {{Op::Missing}, {Op::Install}, {Op::Open, 0, 0, 0}}, DISK},
};

void PrintTo(const AccessCase& c, std::ostream* os) { *os << c.name; }

class FileAccess : public testing::TestWithParam<AccessCase> {
protected:
    void TearDown() override {
        set_file_callbacks(nullptr, nullptr, nullptr, nullptr, nullptr);
        platform_set_test_resource("XM", "XMFILE", nullptr, 0);
        if (!path_.empty()) remove(path_.c_str());
    }

    void run(const Backend& be, const AccessCase& c) {
        SCOPED_TRACE(be.name);
        content_.resize(static_cast<size_t>(c.size));
        for (int32_t i = 0; i < c.size; i++) content_[static_cast<size_t>(i)] = content_byte(i);
        static const uint8_t nothing = 0;
        platform_set_test_resource("XM", "XMFILE", content_.empty() ? &nothing : content_.data(), content_.size());
        path_ = testing::TempDir() + "file_access_" + c.name + ".bin";
        FILE* out = fopen(path_.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        if (!content_.empty()) fwrite(content_.data(), 1, content_.size(), out);
        fclose(out);

        ModuleFile* file = nullptr;
        int index = 0;
        for (const Step& s : c.steps) {
            SCOPED_TRACE("step " + std::to_string(index++));
            switch (s.op) {
                case Op::Install: install(be, -1); break;
                case Op::InstallWithout: install(be, s.a); break;
                case Op::TableInstalled: EXPECT_EQ(file_callbacks_installed(), s.expect != 0); break;
                case Op::Open:
                case Op::OpenAnyName:
                    module_close(file);
                    file = module_open(s.op == Op::OpenAnyName ? "SOMETHING_ELSE" : path_.c_str());
                    EXPECT_EQ(file != nullptr, s.expect != 0);
                    break;
                case Op::Read: read_and_compare(file, s); break;
                case Op::Seek:
                    module_seek(file, s.a, static_cast<uint8_t>(s.b));
                    EXPECT_EQ(module_tell(file), s.expect);
                    break;
                case Op::Tell: EXPECT_EQ(module_tell(file), s.expect); break;
                case Op::Close:
                    module_close(file);
                    file = nullptr;
                    break;
                case Op::NullWrappers: {
                    uint8_t buffer[4] = {0xEE, 0xEE, 0xEE, 0xEE};
                    EXPECT_EQ(module_read(buffer, 4, nullptr), 0);
                    EXPECT_EQ(buffer[0], 0xEE);
                    EXPECT_EQ(module_tell(nullptr), 0);
                    module_seek(nullptr, 3, SEEK_FROM_START);
                    module_close(nullptr);
                    break;
                }
                case Op::Missing:
                    platform_set_test_resource("XM", "XMFILE", nullptr, 1);
                    remove(path_.c_str());
                    break;
            }
        }
        module_close(file);
    }

    void read_and_compare(ModuleFile* file, const Step& s) {
        int32_t before = module_tell(file);
        std::vector<uint8_t> buffer(static_cast<size_t>(s.a > 0 ? s.a : 0) + 8, 0xEE);
        int32_t got = module_read(buffer.data(), s.a, file);
        ASSERT_EQ(got, s.expect);
        for (int32_t i = 0; i < got; i++) EXPECT_EQ(buffer[static_cast<size_t>(i)], content_byte(before + i)) << i;
        // A short read leaves the rest of the destination untouched.
        for (size_t i = static_cast<size_t>(got); i < buffer.size(); i++) EXPECT_EQ(buffer[i], 0xEE) << i;
        EXPECT_EQ(module_tell(file), before + got);
    }

    std::vector<uint8_t> content_;
    std::string path_;
};

TEST_P(FileAccess, EveryBackendFollowsTheSteps) {
    const AccessCase& c = GetParam();
    for (const Backend& be : backends) {
        if ((c.where & be.kind) == 0) continue;
        run(be, c);
        TearDown();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FileAccess, testing::ValuesIn(access_cases),
                         [](const testing::TestParamInfo<AccessCase>& info) { return std::string(info.param.name); });

TEST(LoadSong, FailsCleanlyWithoutAModule) {
    set_file_callbacks(nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(load_song("XMFILE"), nullptr);   // no table installed
    install_disk_file_callbacks();
    EXPECT_EQ(load_song("/nonexistent/dir/song.xm"), nullptr);
    EXPECT_EQ(load_song(testing::TempDir().c_str()), nullptr);   // a folder reads as nothing
    set_file_callbacks(nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(free_song(nullptr));
}

TEST(DiskFileReadable, SaysWhyAFileCannotBeRead) {
    char why[256];
    EXPECT_FALSE(disk_file_readable("/nonexistent/dir/song.xm", why, sizeof why));
    EXPECT_STRNE(why, "");
    why[0] = '\0';
    EXPECT_FALSE(disk_file_readable(testing::TempDir().c_str(), why, sizeof why));   // a folder
    EXPECT_STRNE(why, "");
    EXPECT_FALSE(disk_file_readable("", why, sizeof why));
    std::string path = testing::TempDir() + "readable.bin";
    FILE* out = fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    fclose(out);
    EXPECT_TRUE(disk_file_readable(path.c_str(), why, sizeof why));
    EXPECT_STREQ(why, "");
    remove(path.c_str());
}

}  // namespace
