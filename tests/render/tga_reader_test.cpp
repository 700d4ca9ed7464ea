// The TGA layout the intro accepts: which files are refused and how the pixels come out.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "render/tga_reader.h"
#include "tests/render/tga_fixture.h"

namespace {

// `make` builds the file bytes when the case runs; `accepted` is the result readTga must return
// for them.
struct TgaCase {
    const char* name;
    std::function<std::vector<uint8_t>()> make;
    bool accepted;
};

// Takes the bytes by value, so each case changes its own copy.
std::vector<uint8_t> withByte(std::vector<uint8_t> bytes, size_t index, uint8_t value) {
    bytes[index] = value;
    return bytes;
}

// Drops the last `missing` bytes, which must not be more than the vector holds.
std::vector<uint8_t> truncated(std::vector<uint8_t> bytes, size_t missing) {
    bytes.resize(bytes.size() - missing);
    return bytes;
}

// Byte 2 is the image type, byte 7 the colour map entry size, byte 9 part of the x origin and byte
// 16 the depth. makeTga(1, 1, 24) is 18 header bytes plus 3 pixel bytes, so cutting 3 bytes leaves
// a bare header and cutting 4 leaves a cut header. The last case claims 65281 x 65281 pixels at 4
// bytes each in a 22-byte file.
const TgaCase CASES[] = {
    {"accepted_24_bit", [] { return makeTga(3, 2, 24); }, true},
    {"accepted_32_bit", [] { return makeTga(2, 2, 32); }, true},
    {"colour_map_entry_size_0", [] { return withByte(makeTga(2, 2, 24), 7, 0); }, false},
    {"image_type_rle", [] { return withByte(makeTga(2, 2, 24), 2, 10); }, false},
    {"image_type_colour_mapped", [] { return withByte(makeTga(2, 2, 24), 2, 1); }, false},
    {"id_length_not_0", [] { return withByte(makeTga(2, 2, 24), 0, 1); }, false},
    {"x_origin_not_0", [] { return withByte(makeTga(2, 2, 24), 9, 1); }, false},
    {"zero_width", [] { return makeTga(0, 2, 24); }, false},
    {"zero_height", [] { return makeTga(2, 0, 24); }, false},
    {"depth_16", [] { return withByte(makeTga(2, 2, 24), 16, 16); }, false},
    {"depth_8", [] { return withByte(makeTga(2, 2, 24), 16, 8); }, false},
    {"pixels_one_byte_short", [] { return truncated(makeTga(3, 2, 24), 1); }, false},
    {"header_only", [] { return truncated(makeTga(1, 1, 24), 3); }, false},
    {"header_cut", [] { return truncated(makeTga(1, 1, 24), 4); }, false},
    {"empty", [] { return std::vector<uint8_t>(); }, false},
    {"trailing_bytes_ignored", [] { auto b = makeTga(2, 1, 24); b.push_back(9); return b; }, true},
    {"huge_size_claimed_by_short_file", [] { return withByte(withByte(makeTga(1, 1, 32), 13, 0xFF), 15, 0xFF); }, false},
};

class TgaReaderTest : public ::testing::TestWithParam<TgaCase> {};

TEST_P(TgaReaderTest, AcceptsOnlyTheLayoutTheIntroReads) {
    const TgaCase& c = GetParam();
    std::vector<uint8_t> bytes = c.make();
    // This stands for a buffer from an earlier load: a refused file must leave it in place.
    uint8_t* earlier = new uint8_t[1];   // a buffer from an earlier load: replaced only on success
    Texture texture{earlier, 0, 0, 0, 0};
    bool ok = readTga(bytes.data(), bytes.size(), texture);
    EXPECT_EQ(ok, c.accepted);
    if (!ok) {
        EXPECT_EQ(texture.pixels, earlier) << "a refused file must leave the buffer alone";
        delete[] earlier;
        return;
    }
    // Width and height are little-endian 16-bit values at bytes 12 to 15.
    EXPECT_EQ(texture.width, bytes[12] + 256u * bytes[13]);
    EXPECT_EQ(texture.height, bytes[14] + 256u * bytes[15]);
    EXPECT_EQ(texture.bitsPerPixel, bytes[16]);
    delete[] texture.pixels;
}

// Each case is named by its `name` field, so a failure names the layout that broke.
INSTANTIATE_TEST_SUITE_P(Cases, TgaReaderTest, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<TgaCase>& info) { return std::string(info.param.name); });

// A texture with no buffer and no size, for the tests that check what readTga writes.
Texture emptyTexture() { return Texture{nullptr, 0, 0, 0, 0}; }

TEST(TgaReader, StoresPixelsRedFirstInTheFileRowOrder) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;      // header and pixels as stored (blue first)
        uint32_t bitsPerPixel;
        std::vector<uint8_t> expected;   // pixels as kept (red first)
    };
    // In the 24-bit case, 1 x 2 pixels stored as 10, 20, 30 and 40, 50, 60 come out as 30, 20, 10
    // and 60, 50, 40. The 32-bit case keeps alpha as the fourth byte.
    const Case cases[] = {
        {"24-bit pixels swap blue and red",
         {0, 0, 2, 0, 0, 0, 0, 24, 0, 0, 0, 0, 2, 0, 1, 0, 24, 0, 10, 20, 30, 40, 50, 60}, 24,
         {30, 20, 10, 60, 50, 40}},
        {"32-bit pixels swap and keep alpha in place",
         {0, 0, 2, 0, 0, 0, 0, 24, 0, 0, 0, 0, 2, 0, 1, 0, 32, 8, 1, 2, 3, 200, 5, 6, 7, 100}, 32,
         {3, 2, 1, 200, 7, 6, 5, 100}},
        // Two rows of one pixel; with the top-left origin bit set the first stored row stays first.
        {"the origin bit does not flip rows",
         {0, 0, 2, 0, 0, 0, 0, 24, 0, 0, 0, 0, 1, 0, 2, 0, 24, 0x20, 1, 2, 3, 4, 5, 6}, 24,
         {3, 2, 1, 6, 5, 4}},
    };
    for (const Case& c : cases) {
        Texture t = emptyTexture();
        ASSERT_TRUE(readTga(c.bytes.data(), c.bytes.size(), t)) << c.what;
        EXPECT_EQ(t.bitsPerPixel, c.bitsPerPixel) << c.what;
        EXPECT_EQ(std::vector<uint8_t>(t.pixels, t.pixels + c.expected.size()), c.expected) << c.what;
        delete[] t.pixels;
    }
}

// A zero width is refused, yet the height read from the header is still stored and no pixel buffer
// is set.
TEST(TgaReader, SizeIsRecordedBeforeItIsRefused) {
    Texture t = emptyTexture();
    std::vector<uint8_t> bytes = makeTga(0, 7, 24);
    EXPECT_FALSE(readTga(bytes.data(), bytes.size(), t));
    EXPECT_EQ(t.width, 0u);
    EXPECT_EQ(t.height, 7u);
    EXPECT_EQ(t.pixels, nullptr);
}

}  // namespace
