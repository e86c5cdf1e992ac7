// A small program that uses the layer the way the window toolkit does: a
// numbered frame class, a panel filling the frame above a status bar, a
// subclassed static text measured with DrawTextW and a hidden combo box, a
// centred frame, a message loop that ends when the last top-level window is
// destroyed, and the user resizing and closing the frame.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "platform/comctl32/comctl32.h"
#include "platform/headless/driver.h"
#include "platform/user32/user32.h"

namespace {

using namespace platform;

// Posted from WM_DESTROY of a top-level window; messageLoop ends on it once no top-level window is
// left.
constexpr UINT kLoopCheck = WM_APP + 1;  // posted when a top-level window goes

// The toolkit's view of its windows.
struct Program {
    // Each window the toolkit tracks; an entry is erased at WM_NCDESTROY by toolkitProcedure or
    // controlSubclass, so an empty map means all of them went through it.
    std::map<HWND, std::string> windows;  // handle -> kind
    // The windows whose destruction can end messageLoop; erased at WM_NCDESTROY, after their
    // WM_DESTROY has posted kLoopCheck.
    std::set<HWND> topLevel;
    HWND frame = nullptr;
    HWND panel = nullptr;
    HWND status = nullptr;
    HWND label = nullptr;
    HFONT font = nullptr;
    // Client sizes the panel received in WM_SIZE, appended in order of arrival.
    std::vector<SIZE> panelSizes;
    // Height of the status bar's window rectangle, taken on each layout of the frame.
    int statusHeight = 0;
};

// Set in SetUp and cleared in TearDown, since the window procedures take no context of their own;
// toolkitProcedure checks it for null, controlSubclass does not.
Program* program = nullptr;

SIZE clientSize(HWND window) {
    RECT r;
    GetClientRect(window, &r);
    return SIZE{r.right, r.bottom};
}

// Only windows in program->windows get toolkit handling; all other messages, and windows made
// before registration, go straight to default processing.
LRESULT CALLBACK toolkitProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (program && program->windows.count(window)) {
        // Until the status bar exists the frame's WM_SIZE falls through to DefWindowProcW, so
        // sizing the frame before its children are made lays nothing out.
        if (window == program->frame && message == WM_SIZE && program->status) {
            // The status bar places itself; the one other child fills the rest.
            SendMessageW(program->status, WM_SIZE, 0, 0);
            // One part whose right edge is -1, so the single part runs to the bar's right end.
            int edges[] = {-1};
            SendMessageW(program->status, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(edges));
            RECT bar;
            GetWindowRect(program->status, &bar);
            program->statusHeight = bar.bottom - bar.top;
            SIZE client = clientSize(window);
            // The panel takes the frame's whole client width and the height left above the status
            // bar.
            SetWindowPos(program->panel, nullptr, 0, 0, client.cx, client.cy - program->statusHeight, 0x214);
            return 0;
        }
        if (window == program->panel && message == WM_SIZE) {
            program->panelSizes.push_back(
                SIZE{LOWORD(static_cast<DWORD_PTR>(lParam)), HIWORD(static_cast<DWORD_PTR>(lParam))});
            return 0;
        }
        if (message == WM_DESTROY && program->topLevel.count(window)) {
            // Posted, not handled here: the loop must see it after WM_NCDESTROY has removed the
            // window from topLevel.
            PostMessageW(nullptr, kLoopCheck, 0, reinterpret_cast<LPARAM>(window));
            return 0;
        }
        if (message == WM_NCDESTROY) {
            // Erased before forwarding, so the map no longer holds a handle about to become
            // invalid.
            program->windows.erase(window);
            program->topLevel.erase(window);
            return DefWindowProcW(window, message, wParam, lParam);
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK controlSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR) {
    if (message == WM_NCDESTROY) {
        program->windows.erase(window);
        // The subclass is removed with the same id it was installed with, then the message still
        // goes on to the next procedure.
        RemoveWindowSubclass(window, controlSubclass, id);
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

// Tries base1, base2 and so on, skipping names already registered; with none registered yet,
// "wFrame" gives "wFrame1".
std::u16string registerNumbered(const std::u16string& base, HBRUSH background) {
    for (int n = 1;; ++n) {
        std::u16string name = base;
        for (char c : std::to_string(n)) name += static_cast<char16_t>(c);
        WNDCLASSEXW existing{};
        existing.cbSize = sizeof existing;
        if (GetClassInfoExW(nullptr, name.c_str(), &existing)) continue;
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
        wc.lpfnWndProc = toolkitProcedure;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = background;
        // The name's buffer must stay alive through RegisterClassExW, which is why registration
        // happens before name is returned.
        wc.lpszClassName = name.c_str();
        EXPECT_NE(RegisterClassExW(&wc), 0);
        return name;
    }
}

HFONT messageFont(double points) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    EXPECT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 0, &metrics, 0));
    LOGFONTW log = metrics.lfMessageFont;
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // A negative height asks for the character height in pixels: 9 points at 96 dots per inch
    // gives 9 * 96 / 72 = 12, stored as -12.
    log.lfHeight = -static_cast<LONG>(std::lround(points * dpi / 72));
    return CreateFontIndirectW(&log);
}

// One line of a control in a font: measured on a hidden combo box.
int controlHeight(HFONT font) {
    // Kept between calls and made again only when the handle no longer names a window.
    static HWND combo = nullptr;
    if (!IsWindow(combo))
        combo = CreateWindowExW(0, u"ComboBox", u"", 2, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    // Setting the font makes the combo box resize itself, so its window height after this is the
    // line height for that font.
    SendMessageW(combo, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    RECT r;
    GetWindowRect(combo, &r);
    return r.bottom - r.top;
}

SIZE textExtent(HWND window, HFONT font) {
    // One more character than the text's length leaves room for the terminator GetWindowTextW
    // writes.
    std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, u'\0');
    GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    HDC dc = GetDC(window);
    HGDIOBJ previous = SelectObject(dc, font);
    RECT r{0, 0, 0, 0};
    // DT_CALCRECT only measures: starting from an empty rectangle at 0,0, right and bottom become
    // the text's width and height.
    DrawTextW(dc, text.c_str(), -1, &r, DT_CALCRECT);
    SelectObject(dc, previous);
    ReleaseDC(window, dc);
    // Two pixels are added each way; " Go home:" at 6 pixels a character gives 54 + 2 = 56 wide.
    return SIZE{r.right + 2, r.bottom + 2};
}

int messageLoop() {
    MSG msg{};
    for (;;) {
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        // A WM_QUIT or kLoopCheck ends the loop only when no top-level window is left; otherwise
        // it is dispatched like any other message.
        if ((got == 0 || msg.message == kLoopCheck) && program->topLevel.empty()) break;
        HWND root = GetAncestor(msg.hwnd, GA_ROOT);
        // Only roots the toolkit does not track are offered to IsDialogMessageW; a message it
        // handles is neither translated nor dispatched.
        if (root && !program->windows.count(root) && IsDialogMessageW(root, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // The wParam of the message that ended the loop: the exit code of a WM_QUIT, or 0 for
    // kLoopCheck.
    return static_cast<int>(msg.wParam);
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The backend is reset around each test, and the procedures reach this test's state
        // through program.
        headless::reset();
        program = &mState;
    }
    void TearDown() override {
        headless::reset();
        program = nullptr;
    }
    Program mState;
};

TEST_F(ProgramTest, FrameWithPanelStatusBarAndTextIsResizedClosedAndTheLoopEnds) {
    INITCOMMONCONTROLSEX init{8, 0x8D05};
    InitCommonControlsEx(&init);
    mState.font = messageFont(9);

    // Frame: hidden at first, default position, then sized and centred.
    const std::u16string frameClass = registerNumbered(u"wFrame", CreateSolidBrush(GetSysColor(COLOR_APPWORKSPACE)));
    EXPECT_EQ(frameClass, u"wFrame1");
    mState.frame = CreateWindowExW(WS_EX_COMPOSITED, frameClass.c_str(), u"Title",
                                   (WS_OVERLAPPEDWINDOW & 0xEDFFFFFF) | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                                   0, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(mState.frame, nullptr);
    mState.windows[mState.frame] = "frame";
    mState.topLevel.insert(mState.frame);
    // Sized before any child exists, so toolkitProcedure lays nothing out yet.
    SetWindowPos(mState.frame, nullptr, 0, 0, 410, 320, 0x214 | SWP_NOMOVE);

    const std::u16string panelClass = registerNumbered(u"wPanel", CreateSolidBrush(GetSysColor(COLOR_BTNFACE)));
    EXPECT_EQ(panelClass, u"wPanel1");
    SIZE frameClient = clientSize(mState.frame);
    // The panel starts at the frame's full client size; the first layout after the status bar
    // exists shortens it.
    mState.panel = CreateWindowExW(0, panelClass.c_str(), u"", WS_CHILD | WS_VISIBLE, 0, 0, frameClient.cx,
                                   frameClient.cy, mState.frame, nullptr, nullptr, nullptr);
    mState.windows[mState.panel] = "panel";

    mState.label = CreateWindowExW(0, u"Static", u" Go home:", 0x50000100 | SS_RIGHT | SS_CENTERIMAGE, 0, 0, 0, 0,
                                   mState.panel, reinterpret_cast<HMENU>(1), nullptr, nullptr);
    ASSERT_NE(mState.label, nullptr);
    mState.windows[mState.label] = "static";
    // The label and the status bar use ids 1 and 2, which controlSubclass passes back when it
    // removes itself.
    SetWindowSubclass(mState.label, controlSubclass, 1, 0);
    SendMessageW(mState.label, WM_SETFONT, reinterpret_cast<WPARAM>(mState.font), 1);
    // Measured after WM_SETFONT so the label's text is known, with the same font selected for
    // measuring.
    SIZE best = textExtent(mState.label, mState.font);
    const int lineHeight = controlHeight(mState.font);
    SetWindowPos(mState.label, nullptr, 0, 0, best.cx, lineHeight, 0x214 | SWP_NOMOVE);
    // " Go home:" is 9 characters of 6 pixels in the headless model; a 9-point
    // line is 16 pixels; the combo box adds 7.
    EXPECT_EQ(best.cx, 9 * 6 + 2);
    EXPECT_EQ(lineHeight, 23);

    mState.status = CreateWindowExW(0, u"msctls_statusbar32", u"", 0x50000000, 0, 0, 0, 0, mState.frame,
                                    reinterpret_cast<HMENU>(2), nullptr, nullptr);
    ASSERT_NE(mState.status, nullptr);
    mState.windows[mState.status] = "status";
    SetWindowSubclass(mState.status, controlSubclass, 2, 0);
    SendMessageW(mState.status, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(u"Result: out-box.png"));

    // Centre on the desktop, then show.
    RECT rect, desktop;
    GetWindowRect(mState.frame, &rect);
    GetClientRect(GetDesktopWindow(), &desktop);
    // Centre: with a 1920 by 1080 desktop and a 410 by 320 frame, x = (1920 - 410) / 2 = 755 and y
    // = (1080 - 320) / 2 = 380.
    const int x = desktop.left + (desktop.right - (rect.right - rect.left)) / 2;
    const int y = desktop.top + (desktop.bottom - (rect.bottom - rect.top)) / 2;
    SetWindowPos(mState.frame, nullptr, x, y, 0, 0, 533);
    ShowWindow(mState.frame, SW_SHOWNORMAL);
    GetWindowRect(mState.frame, &rect);
    EXPECT_EQ(rect.left, (1920 - 410) / 2);
    EXPECT_EQ(rect.top, (1080 - 320) / 2);

    // The user makes the frame larger, maximises it, then closes it.
    SIZE afterResize{}, afterMaximize{};
    // These steps run only while messageLoop's GetMessageW waits with nothing queued, one step at
    // a time in the order scheduled.
    headless::schedule([&] {
        headless::resize(mState.frame, SIZE{600, 450});
        afterResize = clientSize(mState.panel);
    });
    headless::schedule([&] { PostMessageW(mState.frame, WM_SYSCOMMAND, SC_MAXIMIZE, 0); });
    headless::schedule([&] {
        afterMaximize = clientSize(mState.panel);
        headless::click(headless::centerOf(mState.label));
    });
    // Closing destroys the frame, whose WM_DESTROY posts kLoopCheck; by the time the loop takes it
    // topLevel is empty and the loop ends.
    headless::schedule([&] { headless::close(mState.frame); });
    PostQuitMessage(0);  // a WM_QUIT while the frame is open does not end this loop
    EXPECT_EQ(messageLoop(), 0);

    EXPECT_EQ(afterResize.cx, 600 - 16);
    EXPECT_EQ(afterResize.cy, 450 - 39 - 22);
    EXPECT_EQ(afterMaximize.cx, 1920);
    EXPECT_EQ(afterMaximize.cy, 1080 - 23 - 22);
    // The frame, panel, label and status bar were all removed through their WM_NCDESTROY handling.
    EXPECT_TRUE(mState.windows.empty());  // every window went through WM_NCDESTROY
    EXPECT_FALSE(IsWindow(mState.frame));
    EXPECT_FALSE(IsWindow(mState.status));
    EXPECT_TRUE(headless::backend().messageBoxes().empty());
}

}  // namespace
