// user32's icons (from PNG and DIB images, looked up in directories) and cursors.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/headless/driver.h"
#include "tests/platform/layer_test.h"
#include "platform/user32/user32.h"

namespace {

using namespace platform;

using layer_test::font;

// Adds nothing to LayerTest; it gives these tests their own suite name and serves as the base of
// the parameterised IconLookup suite.
class IconTest : public layer_test::LayerTest {};

// A 2 x 2 RGBA PNG: red, half-transparent green / blue, transparent.
const std::vector<BYTE> kPng = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49,
                                0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06,
                                0x00, 0x00, 0x00, 0x72, 0xB6, 0x0D, 0x24, 0x00, 0x00, 0x00, 0x15, 0x49, 0x44,
                                0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x08, 0x1B, 0x18,
                                0x80, 0x34, 0x90, 0x0D, 0x04, 0x00, 0x40, 0x58, 0x05, 0x7C, 0x5D, 0x44, 0xE4,
                                0x82, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

// A 2 x 2 icon image of 24 bits: colour rows and AND-mask rows bottom-up.
std::vector<BYTE> dibIcon() {
    // The buffer holds a 40-byte header, two colour rows of 8 bytes each (2 pixels × 3 bytes,
    // padded to a 4-byte boundary) and two mask rows of 4 bytes each (1 bit per pixel, padded to
    // 32 bits), which makes 64 bytes.
    std::vector<BYTE> bytes(40 + 2 * 8 + 2 * 4, 0);
    BITMAPINFOHEADER header{};
    header.biSize = 40;
    header.biWidth = 2;
    // An icon image gives twice its height, because the colour rows and the AND-mask rows are
    // stacked in one bitmap.
    header.biHeight = 4;
    header.biPlanes = 1;
    header.biBitCount = 24;
    std::memcpy(bytes.data(), &header, 40);
    BYTE* colour = bytes.data() + 40;
    // Bottom row (y = 1): white, white. Top row (y = 0): blue, red.
    const BYTE bottom[6] = {255, 255, 255, 255, 255, 255};
    // Pixels are stored blue, green, red, so the first pixel is blue and the second is red.
    const BYTE top[6] = {255, 0, 0, 0, 0, 255};
    std::memcpy(colour, bottom, 6);
    std::memcpy(colour + 8, top, 6);
    BYTE* mask = colour + 16;
    // The mask is read most-significant bit first, so 0x40 is the second pixel.
    mask[0] = 0x40;  // bottom row: the second pixel is transparent
    mask[4] = 0x00;
    return bytes;
}

// Reads an icon's colour bitmap as 32-bit pixels, top row first. If asked, it also unpacks the
// mask into one flag per pixel. It deletes both bitmaps, because GetIconInfo hands them to the
// caller.
std::vector<DWORD> iconPixels(HICON icon, int* width, std::vector<bool>* transparent = nullptr) {
    ICONINFO info{};
    EXPECT_TRUE(GetIconInfo(icon, &info));
    BITMAP bm{};
    GetObjectW(info.hbmColor, sizeof bm, &bm);
    *width = bm.bmWidth;
    std::vector<DWORD> pixels(static_cast<std::size_t>(bm.bmWidth * bm.bmHeight));
    // The byte count assumes the colour bitmap has 32 bits per pixel.
    GetBitmapBits(info.hbmColor, static_cast<LONG>(pixels.size() * 4), pixels.data());
    if (transparent) {
        BITMAP mask{};
        GetObjectW(info.hbmMask, sizeof mask, &mask);
        std::vector<BYTE> bits(static_cast<std::size_t>(mask.bmWidthBytes * mask.bmHeight));
        GetBitmapBits(info.hbmMask, static_cast<LONG>(bits.size()), bits.data());
        for (int y = 0; y < mask.bmHeight; ++y)
            for (int x = 0; x < mask.bmWidth; ++x)
                transparent->push_back((bits[static_cast<std::size_t>(y * mask.bmWidthBytes + x / 8)] >> (7 - x % 8)) &
                                       1);
    }
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return pixels;
}

TEST_F(IconTest, IconsFromPngImagesKeepTheirAlpha) {
    std::vector<BYTE> png = kPng;
    // 0x00030000 is the format version the call accepts; the damaged-image test shows that
    // 0x00010000 is refused. A width and height of 0 keep the image's own size.
    HICON icon = CreateIconFromResourceEx(png.data(), static_cast<DWORD>(png.size()), TRUE, 0x00030000, 0, 0, 0);
    ASSERT_NE(icon, nullptr);
    int width = 0;
    std::vector<bool> transparent;
    auto pixels = iconPixels(icon, &width, &transparent);
    EXPECT_EQ(width, 2);
    // The pixels are ARGB. The half-transparent green keeps alpha 0x80 but stays opaque in the
    // mask; only the pixel with zero alpha is masked.
    EXPECT_EQ(pixels, (std::vector<DWORD>{0xFFFF0000u, 0x8000FF00u, 0xFF0000FFu, 0x00000000u}));
    EXPECT_EQ(transparent, (std::vector<bool>{false, false, false, true}));
    EXPECT_TRUE(DestroyIcon(icon));
    // The handle is already gone, so a second destroy fails.
    EXPECT_FALSE(DestroyIcon(icon));
}

TEST_F(IconTest, IconsFromDibImagesTakeTransparencyFromTheMask) {
    std::vector<BYTE> dib = dibIcon();
    HICON icon = CreateIconFromResourceEx(dib.data(), static_cast<DWORD>(dib.size()), TRUE, 0x00030000, 0, 0, 0);
    ASSERT_NE(icon, nullptr);
    int width = 0;
    auto pixels = iconPixels(icon, &width);
    // The rows come out top-down. The opaque pixels get alpha 0xFF, and the masked pixel reads as
    // all zero.
    EXPECT_EQ(pixels, (std::vector<DWORD>{0xFF0000FFu, 0xFFFF0000u, 0xFFFFFFFFu, 0x00000000u}));

    // Scaled on request, and copies are independent of the original.
    HICON big = CreateIconFromResourceEx(dib.data(), static_cast<DWORD>(dib.size()), TRUE, 0x00030000, 4, 4, 0);
    iconPixels(big, &width);
    EXPECT_EQ(width, 4);
    // LR_COPYDELETEORG deletes the source icon once the copy is made.
    HICON copy = static_cast<HICON>(CopyImage(icon, IMAGE_ICON, 8, 8, LR_COPYDELETEORG));
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(DestroyIcon(icon));  // deleted by the copy
    iconPixels(copy, &width);
    EXPECT_EQ(width, 8);
}

TEST_F(IconTest, DamagedIconImagesAreRefused) {
    std::vector<BYTE> png = kPng;
    png[60] ^= 0xFF;  // inside the compressed data
    EXPECT_EQ(CreateIconFromResourceEx(png.data(), static_cast<DWORD>(png.size()), TRUE, 0x00030000, 0, 0, 0), nullptr);
    std::vector<BYTE> dib = dibIcon();
    // 30 bytes is shorter than the 40-byte header.
    EXPECT_EQ(CreateIconFromResourceEx(dib.data(), 30, TRUE, 0x00030000, 0, 0, 0), nullptr);  // cut short
    EXPECT_EQ(CreateIconFromResourceEx(dib.data(), static_cast<DWORD>(dib.size()), TRUE, 0x00010000, 0, 0, 0), nullptr);
}

TEST_F(IconTest, IconInfoRoundTripsThroughCreateIconIndirect) {
    std::vector<BYTE> png = kPng;
    HICON icon = CreateIconFromResourceEx(png.data(), static_cast<DWORD>(png.size()), TRUE, 0x00030000, 0, 0, 0);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    HICON again = CreateIconIndirect(&info);
    ASSERT_NE(again, nullptr);
    int width = 0;
    // The rebuilt icon must show the same pixels as the original.
    EXPECT_EQ(iconPixels(again, &width), iconPixels(icon, &width));
}

// An icon-group directory: 6-byte header and 14-byte entries.
std::vector<BYTE> directory(const std::vector<std::tuple<int, int, int>>& entries) {  // size, bits, id
    // Reserved word 0, type 1 for an icon group, then the entry count in one byte.
    std::vector<BYTE> out = {0, 0, 1, 0, static_cast<BYTE>(entries.size()), 0};
    for (auto [size, bits, id] : entries) {
        // The width and height fields are one byte each, so 256 is stored as 0.
        const BYTE side = static_cast<BYTE>(size == 256 ? 0 : size);
        // Width, height, colour count 0, reserved, planes 1, bit count, a 4-byte size of 0x10,
        // then a 2-byte id whose high byte is 0.
        const BYTE entry[14] = {
            side, side, 0, 0, 1, 0, static_cast<BYTE>(bits), 0, 0x10, 0, 0, 0, static_cast<BYTE>(id), 0};
        out.insert(out.end(), entry, entry + 14);
    }
    return out;
}

struct LookupCase {
    int width;
    int expectedId;
};

class IconLookup : public IconTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(IconLookup, ChoosesTheClosestSizeThenTheDeepestColour) {
    auto dir = directory({{16, 32, 1}, {32, 8, 2}, {32, 32, 3}, {48, 32, 4}, {256, 32, 5}});
    EXPECT_EQ(LookupIconIdFromDirectoryEx(dir.data(), TRUE, GetParam().width, GetParam().width, 0),
              GetParam().expectedId);
}

// Ties in distance go to the larger size: 24 is 8 from both 16 and 32 and picks 32, and 40 picks
// 48. Among the 32-pixel entries, 32 bits beats 8, so id 3 wins over id 2.
INSTANTIATE_TEST_SUITE_P(Sizes, IconLookup,
                         ::testing::Values(LookupCase{16, 1}, LookupCase{32, 3}, LookupCase{0, 3},  // 0: SM_CXICON
                                           LookupCase{40, 4}, LookupCase{24, 3}, LookupCase{256, 5},
                                           LookupCase{1000, 5}));

TEST_F(IconTest, LookupRefusesAWrongDirectory) {
    auto dir = directory({{16, 32, 1}});
    // FALSE asks for a cursor group, but the header says type 1.
    EXPECT_EQ(LookupIconIdFromDirectoryEx(dir.data(), FALSE, 16, 16, 0), 0);  // an icon group, not cursors
    // A nonzero reserved byte makes the directory invalid.
    dir[0] = 1;
    EXPECT_EQ(LookupIconIdFromDirectoryEx(dir.data(), TRUE, 16, 16, 0), 0);
}

TEST_F(IconTest, SystemCursorsAreSharedAndSurviveDestroy) {
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
    ASSERT_NE(arrow, nullptr);
    EXPECT_NE(arrow, hand);
    EXPECT_EQ(LoadCursorW(nullptr, IDC_ARROW), arrow);
    // Resource 1 is not a system cursor, so no handle comes back.
    EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(1)), nullptr);
    EXPECT_TRUE(DestroyCursor(arrow));
    // DestroyCursor reports success, yet the shared arrow stays usable. SetCursor returns null
    // here because no cursor was set before.
    EXPECT_EQ(SetCursor(arrow), nullptr);
    EXPECT_EQ(SetCursor(hand), arrow);
    EXPECT_EQ(headless::backend().cursor(), hand);
}

}  // namespace
