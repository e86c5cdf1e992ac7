// What a desktop backend asks user32 about the windows it paints
// (platform/display/surface.h).

#include "tests/platform/layer_test.h"

#include "platform/display/surface.h"

namespace layer_test {
namespace {

using namespace platform;

class SurfaceTest : public LayerTest {};

// Where a desktop backend draws each window inside its top-level window's
// buffer: children at their offsets, clipped to every ancestor's client
// area, nothing for a hidden one.
TEST_F(SurfaceTest, ChildrenPaintAtTheirOffsetClippedByTheirAncestors) {
    HWND top = frame(400, 300);
    ShowWindow(top, SW_SHOWNORMAL);
    HWND panel = child(top, 1, {10, 20, 210, 120});
    HWND inner = CreateWindowExW(WS_EX_CLIENTEDGE, kRecordingClass, u"", WS_CHILD | WS_VISIBLE, 150, 50, 100, 100,
                                 panel, nullptr, nullptr, nullptr);
    const PaintTarget t = paintTargetOf(inner);
    ASSERT_TRUE(t.visible);
    EXPECT_EQ(t.topLevel, top);
    EXPECT_EQ(t.offset.x, 10 + 150 + 2);  // inside its 2-pixel client edge
    EXPECT_EQ(t.offset.y, 20 + 50 + 2);
    // The panel's client area ends at 210 and 120: the rest is cut off.
    EXPECT_EQ(t.clip.left, 162);
    EXPECT_EQ(t.clip.top, 72);
    EXPECT_EQ(t.clip.right, 210);
    EXPECT_EQ(t.clip.bottom, 120);

    ShowWindow(panel, SW_HIDE);
    EXPECT_FALSE(paintTargetOf(inner).visible);
}

}  // namespace
}  // namespace layer_test
