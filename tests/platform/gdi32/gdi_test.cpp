// gdi32: fonts and stock objects, device capabilities, bitmaps and BitBlt.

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

// Adds nothing to LayerTest; it only groups the gdi32 tests.
class GdiTest : public layer_test::LayerTest {};

// With a null buffer, GetObjectW returns the size needed. For a LOGFONTW that is 92 bytes: 5 LONGs
// (20) plus 8 BYTEs (8) plus 32 WCHARs (64).
TEST_F(GdiTest, StockGuiFontAndMessageFont) {
    HGDIOBJ gui = GetStockObject(DEFAULT_GUI_FONT);
    ASSERT_NE(gui, nullptr);
    EXPECT_EQ(GetObjectType(gui), OBJ_FONT);
    EXPECT_EQ(GetObjectW(gui, 0, nullptr), static_cast<int>(sizeof(LOGFONTW)));
    LOGFONTW log{};
    EXPECT_EQ(GetObjectW(gui, sizeof log, &log), 92);
    EXPECT_EQ(log.lfHeight, -11);
    EXPECT_TRUE(DeleteObject(gui));  // stock objects stay
    EXPECT_EQ(GetObjectType(gui), OBJ_FONT);

    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 0, &metrics, 0));
    EXPECT_EQ(metrics.lfMessageFont.lfHeight, -12);
    EXPECT_EQ(std::u16string(metrics.lfMessageFont.lfFaceName), u"Segoe UI");
    // A cbSize that is not the structure's size makes the call fail.
    metrics.cbSize = 100;
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 0, &metrics, 0));
}

// Both structures are zero-initialised, so memcmp compares the whole structure, face-name padding
// included. A second delete fails, and the object's type reads back as 0 afterwards.
TEST_F(GdiTest, CreatedFontsKeepTheirParametersUntilDeleted) {
    LOGFONTW in{};
    in.lfHeight = -16;
    in.lfWeight = FW_BOLD;
    in.lfUnderline = 1;
    std::u16string face = u"Segoe UI";
    std::copy(face.begin(), face.end(), in.lfFaceName);
    HFONT handle = CreateFontIndirectW(&in);
    LOGFONTW out{};
    ASSERT_EQ(GetObjectW(handle, sizeof out, &out), 92);
    EXPECT_EQ(std::memcmp(&in, &out, sizeof in), 0);
    EXPECT_TRUE(DeleteObject(handle));
    EXPECT_FALSE(DeleteObject(handle));
    EXPECT_EQ(GetObjectType(handle), 0u);
    LOGBRUSH brush{BS_SOLID, RGB(1, 2, 3), 0};
    HBRUSH b = CreateBrushIndirect(&brush);
    EXPECT_EQ(GetObjectType(b), OBJ_BRUSH);
}

// The source is 4 by 3 and top-down, so pixel i in memory is row i / 4, column i % 4, with a value
// of 0xFF000000 | i. The destination is bottom-up, so its stored row 0 is image row 2 (pixels 8 to
// 11), and stored row 2 is image row 0, whose column 3 holds 3.
TEST_F(GdiTest, BitBltCopiesBetweenDibSections) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 4;
    info.bmiHeader.biHeight = -3;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP source = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(source, nullptr);
    auto* pixels = static_cast<DWORD*>(bits);
    for (int i = 0; i < 12; ++i) pixels[i] = 0xFF000000u | static_cast<DWORD>(i);
    void* destBits = nullptr;
    info.bmiHeader.biHeight = 3;  // bottom-up
    HBITMAP dest = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &destBits, nullptr, 0);

    HDC from = CreateCompatibleDC(nullptr);
    HDC to = CreateCompatibleDC(nullptr);
    HGDIOBJ oldFrom = SelectObject(from, source);
    HGDIOBJ oldTo = SelectObject(to, dest);
    // A bitmap already selected into one DC cannot be selected into a second one, so the call
    // returns null.
    EXPECT_EQ(SelectObject(CreateCompatibleDC(nullptr), source), nullptr);  // in one DC at a time
    EXPECT_FALSE(DeleteObject(source));                                     // selected: kept
    ASSERT_TRUE(BitBlt(to, 0, 0, 4, 3, from, 0, 0, SRCCOPY));
    auto* out = static_cast<DWORD*>(destBits);
    EXPECT_EQ(out[0], 0xFF000008u);  // bottom-up: the first stored row is the last one
    EXPECT_EQ(out[8 + 3], 0xFF000003u);
    SelectObject(from, oldFrom);
    SelectObject(to, oldTo);
    DeleteDC(from);
    DeleteDC(to);
    EXPECT_TRUE(DeleteObject(source));

    DIBSECTION section{};
    // A buffer the size of DIBSECTION gets the full section: the bits pointer is the one
    // CreateDIBSection returned, and biHeight keeps the positive, bottom-up height.
    EXPECT_EQ(GetObjectW(dest, sizeof section, &section), static_cast<int>(sizeof section));
    EXPECT_EQ(section.dsBm.bmBits, destBits);
    EXPECT_EQ(section.dsBmih.biHeight, 3);
}

// A bitmap compatible with the screen DC has 32 bits per pixel. One compatible with a new memory
// DC takes that DC's monochrome depth.
TEST_F(GdiTest, CompatibleBitmapsTakeTheDepthOfTheirDc) {
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAP info{};
    GetObjectW(CreateCompatibleBitmap(screen, 8, 8), sizeof info, &info);
    EXPECT_EQ(info.bmBitsPixel, 32);
    GetObjectW(CreateCompatibleBitmap(memory, 8, 8), sizeof info, &info);
    EXPECT_EQ(info.bmBitsPixel, 1);  // a new memory DC holds a monochrome bitmap

    HBITMAP bitmap = CreateBitmap(2, 2, 1, 32, nullptr);
    const DWORD values[4] = {1, 2, 3, 4};
    // 2 by 2 pixels at 32 bits each makes 16 bytes, both set and read back.
    EXPECT_EQ(SetBitmapBits(bitmap, sizeof values, values), 16);
    DWORD back[4] = {};
    EXPECT_EQ(GetBitmapBits(bitmap, sizeof back, back), 16);
    EXPECT_EQ(back[3], 4u);
    ReleaseDC(nullptr, screen);
}

}  // namespace
