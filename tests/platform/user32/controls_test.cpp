// user32's control classes: Static, ComboBox and Edit.

#include "tests/platform/control_test.h"

namespace layer_test {
namespace {

using namespace platform;

TEST_F(ControlsTest, StaticAsksItsParentForColoursWhenItPaints) {
    // Given as left, top, right, bottom in the parent's client area, the label is 190 pixels wide,
    // which is where its right-aligned text has to end.
    HWND label = control(u"Static", u"Go home:", SS_RIGHT, {10, 10, 200, 40});
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    // The handler checks that lParam names the label, sets both colours on the DC that arrives in
    // wParam, and returns the brush. The static then draws its text in those colours and fills its
    // background with the brush.
    answer(mTop, WM_CTLCOLORSTATIC, [label, brush](HWND, UINT, WPARAM wp, LPARAM lp) {
        EXPECT_EQ(reinterpret_cast<HWND>(lp), label);
        SetTextColor(reinterpret_cast<HDC>(wp), RGB(255, 0, 0));
        SetBkColor(reinterpret_cast<HDC>(wp), RGB(1, 2, 3));
        return reinterpret_cast<LRESULT>(brush);
    });
    headless::pump();
    // Exactly one request per paint, so this first pump painted the label once.
    ASSERT_EQ(entriesOf(mTop, WM_CTLCOLORSTATIC).size(), 1u);
    auto texts = textDrawnOn(label);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, u"Go home:");
    EXPECT_EQ(texts[0].color, RGB(255, 0, 0));
    EXPECT_EQ(texts[0].background, RGB(1, 2, 3));
    EXPECT_EQ(texts[0].rect.right, 190);  // SS_RIGHT: flush with the right edge
    bool filled = false;
    // Any fill on the label in the brush's colour counts. The position of the fill among the
    // drawings is not checked.
    for (auto& d : headless::backend().drawings())
        filled = filled || (d.window == label && d.kind == DrawRecord::Kind::fill && d.color == RGB(1, 2, 3));
    EXPECT_TRUE(filled);

    // Every repaint asks again: a parent may change its colours at any time.
    SetWindowTextW(label, u"Changed");
    headless::pump();
    // The journal was not cleared, so the count includes the first paint's request. Two means the
    // repaint asked once more.
    EXPECT_EQ(entriesOf(mTop, WM_CTLCOLORSTATIC).size(), 2u);
}

// With no handler for WM_CTLCOLORSTATIC, the default answer gives the window-text colour on the
// button-face background.
TEST_F(ControlsTest, StaticWithoutAnAnswerUsesTheSystemColours) {
    HWND label = control(u"Static", u"x", 0, {10, 10, 50, 30});
    headless::pump();
    auto texts = textDrawnOn(label);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].color, GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(texts[0].background, GetSysColor(COLOR_BTNFACE));
}

TEST_F(ControlsTest, StaticWithNotifyReportsClicksAndDoubleClicks) {
    // The last argument is the control id. It comes back in the low word of WM_COMMAND's wParam,
    // here 77.
    HWND link = control(u"Static", u"link", SS_NOTIFY, {10, 10, 100, 30}, 77);
    HWND plain = control(u"Static", u"text", 0, {10, 50, 100, 70}, 78);
    headless::pump();
    // Only the notifications caused by the double click are counted from here.
    journal().clear();
    POINT at = headless::centerOf(link);
    headless::doubleClick(at);
    headless::pump();
    auto commands = entriesOf(mTop, WM_COMMAND);
    // The first press of the double click gives STN_CLICKED and the second gives STN_DBLCLK, so
    // there are two commands in that order.
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].wParam, MAKEWPARAM(77, STN_CLICKED));
    EXPECT_EQ(reinterpret_cast<HWND>(commands[0].lParam), link);
    EXPECT_EQ(commands[1].wParam, MAKEWPARAM(77, STN_DBLCLK));

    // Without SS_NOTIFY the mouse goes through to the parent.
    EXPECT_EQ(WindowFromPoint(headless::centerOf(plain)), mTop);
    // With SS_NOTIFY the static takes the hit itself.
    EXPECT_EQ(WindowFromPoint(at), link);
}

// Each parameter is a font height given as a LOGFONT height, paired with the combo box height
// expected for it.
class ComboHeightTest : public ControlsTest, public ::testing::WithParamInterface<std::pair<LONG, int>> {};

TEST_P(ComboHeightTest, HeightFollowsTheFont) {
    auto [fontHeight, expected] = GetParam();
    // The combo box is created with no size and no parent, so its height can come only from the
    // font.
    HWND combo = CreateWindowExW(0, u"ComboBox", u"", CBS_DROPDOWN, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(combo, nullptr);
    // FALSE asks for no redraw. The height is expected to change all the same.
    SendMessageW(combo, WM_SETFONT, reinterpret_cast<WPARAM>(font(fontHeight)), FALSE);
    RECT rect;
    GetWindowRect(combo, &rect);
    EXPECT_EQ(rect.bottom - rect.top, expected);
    // Asking for another height keeps the field's.
    SetWindowPos(combo, nullptr, 0, 0, 100, 200, SWP_NOMOVE | SWP_NOZORDER);
    GetWindowRect(combo, &rect);
    EXPECT_EQ(rect.bottom - rect.top, expected);
    DestroyWindow(combo);
}

// Line heights of the headless text model plus 7: -12 (9 pt) gives 16 + 7.
INSTANTIATE_TEST_SUITE_P(Fonts, ComboHeightTest,
                         ::testing::Values(std::pair<LONG, int>{-12, 23}, std::pair<LONG, int>{-16, 29},
                                           std::pair<LONG, int>{-9, 19}, std::pair<LONG, int>{20, 27}));

TEST_F(ControlsTest, ReadOnlyMultiLineEditKeepsItsTextMarginsAndModifiedFlag) {
    HWND edit = control(u"Edit", u"", ES_MULTILINE | ES_READONLY, {0, 0, 200, 100}, 9);
    SendMessageW(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(10, 10));
    // EM_GETMARGINS packs the margins the same way they were set: left in the low word, right in
    // the high word.
    EXPECT_EQ(SendMessageW(edit, EM_GETMARGINS, 0, 0), MAKELONG(10, 10));
    journal().clear();
    SetWindowTextW(edit, u"\n  1. Prepare a png image\n\n");
    EXPECT_TRUE(entriesOf(mTop, WM_COMMAND).empty());  // multi-line: no EN_CHANGE for the program's text
    // One leading newline, 24 characters of text and two trailing newlines make 27. The line
    // breaks stay single characters.
    EXPECT_EQ(GetWindowTextLengthW(edit), 27);
    // Three line breaks make four lines, and the last of them is empty.
    EXPECT_EQ(SendMessageW(edit, EM_GETLINECOUNT, 0, 0), 4);

    SetFocus(edit);
    headless::typeText(u"x");
    headless::pump();
    EXPECT_EQ(GetWindowTextLengthW(edit), 27);  // read-only
    // A keystroke rejected by the read-only style does not set the modified flag.
    EXPECT_FALSE(SendMessageW(edit, EM_GETMODIFY, 0, 0));

    SendMessageW(edit, EM_SETREADONLY, FALSE, 0);
    // An empty selection at 0 puts the caret before the leading newline, so the typed letters come
    // first.
    SendMessageW(edit, EM_SETSEL, 0, 0);
    headless::typeText(u"ab");
    headless::pump();
    WCHAR text[64];
    GetWindowTextW(edit, text, 64);
    EXPECT_EQ(std::u16string(text).substr(0, 3), u"ab\n");
    EXPECT_TRUE(SendMessageW(edit, EM_GETMODIFY, 0, 0));
    SendMessageW(edit, EM_SETMODIFY, FALSE, 0);
    EXPECT_FALSE(SendMessageW(edit, EM_GETMODIFY, 0, 0));
    int changes = 0;
    // The journal was cleared before SetWindowTextW, which sent nothing. Each typed letter sends
    // one EN_CHANGE, so the two letters give exactly two.
    for (auto& r : entriesOf(mTop, WM_COMMAND)) changes += HIWORD(static_cast<DWORD_PTR>(r.wParam)) == EN_CHANGE;
    EXPECT_EQ(changes, 2);

    // Caret keys and Delete.
    SetWindowTextW(edit, u"abc");
    // The caret goes to the end of "abc". Left moves it to 2, Delete removes the "c", Home moves
    // it to 0, and the ">" is inserted there.
    SendMessageW(edit, EM_SETSEL, 3, 3);
    headless::pressKey(VK_LEFT);
    headless::pressKey(VK_DELETE);
    headless::pressKey(VK_HOME);
    headless::typeText(u">");
    headless::pump();
    GetWindowTextW(edit, text, 64);
    EXPECT_EQ(std::u16string(text), u">ab");

    // Painted with the margins, in the colours of a read-only control.
    SendMessageW(edit, EM_SETREADONLY, TRUE, 0);
    // The journal is cleared first, so only the paint caused by the style change is counted.
    journal().clear();
    headless::pump();
    EXPECT_EQ(entriesOf(mTop, WM_CTLCOLORSTATIC).size(), 1u);
}

}  // namespace
}  // namespace layer_test
