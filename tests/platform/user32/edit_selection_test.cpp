// A read-only text as Windows has one: selected with the mouse and the keys,
// copied to the clipboard, and scrolled when it is taller than its control.
// The plain "Edit" class and the rich edit class share the engine; each
// case runs on both.

#include "tests/platform/control_test.h"

#include "platform/exports.h"
#include "platform/win32.h"

namespace layer_test {
namespace {

using namespace platform;

// Ten short lines, one paragraph each: "line 0" ... "line 9".
std::u16string tenLines() {
    std::u16string text;
    for (char16_t i = 0; i < 10; ++i) text += std::u16string(u"line ") + static_cast<char16_t>(u'0' + i) + u"\n";
    text.pop_back();
    return text;
}

class EditSelectionTest : public ControlsTest, public ::testing::WithParamInterface<const char16_t*> {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        registerRichEditClass();
        // 9 points (line height 16 in the headless model): three lines show
        // in a client area of 49 pixels (one pixel above the first line).
        mEdit = control(GetParam(), u"", ES_MULTILINE | ES_READONLY, {0, 0, 200, 49}, 7);
        mFont = font(-12);
        SendMessageW(mEdit, WM_SETFONT, reinterpret_cast<WPARAM>(mFont), TRUE);
        SetWindowTextW(mEdit, tenLines().c_str());
        mLength = GetWindowTextLengthW(mEdit);  // a rich edit counts CR LF
        headless::pump();
    }

    // A screen point on the n-th line in view, x pixels into it.
    POINT onLine(int line, int x) const {
        POINT p{x, 1 + line * 16 + 8};
        ClientToScreen(mEdit, &p);
        return p;
    }

    std::pair<DWORD, DWORD> selection() const {
        DWORD start = 0, end = 0;
        SendMessageW(mEdit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return {start, end};
    }

    int firstVisible() const { return static_cast<int>(SendMessageW(mEdit, EM_GETFIRSTVISIBLELINE, 0, 0)); }

    static std::u16string clipboardText() {
        if (!OpenClipboard(nullptr)) return u"(clipboard not open)";
        std::u16string text;
        if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
            text = static_cast<const char16_t*>(GlobalLock(data));
            GlobalUnlock(data);
        }
        CloseClipboard();
        return text;
    }

    // The texts painted on the control since the drawings were cleared.
    std::u16string painted() const {
        std::u16string out;
        for (auto& d : textDrawnOn(mEdit)) out += d.text + u"|";
        return out;
    }

    HWND mEdit{};
    HFONT mFont{};
    int mLength = 0;
};

TEST_P(EditSelectionTest, MouseAndKeysSelectAndTheSelectionIsOfferedToTheDesktop) {
    // A drag from the start of the first line to after "line 1" (6 letters
    // of 6 pixels) on the second selects across the line break.
    headless::pressLeft(onLine(0, 0));
    headless::moveMouse(onLine(1, 36));
    headless::releaseLeft(onLine(1, 36));
    headless::pump();
    EXPECT_EQ(GetFocus(), mEdit);
    EXPECT_EQ(selection(), (std::pair<DWORD, DWORD>{0, 13}));
    EXPECT_EQ(headless::backend().selectedText(), u"line 0\r\nline 1");  // X11's PRIMARY

    // Shift with the caret keys moves the caret and keeps the anchor;
    // a caret key alone drops the selection.
    headless::pressKeysWith(VK_SHIFT, {VK_LEFT, VK_LEFT});
    headless::pump();
    EXPECT_EQ(selection(), (std::pair<DWORD, DWORD>{0, 11}));
    headless::pressKey(VK_HOME);
    headless::pressKeysWith(VK_SHIFT, {VK_END});
    headless::pump();
    EXPECT_EQ(selection(), (std::pair<DWORD, DWORD>{7, 13}));
    EXPECT_EQ(headless::backend().selectedText(), u"line 1");

    // A double click selects the word; Ctrl+A everything.
    headless::doubleClick(onLine(2, 3));
    headless::pump();
    EXPECT_EQ(selection(), (std::pair<DWORD, DWORD>{14, 18}));
    headless::pressKeysWith(VK_CONTROL, {'A'});
    headless::pump();
    EXPECT_EQ(selection(), (std::pair<DWORD, DWORD>{0, static_cast<DWORD>(tenLines().size())}));

    // The selection shows in the highlight colours, and the text is still
    // the program's: typing changes nothing.
    headless::backend().clearDrawings();
    InvalidateRect(mEdit, nullptr, TRUE);
    headless::pump();
    auto drawn = textDrawnOn(mEdit);
    ASSERT_FALSE(drawn.empty());
    EXPECT_TRUE(drawn.front().opaque);
    EXPECT_EQ(drawn.front().background, GetSysColor(COLOR_HIGHLIGHT));
    headless::typeText(u"x");
    headless::pressKey(VK_DELETE);
    headless::pump();
    EXPECT_EQ(GetWindowTextLengthW(mEdit), mLength);
    EXPECT_FALSE(SendMessageW(mEdit, EM_GETMODIFY, 0, 0));
}

TEST_P(EditSelectionTest, EveryWayToCopyPutsTheSelectionOnTheClipboardWithCrLf) {
    struct Case {
        const char* name;
        void (*copy)(HWND edit);
    };
    const Case cases[] = {
        {"Ctrl+C", [](HWND) { headless::pressKeysWith(VK_CONTROL, {'C'}); }},
        {"Ctrl+Insert", [](HWND) { headless::pressKeysWith(VK_CONTROL, {VK_INSERT}); }},
        {"WM_COPY", [](HWND edit) { SendMessageW(edit, WM_COPY, 0, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Another program's text is on the clipboard.
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        HGLOBAL old = GlobalAlloc(GMEM_MOVEABLE, 8);
        std::copy_n(u"old", 4, static_cast<char16_t*>(GlobalLock(old)));
        GlobalUnlock(old);
        ASSERT_EQ(SetClipboardData(CF_UNICODETEXT, old), old);
        CloseClipboard();

        SetFocus(mEdit);
        SendMessageW(mEdit, EM_SETSEL, 5, 5);  // nothing selected: nothing copied
        c.copy(mEdit);
        headless::pump();
        EXPECT_EQ(clipboardText(), u"old");

        SendMessageW(mEdit, EM_SETSEL, 5, 15);
        c.copy(mEdit);
        headless::pump();
        EXPECT_EQ(clipboardText(), u"0\r\nline 1\r\nl");
        EXPECT_EQ(headless::backend().clipboardText(), u"0\r\nline 1\r\nl");
        EXPECT_EQ(GetClipboardOwner(), mEdit);
        EXPECT_EQ(GetWindowTextLengthW(mEdit), mLength);
    }
}

TEST_P(EditSelectionTest, ATextTallerThanItsControlScrollsWithTheWheelAndTheKeys) {
    // Ten lines, three in view: the view goes from line 0 to line 7 at most.
    headless::backend().clearDrawings();
    InvalidateRect(mEdit, nullptr, TRUE);
    headless::pump();
    EXPECT_EQ(painted(), u"line 0|line 1|line 2|");

    struct Step {
        const char* name;
        void (*act)(POINT over);
        int first;
    };
    const Step steps[] = {
        {"wheel one notch down", [](POINT p) { headless::turnWheel(p, -1); }, 3},
        {"wheel far down stops at the last line", [](POINT p) { headless::turnWheel(p, -5); }, 7},
        {"wheel one notch up", [](POINT p) { headless::turnWheel(p, 1); }, 4},
        {"Ctrl+Home", [](POINT) { headless::pressKeysWith(VK_CONTROL, {VK_HOME}); }, 0},
        {"Down keeps the caret in view",
         [](POINT) {
             for (int i = 0; i < 4; ++i) headless::pressKey(VK_DOWN);
         },
         2},
        {"Page Down", [](POINT) { headless::pressKey(VK_NEXT); }, 5},
        {"Ctrl+End", [](POINT) { headless::pressKeysWith(VK_CONTROL, {VK_END}); }, 7},
        {"Up within the view does not scroll", [](POINT) { headless::pressKey(VK_UP); }, 7},
    };
    SetFocus(mEdit);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.act(onLine(1, 10));
        headless::pump();
        EXPECT_EQ(firstVisible(), s.first);
    }
    headless::backend().clearDrawings();
    InvalidateRect(mEdit, nullptr, TRUE);
    headless::pump();
    EXPECT_EQ(painted(), u"line 7|line 8|line 9|");  // the last lines show

    // EM_LINESCROLL and EM_SCROLL stay within the text too.
    SendMessageW(mEdit, EM_LINESCROLL, 0, -100);
    EXPECT_EQ(firstVisible(), 0);
    EXPECT_EQ(SendMessageW(mEdit, EM_SCROLL, SB_PAGEDOWN, 0), MAKELONG(3, TRUE));
    EXPECT_EQ(firstVisible(), 3);
}

INSTANTIATE_TEST_SUITE_P(Classes, EditSelectionTest, ::testing::Values(u"Edit", u"RICHEDIT50W"),
                         [](const auto& info) { return std::string(info.index == 0 ? "Edit" : "RichEdit"); });

// The clipboard is one program's at a time, and its data the system's once set.
TEST_F(ControlsTest, TheClipboardMustBeOpenAndEmptiedBeforeItIsSet) {
    HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, 4);
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, data), nullptr);  // not open
    ASSERT_TRUE(OpenClipboard(mTop));
    EXPECT_FALSE(OpenClipboard(mTop));  // open already
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_EQ(GetClipboardOwner(), mTop);
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, data), data);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(CloseClipboard());
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);  // only while open
}

// The wheel goes to the window under the pointer; one that does not scroll
// passes it to its parent.
TEST_F(ControlsTest, TheWheelOverAChildThatDoesNotScrollReachesItsParent) {
    HWND label = control(u"Static", u"label", 0, {10, 10, 110, 40});
    headless::pump();
    journal().clear();
    headless::turnWheel(headless::centerOf(label), -2);
    headless::pump();
    const auto wheels = entriesOf(mTop, WM_MOUSEWHEEL);
    ASSERT_EQ(wheels.size(), 1u);
    EXPECT_EQ(static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(wheels[0].wParam))), -2 * WHEEL_DELTA);
    const POINT centre = headless::centerOf(label);
    EXPECT_EQ(wheels[0].lParam, MAKELPARAM(static_cast<WORD>(centre.x), static_cast<WORD>(centre.y)));
}

}  // namespace
}  // namespace layer_test
