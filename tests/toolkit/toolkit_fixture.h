#pragma once
// A fresh headless layer per test, with the toolkit's application object.
// Shared objects of the application (the default font) hold GDI handles, so
// they are let go before the layer forgets its objects.

#include <gtest/gtest.h>

#include "platform/headless/driver.h"
#include "platform/win32.h"
#include "toolkit/wApp.h"
#include "toolkit/wFrame.h"
#include "toolkit/wPanel.h"
#include "toolkit/wWindow.h"

namespace toolkit_test {

inline void freshLayer() {
    toolkit::app().mGDIStockSeq.clear();
    platform::headless::reset();
}

class ToolkitTest : public ::testing::Test {
protected:
    void SetUp() override { freshLayer(); }
    void TearDown() override {
        freshLayer();
        // Every window went through WM_NCDESTROY: nothing is left in the tables.
        EXPECT_TRUE(toolkit::app().mWindowTable.empty());
        EXPECT_TRUE(toolkit::app().mTopLevelWindowTable.empty());
        EXPECT_TRUE(toolkit::app().mMessageCountTable.empty());
    }

    static platform::headless::HeadlessBackend& backend() { return platform::headless::backend(); }
};

// A shown frame of a given outer size, with a panel filling it.
struct FrameAndPanel {
    std::shared_ptr<toolkit::wFrame> frame;
    std::shared_ptr<toolkit::wPanel> panel;
};

inline FrameAndPanel frameWithPanel(int width = 400, int height = 300) {
    FrameAndPanel made;
    made.frame = toolkit::wFrame::create(nullptr, "Frame", 100, 100, width, height);
    made.panel = toolkit::wPanel::create(*made.frame);
    made.frame->show();
    platform::headless::pump();
    return made;
}

}  // namespace toolkit_test
