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

// The frame holds a panel with two children that do not overlap: mText above mOther. Points can
// therefore be picked inside each child or in the bare panel. Each test registers only the targets
// it needs.
class OleDrag : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears any drag state an earlier test left in the driver before new windows are made.
        driver::reset();
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        testwindow::registerClass();
        mFrame = CreateWindowExW(0, testwindow::kClass, u"Frame", WS_OVERLAPPEDWINDOW, 100, 100, 400, 300, nullptr,
                                 nullptr, nullptr, nullptr);
        // makeChild turns each RECT into a position plus a size; for example {10, 130, 200, 230}
        // gives x 10, y 130, width 190 and height 100 in the panel's client area.
        mPanel = makeChild(mFrame, {0, 0, 380, 240});
        mText = makeChild(mPanel, {10, 10, 200, 110});
        mOther = makeChild(mPanel, {10, 130, 200, 230});
        ShowWindow(mFrame, SW_SHOWNORMAL);
    }
    void TearDown() override {
        // Any drag still open is ended first, while its target is still registered. All three
        // windows are then revoked unconditionally, since revoking a window without a target only
        // returns DRAGDROP_E_NOTREGISTERED.
        driver::dragLeave();
        for (HWND window : {mText, mOther, mPanel}) RevokeDragDrop(window);
        driver::reset();
        OleUninitialize();
    }

    static HWND makeChild(HWND parent, RECT r) {
        return CreateWindowExW(0, testwindow::kClass, u"", WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left,
                               r.bottom - r.top, parent, nullptr, nullptr, nullptr);
    }

    static POINT offset(POINT point, LONG dx, LONG dy) { return POINT{point.x + dx, point.y + dy}; }

    HWND mFrame = nullptr, mPanel = nullptr, mText = nullptr, mOther = nullptr;
    // The targets live in the fixture and outlive every registration. Their reference counts start
    // at 1, and the checks below compare against that.
    oletest::RecordingTarget mTextTarget, mOtherTarget;
};

TEST_F(OleDrag, DropReachesTheTargetWithThePathsInOrder) {
    ASSERT_EQ(RegisterDragDrop(mText, &mTextTarget), S_OK);
    const std::vector<std::string> paths = {"/photos/carrier.png", "/docs/secret ü.txt", "/docs/third"};
    const POINT at = driver::centerOf(mText);

    // The driver's drag data is a path list plus a text; the empty text makes this a files-only
    // drag.
    EXPECT_EQ(driver::dragEnter({paths, ""}, at), DROPEFFECT_COPY);
    EXPECT_EQ(driver::dragOver(offset(at, 5, 3)), DROPEFFECT_COPY);
    EXPECT_EQ(driver::drop(offset(at, 5, 3)), DROPEFFECT_COPY);

    EXPECT_EQ(mTextTarget.calls, (Calls{"DragEnter", "DragOver", "Drop"}));
    EXPECT_EQ(mTextTarget.droppedFiles, paths);
    // enterData and dropData are compared as pointers, so the layer must pass the same object to
    // DragEnter and to Drop.
    EXPECT_EQ(mTextTarget.enterData, mTextTarget.dropData) << "one data object for the whole drag";
    ASSERT_EQ(mTextTarget.points.size(), 3u);
    // The target sees the driver's screen point unchanged, not one converted into the child's
    // client coordinates.
    EXPECT_EQ(mTextTarget.points[0].x, at.x) << "screen coordinates";
    EXPECT_EQ(mTextTarget.points[2].y, at.y + 3);
    // 2 = the initial 1 plus the registration's reference, so every reference the layer took
    // during the drag has been released.
    EXPECT_EQ(mTextTarget.references, 2u) << "only the registration's reference is left";
}

TEST_F(OleDrag, TargetOfAnAncestorTakesDragsOverItsChildren) {
    // Only the panel is registered. Both points lie in children without a target, so the lookup
    // climbs to the panel, which sees a single DragEnter and the Drop with no DragLeave between
    // them.
    ASSERT_EQ(RegisterDragDrop(mPanel, &mTextTarget), S_OK);
    EXPECT_EQ(driver::dragEnter({{"/a.png"}, ""}, driver::centerOf(mText)), DROPEFFECT_COPY);
    EXPECT_EQ(driver::drop(driver::centerOf(mOther)), DROPEFFECT_COPY);
    EXPECT_EQ(mTextTarget.calls, (Calls{"DragEnter", "Drop"}));
}

TEST_F(OleDrag, MovingBetweenTargetsLeavesOneAndEntersTheNext) {
    ASSERT_EQ(RegisterDragDrop(mText, &mTextTarget), S_OK);
    ASSERT_EQ(RegisterDragDrop(mOther, &mOtherTarget), S_OK);
    driver::dragEnter({{"/a.png"}, ""}, driver::centerOf(mText));
    // Crossing from mText to mOther sends DragLeave to the first target and DragEnter to the
    // second.
    EXPECT_EQ(driver::dragOver(driver::centerOf(mOther)), DROPEFFECT_COPY);
    RECT panelRect;
    GetWindowRect(mPanel, &panelRect);
    // Children end at x 200 in a panel 380 wide, so 5 pixels in from the panel's top-right corner
    // hits the panel itself, which has no target here.
    const POINT bare{panelRect.right - 5, panelRect.top + 5};  // panel, no target
    EXPECT_EQ(driver::dragOver(bare), DROPEFFECT_NONE);
    // Dropping where no target is gives DROPEFFECT_NONE. mOther already got its DragLeave when the
    // pointer moved onto the bare panel.
    EXPECT_EQ(driver::drop(bare), DROPEFFECT_NONE);

    EXPECT_EQ(mTextTarget.calls, (Calls{"DragEnter", "DragLeave"}));
    EXPECT_EQ(mOtherTarget.calls, (Calls{"DragEnter", "DragLeave"}));
    EXPECT_EQ(mTextTarget.references, 2u);
    EXPECT_EQ(mOtherTarget.references, 2u);
}

TEST_F(OleDrag, RefusedDragNeverReachesDrop) {
    // The target answers DROPEFFECT_NONE, so at the drop the layer sends DragLeave instead of
    // Drop.
    mTextTarget.answer = DROPEFFECT_NONE;
    ASSERT_EQ(RegisterDragDrop(mText, &mTextTarget), S_OK);
    EXPECT_EQ(driver::dragEnter({{"/a.png"}, ""}, driver::centerOf(mText)), DROPEFFECT_NONE);
    EXPECT_EQ(driver::drop(driver::centerOf(mText)), DROPEFFECT_NONE);
    EXPECT_EQ(mTextTarget.calls, (Calls{"DragEnter", "DragLeave"}));
}

TEST_F(OleDrag, TextDragOffersUnicodeTextAndNoFiles) {
    ASSERT_EQ(RegisterDragDrop(mText, &mTextTarget), S_OK);
    // A drag with no paths and a UTF-8 text; the target reads the text back as UTF-16 through
    // CF_UNICODETEXT.
    driver::dragEnter({{}, "héllo wörld"}, driver::centerOf(mText));
    EXPECT_EQ(driver::drop(driver::centerOf(mText)), DROPEFFECT_COPY);
    EXPECT_TRUE(mTextTarget.droppedFiles.empty());
    EXPECT_EQ(mTextTarget.droppedText, u"héllo wörld");
}

TEST_F(OleDrag, CancelledOrUnregisteredDragsCallNothingMore) {
    ASSERT_EQ(RegisterDragDrop(mText, &mTextTarget), S_OK);
    driver::dragEnter({{"/a.png"}, ""}, driver::centerOf(mText));
    driver::dragLeave();
    EXPECT_EQ(mTextTarget.calls, (Calls{"DragEnter", "DragLeave"}));
    // After dragLeave no drag is open, so dragOver neither reaches the target nor grants an
    // effect.
    EXPECT_EQ(driver::dragOver(driver::centerOf(mText)), DROPEFFECT_NONE) << "no drag in progress";

    ASSERT_EQ(RevokeDragDrop(mText), S_OK);
    EXPECT_EQ(driver::dragEnter({{"/a.png"}, ""}, driver::centerOf(mText)), DROPEFFECT_NONE);
    EXPECT_EQ(driver::drop(driver::centerOf(mText)), DROPEFFECT_NONE);
    EXPECT_EQ(mTextTarget.calls.size(), 2u);
    // Back to 1: the revoke returned the registration's reference, and the refused drag took none.
    EXPECT_EQ(mTextTarget.references, 1u);
}

}  // namespace
