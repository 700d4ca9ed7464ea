// The window icon is read from the .ico resource; any other or broken layout gives no picture.
#include <gtest/gtest.h>

#include <vector>

#include "platform/linux/icon_decoder.h"

namespace {

void put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// A 2 x 2 icon with 24-bit colour: bottom row blue, red; top row green, white (transparent).
std::vector<uint8_t> small_icon() {
    std::vector<uint8_t> b;
    put16(b, 0);
    put16(b, 1);
    put16(b, 1);
    b.insert(b.end(), {2, 2, 0, 0});
    put16(b, 1);
    put16(b, 24);
    put32(b, 40 + 8 * 2 + 4 * 2);  // header, two padded colour rows, two mask rows
    put32(b, 22);
    put32(b, 40);
    put32(b, 2);
    put32(b, 4);
    put16(b, 1);
    put16(b, 24);
    for (int i = 0; i < 6; i++) put32(b, 0);
    b.insert(b.end(), {255, 0, 0, 0, 0, 255, 0, 0});        // bottom row (BGR): blue, red, padding
    b.insert(b.end(), {0, 255, 0, 255, 255, 255, 0, 0});    // top row: green, white, padding
    b.insert(b.end(), {0x00, 0, 0, 0, 0x40, 0, 0, 0});      // mask: top-right pixel transparent
    return b;
}

TEST(IconDecoder, ReadsColoursBottomUpWithTheMask) {
    std::vector<uint8_t> bytes = small_icon();
    SDL_Surface* s = decode_icon(bytes.data(), bytes.size());
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->w, 2);
    ASSERT_EQ(s->h, 2);
    auto pixel = [&](int x, int y) {
        const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(pixel(0, 0), (std::vector<int>{0, 255, 0, 255}));
    EXPECT_EQ(pixel(1, 0), (std::vector<int>{255, 255, 255, 0}));
    EXPECT_EQ(pixel(0, 1), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(pixel(1, 1), (std::vector<int>{255, 0, 0, 255}));
    SDL_FreeSurface(s);
}

TEST(IconDecoder, EveryTruncationIsRefused) {
    std::vector<uint8_t> bytes = small_icon();
    for (size_t size = 0; size < bytes.size(); size++) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(size));
        EXPECT_EQ(decode_icon(cut.data(), cut.size()), nullptr) << size;
    }
}

TEST(IconDecoder, OtherLayoutsAreRefused) {
    struct Change {
        const char* what;
        size_t offset;
        uint8_t value;
    };
    const Change changes[] = {
        {"not an icon directory", 2, 2},   {"no images", 4, 0},
        {"offset past the end", 18, 200},  {"PNG image", 22, 0x89},
        {"8-bit colour", 36, 8},           {"compressed", 38, 1},
        {"odd doubled height", 30, 3},     {"zero width", 26, 0},
    };
    for (const Change& c : changes) {
        std::vector<uint8_t> bytes = small_icon();
        bytes[c.offset] = c.value;
        EXPECT_EQ(decode_icon(bytes.data(), bytes.size()), nullptr) << c.what;
    }
    EXPECT_EQ(decode_icon(nullptr, 100), nullptr);
}

}  // namespace
