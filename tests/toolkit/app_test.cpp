// The application object and its message loop.

#include <gtest/gtest.h>

#include <memory>

#include "tests/toolkit/toolkit_fixture.h"

namespace {

using platform::headless::schedule;
using toolkit::app;
using toolkit::mainLoop;
using toolkit::wFrame;
using toolkit::wPanel;
using toolkit_test::ToolkitTest;

class AppLoop : public ToolkitTest {};

TEST_F(AppLoop, ApplicationIsMadeOnceWithTheSystemsFacts) {
    toolkit::wApp& first = app();
    EXPECT_EQ(&app(), &first);
    EXPECT_EQ(first.mInstance, GetModuleHandleW(nullptr));
    EXPECT_EQ(first.mWinVersion, 10.0);
    EXPECT_TRUE(first.mUsingTheme);
    EXPECT_EQ(toolkit::dpi(), 96);
    EXPECT_EQ(first.mDpi, 96);
}

TEST_F(AppLoop, WithoutAFrameTheLoopReturnsAtOnce) {
    // A step that would post a message is never run: no loop waits.
    bool ran = false;
    schedule([&] { ran = true; });
    EXPECT_EQ(mainLoop(), 0);
    EXPECT_FALSE(ran);
}

TEST_F(AppLoop, ClosingTheOnlyFrameEndsTheLoopWithZeroAndLeavesNoWindow) {
    std::weak_ptr<wFrame> watched;
    HWND frameHandle = nullptr;
    HWND panelHandle = nullptr;
    {
        auto frame = wFrame::create(nullptr, "Only", 50, 50, 300, 200);
        auto panel = wPanel::create(*frame);
        frame->show();
        watched = frame;
        frameHandle = frame->mHwnd;
        panelHandle = panel->mHwnd;
    }
    schedule([&] { platform::headless::close(frameHandle); });
    EXPECT_EQ(mainLoop(), 0);
    EXPECT_FALSE(IsWindow(frameHandle));
    EXPECT_FALSE(IsWindow(panelHandle));
    EXPECT_TRUE(app().mWindowTable.empty());
    EXPECT_TRUE(app().mTopLevelWindowTable.empty());
    EXPECT_TRUE(watched.expired()) << "the tables held the last references";
}

TEST_F(AppLoop, QuitWhileAFrameLivesDoesNotEndTheLoop) {
    auto frame = wFrame::create(nullptr, "Stays");
    frame->show();
    bool afterQuit = false;
    schedule([] { PostQuitMessage(7); });
    schedule([&] {
        afterQuit = true;
        platform::headless::close(frame->mHwnd);
    });
    EXPECT_EQ(mainLoop(), 0);
    EXPECT_TRUE(afterQuit);
}

TEST_F(AppLoop, LoopRunsUntilTheLastOfTwoFramesCloses) {
    auto first = wFrame::create(nullptr, "First");
    auto second = wFrame::create(nullptr, "Second");
    const HWND secondHandle = second->mHwnd;
    schedule([&] { platform::headless::close(first->mHwnd); });
    // The first frame's loop check arrives while the second lives: the loop goes on.
    schedule([&] { platform::headless::close(secondHandle); });
    EXPECT_EQ(mainLoop(), 0);
    EXPECT_TRUE(first->destroyed());
    EXPECT_TRUE(second->destroyed());
    EXPECT_FALSE(IsWindow(secondHandle));
}

TEST_F(AppLoop, ModalLoopEndsWhenItsWindowGoes) {
    auto frame = wFrame::create(nullptr, "Main");
    auto dialog = wFrame::create(frame.get(), "Dialog");
    frame->show();
    dialog->show();
    schedule([&] { platform::headless::close(dialog->mHwnd); });
    toolkit::messageLoop(dialog.get());
    EXPECT_TRUE(dialog->destroyed());
    EXPECT_FALSE(frame->destroyed()) << "only the modal window's loop ended";
}

TEST_F(AppLoop, SharedObjectsAreMadeOnceAndTheSequenceGrows) {
    auto& stock = app().mGDIStockSeq;
    EXPECT_TRUE(stock.empty());
    auto font = toolkit::defaultFont();
    auto cursor = toolkit::defaultCursor();
    EXPECT_EQ(stock.size(), 27u);
    EXPECT_EQ(stock[0], font);
    EXPECT_EQ(stock[26], cursor);
    EXPECT_EQ(toolkit::defaultFont(), font);
    EXPECT_EQ(cursor->handle(), nullptr) << "the default cursor asks the parent";
}

}  // namespace
