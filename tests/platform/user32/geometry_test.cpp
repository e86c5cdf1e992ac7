// Geometry, show states and the WM_SIZE/WM_MOVE they cause; hit-testing and
// mouse input as the driver delivers it; focus and capture.

#include "tests/platform/layer_test.h"

#include "platform/display/input.h"

namespace layer_test {
namespace {

using namespace platform;

// GeometryTest adds a reader of the WM_SIZE messages recorded for a window to the LayerTest
// fixture.
class GeometryTest : public LayerTest {
protected:
    // The last WM_SIZE a window got: (kind, width, height).
    static std::tuple<WPARAM, int, int> lastSize(HWND window) {
        auto sizes = entriesOf(window, WM_SIZE);
        // A missing WM_SIZE fails the test here. The returned sentinel (99, -1, -1) then also
        // fails any comparison with a real size.
        EXPECT_FALSE(sizes.empty());
        if (sizes.empty()) return {99, -1, -1};
        const Received& r = sizes.back();
        // WM_SIZE packs the client width in the low word of lParam and the height in the high
        // word.
        return {r.wParam, LOWORD(static_cast<DWORD_PTR>(r.lParam)), HIWORD(static_cast<DWORD_PTR>(r.lParam))};
    }
};

// An overlapped window: 8-pixel sizing frame on every side and a 23-pixel
// caption, so a 400 x 300 frame has a 384 x 261 client area.
TEST_F(GeometryTest, ClientAreaLiesInsideTheFrameAndCaption) {
    HWND top = frame(400, 300);
    RECT window, client;
    GetWindowRect(top, &window);
    GetClientRect(top, &client);
    EXPECT_EQ(window.right - window.left, 400);
    EXPECT_EQ(client.right, 384);
    EXPECT_EQ(client.bottom, 261);
    // The frame stands at (100, 100). Its client origin is 100 + 8 across and 100 + 8 + 23 down,
    // so (108, 131) is client (0, 0).
    POINT p{108, 131};
    ScreenToClient(top, &p);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
}

TEST_F(GeometryTest, SetWindowPosSizesAndMovesWithItsFlags) {
    HWND top = frame(400, 300);
    journal().clear();
    // With SWP_NOMOVE, a 500 x 350 frame gets a 484 x 311 client area: 16 less across, 39 less
    // down.
    SetWindowPos(top, nullptr, 0, 0, 500, 350, SWP_NOMOVE | SWP_NOZORDER);
    // SWP_NOMOVE sends no WM_MOVE. The filter keeps only these four messages and checks their
    // order.
    EXPECT_EQ(messagesOf(top, {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}),
              (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_SIZE}));
    EXPECT_EQ(lastSize(top), std::make_tuple(SIZE_RESTORED, 484, 311));
    RECT rect;
    GetWindowRect(top, &rect);
    // The frame is still at x 100, because the position was ignored.
    EXPECT_EQ(rect.left, 100);

    journal().clear();
    SetWindowPos(top, nullptr, 10, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // SWP_NOSIZE leaves out WM_SIZE. Only WM_MOVE is sent.
    EXPECT_EQ(messagesOf(top, {WM_MOVE, WM_SIZE}), (std::vector<UINT>{WM_MOVE}));
    auto moves = entriesOf(top, WM_MOVE);
    // The frame moved to (10, 20), so its client area starts at 10 + 8 = 18 and 20 + 31 = 51.
    EXPECT_EQ(GET_X_LPARAM(moves.back().lParam), 18);  // the client area's origin
    EXPECT_EQ(GET_Y_LPARAM(moves.back().lParam), 51);
}

TEST_F(GeometryTest, ChildrenMoveWithinTheirParentsClientArea) {
    HWND top = frame(400, 300);
    HWND panel = child(top, 1, {10, 20, 110, 70});
    RECT rect;
    GetWindowRect(panel, &rect);
    // The child's screen position is the frame's origin, plus the frame width or the frame and
    // caption height, plus the child's offset in the client area.
    EXPECT_EQ(rect.left, 100 + 8 + 10);
    EXPECT_EQ(rect.top, 100 + 31 + 20);
    journal().clear();
    // Without SWP_NOMOVE the given (0, 0) is used too, so the child both moves and resizes.
    SetWindowPos(panel, nullptr, 0, 0, 50, 40, SWP_NOZORDER);
    EXPECT_EQ(lastSize(panel), std::make_tuple(SIZE_RESTORED, 50, 40));
    auto moves = entriesOf(panel, WM_MOVE);
    ASSERT_FALSE(moves.empty());
    // The child is now at its parent's client origin, so WM_MOVE's lParam packs (0, 0), which is
    // 0.
    EXPECT_EQ(moves.back().lParam, 0);
}

TEST_F(GeometryTest, MovingOrHidingAChildRepaintsWhatItUncovered) {
    HWND top = frame(400, 300);
    ShowWindow(top, SW_SHOWNORMAL);
    HWND panel = child(top, 1, {10, 10, 60, 40});
    headless::pump();
    RECT update;
    // The pump painted everything, so nothing is left to update before the move.
    ASSERT_FALSE(GetUpdateRect(top, &update, FALSE));
    SetWindowPos(panel, nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // The update region is the place the panel left: from x 10, down to y 40.
    ASSERT_TRUE(GetUpdateRect(top, &update, FALSE));
    EXPECT_EQ(update.left, 10);
    EXPECT_EQ(update.bottom, 40);
    headless::pump();
    ShowWindow(panel, SW_HIDE);
    EXPECT_TRUE(GetUpdateRect(top, &update, FALSE));
    // After the move was painted, hiding the panel uncovers its new place at x 100.
    EXPECT_EQ(update.left, 100);
}

TEST_F(GeometryTest, MaximiseMinimiseAndRestoreReportTheirKind) {
    HWND top = frame(400, 300);
    ShowWindow(top, SW_SHOWNORMAL);
    EXPECT_TRUE(IsWindowVisible(top));

    journal().clear();
    // Maximising makes the window zoomed and sends WM_SIZE with SIZE_MAXIMIZED and the new client
    // size.
    ShowWindow(top, SW_MAXIMIZE);
    EXPECT_TRUE(IsZoomed(top));
    // The work area is the whole 1920 x 1080 screen; the caption stays on it.
    EXPECT_EQ(lastSize(top), std::make_tuple(SIZE_MAXIMIZED, 1920, 1080 - 23));
    RECT rect;
    GetWindowRect(top, &rect);
    // The 8-pixel sizing frame lies off the left edge of the screen, so the client area covers all
    // 1920 pixels.
    EXPECT_EQ(rect.left, -8);

    ShowWindow(top, SW_RESTORE);
    EXPECT_FALSE(IsZoomed(top));
    // Restoring gives back the 384 x 261 client area of the 400 x 300 frame.
    EXPECT_EQ(lastSize(top), std::make_tuple(SIZE_RESTORED, 384, 261));

    ShowWindow(top, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(top));
    // A minimised window reports a zero client size.
    EXPECT_EQ(lastSize(top), std::make_tuple(SIZE_MINIMIZED, 0, 0));

    ShowWindow(top, SW_RESTORE);
    EXPECT_FALSE(IsIconic(top));
    EXPECT_FALSE(IsZoomed(top));
    EXPECT_EQ(lastSize(top), std::make_tuple(SIZE_RESTORED, 384, 261));
    GetWindowRect(top, &rect);
    // After minimising and restoring, the frame is back at its old place and size.
    EXPECT_EQ(rect.left, 100);
    EXPECT_EQ(rect.right - rect.left, 400);
}

TEST_F(GeometryTest, RestoringAfterMinimisingAMaximisedWindowMaximisesIt) {
    HWND top = frame(400, 300);
    ShowWindow(top, SW_MAXIMIZE);
    ShowWindow(top, SW_MINIMIZE);
    // Restoring a window that was maximised before it was minimised brings back the maximised
    // state, as the test name states.
    ShowWindow(top, SW_RESTORE);
    EXPECT_TRUE(IsZoomed(top));
    EXPECT_EQ(lastSize(top), std::make_tuple(SIZE_MAXIMIZED, 1920, 1080 - 23));
    // A second restore returns the window to its normal size.
    ShowWindow(top, SW_RESTORE);
    EXPECT_FALSE(IsZoomed(top));
    EXPECT_EQ(lastSize(top), std::make_tuple(SIZE_RESTORED, 384, 261));
}

TEST_F(GeometryTest, TopLevelWindowsStartHiddenAndShowWindowReportsThePreviousState) {
    HWND top = frame();
    EXPECT_FALSE(IsWindowVisible(top));
    HWND inner = child(top, 1, {0, 0, 10, 10});
    EXPECT_FALSE(IsWindowVisible(inner));  // its parent is hidden
    // ShowWindow returns whether the window was visible before: false for the first show, true
    // when it is hidden again later.
    EXPECT_FALSE(ShowWindow(top, SW_SHOWNORMAL));
    EXPECT_TRUE(IsWindowVisible(inner));
    EXPECT_TRUE(ShowWindow(top, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(top));
}

TEST_F(GeometryTest, UserResizeStopsAtTheMinimumTrackingSize) {
    HWND top = frame();
    // The handler raises the minimum tracking size to 300 x 200.
    answer(top, WM_GETMINMAXINFO, [](HWND, UINT, WPARAM, LPARAM lp) {
        reinterpret_cast<MINMAXINFO*>(lp)->ptMinTrackSize = POINT{300, 200};
        return LRESULT{0};
    });
    // The driver resizes the window as a user would. The request for 100 x 100 is held at the
    // minimum on both axes.
    headless::resize(top, SIZE{100, 100});
    RECT rect;
    GetWindowRect(top, &rect);
    EXPECT_EQ(rect.right - rect.left, 300);
    EXPECT_EQ(rect.bottom - rect.top, 200);
}

TEST_F(GeometryTest, CloseFromTheWindowManagerArrivesAsWmClose) {
    HWND top = frame();
    ShowWindow(top, SW_SHOWNORMAL);
    // The close request arrives as WM_CLOSE, and the default handling of WM_CLOSE destroys the
    // window.
    headless::close(top);
    headless::pump();
    EXPECT_EQ(entriesOf(top, WM_CLOSE).size(), 1u);
    EXPECT_FALSE(IsWindow(top));
}

// Each InputTest case starts with a shown frame, a 200 x 200 panel at its client origin, and a 100
// x 50 button at (50, 50) in the panel. The journal is empty.
class InputTest : public GeometryTest {
protected:
    void SetUp() override {
        GeometryTest::SetUp();
        // mTop and mButton use kRecordingDblClass and mPanel the default class. The double-click
        // test depends on this difference.
        mTop = frame(400, 300, kRecordingDblClass);
        ShowWindow(mTop, SW_SHOWNORMAL);
        mPanel = child(mTop, 1, {0, 0, 200, 200});
        mButton = child(mPanel, 2, {50, 50, 150, 100}, kRecordingDblClass);
        headless::pump();
        journal().clear();
    }
    // Converts a point in a window's client area to screen coordinates, which the driver's mouse
    // functions take.
    static POINT screen(HWND window, int x, int y) {
        POINT p{x, y};
        ClientToScreen(window, &p);
        return p;
    }
    HWND mTop{}, mPanel{}, mButton{};
};

TEST_F(InputTest, MouseMessagesGoToTheDeepestChildInClientCoordinates) {
    EXPECT_EQ(WindowFromPoint(screen(mButton, 5, 5)), mButton);
    EXPECT_EQ(WindowFromPoint(screen(mPanel, 5, 5)), mPanel);
    headless::moveMouse(screen(mButton, 5, 6));
    headless::pump();
    auto moves = entriesOf(mButton, WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    // The button gets the point in its own client coordinates, (5, 6), not the screen point.
    EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), 5);
    EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), 6);
    POINT pos{};
    GetCursorPos(&pos);
    EXPECT_EQ(pos.x, screen(mButton, 5, 6).x);
    // GetMessagePos packs the screen position of the last message read, and it matches the cursor.
    DWORD messagePos = GetMessagePos();
    EXPECT_EQ(GET_X_LPARAM(messagePos), pos.x);
}

TEST_F(InputTest, SetCursorGoesFirstToTheChildWhoseDefaultAsksTheParent) {
    headless::moveMouse(screen(mButton, 5, 5));
    headless::pump();
    // The child gets WM_SETCURSOR first; its default processing passes it up.
    EXPECT_EQ(messagesOf(nullptr, {WM_SETCURSOR, WM_MOUSEMOVE}),
              (std::vector<UINT>{WM_SETCURSOR, WM_SETCURSOR, WM_SETCURSOR, WM_MOUSEMOVE}));
    auto asked = entriesOf(mTop, WM_SETCURSOR);
    ASSERT_EQ(asked.size(), 1u);
    // The frame is told which window is under the pointer, the hit-test code and the mouse message
    // that caused the request.
    EXPECT_EQ(reinterpret_cast<HWND>(asked[0].wParam), mButton);
    EXPECT_EQ(LOWORD(static_cast<DWORD_PTR>(asked[0].lParam)), HTCLIENT);
    EXPECT_EQ(HIWORD(static_cast<DWORD_PTR>(asked[0].lParam)), WM_MOUSEMOVE);
    // Nobody chose: the class cursor of the window under the pointer.
    EXPECT_EQ(headless::backend().cursor(), LoadCursorW(nullptr, IDC_ARROW));

    // A parent that answers TRUE keeps the child's class cursor away.
    HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
    // Returning TRUE stops the default from setting a class cursor, so the hand set here stays.
    answer(mTop, WM_SETCURSOR, [hand](HWND, UINT, WPARAM, LPARAM) {
        SetCursor(hand);
        return LRESULT{TRUE};
    });
    headless::moveMouse(screen(mButton, 6, 6));
    headless::pump();
    EXPECT_EQ(GetCursor(), hand);
}

TEST_F(InputTest, AChildShowsItsOwnClassCursorNotItsParents) {
    // The edit lies in the panel below the button, where the panel's own area is uncovered.
    HWND edit =
        CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE, 10, 120, 100, 30, mPanel, nullptr, nullptr, nullptr);
    headless::moveMouse(headless::centerOf(edit));
    headless::pump();
    // The edit class's cursor is the I-beam. Over the panel the arrow comes back.
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_IBEAM));
    headless::moveMouse(screen(mPanel, 2, 2));
    headless::pump();
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
}

TEST_F(InputTest, DoubleClicksOnlyForClassesThatAskForThem) {
    headless::doubleClick(screen(mButton, 5, 5));
    headless::pump();
    EXPECT_EQ(messagesOf(mButton, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
    // Moving the clock on keeps the next double click from being joined to the last click.
    headless::advanceTime(1000);
    headless::doubleClick(screen(mPanel, 5, 5));  // the panel's class has no CS_DBLCLKS
    headless::pump();
    EXPECT_EQ(messagesOf(mPanel, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
    // Slow clicks are two single clicks.
    journal().clear();
    headless::click(screen(mButton, 5, 5));
    // Clicks 600 ms apart are slow enough to count as two single clicks here.
    headless::advanceTime(600);
    headless::click(screen(mButton, 5, 5));
    headless::pump();
    EXPECT_TRUE(entriesOf(mButton, WM_LBUTTONDBLCLK).empty());
}

TEST_F(InputTest, ButtonStateIsInWParamAndInTheKeyboardState) {
    headless::pressLeft(screen(mButton, 5, 5));
    headless::moveMouse(screen(mButton, 6, 5));
    headless::pump();
    auto moves = entriesOf(mButton, WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    // The move during the press carries MK_LBUTTON in wParam.
    EXPECT_EQ(moves[0].wParam & MK_LBUTTON, MK_LBUTTON);
    BYTE keys[256];
    GetKeyboardState(keys);
    // The keyboard state marks a pressed button with the high bit.
    EXPECT_TRUE(keys[VK_LBUTTON] & 0x80);
}

TEST_F(InputTest, MouseLeaveIsPostedOnceThePointerLeavesTheTrackedWindow) {
    headless::moveMouse(screen(mButton, 5, 5));
    headless::pump();
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, mButton, HOVER_DEFAULT};
    ASSERT_TRUE(TrackMouseEvent(&track));
    // A move that stays inside the button brings no leave notice.
    headless::moveMouse(screen(mButton, 6, 5));
    headless::pump();
    EXPECT_TRUE(entriesOf(mButton, WM_MOUSELEAVE).empty());
    headless::moveMouse(screen(mPanel, 2, 2));
    headless::pump();
    // The first move outside posts one WM_MOUSELEAVE.
    EXPECT_EQ(entriesOf(mButton, WM_MOUSELEAVE).size(), 1u);
    headless::moveMouse(screen(mPanel, 3, 3));
    headless::pump();
    EXPECT_EQ(entriesOf(mButton, WM_MOUSELEAVE).size(), 1u);  // once per request
}

// Windows that move under a pointer standing still: as on Windows, the next
// read of the queue takes a mouse move where the pointer is, so the window
// now under it hears of it and the one it left gets its leave notice. Before
// the pointer was ever seen, and while nothing changes, nothing comes.
TEST_F(InputTest, WindowsMovedUnderAStillPointerHearOfItAsOfAMove) {
    // The pointer has not been seen yet, so moving the button under where it might be sends
    // nothing.
    SetWindowPos(mButton, nullptr, 60, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    headless::pump();
    EXPECT_TRUE(messagesOf(nullptr, {WM_MOUSEMOVE, WM_SETCURSOR}).empty()) << "no pointer seen yet";

    headless::moveMouse(screen(mButton, 5, 5));
    headless::pump();
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, mButton, HOVER_DEFAULT};
    ASSERT_TRUE(TrackMouseEvent(&track));
    journal().clear();
    // A pump with nothing changed reads no synthetic move.
    headless::pump();
    EXPECT_TRUE(messagesOf(nullptr, {WM_MOUSEMOVE, WM_MOUSELEAVE}).empty());

    // The button moves away from the still pointer. The button gets its leave notice, and the
    // panel, now under the pointer, gets a move and a cursor request.
    SetWindowPos(mButton, nullptr, 150, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    headless::pump();
    EXPECT_EQ(entriesOf(mButton, WM_MOUSELEAVE).size(), 1u);
    EXPECT_TRUE(entriesOf(mButton, WM_MOUSEMOVE).empty());
    EXPECT_EQ(entriesOf(mPanel, WM_MOUSEMOVE).size(), 1u) << "the panel is under the pointer now";
    EXPECT_EQ(entriesOf(mPanel, WM_SETCURSOR).size(), 1u);

    // Hidden, shown: the same.
    journal().clear();
    // With the panel hidden the frame is under the pointer, and it gets the move.
    ShowWindow(mPanel, SW_HIDE);
    headless::pump();
    EXPECT_EQ(entriesOf(mTop, WM_MOUSEMOVE).size(), 1u);
}

TEST_F(InputTest, CaptureSendsEveryMouseMessageToTheCapturingWindow) {
    // While the button holds the capture, every mouse message goes to it, wherever the pointer is.
    SetCapture(mButton);
    EXPECT_EQ(GetCapture(), mButton);
    headless::moveMouse(screen(mPanel, 2, 2));
    headless::releaseLeft(screen(mPanel, 2, 2));
    headless::pump();
    auto ups = entriesOf(mButton, WM_LBUTTONUP);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(ups[0].lParam), 2 - 50);  // relative to the captured window
    EXPECT_TRUE(entriesOf(mPanel, WM_LBUTTONUP).empty());
    // A captured window is sent no WM_SETCURSOR.
    EXPECT_TRUE(entriesOf(mButton, WM_SETCURSOR).empty());
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), nullptr);
    // Releasing the capture tells the captured window with WM_CAPTURECHANGED.
    EXPECT_EQ(entriesOf(mButton, WM_CAPTURECHANGED).size(), 1u);
}

// What a hyperlink relies on: pressed, it captures the mouse; dragged off
// while captured it gets no WM_MOUSELEAVE (it must look itself); released, it
// still gets the button-up; the next move outside brings the leave notice.
TEST_F(InputTest, MouseLeaveWaitsWhileTheTrackedWindowHoldsTheCapture) {
    headless::moveMouse(screen(mButton, 5, 5));
    headless::pump();
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, mButton, HOVER_DEFAULT};
    ASSERT_TRUE(TrackMouseEvent(&track));
    headless::pressLeft(screen(mButton, 5, 5));
    headless::pump();
    // The capture is taken after the press, as a hyperlink's button-down handler would take it.
    SetCapture(mButton);
    headless::moveMouse(screen(mPanel, 2, 2));
    headless::pump();
    // While the button holds the capture, leaving it posts no WM_MOUSELEAVE.
    EXPECT_TRUE(entriesOf(mButton, WM_MOUSELEAVE).empty());
    POINT cursor{};
    GetCursorPos(&cursor);
    EXPECT_EQ(WindowFromPoint(cursor), mPanel);  // how the captured window finds out
    headless::releaseLeft(screen(mPanel, 2, 2));
    headless::pump();
    EXPECT_EQ(entriesOf(mButton, WM_LBUTTONUP).size(), 1u);
    ReleaseCapture();
    headless::moveMouse(screen(mPanel, 3, 3));
    headless::pump();
    // After the capture is released, the next move outside brings the leave notice that was held
    // back.
    EXPECT_EQ(entriesOf(mButton, WM_MOUSELEAVE).size(), 1u);
}

TEST_F(InputTest, DuringADragThePointerMovesWithoutMouseMessages) {
    // The pointer is moved by a drag: no mouse message is sent, but the cursor position and the
    // message position both follow.
    input::dragPointer(screen(mButton, 7, 8));
    headless::pump();
    EXPECT_TRUE(entriesOf(mButton, WM_MOUSEMOVE).empty());
    POINT cursor{};
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, screen(mButton, 7, 8).x);
    EXPECT_EQ(GET_Y_LPARAM(GetMessagePos()), screen(mButton, 7, 8).y);
}

TEST_F(InputTest, FocusMovesWithKillFocusThenSetFocus) {
    SetFocus(mPanel);
    journal().clear();
    // SetFocus returns the window that had the focus before.
    EXPECT_EQ(SetFocus(mButton), mPanel);
    EXPECT_EQ(GetFocus(), mButton);
    EXPECT_EQ(messagesOf(nullptr, {WM_SETFOCUS, WM_KILLFOCUS}), (std::vector<UINT>{WM_KILLFOCUS, WM_SETFOCUS}));
    // WM_KILLFOCUS carries the window that gets the focus, and WM_SETFOCUS the window that lost
    // it.
    EXPECT_EQ(reinterpret_cast<HWND>(entriesOf(mPanel, WM_KILLFOCUS)[0].wParam), mButton);
    EXPECT_EQ(reinterpret_cast<HWND>(entriesOf(mButton, WM_SETFOCUS)[0].wParam), mPanel);
    // Destroying the focused child moves the focus to its parent.
    DestroyWindow(mButton);
    EXPECT_EQ(GetFocus(), mPanel);  // the focus falls back to the parent
}

TEST_F(InputTest, ADisabledFrameGetsNoMouseInputInsideIt) {
    // Disabling only the frame blocks mouse input to its children, which stay enabled themselves.
    EnableWindow(mTop, FALSE);
    EXPECT_TRUE(IsWindowEnabled(mButton));  // the child itself stays enabled
    headless::click(screen(mButton, 5, 5));
    headless::pump();
    EXPECT_TRUE(entriesOf(mButton, WM_LBUTTONDOWN).empty());
    EnableWindow(mTop, TRUE);
    // Moving the clock on keeps the two clicks from counting as a double click.
    headless::advanceTime(1000);
    headless::click(screen(mButton, 5, 5));
    headless::pump();
    EXPECT_EQ(entriesOf(mButton, WM_LBUTTONDOWN).size(), 1u);
}

TEST_F(InputTest, APressInAnInactiveFrameActivatesItFirst) {
    // The other frame is shown last, so it is the active window when the click comes.
    HWND other = CreateWindowExW(0, kRecordingClass, u"Other", WS_OVERLAPPEDWINDOW, 900, 100, 300, 200, nullptr,
                                 nullptr, nullptr, nullptr);
    ShowWindow(other, SW_SHOWNORMAL);
    ASSERT_EQ(GetActiveWindow(), other);
    journal().clear();
    headless::click(screen(mButton, 5, 5));
    headless::pump();
    EXPECT_EQ(GetActiveWindow(), mTop);
    // The button is asked with WM_MOUSEACTIVATE before it gets the press, and the frame is
    // activated.
    EXPECT_EQ(messagesOf(mButton, {WM_MOUSEACTIVATE, WM_LBUTTONDOWN}),
              (std::vector<UINT>{WM_MOUSEACTIVATE, WM_LBUTTONDOWN}));
    // The frame that lost the activation gets WM_ACTIVATE with WA_INACTIVE.
    EXPECT_EQ(entriesOf(other, WM_ACTIVATE).back().wParam, MAKEWPARAM(WA_INACTIVE, 0));

    // A frame may refuse: its answer reaches it from the child's default.
    answer(other, WM_MOUSEACTIVATE, [](HWND, UINT, WPARAM, LPARAM) { return LRESULT{3}; });  // MA_NOACTIVATE
    // The new child's default passes WM_MOUSEACTIVATE up to the other frame. Its answer keeps mTop
    // active, and the child still gets the press.
    HWND inOther = child(other, 9, {0, 0, 50, 50});
    headless::advanceTime(1000);
    headless::click(headless::centerOf(inOther));
    headless::pump();
    EXPECT_EQ(GetActiveWindow(), mTop);
    EXPECT_EQ(entriesOf(inOther, WM_LBUTTONDOWN).size(), 1u);
}

TEST_F(InputTest, TabMovesBetweenTabStopsInDialogNavigation) {
    HWND a = child(mPanel, 10, {0, 150, 10, 160}, kRecordingClass, WS_TABSTOP);
    HWND hidden = child(mPanel, 11, {20, 150, 30, 160}, kRecordingClass, WS_TABSTOP);
    ShowWindow(hidden, SW_HIDE);
    HWND b = child(mPanel, 12, {40, 150, 50, 160}, kRecordingClass, WS_TABSTOP);
    // The hidden tab stop is skipped, so Tab goes from a to b.
    EXPECT_EQ(GetNextDlgTabItem(mPanel, a, FALSE), b);
    EXPECT_EQ(GetNextDlgTabItem(mPanel, b, FALSE), a);  // wraps round
    // Going backwards from a wraps round to b, because only two tab stops are visible.
    EXPECT_EQ(GetNextDlgTabItem(mPanel, a, TRUE), b);
    // b now starts a new group. The next item after mButton in its group is a, with the hidden
    // window skipped.
    SetWindowLongW(b, GWL_STYLE, GetWindowLongW(b, GWL_STYLE) | WS_GROUP);
    EXPECT_EQ(GetNextDlgGroupItem(mPanel, mButton, FALSE), a);

    SetFocus(a);
    // A Tab key-down addressed to a, a child of the panel, as a message loop would pass it to
    // IsDialogMessageW.
    MSG msg{a, WM_KEYDOWN, VK_TAB, 0, 0, {}};
    // IsDialogMessageW handles the Tab by moving the focus to the next tab stop, and it returns
    // TRUE.
    EXPECT_TRUE(IsDialogMessageW(mPanel, &msg));
    EXPECT_EQ(GetFocus(), b);
    MSG other{mTop, WM_KEYDOWN, VK_TAB, 0, 0, {}};
    EXPECT_FALSE(IsDialogMessageW(mPanel, &other));  // not the dialog's
}

}  // namespace
}  // namespace layer_test
