// The application object and its message loop.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/modules.h"

#include "tests/toolkit/toolkit_fixture.h"

namespace {

using platform::headless::schedule;
using toolkit::app;
using toolkit::mainLoop;
using toolkit::wFrame;
using toolkit::wPanel;
using toolkit_test::ToolkitTest;

// Adds nothing to ToolkitTest; the suite name groups the tests of the application object and of
// the loops.
class AppLoop : public ToolkitTest {};

// app() hands back the same object on every call. Its facts are checked against the headless
// system: the module handle of the running program, version 10.0, theming on, and 96 both from
// dpi() and in the stored field.
TEST_F(AppLoop, ApplicationIsMadeOnceWithTheSystemsFacts) {
    toolkit::wApp& first = app();
    EXPECT_EQ(&app(), &first);
    EXPECT_EQ(first.mInstance, GetModuleHandleW(nullptr));
    EXPECT_EQ(first.mWinVersion, 10.0);
    EXPECT_TRUE(first.mUsingTheme);
    EXPECT_EQ(toolkit::dpi(), 96);
    EXPECT_EQ(first.mDpi, 96);
}

// The application is made once per process: a fresh process shows the
// fallbacks. The exit code carries what the application found.
struct FallbackCase {
    // Suffix of the generated test name.
    const char* name;
    // Name of the system function hidden from the child process before the application is made.
    const char* withheld;
    // The version the application should report, times ten, so it can travel in an exit code.
    int versionTimesTen;
    // Whether the application should report theming as in use.
    bool theme;
};

// Not derived from ToolkitTest: every case does its work in a child process through EXPECT_EXIT,
// so no fixture state would reach it.
class AppFallbacks : public ::testing::TestWithParam<FallbackCase> {};

TEST_P(AppFallbacks, VersionAndThemeFallBackWhenTheLibraryLacksTheFunction) {
    // The threadsafe style starts the test binary afresh for the child, so app() is made there for
    // the first time, after the function is withheld; the parent's existing application could not
    // show a fallback.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const FallbackCase& c = GetParam();
    // Version and theme are packed into one exit code: version times ten, doubled, plus one for
    // theming. Worked: 62 with theming gives 125, and 100 without gives 200. The child adds 0.5
    // before truncating so that a version such as 6.2, which a double cannot hold exactly, is not
    // cut down to 61.
    const int expected = c.versionTimesTen * 2 + (c.theme ? 1 : 0);
    EXPECT_EXIT(
        {
            platform::withholdFunction(c.withheld);
            const toolkit::wApp& made = app();
            std::exit(static_cast<int>(made.mWinVersion * 10 + 0.5) * 2 + (made.mUsingTheme ? 1 : 0));
        },
        ::testing::ExitedWithCode(expected), "");
}

// Hiding RtlGetVersion gives 6.2 with theming still on; hiding DllGetVersion keeps 10.0 but turns
// theming off.
INSTANTIATE_TEST_SUITE_P(Cases, AppFallbacks,
                         ::testing::Values(FallbackCase{"NoRtlGetVersion", "RtlGetVersion", 62,
                                                        true},  // GetVersionExW without a manifest
                                           FallbackCase{"NoDllGetVersion", "DllGetVersion", 100, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppLoop, WithoutAFrameTheLoopReturnsAtOnce) {
    // A step that would post a message is never run: no loop waits.
    bool ran = false;
    schedule([&] { ran = true; });
    // With no top-level frame, mainLoop returns 0 without pumping, so the scheduled step stays
    // unrun.
    EXPECT_EQ(mainLoop(), 0);
    EXPECT_FALSE(ran);
}

TEST_F(AppLoop, ClosingTheOnlyFrameEndsTheLoopWithZeroAndLeavesNoWindow) {
    std::weak_ptr<wFrame> watched;
    HWND frameHandle = nullptr;
    HWND panelHandle = nullptr;
    {
        // The frame and the panel are held only inside this block. Once it ends, the toolkit's
        // tables alone keep them, and the weak pointer shows when those tables let go.
        auto frame = wFrame::create(nullptr, "Only", 50, 50, 300, 200);
        auto panel = wPanel::create(*frame);
        frame->show();
        watched = frame;
        frameHandle = frame->mHwnd;
        panelHandle = panel->mHwnd;
    }
    // The close runs from inside the loop. The loop must end by itself once the last frame is
    // destroyed.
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
    // A quit message posted while a frame still lives does not end the loop. The loop goes on to
    // the next step, and the later return value is 0, not the 7 posted here.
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
    // The handle is copied so the test can check afterwards that the window itself is gone, and
    // not only the object's flag.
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
    // messageLoop returns once the dialog is destroyed. The owning frame, shown and alive, does
    // not keep this loop running.
    toolkit::messageLoop(dialog.get());
    EXPECT_TRUE(dialog->destroyed());
    EXPECT_FALSE(frame->destroyed()) << "only the modal window's loop ended";
}

// A window the toolkit does not own gets dialog navigation from the loop.
TEST_F(AppLoop, ForeignRootsGetDialogNavigation) {
    WNDCLASSEXW foreignClass{};
    foreignClass.cbSize = sizeof foreignClass;
    foreignClass.lpfnWndProc = DefWindowProcW;
    foreignClass.lpszClassName = u"ForeignDialog";
    // The class uses DefWindowProcW, so the toolkit holds no object for these windows. Only the
    // loop can give them Tab navigation.
    RegisterClassExW(&foreignClass);
    HWND dialog = CreateWindowExW(0, u"ForeignDialog", u"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                                  nullptr, nullptr, nullptr);
    HWND first = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 100, 20, dialog, nullptr,
                                 nullptr, nullptr);
    HWND second = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 30, 100, 20, dialog, nullptr,
                                  nullptr, nullptr);
    // mainLoop returns at once without a toolkit frame, so this frame keeps it running. Destroying
    // it ends the loop after focus is read.
    auto frame = wFrame::create(nullptr, "Keeps the loop running");
    SetFocus(first);
    HWND focused = nullptr;
    schedule([] { platform::headless::pressKey(VK_TAB); });
    schedule([&] {
        focused = GetFocus();
        frame->destroy();
    });
    EXPECT_EQ(mainLoop(), 0);
    EXPECT_EQ(focused, second);
    // The toolkit does not own this window, so the test destroys it by hand.
    DestroyWindow(dialog);
}

TEST_F(AppLoop, AcceleratorsBecomeMenuCommandEvents) {
    auto frame = wFrame::create(nullptr, "Frame");
    auto panel = wPanel::create(*frame);
    frame->show();
    // The table belongs to the frame, while focus is on the panel. The command must still reach
    // the frame's handler with the entry's id, 100.
    frame->mAcceleratorTable = std::make_unique<toolkit::wAcceleratorTable>();
    frame->mAcceleratorTable->mEntries.push_back(ACCEL{FVIRTKEY, VK_F4, 100});
    // The application flag is set by hand next to the table. It is cleared after the loop so later
    // tests in the same process do not see it.
    app().mAccelExists = true;
    WORD command = 0;
    toolkit::connect(*frame, toolkit::wEventMenuCommand, [&](toolkit::wEvent& event) { command = event.mId; });
    SetFocus(panel->mHwnd);
    schedule([] { platform::headless::pressKey(VK_F4); });
    schedule([&] { frame->destroy(); });
    mainLoop();
    app().mAccelExists = false;
    EXPECT_EQ(command, 100);
}

TEST_F(AppLoop, SharedObjectsAreMadeOnceAndTheSequenceGrows) {
    auto& stock = app().mGDIStockSeq;
    // Nothing is made before the first request. The two calls together grow the sequence to 27
    // entries, with the font first and the cursor last. A second defaultFont call returns the same
    // object and adds nothing.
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
