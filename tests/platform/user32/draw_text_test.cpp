// DrawTextW over the headless backend's text model.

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

// DrawTextTest adds nothing to LayerTest. It gives the DrawTextW cases their own suite name.
class DrawTextTest : public layer_test::LayerTest {};

// A DrawTextW measurement case. The box starts boxWidth wide and zero high at (10, 20). width and
// height are the size DT_CALCRECT must leave, and height is also the return value it must give.
struct MeasureCase {
    const char* name;
    std::u16string text;
    LONG fontHeight;
    UINT format;
    int boxWidth;
    int width;
    int height;
    // Printing only the name keeps gtest failure messages readable.
    friend std::ostream& operator<<(std::ostream& os, const MeasureCase& c) { return os << c.name; }
};

class DrawTextMeasure : public DrawTextTest, public ::testing::WithParamInterface<MeasureCase> {};

TEST_P(DrawTextMeasure, CalcRectFollowsTheTextModel) {
    const MeasureCase& c = GetParam();
    HDC dc = GetDC(nullptr);
    SelectObject(dc, font(c.fontHeight));
    // The box has zero height, so every pixel of height in the result comes from DT_CALCRECT.
    RECT r{10, 20, 10 + c.boxWidth, 20};
    // A count of -1 makes DrawTextW measure up to the terminating null.
    const int height = DrawTextW(dc, c.text.c_str(), -1, &r, DT_CALCRECT | c.format);
    EXPECT_EQ(r.right - r.left, c.width);
    EXPECT_EQ(r.bottom - r.top, c.height);
    EXPECT_EQ(height, c.height);
    // Measuring grows the box to the right and down. The left edge stays where it was.
    EXPECT_EQ(r.left, 10);
    ReleaseDC(nullptr, dc);
}

INSTANTIATE_TEST_SUITE_P(
    Model, DrawTextMeasure,
    ::testing::Values(
        MeasureCase{"OneLine", u"Hello", -12, 0, 0, 30, 16}, MeasureCase{"Lines", u"a\nbb\r\nccc", -12, 0, 0, 18, 48},
        MeasureCase{"SingleLineJoins", u"a\nbb", -12, DT_SINGLELINE, 0, 18, 16},
        MeasureCase{"PrefixHidden", u"&File && more", -12, 0, 0, 11 * 6, 16},
        MeasureCase{"NoPrefix", u"&File", -12, DT_NOPREFIX, 0, 30, 16},
        MeasureCase{"WordBreak", u"one two three", -12, DT_WORDBREAK, 50, 42, 32},
        MeasureCase{"WordBreakKeepsIndent", u"  one two", -12, DT_WORDBREAK, 50, 30, 32},
        // A word wider than the box stands alone, or, as an
        // edit control shows it, is broken between characters.
        MeasureCase{"LongWordStandsAlone", u"ab abcdefghij", -12, DT_WORDBREAK, 30, 60, 32},
        MeasureCase{"EditControlBreaksLongWords", u"ab abcdefghijk", -12, DT_WORDBREAK | DT_EDITCONTROL, 30, 30, 64},
        MeasureCase{"EditControlKeepsSurrogatePairs", u"🎨🎨", -12, DT_WORDBREAK | DT_EDITCONTROL, 5, 12, 32},
        MeasureCase{"Wide", u"\u5199\u771F", -16, 0, 0, 32, 22}, MeasureCase{"Empty", u"", -12, 0, 0, 0, 16},
        MeasureCase{"CellHeight", u"ab", 16, 0, 0, 12, 16}),
    [](const ::testing::TestParamInfo<MeasureCase>& info) { return std::string(info.param.name); });

// As on Windows, text shows only inside DrawTextW's rectangle: lines wholly
// outside it are not drawn, and the others are drawn clipped to it (a line
// wider than the rectangle shows as much as fits); DT_NOCLIP lets it all show.
TEST_F(DrawTextTest, TextShowsOnlyInsideItsRectangleUnlessNoClip) {
    HWND window =
        CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    HDC dc = GetDC(window);
    SelectObject(dc, font(-12));
    // Each pass draws the same three lines into the same box, once clipped and once with
    // DT_NOCLIP.
    for (const UINT format : {0u, static_cast<UINT>(DT_NOCLIP)}) {
        SCOPED_TRACE(format);
        // Records from the previous pass are dropped so that each pass counts only its own text.
        headless::backend().clearDrawings();
        RECT box{10, 10, 40, 26};  // one line high, five characters wide
        DrawTextW(dc, u"one line\ntwo\nthree", -1, &box, format);
        std::vector<headless::DrawRecord> texts;
        for (const auto& record : headless::backend().drawings())
            if (record.kind == headless::DrawRecord::Kind::text) texts.push_back(record);
        // The box is 16 pixels high, exactly one line. Clipped, only "one line" is drawn;
        // unclipped, all three lines are drawn.
        ASSERT_EQ(texts.size(), format == DT_NOCLIP ? 3u : 1u);
        EXPECT_EQ(texts[0].text, u"one line");
        EXPECT_EQ(texts[0].clipped, format != DT_NOCLIP);
        if (format != DT_NOCLIP) {
            // The clip is the DrawTextW box itself: left 10, right 40, bottom 26.
            EXPECT_EQ(texts[0].clip.left, 10);
            EXPECT_EQ(texts[0].clip.right, 40);
            EXPECT_EQ(texts[0].clip.bottom, 26);
        }
    }
    ReleaseDC(window, dc);
    DestroyWindow(window);
}

TEST_F(DrawTextTest, BoldTextIsOnePixelWiderPerCharacter) {
    HDC dc = GetDC(nullptr);
    SelectObject(dc, font(-12, FW_BOLD));
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32W(dc, u"Hello", 5, &size));
    // Five characters at 6 pixels each plus one pixel each for bold: 5 x 7 = 35. The line height
    // stays 16.
    EXPECT_EQ(size.cx, 35);
    EXPECT_EQ(size.cy, 16);
    // The headless screen reports 96 dots per inch and 1920 pixels across.
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 1920);
    ReleaseDC(nullptr, dc);
}

}  // namespace
