// The system's control classes: Static, the status bar, ComboBox, Edit and
// RICHEDIT50W, and comctl32's subclass chains.

#include "tests/platform/core_test_support.h"

#include "platform/headless/headless_backend.h"

namespace core_test {
namespace {

using namespace platform;
using headless::DrawRecord;

// Fixture for every test here: SetUp leaves the bar classes initialised and a shown 400 by 300
// frame in top, which becomes the parent of each control made through control().
class ControlsTest : public LayerTest {
protected:
    // The base fixture's setup runs first. A failed ASSERT on InitCommonControlsEx ends SetUp, and
    // gtest then skips the test body rather than running it without the bar classes.
    void SetUp() override {
        LayerTest::SetUp();
        INITCOMMONCONTROLSEX init{sizeof init, ICC_BAR_CLASSES};
        ASSERT_TRUE(InitCommonControlsEx(&init));
        top = frame(400, 300);
        ShowWindow(top, SW_SHOWNORMAL);
    }

    // The RECT is in top's client coordinates and becomes a position plus a size: {10, 10, 200,
    // 40} gives x 10, y 10, 190 wide and 30 tall. The id goes in the HMENU slot, where a child
    // window takes its control id, and it is what WM_COMMAND notifications carry in their low
    // word. EXPECT is used rather than ASSERT, so a failed creation is reported but the null
    // handle still reaches the test.
    HWND control(const char16_t* cls, const char16_t* text, DWORD style, RECT r, int id = 5) {
        HWND window = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                                      r.bottom - r.top, top, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                                      nullptr, nullptr);
        EXPECT_NE(window, nullptr);
        return window;
    }

    // Filters everything the headless backend recorded, keeping the recorded order, down to the
    // text drawn for this one window. Fills and other kinds are dropped, so a test that looks for
    // fills walks drawings() itself.
    static std::vector<DrawRecord> textDrawnOn(HWND window) {
        std::vector<DrawRecord> out;
        for (auto& d : headless::backend().drawings())
            if (d.window == window && d.kind == DrawRecord::Kind::text) out.push_back(d);
        return out;
    }

    // Everything but the height and weight is zero. A negative height asks for a character height
    // in pixels and a positive one for a cell height, as in GDI's LOGFONT.
    static HFONT font(LONG height, LONG weight = FW_NORMAL) {
        LOGFONTW log{};
        log.lfHeight = height;
        log.lfWeight = weight;
        return CreateFontIndirectW(&log);
    }

    HWND top{};
};

// The parent's handler sets the text and background colours on the DC passed in wParam and returns
// a brush. The test then checks that the text record takes those colours and that a fill in the
// brush's colour lands on the label.
TEST_F(ControlsTest, StaticAsksItsParentForColoursWhenItPaints) {
    HWND label = control(u"Static", u"Go home:", SS_RIGHT, {10, 10, 200, 40});
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    answer(top, WM_CTLCOLORSTATIC, [label, brush](HWND, UINT, WPARAM wp, LPARAM lp) {
        EXPECT_EQ(reinterpret_cast<HWND>(lp), label);
        SetTextColor(reinterpret_cast<HDC>(wp), RGB(255, 0, 0));
        SetBkColor(reinterpret_cast<HDC>(wp), RGB(1, 2, 3));
        return reinterpret_cast<LRESULT>(brush);
    });
    headless::pump();
    // A single pump paints the label once, so the parent is asked exactly once.
    ASSERT_EQ(entriesOf(top, WM_CTLCOLORSTATIC).size(), 1u);
    auto texts = textDrawnOn(label);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, u"Go home:");
    EXPECT_EQ(texts[0].color, RGB(255, 0, 0));
    EXPECT_EQ(texts[0].background, RGB(1, 2, 3));
    EXPECT_EQ(texts[0].rect.right, 190);  // SS_RIGHT: flush with the right edge
    // textDrawnOn keeps only text, so the fill is searched for across all drawings.
    bool filled = false;
    for (auto& d : headless::backend().drawings())
        filled = filled || (d.window == label && d.kind == DrawRecord::Kind::fill && d.color == RGB(1, 2, 3));
    EXPECT_TRUE(filled);

    // Every repaint asks again: a parent may change its colours at any time.
    SetWindowTextW(label, u"Changed");
    headless::pump();
    // The journal was not cleared, so the count is cumulative: 1 from the first paint plus 1 from
    // the repaint that SetWindowTextW caused.
    EXPECT_EQ(entriesOf(top, WM_CTLCOLORSTATIC).size(), 2u);
}

// With no WM_CTLCOLORSTATIC answer, text is drawn in the window-text colour on the button-face
// background.
TEST_F(ControlsTest, StaticWithoutAnAnswerUsesTheSystemColours) {
    HWND label = control(u"Static", u"x", 0, {10, 10, 50, 30});
    headless::pump();
    auto texts = textDrawnOn(label);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].color, GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(texts[0].background, GetSysColor(COLOR_BTNFACE));
}

// The distinct ids 77 and 78 let the low word of WM_COMMAND tell which label spoke. A double click
// yields two commands: STN_CLICKED for the first press and STN_DBLCLK for the second.
TEST_F(ControlsTest, StaticWithNotifyReportsClicksAndDoubleClicks) {
    HWND link = control(u"Static", u"link", SS_NOTIFY, {10, 10, 100, 30}, 77);
    HWND plain = control(u"Static", u"text", 0, {10, 50, 100, 70}, 78);
    headless::pump();
    // Only messages after the creation pump are counted.
    journal().clear();
    POINT at = headless::centerOf(link);
    headless::doubleClick(at);
    headless::pump();
    auto commands = entriesOf(top, WM_COMMAND);
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].wParam, MAKEWPARAM(77, STN_CLICKED));
    EXPECT_EQ(reinterpret_cast<HWND>(commands[0].lParam), link);
    EXPECT_EQ(commands[1].wParam, MAKEWPARAM(77, STN_DBLCLK));

    // Without SS_NOTIFY the mouse goes through to the parent.
    EXPECT_EQ(WindowFromPoint(headless::centerOf(plain)), top);
    EXPECT_EQ(WindowFromPoint(at), link);
}

// The bar is made with an empty rect and sizes itself: it takes the parent's full client width and
// a font-based height, and sits with its bottom on the client bottom.
TEST_F(ControlsTest, StatusBarPlacesItselfAlongTheBottomAndKeepsItsText) {
    HWND status = control(u"msctls_statusbar32", u"", 0, {0, 0, 0, 0});
    RECT client, bar;
    GetClientRect(top, &client);
    GetWindowRect(status, &bar);
    POINT topLeft{bar.left, bar.top};
    ScreenToClient(top, &topLeft);
    EXPECT_EQ(bar.right - bar.left, client.right);
    EXPECT_EQ(bar.bottom - bar.top, 22);  // a 9-point status font: 16 + 6
    // A top at client.bottom - 22, together with a height of 22, puts the bar's bottom edge
    // exactly on the client area's bottom.
    EXPECT_EQ(topLeft.y, client.bottom - 22);

    // One part whose right edge is -1 runs to the end of the bar. Only part 0 exists, so setting
    // text on part 3 fails.
    int edges[] = {-1};
    EXPECT_TRUE(SendMessageW(status, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(edges)));
    EXPECT_TRUE(SendMessageW(status, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(u"Result: out-box.png")));
    EXPECT_FALSE(SendMessageW(status, SB_SETTEXTW, 3, reinterpret_cast<LPARAM>(u"no such part")));

    // The parent grows; on WM_SIZE the bar follows it.
    SetWindowPos(top, nullptr, 0, 0, 600, 500, SWP_NOMOVE | SWP_NOZORDER);
    // The test sends WM_SIZE itself after resizing the parent. The bar then recomputes from the
    // parent's new client rect, keeps its height of 22 and stays at the bottom.
    SendMessageW(status, WM_SIZE, 0, 0);
    GetClientRect(top, &client);
    GetWindowRect(status, &bar);
    topLeft = POINT{bar.left, bar.top};
    ScreenToClient(top, &topLeft);
    EXPECT_EQ(bar.right - bar.left, client.right);
    EXPECT_EQ(topLeft.y, client.bottom - 22);

    LRESULT length = SendMessageW(status, SB_GETTEXTLENGTHW, 0, 0);
    // The low word holds the length: "Result: out-box.png" is 19 characters.
    EXPECT_EQ(LOWORD(static_cast<DWORD_PTR>(length)), 19);
    WCHAR text[64];
    SendMessageW(status, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(std::u16string(text), u"Result: out-box.png");
    // With an 8-unit buffer, 7 characters are copied and the eighth unit holds the terminator.
    EXPECT_EQ(GetWindowTextW(status, text, 8), 7);  // the first part, cut to the buffer
    EXPECT_EQ(std::u16string(text), u"Result:");

    // A bigger font makes a taller bar.
    HFONT big = font(-24);
    SendMessageW(status, WM_SETFONT, reinterpret_cast<WPARAM>(big), TRUE);
    GetWindowRect(status, &bar);
    EXPECT_EQ(bar.bottom - bar.top, 32 + 6);
}

// cbSize must equal the structure's size: 4 and a null pointer both fail. 8 succeeds even with
// these other class flags set.
TEST_F(ControlsTest, InitCommonControlsChecksItsArgument) {
    INITCOMMONCONTROLSEX wrongSize{4, ICC_BAR_CLASSES};
    EXPECT_FALSE(InitCommonControlsEx(&wrongSize));
    EXPECT_FALSE(InitCommonControlsEx(nullptr));
    INITCOMMONCONTROLSEX toolkit{8, 0x8D05};
    EXPECT_TRUE(InitCommonControlsEx(&toolkit));
}

// Each parameter pairs the height handed to font() with the window height the combo is expected to
// take.
class ComboHeightTest : public ControlsTest, public ::testing::WithParamInterface<std::pair<LONG, int>> {};

TEST_P(ComboHeightTest, HeightFollowsTheFont) {
    auto [fontHeight, expected] = GetParam();
    // A parentless combo made with zero size: its height comes from the font, not from the
    // creation size.
    HWND combo = CreateWindowExW(0, u"ComboBox", u"", CBS_DROPDOWN, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(combo, nullptr);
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
    // The left margin travels in the low word and the right in the high word. EM_GETMARGINS packs
    // them the same way, so MAKELONG(10, 10) matches.
    SendMessageW(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(10, 10));
    EXPECT_EQ(SendMessageW(edit, EM_GETMARGINS, 0, 0), MAKELONG(10, 10));
    journal().clear();
    SetWindowTextW(edit, u"\n  1. Prepare a png image\n\n");
    EXPECT_TRUE(entriesOf(top, WM_COMMAND).empty());  // multi-line: no EN_CHANGE for the program's text
    // 27 is one leading newline, plus the 24 characters of "  1. Prepare a png image", plus two
    // newlines. Three newlines make four lines, the last one empty.
    EXPECT_EQ(GetWindowTextLengthW(edit), 27);
    EXPECT_EQ(SendMessageW(edit, EM_GETLINECOUNT, 0, 0), 4);

    SetFocus(edit);
    headless::typeText(u"x");
    headless::pump();
    // Typing into a read-only edit changes neither the length nor the modified flag.
    EXPECT_EQ(GetWindowTextLengthW(edit), 27);  // read-only
    EXPECT_FALSE(SendMessageW(edit, EM_GETMODIFY, 0, 0));

    // With read-only cleared and the caret at 0, "ab" lands before the leading newline. User
    // typing sets the modified flag. Since neither SetWindowTextW nor the read-only typing gave an
    // EN_CHANGE, the 2 counted come one per typed character.
    SendMessageW(edit, EM_SETREADONLY, FALSE, 0);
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
    for (auto& r : entriesOf(top, WM_COMMAND)) changes += HIWORD(static_cast<DWORD_PTR>(r.wParam)) == EN_CHANGE;
    EXPECT_EQ(changes, 2);

    // Caret keys and Delete.
    SetWindowTextW(edit, u"abc");
    // Trace: the caret starts at 3. Left moves it to 2, Delete removes "c" leaving "ab", Home
    // moves to 0, and ">" is inserted, giving ">ab".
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
    journal().clear();
    headless::pump();
    EXPECT_EQ(entriesOf(top, WM_CTLCOLORSTATIC).size(), 1u);
}

// The rich edit class must be registered before it can be created. With an empty event mask,
// setting text sends no WM_COMMAND. EM_SETEVENTMASK returns the previous mask, 0, and from then on
// a text change sends EN_UPDATE before EN_CHANGE.
TEST_F(ControlsTest, RichEditNotifiesOnlyWhatItsEventMaskAsks) {
    registerRichEditClass();
    HWND rich = control(u"RICHEDIT50W", u"", ES_MULTILINE, {0, 0, 200, 100}, 4);
    journal().clear();
    SetWindowTextW(rich, u"one");
    EXPECT_TRUE(entriesOf(top, WM_COMMAND).empty());
    EXPECT_EQ(SendMessageW(rich, EM_SETEVENTMASK, 0, ENM_CHANGE | ENM_UPDATE | ENM_REQUESTRESIZE), 0);
    SetWindowTextW(rich, u"two");
    std::vector<WORD> codes;
    for (auto& r : entriesOf(top, WM_COMMAND)) codes.push_back(HIWORD(static_cast<DWORD_PTR>(r.wParam)));
    EXPECT_EQ(codes, (std::vector<WORD>{EN_UPDATE, EN_CHANGE}));

    CHARFORMAT2W format{};
    format.cbSize = sizeof format;
    // The mask names which fields apply. CFM_ITALIC is included while dwEffects lacks CFE_ITALIC,
    // so italic is set off. A cbSize of 40 is rejected.
    format.dwMask = CFM_SIZE | CFM_FACE | CFM_WEIGHT | CFM_UNDERLINE | CFM_ITALIC;
    format.yHeight = 12 * 20;  // 12 points in twips
    format.wWeight = FW_BOLD;
    format.dwEffects = CFE_UNDERLINE;
    std::u16string face = u"Segoe UI";
    std::copy(face.begin(), face.end(), format.szFaceName);
    EXPECT_TRUE(SendMessageW(rich, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format)));
    CHARFORMAT2W bad = format;
    bad.cbSize = 40;
    EXPECT_FALSE(SendMessageW(rich, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&bad)));

    headless::pump();
    auto texts = textDrawnOn(rich);
    ASSERT_FALSE(texts.empty());
    // 240 twips is 240/1440 of an inch; at 96 DPI that is 16 pixels, negative as a character
    // height.
    EXPECT_EQ(texts[0].font.lfHeight, -16);  // 12 pt at 96 DPI
    EXPECT_EQ(texts[0].font.lfWeight, FW_BOLD);
    EXPECT_EQ(texts[0].font.lfUnderline, 1);
    EXPECT_EQ(texts[0].font.lfItalic, 0);
}

// Whatever line breaks were set, the rich edit keeps one CR per paragraph
// (positions count it once) and reads every break back as CR LF; the plain
// edit keeps its text as set.
TEST_F(ControlsTest, RichEditReadsItsLineBreaksBackAsCrLf) {
    registerRichEditClass();
    HWND rich = control(u"RICHEDIT50W", u"", ES_MULTILINE | ES_READONLY, {0, 0, 200, 100}, 4);
    HWND plain = control(u"Edit", u"", ES_MULTILINE, {0, 100, 200, 200}, 6);
    // Each case gives the text set, the text expected back, and the EM_GETLINECOUNT expected. For
    // example, "\n\r\n\r" holds three breaks (LF, CR LF, CR), each read back as CR LF, giving 6
    // units and 4 lines.
    struct Case {
        std::u16string set;
        std::u16string read;
        LRESULT lines;
    };
    const Case cases[] = {
        {u"one\ntwo", u"one\r\ntwo", 2}, {u"one\r\ntwo\r\n", u"one\r\ntwo\r\n", 3},
        {u"one\rtwo", u"one\r\ntwo", 2}, {u"\n\r\n\r", u"\r\n\r\n\r\n", 4},
        {u"no break", u"no break", 1},
    };
    for (const Case& c : cases) {
        // The trace labels a failure with the expected text. The unit-by-unit narrowing to char
        // suffices for these ASCII strings.
        SCOPED_TRACE(std::string(c.read.begin(), c.read.end()));
        ASSERT_TRUE(SetWindowTextW(rich, c.set.c_str()));
        EXPECT_EQ(GetWindowTextLengthW(rich), static_cast<int>(c.read.size()));
        WCHAR buffer[32];
        EXPECT_EQ(GetWindowTextW(rich, buffer, 32), static_cast<int>(c.read.size()));
        EXPECT_EQ(std::u16string(buffer), c.read);
        EXPECT_EQ(SendMessageW(rich, EM_GETLINECOUNT, 0, 0), c.lines);
        SetWindowTextW(plain, c.set.c_str());
        // The plain Edit reports exactly the length that was set, so no break was rewritten.
        EXPECT_EQ(GetWindowTextLengthW(plain), static_cast<int>(c.set.size()));
    }

    // A short buffer gets what fits, never half a break's worth past it.
    SetWindowTextW(rich, u"ab\ncd");
    WCHAR small[4];
    // A 4-unit buffer takes 3 units and the terminator: "ab\r". The LF of the pair is dropped, and
    // the return value counts the copied units without the NUL.
    EXPECT_EQ(SendMessageW(rich, WM_GETTEXT, 4, reinterpret_cast<LPARAM>(small)), 3);
    EXPECT_EQ(std::u16string(small), u"ab\r");

    // Text added at the caret is kept the same way.
    SendMessageW(rich, EM_SETSEL, -1, -1);
    SendMessageW(rich, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(u"\r\nef"));
    DWORD start = 0;
    SendMessageW(rich, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
    EXPECT_EQ(start, 8u);  // "ab" CR "cd" CR "ef": a break counts once
    WCHAR all[32];
    GetWindowTextW(rich, all, 32);
    EXPECT_EQ(std::u16string(all), u"ab\r\ncd\r\nef");
}

// ---- Subclassing -------------------------------------------------------------------------

std::vector<std::string>& calls() {
    // The subclass procedures are plain functions that cannot capture state, so they log into this
    // shared static. Each test clears it before use.
    static std::vector<std::string> log;
    return log;
}

// Logs WM_APP with the subclass's id and reference data, so a test can see which data a call saw.
// WM_APP + 1 returns 7 without calling DefSubclassProc.
LRESULT CALLBACK outerSubclass(HWND w, UINT m, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR data) {
    if (m == WM_APP) calls().push_back("outer:" + std::to_string(id) + ":" + std::to_string(data));
    if (m == WM_APP + 1) return 7;  // handled here, never reaches the window
    return DefSubclassProc(w, m, wp, lp);
}

// On WM_APP + 2 the subclass removes itself and then still hands the message on through
// DefSubclassProc.
LRESULT CALLBACK innerSubclass(HWND w, UINT m, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR) {
    if (m == WM_APP) calls().push_back("inner:" + std::to_string(id));
    if (m == WM_APP + 2) RemoveWindowSubclass(w, innerSubclass, id);  // removal during its own call
    return DefSubclassProc(w, m, wp, lp);
}

// inner is installed before outer, so outer, the newer one, runs first and inner second.
TEST_F(ControlsTest, SubclassesChainNewestFirstDownToTheOriginalProcedure) {
    HWND target = child(top, 1, {0, 0, 10, 10});
    calls().clear();
    ASSERT_TRUE(SetWindowSubclass(target, innerSubclass, 1, 0));
    ASSERT_TRUE(SetWindowSubclass(target, outerSubclass, 2, 20));
    journal().clear();
    SendMessageW(target, WM_APP, 0, 0);
    EXPECT_EQ(calls(), (std::vector<std::string>{"outer:2:20", "inner:1"}));
    EXPECT_EQ(entriesOf(target, WM_APP).size(), 1u);  // the original procedure came last

    EXPECT_EQ(SendMessageW(target, WM_APP + 1, 0, 0), 7);
    // outer stopped WM_APP + 1, so the recording procedure never logged it.
    EXPECT_TRUE(entriesOf(target, WM_APP + 1).empty());

    // Setting the same subclass again only changes its data.
    ASSERT_TRUE(SetWindowSubclass(target, outerSubclass, 2, 21));
    calls().clear();
    SendMessageW(target, WM_APP, 0, 0);
    EXPECT_EQ(calls(), (std::vector<std::string>{"outer:2:21", "inner:1"}));

    // A subclass that removes itself still passes the message on.
    journal().clear();
    SendMessageW(target, WM_APP + 2, 0, 0);
    // The message still reached the original procedure even though inner removed itself during the
    // call. The next WM_APP reaches only outer.
    EXPECT_EQ(entriesOf(target, WM_APP + 2).size(), 1u);
    calls().clear();
    SendMessageW(target, WM_APP, 0, 0);
    EXPECT_EQ(calls(), (std::vector<std::string>{"outer:2:21"}));

    // The last removal puts the original procedure back.
    EXPECT_TRUE(RemoveWindowSubclass(target, outerSubclass, 2));
    // The second removal fails because the subclass is already gone. With no subclass left, the
    // window's procedure is again recordingProcedure.
    EXPECT_FALSE(RemoveWindowSubclass(target, outerSubclass, 2));
    EXPECT_EQ(GetWindowLongPtrW(target, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&recordingProcedure));
}

// On WM_NCDESTROY the subclass logs the call and removes itself before passing the message on.
LRESULT CALLBACK selfRemovingOnNcDestroy(HWND w, UINT m, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR) {
    if (m == WM_NCDESTROY) {
        calls().push_back("ncdestroy");
        RemoveWindowSubclass(w, selfRemovingOnNcDestroy, id);
    }
    return DefSubclassProc(w, m, wp, lp);
}

// Destroying a subclassed Static sends WM_NCDESTROY through the chain, and it is logged exactly
// once. Afterwards the window is gone and the lookup of its subclass fails.
TEST_F(ControlsTest, ASubclassedNativeControlIsDestroyedThroughTheChain) {
    HWND label = control(u"Static", u"x", 0, {0, 0, 10, 10});
    calls().clear();
    ASSERT_TRUE(SetWindowSubclass(label, selfRemovingOnNcDestroy, 1, 0));
    DestroyWindow(label);
    EXPECT_EQ(calls(), (std::vector<std::string>{"ncdestroy"}));
    EXPECT_FALSE(IsWindow(label));
    DWORD_PTR data = 0;
    EXPECT_FALSE(GetWindowSubclass(label, selfRemovingOnNcDestroy, 1, &data));
}

// comctl32DllGetVersion fills the structure after cbSize is set and reports version 6.0.
TEST_F(ControlsTest, CommonControlsReportVersionSix) {
    DLLVERSIONINFO info{};
    info.cbSize = sizeof info;
    ASSERT_EQ(comctl32DllGetVersion(&info), S_OK);
    EXPECT_EQ(info.dwMajorVersion, 6u);
    EXPECT_EQ(info.dwMinorVersion, 0u);
}

}  // namespace
}  // namespace core_test
