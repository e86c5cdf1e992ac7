// DrawTextW over the headless backend's text model.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/headless/driver.h"
#include "platform/user32/user32.h"

namespace {

using namespace platform;

class DrawTextTest : public ::testing::Test {
protected:
    void SetUp() override { headless::reset(); }
    void TearDown() override { headless::reset(); }

    static HFONT font(LONG height, LONG weight = FW_NORMAL) {
        LOGFONTW log{};
        log.lfHeight = height;
        log.lfWeight = weight;
        return CreateFontIndirectW(&log);
    }
};

struct MeasureCase {
    const char* name;
    std::u16string text;
    LONG fontHeight;
    UINT format;
    int boxWidth;
    int width;
    int height;
    friend std::ostream& operator<<(std::ostream& os, const MeasureCase& c) { return os << c.name; }
};

class DrawTextMeasure : public DrawTextTest, public ::testing::WithParamInterface<MeasureCase> {};

TEST_P(DrawTextMeasure, CalcRectFollowsTheTextModel) {
    const MeasureCase& c = GetParam();
    HDC dc = GetDC(nullptr);
    SelectObject(dc, font(c.fontHeight));
    RECT r{10, 20, 10 + c.boxWidth, 20};
    const int height = DrawTextW(dc, c.text.c_str(), -1, &r, DT_CALCRECT | c.format);
    EXPECT_EQ(r.right - r.left, c.width);
    EXPECT_EQ(r.bottom - r.top, c.height);
    EXPECT_EQ(height, c.height);
    EXPECT_EQ(r.left, 10);
    ReleaseDC(nullptr, dc);
}

INSTANTIATE_TEST_SUITE_P(
    Model, DrawTextMeasure,
    ::testing::Values(MeasureCase{"OneLine", u"Hello", -12, 0, 0, 30, 16},
                      MeasureCase{"Lines", u"a\nbb\r\nccc", -12, 0, 0, 18, 48},
                      MeasureCase{"SingleLineJoins", u"a\nbb", -12, DT_SINGLELINE, 0, 18, 16},
                      MeasureCase{"PrefixHidden", u"&File && more", -12, 0, 0, 11 * 6, 16},
                      MeasureCase{"NoPrefix", u"&File", -12, DT_NOPREFIX, 0, 30, 16},
                      MeasureCase{"WordBreak", u"one two three", -12, DT_WORDBREAK, 50, 42, 32},
                      MeasureCase{"WordBreakKeepsIndent", u"  one two", -12, DT_WORDBREAK, 50, 30, 32},
                      MeasureCase{"Wide", u"\u5199\u771F", -16, 0, 0, 32, 22},
                      MeasureCase{"Empty", u"", -12, 0, 0, 0, 16}, MeasureCase{"CellHeight", u"ab", 16, 0, 0, 12, 16}),
    [](const ::testing::TestParamInfo<MeasureCase>& info) { return std::string(info.param.name); });

TEST_F(DrawTextTest, BoldTextIsOnePixelWiderPerCharacter) {
    HDC dc = GetDC(nullptr);
    SelectObject(dc, font(-12, FW_BOLD));
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32W(dc, u"Hello", 5, &size));
    EXPECT_EQ(size.cx, 35);
    EXPECT_EQ(size.cy, 16);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 1920);
    ReleaseDC(nullptr, dc);
}

}  // namespace
