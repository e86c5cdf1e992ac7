// A drag reported by the headless test driver reaches the registered drop
// target under the pointer, called as OLE calls it: DragEnter, DragOver while
// it moves, DragLeave when it leaves, and Drop only for an accepted drag,
// with one data object carrying the paths in order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/driver.h"
#include "platform/ole32/ole32.h"
#include "platform/user32/user32.h"
#include "tests/platform/ole32/test_objects.h"
#include "tests/platform/ole32/test_window.h"

namespace {

namespace driver = platform::headless;
using Calls = std::vector<std::string>;

class OleDrag : public ::testing::Test {
protected:
    void SetUp() override {
        driver::reset();
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        testwindow::registerClass();
        frame = CreateWindowExW(0, testwindow::kClass, u"Frame", WS_OVERLAPPEDWINDOW, 100, 100, 400, 300, nullptr,
                                nullptr, nullptr, nullptr);
        panel = makeChild(frame, {0, 0, 380, 240});
        text = makeChild(panel, {10, 10, 200, 110});
        other = makeChild(panel, {10, 130, 200, 230});
        ShowWindow(frame, SW_SHOWNORMAL);
    }
    void TearDown() override {
        driver::dragLeave();
        for (HWND window : {text, other, panel}) RevokeDragDrop(window);
        driver::reset();
        OleUninitialize();
    }

    static HWND makeChild(HWND parent, RECT r) {
        return CreateWindowExW(0, testwindow::kClass, u"", WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left,
                               r.bottom - r.top, parent, nullptr, nullptr, nullptr);
    }

    static POINT offset(POINT point, LONG dx, LONG dy) { return POINT{point.x + dx, point.y + dy}; }

    HWND frame = nullptr, panel = nullptr, text = nullptr, other = nullptr;
    oletest::RecordingTarget textTarget, otherTarget;
};

TEST_F(OleDrag, DropReachesTheTargetWithThePathsInOrder) {
    ASSERT_EQ(RegisterDragDrop(text, &textTarget), S_OK);
    const std::vector<std::string> paths = {"/photos/carrier.png", "/docs/secret ü.txt", "/docs/third"};
    const POINT at = driver::centerOf(text);

    EXPECT_EQ(driver::dragEnter({paths, ""}, at), DROPEFFECT_COPY);
    EXPECT_EQ(driver::dragOver(offset(at, 5, 3)), DROPEFFECT_COPY);
    EXPECT_EQ(driver::drop(offset(at, 5, 3)), DROPEFFECT_COPY);

    EXPECT_EQ(textTarget.calls, (Calls{"DragEnter", "DragOver", "Drop"}));
    EXPECT_EQ(textTarget.droppedFiles, paths);
    EXPECT_EQ(textTarget.enterData, textTarget.dropData) << "one data object for the whole drag";
    ASSERT_EQ(textTarget.points.size(), 3u);
    EXPECT_EQ(textTarget.points[0].x, at.x) << "screen coordinates";
    EXPECT_EQ(textTarget.points[2].y, at.y + 3);
    EXPECT_EQ(textTarget.references, 2u) << "only the registration's reference is left";
}

TEST_F(OleDrag, TargetOfAnAncestorTakesDragsOverItsChildren) {
    ASSERT_EQ(RegisterDragDrop(panel, &textTarget), S_OK);
    EXPECT_EQ(driver::dragEnter({{"/a.png"}, ""}, driver::centerOf(text)), DROPEFFECT_COPY);
    EXPECT_EQ(driver::drop(driver::centerOf(other)), DROPEFFECT_COPY);
    EXPECT_EQ(textTarget.calls, (Calls{"DragEnter", "Drop"}));
}

TEST_F(OleDrag, MovingBetweenTargetsLeavesOneAndEntersTheNext) {
    ASSERT_EQ(RegisterDragDrop(text, &textTarget), S_OK);
    ASSERT_EQ(RegisterDragDrop(other, &otherTarget), S_OK);
    driver::dragEnter({{"/a.png"}, ""}, driver::centerOf(text));
    EXPECT_EQ(driver::dragOver(driver::centerOf(other)), DROPEFFECT_COPY);
    RECT panelRect;
    GetWindowRect(panel, &panelRect);
    const POINT bare{panelRect.right - 5, panelRect.top + 5};  // panel, no target
    EXPECT_EQ(driver::dragOver(bare), DROPEFFECT_NONE);
    EXPECT_EQ(driver::drop(bare), DROPEFFECT_NONE);

    EXPECT_EQ(textTarget.calls, (Calls{"DragEnter", "DragLeave"}));
    EXPECT_EQ(otherTarget.calls, (Calls{"DragEnter", "DragLeave"}));
    EXPECT_EQ(textTarget.references, 2u);
    EXPECT_EQ(otherTarget.references, 2u);
}

TEST_F(OleDrag, RefusedDragNeverReachesDrop) {
    textTarget.answer = DROPEFFECT_NONE;
    ASSERT_EQ(RegisterDragDrop(text, &textTarget), S_OK);
    EXPECT_EQ(driver::dragEnter({{"/a.png"}, ""}, driver::centerOf(text)), DROPEFFECT_NONE);
    EXPECT_EQ(driver::drop(driver::centerOf(text)), DROPEFFECT_NONE);
    EXPECT_EQ(textTarget.calls, (Calls{"DragEnter", "DragLeave"}));
}

TEST_F(OleDrag, TextDragOffersUnicodeTextAndNoFiles) {
    ASSERT_EQ(RegisterDragDrop(text, &textTarget), S_OK);
    driver::dragEnter({{}, "héllo wörld"}, driver::centerOf(text));
    EXPECT_EQ(driver::drop(driver::centerOf(text)), DROPEFFECT_COPY);
    EXPECT_TRUE(textTarget.droppedFiles.empty());
    EXPECT_EQ(textTarget.droppedText, u"héllo wörld");
}

TEST_F(OleDrag, CancelledOrUnregisteredDragsCallNothingMore) {
    ASSERT_EQ(RegisterDragDrop(text, &textTarget), S_OK);
    driver::dragEnter({{"/a.png"}, ""}, driver::centerOf(text));
    driver::dragLeave();
    EXPECT_EQ(textTarget.calls, (Calls{"DragEnter", "DragLeave"}));
    EXPECT_EQ(driver::dragOver(driver::centerOf(text)), DROPEFFECT_NONE) << "no drag in progress";

    ASSERT_EQ(RevokeDragDrop(text), S_OK);
    EXPECT_EQ(driver::dragEnter({{"/a.png"}, ""}, driver::centerOf(text)), DROPEFFECT_NONE);
    EXPECT_EQ(driver::drop(driver::centerOf(text)), DROPEFFECT_NONE);
    EXPECT_EQ(textTarget.calls.size(), 2u);
    EXPECT_EQ(textTarget.references, 1u);
}

}  // namespace
