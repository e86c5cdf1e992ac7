// The edges of child windows (WS_EX_CLIENTEDGE, WS_EX_STATICEDGE,
// WS_BORDER), drawn by user32 in the parent's client area as Windows draws
// them, and drawn again wherever the parent paints over them.

#include "tests/platform/layer_test.h"

#include "platform/headless/headless_backend.h"

namespace layer_test {
namespace {

using namespace platform;
using headless::DrawRecord;

struct Fill {
    RECT rect;
    COLORREF color;
    friend bool operator==(const Fill& a, const Fill& b) {
        return a.rect.left == b.rect.left && a.rect.top == b.rect.top && a.rect.right == b.rect.right &&
               a.rect.bottom == b.rect.bottom && a.color == b.color;
    }
    friend std::ostream& operator<<(std::ostream& out, const Fill& f) {
        return out << '(' << f.rect.left << ',' << f.rect.top << ',' << f.rect.right << ',' << f.rect.bottom << " #"
                   << std::hex << f.color << std::dec << ')';
    }
};

// The fills on `window` after its last background erase (a fill of its
// whole client area), in order.
std::vector<Fill> fillsAfterErase(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    std::vector<Fill> fills;
    for (const DrawRecord& d : headless::backend().drawings()) {
        if (d.window != window || d.kind != DrawRecord::Kind::fill) continue;
        if (d.rect.left == 0 && d.rect.top == 0 && d.rect.right == client.right && d.rect.bottom == client.bottom)
            fills.clear();
        else
            fills.push_back(Fill{d.rect, d.color});
    }
    return fills;
}

struct EdgeCase {
    const char* name;
    DWORD style;
    DWORD exStyle;
    std::vector<Fill> fills;  // of a child at (20, 30), 100 x 50
};

const COLORREF shadow = RGB(160, 160, 160), highlight = RGB(255, 255, 255), darkShadow = RGB(105, 105, 105),
               light = RGB(227, 227, 227), frame = RGB(100, 100, 100);

const EdgeCase kEdges[] = {
    // Sunken, 2 pixels: shadow over dark shadow above and left, highlight
    // over light below and right; the bottom and right lines take the corners.
    {"ClientEdge",
     0,
     WS_EX_CLIENTEDGE,
     {{{20, 30, 120, 31}, shadow},
      {{20, 30, 21, 80}, shadow},
      {{20, 79, 120, 80}, highlight},
      {{119, 30, 120, 80}, highlight},
      {{21, 31, 119, 32}, darkShadow},
      {{21, 31, 22, 79}, darkShadow},
      {{21, 78, 119, 79}, light},
      {{118, 31, 119, 79}, light}}},
    {"StaticEdge",
     0,
     WS_EX_STATICEDGE,
     {{{20, 30, 120, 31}, shadow},
      {{20, 30, 21, 80}, shadow},
      {{20, 79, 120, 80}, highlight},
      {{119, 30, 120, 80}, highlight}}},
    {"Border",
     WS_BORDER,
     0,
     {{{20, 30, 120, 31}, frame}, {{20, 79, 120, 80}, frame}, {{20, 30, 21, 80}, frame}, {{119, 30, 120, 80}, frame}}},
    {"None", 0, 0, {}},
};

class EdgeTest : public LayerTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(EdgeTest, DrawnInTheParentAfterItPaints) {
    const EdgeCase& c = GetParam();
    HWND top = frame(400, 300);
    ShowWindow(top, SW_SHOWNORMAL);
    HWND control = CreateWindowExW(c.exStyle, kRecordingClass, u"", WS_CHILD | WS_VISIBLE | c.style, 20, 30, 100, 50,
                                   top, nullptr, nullptr, nullptr);
    ASSERT_NE(control, nullptr);
    headless::pump();
    EXPECT_EQ(fillsAfterErase(top), c.fills);

    // The parent paints its whole client area again: the edge comes back.
    headless::backend().clearDrawings();
    InvalidateRect(top, nullptr, TRUE);
    headless::pump();
    EXPECT_EQ(fillsAfterErase(top), c.fills);
}

INSTANTIATE_TEST_SUITE_P(Kinds, EdgeTest, ::testing::ValuesIn(kEdges),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayerTest, AnEdgeMovesWithItsWindowAndGoesWhenItIsHidden) {
    HWND top = frame(400, 300);
    ShowWindow(top, SW_SHOWNORMAL);
    HWND control = CreateWindowExW(WS_EX_STATICEDGE, kRecordingClass, u"", WS_CHILD | WS_VISIBLE, 20, 30, 100, 50, top,
                                   nullptr, nullptr, nullptr);
    headless::pump();

    headless::backend().clearDrawings();
    SetWindowPos(control, nullptr, 50, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    headless::pump();
    const std::vector<Fill> fills = fillsAfterErase(top);
    ASSERT_FALSE(fills.empty());
    EXPECT_EQ(fills.back(), (Fill{{149, 60, 150, 110}, highlight})) << "the right line at the new place";

    headless::backend().clearDrawings();
    ShowWindow(control, SW_HIDE);
    headless::pump();
    for (const Fill& f : fillsAfterErase(top)) EXPECT_NE(f.color, shadow) << f;
}

}  // namespace
}  // namespace layer_test
