// The resource files are built into the executable byte for byte and found by name and type.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace {

// Reads the whole file as raw bytes. A file that can't be opened gives an empty vector, which the
// test below refuses before comparing anything.
std::vector<unsigned char> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Looks the resource up in the running executable itself, since GetModuleHandleA(nullptr) names
// the process's own module. It copies exactly SizeofResource bytes. A name or type that isn't
// found gives an empty vector.
std::vector<unsigned char> resourceBytes(const char* name, const char* type) {
    HMODULE self = GetModuleHandleA(nullptr);
    HRSRC found = FindResourceA(self, name, type);
    if (found == nullptr) return {};
    const unsigned char* data = static_cast<const unsigned char*>(LockResource(LoadResource(self, found)));
    return std::vector<unsigned char>(data, data + SizeofResource(self, found));
}

TEST(EmbeddedResources, EveryFileIsThereByteForByte) {
    struct Entry {
        const char* name;
        const char* type;
        std::string file;
    };
    const std::string dir = TEXTRO_RESOURCE_DIR;
    const Entry entries[] = {
        {"DATA_BACK", "TGA", dir + "/DATA_BACK.tga"}, {"DATA_FONT", "TGA", dir + "/DATA_FONT.tga"},
        {"DATA_LOGO", "TGA", dir + "/DATA_LOGO.tga"}, {"DATA_1", "TGA", dir + "/DATA_1.tga"},
        {"DATA_2", "TGA", dir + "/DATA_2.tga"},       {"DATA_3", "TGA", dir + "/DATA_3.tga"},
        {"XMFILE", "XM", TEXTRO_SONG_FILE},           {"test_icon", "ICON", dir + "/test_icon.ico"},
    };
    for (const Entry& e : entries) {
        std::vector<unsigned char> expected = fileBytes(e.file);
        // Without this check, a missing file (empty) and a missing resource (also empty) would
        // compare equal, and the test would pass.
        ASSERT_FALSE(expected.empty()) << e.file;
        EXPECT_EQ(resourceBytes(e.name, e.type), expected) << e.name;
    }
}

TEST(EmbeddedResources, NamesAndTypesMustBothMatch) {
    EXPECT_FALSE(resourceBytes("data_back", "tga").empty()) << "names compare without regard to case";
    // A resource is found only when both name and type match. A right name with a wrong type finds
    // nothing, and so does a right type with a wrong name.
    EXPECT_TRUE(resourceBytes("DATA_BACK", "XM").empty());
    EXPECT_TRUE(resourceBytes("XMFILE", "TGA").empty());
    EXPECT_TRUE(resourceBytes("DATA_4", "TGA").empty());
}

}  // namespace
