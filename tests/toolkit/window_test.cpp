// The window base: creation (classes, colours, styles, fonts, default
// sizes), the kinds this program uses, and geometry.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "platform/modules.h"
#include "tests/toolkit/toolkit_fixture.h"
#include "toolkit/winstr.h"
#include "toolkit/wControl.h"
#include "toolkit/wStaticText.h"
#include "toolkit/wStatusBar.h"
#include "toolkit/wTextCtrl.h"

namespace {

using namespace toolkit;
using toolkit_test::frameWithPanel;
using toolkit_test::ToolkitTest;

// Every test starts from a fresh headless layer. At the end, the fixture checks that each window
// left the toolkit's tables.
class Windows : public ToolkitTest {};

// Asks the system whether a class of this name is registered under the application's instance. The
// UTF-8 name is widened first, and GetClassInfoExW returns nonzero only when the class is found.
bool classRegistered(const std::string& name) {
    WNDCLASSEXW info{};
    // GetClassInfoExW needs cbSize set before it fills the structure.
    info.cbSize = sizeof info;
    return GetClassInfoExW(app().mInstance, winstr::toWide(name).c_str(), &info) != 0;
}

// The client rectangle always starts at 0,0. Its right and bottom are therefore the client width
// and height, and the tests below use them that way.
RECT clientRect(HWND hwnd) {
    RECT rect{};
    GetClientRect(hwnd, &rect);
    return rect;
}

// Each frame and panel registers a class of its own. The class is named after its kind with a
// counter per kind, so two panels in one frame get wPanel1 and wPanel2.
TEST_F(Windows, FramesAndPanelsRegisterNumberedClasses) {
    auto frame = wFrame::create(nullptr, "Frame");
    auto first = wPanel::create(*frame);
    auto second = wPanel::create(*frame);
    EXPECT_EQ(frame->className(), "wFrame1");
    EXPECT_EQ(first->className(), "wPanel1");
    EXPECT_EQ(second->className(), "wPanel2");
    EXPECT_TRUE(classRegistered("wPanel2"));
    // No class is registered ahead of the windows that need one.
    EXPECT_FALSE(classRegistered("wPanel3"));
    // A class outlives its window: the next panel takes the next number.
    second->destroy();
    EXPECT_EQ(wPanel::create(*frame)->className(), "wPanel3");

    WNDCLASSEXW info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetClassInfoExW(app().mInstance, u"wPanel1", &info));
    EXPECT_EQ(info.style, CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS);
    EXPECT_EQ(info.lpfnWndProc, &classWindowProc);
    // The class's background brush is the first panel's own brush, so the class carries that
    // panel's colour.
    EXPECT_EQ(info.hbrBackground, first->mBackgroundBrush->handle());
}

TEST_F(Windows, ColoursAreInheritedFromTheParent) {
    auto frame = wFrame::create(nullptr, "Frame");
    // A frame with no parent takes the system workspace colour as its background and 0, which is
    // black, as its foreground.
    EXPECT_EQ(frame->mBackgroundColor, static_cast<wColor>(GetSysColor(COLOR_APPWORKSPACE)));
    EXPECT_EQ(frame->mForegroundColor, 0);
    auto panel = wPanel::create(*frame);
    EXPECT_EQ(panel->mBackgroundColor, frame->mBackgroundColor);
    EXPECT_EQ(panel->mForegroundColor, frame->mForegroundColor);

    const auto face = static_cast<wColor>(GetSysColor(COLOR_BTNFACE));
    // The panel is given its own colours: the button face background and 0x0000FF as foreground,
    // which is red in COLORREF's 0x00BBGGRR order. A label inside it inherits those colours
    // instead of the frame's.
    auto coloured = wPanel::create(*frame, 0, wDefault, wDefault, wDefault, wDefault, 0, 0, face, 0x0000FF);
    auto label = wStaticText::create(*coloured, 1, "label");
    EXPECT_EQ(label->mBackgroundColor, face);
    EXPECT_EQ(label->mForegroundColor, 0x0000FF);
    ASSERT_TRUE(label->mBackgroundBrush);
    // The inherited background also becomes a brush for the label, made from the same colour.
    EXPECT_EQ(label->mBackgroundBrush->mColor, static_cast<COLORREF>(face));
}

TEST_F(Windows, TopLevelWindowsStartHiddenAndChildrenVisible) {
    // WS_VISIBLE is passed in, yet the frame stays hidden until show(). Children, by contrast, get
    // WS_VISIBLE unless wExHidden is given.
    auto frame = wFrame::create(nullptr, "Frame", 10, 10, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    auto panel = wPanel::create(*frame);
    auto hidden = wPanel::create(*frame, 0, 0, 0, 10, 10, 0, wExHidden);
    EXPECT_FALSE(IsWindowVisible(frame->mHwnd));
    // Frames get WS_CLIPCHILDREN, so painting the frame leaves its children's areas alone.
    EXPECT_TRUE(GetWindowLongW(frame->mHwnd, GWL_STYLE) & WS_CLIPCHILDREN);
    EXPECT_TRUE(GetWindowLongW(panel->mHwnd, GWL_STYLE) & WS_VISIBLE);
    EXPECT_FALSE(GetWindowLongW(hidden->mHwnd, GWL_STYLE) & WS_VISIBLE);
    EXPECT_EQ(GetWindowLongW(hidden->mHwnd, GWL_EXSTYLE) & 0xF0000000, 0) << "toolkit flags never reach the system";
    frame->show();
    EXPECT_TRUE(IsWindowVisible(frame->mHwnd));
    // IsWindowVisible checks the whole parent chain. The panel counts as visible only now that its
    // frame is shown.
    EXPECT_TRUE(IsWindowVisible(panel->mHwnd));
    frame->show(false);
    EXPECT_FALSE(IsWindowVisible(frame->mHwnd));
}

// wExDummyOwner makes a hidden extra window that owns the frame. GA_ROOTOWNER follows the owner
// chain up to it, and destroying the frame destroys the dummy too.
TEST_F(Windows, DummyOwnerIsMadeOnRequestAndGoesWithTheWindow) {
    auto frame =
        wFrame::create(nullptr, "Owned", wDefault, wDefault, wDefault, wDefault, WS_OVERLAPPEDWINDOW, wExDummyOwner);
    const HWND dummy = frame->mDummyParent;
    ASSERT_NE(dummy, nullptr);
    EXPECT_EQ(GetAncestor(frame->mHwnd, GA_ROOTOWNER), dummy);
    EXPECT_FALSE(IsWindowVisible(dummy));
    frame->destroy();
    EXPECT_FALSE(IsWindow(dummy));
}

// When wDefault is given for a size, each kind picks its own. A frame is 640 by 480 outside, and a
// panel fills its parent's client area. A label gets its best width and one line's height, and a
// text control is 120 wide and one or three lines high.
TEST_F(Windows, DefaultSizesByKind) {
    auto frame = wFrame::create(nullptr, "Frame");
    RECT outer{};
    GetWindowRect(frame->mHwnd, &outer);
    EXPECT_EQ(outer.right - outer.left, 640);
    EXPECT_EQ(outer.bottom - outer.top, 480);

    auto panel = wPanel::create(*frame);
    const RECT client = clientRect(frame->mHwnd);
    EXPECT_EQ(panel->rectInParent().width, client.right);
    EXPECT_EQ(panel->rectInParent().height, client.bottom);

    auto label = wStaticText::create(*panel, 1, "Hello");
    // The line height comes from the control's font. It must be positive, or the height checks
    // below would compare zeros.
    const int line = oneLineControlHeight(*label->mFont);
    EXPECT_GT(line, 0);
    EXPECT_EQ(label->rectInParent().width, label->bestSize().width);
    EXPECT_EQ(label->rectInParent().height, line);
    EXPECT_EQ(label->bestSize().width, 5 * 6 + 2) << "5 characters of 6 pixels in the 9-point font, plus 2";

    auto single = wTextCtrl::create(*panel, 2, "");
    auto multi = wTextCtrl::create(*panel, 3, "", wDefault, wDefault, wDefault, wDefault, ES_MULTILINE);
    EXPECT_EQ(single->rectInParent().width, 120);
    EXPECT_EQ(single->rectInParent().height, line);
    EXPECT_EQ(multi->rectInParent().height, 3 * line);
}

// Creating the status bar registers it with the frame through mStatusBar. The frame then sizes its
// single panel to the area above the bar.
TEST_F(Windows, FrameKeepsItsOnlyPanelFillingTheAreaAboveTheStatusBar) {
    auto frame = wFrame::create(nullptr, "Frame", wDefault, wDefault, 410, 320);
    auto panel = wPanel::create(*frame);
    auto status = wStatusBar::create(*frame);
    EXPECT_EQ(frame->mStatusBar, status.get());
    // Checked after every size event: the panel sits at 0,0 with the full client width. Its height
    // is the client height minus the bar's height, and the frame's clientSize reports that same
    // reduced height.
    const auto expectPanelAboveStatusBar = [&] {
        const RECT client = clientRect(frame->mHwnd);
        const LayoutRect bar = status->rectInParent();
        const LayoutRect area = panel->rectInParent();
        EXPECT_EQ(area.x, 0);
        EXPECT_EQ(area.y, 0);
        EXPECT_EQ(area.width, client.right);
        EXPECT_GT(bar.height, 0);
        EXPECT_EQ(area.height, client.bottom - bar.height);
        EXPECT_EQ(bar.y, client.bottom - bar.height) << "the status bar lies along the bottom edge";
        EXPECT_EQ(bar.width, client.right);
        EXPECT_EQ(frame->clientSize().height, area.height);
    };
    // The first size event comes with the first show.
    frame->show();
    platform::headless::pump();
    expectPanelAboveStatusBar();
    // The frame grows, then shrinks, then returns to its first size. Each resize posts a size
    // event that pump() delivers before the checks run.
    for (SIZE size : {SIZE{600, 500}, SIZE{300, 200}, SIZE{410, 320}}) {
        platform::headless::resize(frame->mHwnd, size);
        platform::headless::pump();
        expectPanelAboveStatusBar();
    }
}

// Only a lone panel is stretched. With two children the frame moves and sizes neither of them, so
// their given rectangles survive a resize.
TEST_F(Windows, FrameWithTwoChildrenLeavesThemAlone) {
    auto frame = wFrame::create(nullptr, "Frame", 0, 0, 400, 300);
    auto left = wPanel::create(*frame, 0, 0, 0, 50, 50);
    auto right = wPanel::create(*frame, 0, 60, 0, 50, 50);
    frame->show();
    platform::headless::resize(frame->mHwnd, SIZE{500, 400});
    platform::headless::pump();
    EXPECT_EQ(left->rectInParent().width, 50);
    EXPECT_EQ(right->rectInParent().x, 60);
}

// The windows as the layout sees them: a text fills the panel's width, a
// label fills the rest of its height below it, on every size event.
TEST_F(Windows, LayoutMovesToolkitWindowsOnThePanelsSizeEvent) {
    auto frame = wFrame::create(nullptr, "Frame", 0, 0, 400, 300);
    auto panel = wPanel::create(*frame);
    // All four margins are 4. Layout positions count from inside the margins, so a child at x 0
    // sits at client x 4.
    panel->setMargin(4, 4, 4, 4);
    auto text = wTextCtrl::create(*panel, 1, "", wDefault, wDefault, wDefault, wDefault, ES_MULTILINE);
    auto label = wStaticText::create(*panel, 2, "label");
    Layout layout(panel.get());
    const LayoutVariables p = panel->layoutVariables();
    // The panel's own position and size are edit variables at kParentEditStrength, so the layout
    // can suggest the panel's current rectangle on each resolve. Every required constraint below
    // is written relative to those variables.
    for (const auto& variable : {p.mLeft, p.mTop, p.mWidth, p.mHeight})
        layout.solver().addEditVariable(variable, kParentEditStrength);
    layout.addWindow(*text);
    layout.addWindow(*label);
    const LayoutVariables t = text->layoutVariables();
    const LayoutVariables l = label->layoutVariables();
    const auto require = [&](const solver::Expression& expression) {
        layout.solver().addConstraint(solver::Constraint(expression, solver::OP_EQ));
    };
    using solver::Term;
    // The text's left edge equals the panel's left edge: t.left - p.left = 0.
    require(Term(t.mLeft) + Term(p.mLeft, -1.0));
    // The text's right edge equals the panel's right edge: t.left + t.width = p.left + p.width, so
    // the text takes the panel's full width.
    require(Term(t.mLeft) + Term(t.mWidth) + Term(p.mLeft, -1.0) + Term(p.mWidth, -1.0));
    require(Term(t.mTop) + Term(p.mTop, -1.0));
    require(Term(l.mLeft) + Term(p.mLeft, -1.0));
    // The label's top equals the text's bottom: l.top = t.top + t.height.
    require(Term(l.mTop) + Term(t.mTop, -1.0) + Term(t.mHeight, -1.0));
    // The label's bottom equals the panel's bottom, so the label takes whatever height the text
    // leaves.
    require(Term(l.mTop) + Term(l.mHeight) + Term(p.mTop, -1.0) + Term(p.mHeight, -1.0));
    // On each size event, resolve() must run before apply(), so that the windows are moved to the
    // newly solved values rather than the previous ones.
    connect(*panel, wEventSize, [&] {
        layout.resolve();
        layout.apply();
    });

    frame->show();
    for (SIZE size : {SIZE{500, 400}, SIZE{300, 350}}) {
        platform::headless::resize(frame->mHwnd, size);
        platform::headless::pump();
        const LayoutSize inside = panel->clientSize();
        EXPECT_EQ(text->rectInParent().x, 0);
        EXPECT_EQ(text->rectInParent().width, inside.width) << "inside the panel's margins";
        EXPECT_EQ(text->rectInParent().y, 0);
        // The text's top is 0, so the label's y equals the text's height.
        EXPECT_EQ(label->rectInParent().y, text->rectInParent().height);
        EXPECT_EQ(label->rectInParent().y + label->rectInParent().height, inside.height);
        RECT outer{};
        GetWindowRect(text->mHwnd, &outer);
        POINT topLeft{outer.left, outer.top};
        ScreenToClient(panel->mHwnd, &topLeft);
        // The screen position converted back into panel coordinates shows the 4-pixel margin that
        // rectInParent leaves out.
        EXPECT_EQ(topLeft.x, 4);
        EXPECT_EQ(topLeft.y, 4);
    }
}

TEST_F(Windows, StatusBarShowsItsText) {
    auto frame = wFrame::create(nullptr, "Frame");
    auto status = wStatusBar::create(*frame);
    status->setText("Result: out-box.png 12:00:00");
    EXPECT_EQ(status->getText(), "Result: out-box.png 12:00:00");
    status->destroy();
    // Destroying the bar clears the frame's pointer to it, so the frame is not left holding a
    // destroyed window.
    EXPECT_EQ(frame->mStatusBar, nullptr);
}

TEST_F(Windows, MarginsShiftChildrenAndShrinkTheClientSize) {
    auto frame = wFrame::create(nullptr, "Frame", 0, 0, 400, 300);
    // The margins are given as left, top, right and bottom. The width shrinks by 5 + 11 = 16 and
    // the height by 7 + 13 = 20.
    frame->setMargin(5, 7, 11, 13);
    const RECT client = clientRect(frame->mHwnd);
    EXPECT_EQ(frame->clientSize().width, client.right - 16);
    EXPECT_EQ(frame->clientSize().height, client.bottom - 20);
    auto panel = wPanel::create(*frame, 0, 10, 20, 30, 40);
    EXPECT_EQ(panel->rectInParent().x, 10) << "positions count from inside the margins";
    EXPECT_EQ(panel->rectInParent().y, 20);
    RECT outer{};
    GetWindowRect(panel->mHwnd, &outer);
    POINT topLeft{outer.left, outer.top};
    ScreenToClient(frame->mHwnd, &topLeft);
    // The client coordinates add the margin to the position: 5 + 10 = 15 across and 7 + 20 = 27
    // down.
    EXPECT_EQ(topLeft.x, 15);
    EXPECT_EQ(topLeft.y, 27);
    // wDefault keeps a coordinate as it is, so x stays 10 and the width stays 30. Only y and the
    // height change.
    panel->setPositionSize(wDefault, 0, wDefault, 10);
    EXPECT_EQ(panel->rectInParent().x, 10);
    EXPECT_EQ(panel->rectInParent().y, 0);
    EXPECT_EQ(panel->rectInParent().width, 30);
    EXPECT_EQ(panel->rectInParent().height, 10);
}

TEST_F(Windows, CenterOnTheScreenAndInTheParent) {
    auto frame = wFrame::create(nullptr, "Frame", 5, 5, 410, 320);
    frame->center();
    RECT outer{};
    GetWindowRect(frame->mHwnd, &outer);
    // The headless screen measures 1920 by 1080, so the 410 by 320 frame lands at left 755 and top
    // 380.
    EXPECT_EQ(outer.left, (1920 - 410) / 2);
    EXPECT_EQ(outer.top, (1080 - 320) / 2);

    auto panel = wPanel::create(*frame, 0, 0, 0, 100, 50);
    // wCenterHorizontal centres only x inside the parent's client area and leaves y where it was.
    panel->center(wCenterHorizontal);
    const RECT client = clientRect(frame->mHwnd);
    EXPECT_EQ(panel->rectInParent().x, (client.right - 100) / 2);
    EXPECT_EQ(panel->rectInParent().y, 0) << "vertical position kept";

    auto huge = wFrame::create(nullptr, "Huge", 5, 5, 2500, 300);
    // A frame 2500 wide would get a negative left edge when centred, so center() clamps it to 0.
    huge->center();
    GetWindowRect(huge->mHwnd, &outer);
    EXPECT_EQ(outer.left, 0) << "clamped to the screen";
}

TEST_F(Windows, MinimumSizeLimitsOnlyTheGivenCoordinate) {
    auto frame = wFrame::create(nullptr, "Frame", 0, 0, 400, 300);
    frame->setMinSize(300, wDefault);
    MINMAXINFO info{};
    // Distinct seed values show which fields the frame's WM_GETMINMAXINFO handler overwrote. Only
    // the minimum width is set; the other three values come back untouched.
    info.ptMinTrackSize = POINT{1, 2};
    info.ptMaxTrackSize = POINT{3000, 4000};
    SendMessageW(frame->mHwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, 300);
    EXPECT_EQ(info.ptMinTrackSize.y, 2);
    EXPECT_EQ(info.ptMaxTrackSize.x, 3000);
    EXPECT_EQ(info.ptMaxTrackSize.y, 4000);
}

TEST_F(Windows, FontsTakeThePointSizeThroughTheDpi) {
    auto twelve = wFont::create(12.0, 0, FW_NORMAL);
    LOGFONTW logical{};
    GetObjectW(twelve->handle(), sizeof logical, &logical);
    // A negative lfHeight asks GDI for the character height. Points become pixels at 96 DPI, so 12
    // points gives 16 pixels.
    EXPECT_EQ(logical.lfHeight, -16);  // 12 x 96 / 72
    const LOGFONTW system = systemMessageFont();
    // Fonts made from a point size take the face name of the system message font.
    EXPECT_EQ(std::u16string(logical.lfFaceName), std::u16string(system.lfFaceName));

    auto small = wFont::create(9.5, 0, FW_BOLD, false, true);
    GetObjectW(small->handle(), sizeof logical, &logical);
    // 9.5 × 96 / 72 = 12.67, which is rounded to 13 rather than cut to 12.
    EXPECT_EQ(logical.lfHeight, -13);  // 12.67 rounds to 13
    EXPECT_EQ(logical.lfWeight, FW_BOLD);
    EXPECT_EQ(logical.lfUnderline, 1);
    // withUnderline gives a new font that differs from the original only in the underline. The
    // weight read back is still bold.
    auto plain = small->withUnderline(false);
    GetObjectW(plain->handle(), sizeof logical, &logical);
    EXPECT_EQ(logical.lfUnderline, 0);
    EXPECT_EQ(logical.lfWeight, FW_BOLD);

    GetObjectW(defaultFont()->handle(), sizeof logical, &logical);
    EXPECT_EQ(logical.lfHeight, system.lfHeight) << "the default font keeps the system's height";
    // The default font takes the system font's height as it stands. No point size was given for
    // it, so mPointSize is NaN.
    EXPECT_TRUE(std::isnan(defaultFont()->mPointSize));

    auto frame = wFrame::create(nullptr, "Frame");
    auto panel = wPanel::create(*frame);
    EXPECT_EQ(frame->mFont, defaultFont());
    // A child made without a font shares its parent's font object; no new font is created.
    EXPECT_EQ(panel->mFont, frame->mFont) << "children take the parent's font";
    auto label = wStaticText::create(*panel, 1, "label");
    EXPECT_EQ(label->mFont, frame->mFont);
    panel->setFont(twelve);
    EXPECT_EQ(panel->mFont, twelve);
    EXPECT_EQ(wStaticText::create(*panel, 2, "later")->mFont, twelve);
    label->setFont(twelve);
    // WM_GETFONT returns the handle the control actually uses, which shows setFont passed the font
    // on to the system.
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(label->mHwnd, WM_GETFONT, 0, 0)), twelve->handle());
}

// A width or height left to the toolkit is the kind's default size in the
// control's font, through every font set, until the control is given a size
// of its own; a size given at creation never changes with the font.
TEST_F(Windows, DefaultSizeFollowsTheFontUntilTheControlIsGivenASize) {
    auto frame = wFrame::create(nullptr, "Frame");
    auto panel = wPanel::create(*frame);
    auto label = wStaticText::create(*panel, 1, "Go home:");
    // This label is given a 30 by 18 size when it is created, so no later font changes its size.
    auto fixed = wStaticText::create(*panel, 2, "Go home:", 0, 40, 30, 18);
    // The text control is given a position but a default size, so its size is still free to follow
    // the font.
    auto text = wTextCtrl::create(*panel, 3, "", 0, 80, wDefault, wDefault, ES_MULTILINE);
    auto size = [](const wWindow& window) {
        const LayoutRect rect = window.rectInParent();
        return std::pair{rect.width, rect.height};
    };
    // The font size goes up to 20 points and then down to 7. This checks that a default size
    // follows the font in both directions rather than only growing.
    for (const double points : {20.0, 7.0}) {
        SCOPED_TRACE(points);
        auto font = wFont::create(points);
        for (wWindow* window : {static_cast<wWindow*>(label.get()), static_cast<wWindow*>(fixed.get()),
                                static_cast<wWindow*>(text.get())})
            window->setFont(font);
        EXPECT_EQ(size(*label), std::pair(label->bestSize().width, oneLineControlHeight(*font)));
        EXPECT_EQ(size(*fixed), std::pair(30, 18));
        // A multi-line text control keeps its default width of 120 and is three lines of the new
        // font high.
        EXPECT_EQ(size(*text), std::pair(120, 3 * oneLineControlHeight(*font)));
    }

    // Given a width of its own, the label keeps it; its height still follows.
    label->setSize(50, wDefault);
    EXPECT_FALSE(label->widthIsDefault());
    EXPECT_TRUE(label->heightIsDefault());
    auto big = wFont::create(20.0);
    label->setFont(big);
    EXPECT_EQ(size(*label), std::pair(50, oneLineControlHeight(*big)));
}

TEST_F(Windows, TextControlIsRichWhenAskedAndAvailable) {
    auto frame = wFrame::create(nullptr, "Frame");
    auto panel = wPanel::create(*frame);
    // ES_READONLY and WS_EX_STATICEDGE go to the system unchanged. wExRichEdit only selects the
    // rich class.
    auto rich = wTextCtrl::create(*panel, 1, "", wDefault, wDefault, wDefault, wDefault, ES_MULTILINE | ES_READONLY,
                                  WS_EX_STATICEDGE | wExRichEdit);
    auto plain = wTextCtrl::create(*panel, 2, "");
    EXPECT_TRUE(rich->mRich);
    // RICHEDIT50W is the class that the msftedit library registers.
    EXPECT_EQ(rich->className(), "RICHEDIT50W");
    EXPECT_FALSE(plain->mRich);
    EXPECT_EQ(plain->className(), "Edit");
    EXPECT_TRUE(GetWindowLongW(plain->mHwnd, GWL_STYLE) & ES_AUTOHSCROLL);
    // The rich control is white rather than taking the panel's colour.
    EXPECT_EQ(rich->mBackgroundColor, 0xFFFFFF);

    rich->setValue("line one\nline two");
    // The test searches for the text instead of comparing the whole value, so whatever line-break
    // form the control returns passes.
    EXPECT_NE(rich->value().find("line two"), std::string::npos);
    rich->setFont(wFont::create(12.0));
    rich->setMargins(10, 10);
    // EM_GETMARGINS packs the left margin into the low word and the right margin into the high
    // word.
    EXPECT_EQ(SendMessageW(rich->mHwnd, EM_GETMARGINS, 0, 0), MAKELPARAM(10, 10));
}

TEST_F(Windows, TextControlFallsBackToEditWithoutTheRichEditLibrary) {
    // The rich edit library is loaded once per process; this program may
    // already hold it, so only a fresh process shows the fallback.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The threadsafe death-test style runs the body in a newly started process, where the library
    // can still be withheld before anything loads it. The exit code tells which check failed: 2
    // for no fallback, 3 for lost margins, 0 for success.
    EXPECT_EXIT(
        {
            platform::withholdLibrary("msftedit");
            auto frame = wFrame::create(nullptr, "Frame");
            auto text = wTextCtrl::create(*frame, 1, "", 0, 0, 50, 50, ES_MULTILINE, wExRichEdit);
            const bool fellBack = !text->mRich && text->className() == "Edit";
            // The plain control lays its margins out anew for a new font:
            // margins set before it must come back after it.
            text->setMargins(10, 10);
            text->setFont(wFont::create(12.0));
            const bool keptMargins = SendMessageW(text->mHwnd, EM_GETMARGINS, 0, 0) == MAKELONG(10, 10);
            // Windows left alive at exit would leave their controls' data
            // to the leak checker of the sanitizer build.
            DestroyWindow(frame->mHwnd);
            std::exit(!fellBack ? 2 : !keptMargins ? 3 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

// Setting the value of a plain multi-line control raises wEventTextChange with the control's own
// id, here 4.
TEST_F(Windows, PlainMultiLineValueSendsTheChangeNotice) {
    auto frame = wFrame::create(nullptr, "Frame");
    auto panel = wPanel::create(*frame);
    auto text = wTextCtrl::create(*panel, 4, "", 0, 0, 100, 60, ES_MULTILINE);
    int changes = 0;
    connect(*text, wEventTextChange, [&](wEvent& event) {
        ++changes;
        EXPECT_EQ(event.mId, 4);
    });
    text->setValue("new text");
    EXPECT_GE(changes, 1);
    EXPECT_EQ(text->value(), "new text");
    // A value set by the program leaves the control's modified flag clear.
    EXPECT_EQ(SendMessageW(text->mHwnd, EM_GETMODIFY, 0, 0), 0);
}

TEST_F(Windows, WindowTextRoundTripsUtf8) {
    // The title goes from UTF-8 to UTF-16 and back. The emoji needs a surrogate pair, so the
    // conversion is tested beyond the basic plane.
    auto frame = wFrame::create(nullptr, "Grüße 日本 😀");
    EXPECT_EQ(frame->text(), "Grüße 日本 😀");
    frame->setText("Title");
    EXPECT_EQ(frame->text(), "Title");
}

TEST_F(Windows, ProgramIconFromItsOwnFile) {
    auto frame = wFrame::create(nullptr, "Frame");
    // The source has the form file,index with an empty file part, which this test takes to mean
    // the program's own file.
    auto icon = wIcon::fromResource(",0");
    ASSERT_NE(icon->handle(), nullptr);
    EXPECT_GT(icon->mWidth, 0);
    frame->setIcon(icon);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(frame->mHwnd, WM_GETICON, ICON_SMALL, 0)), icon->handle());
    // Asking for a size loads the icon at 16 by 16.
    auto small = wIcon::fromResource(",0", 16, 16);
    EXPECT_EQ(small->mWidth, 16);
}

TEST_F(Windows, IconFailuresRaiseTheIconError) {
    // Each malformed or missing source must raise wIconError with the fixed message. ADD_FAILURE
    // is reached only if nothing was thrown, and an exception of any other type escapes and fails
    // the test.
    for (const char* source : {",7", "no-such-file.exe,0", "no index", ",x", ":0"}) {
        try {
            wIcon::fromResource(source);
            ADD_FAILURE() << source;
        } catch (const wIconError& error) {
            EXPECT_STREQ(error.what(), "wIcon creation failed") << source;
            EXPECT_EQ(error.typeName(), "wIconError");
        }
    }
}

// A control of a class the system does not know.
class Unknown : public wControl {
public:
    static std::shared_ptr<Unknown> create(wWindow& parent) {
        std::shared_ptr<Unknown> control(new Unknown);
        // initControl with a class name the system does not know makes window creation fail, and
        // the toolkit raises wError.
        control->initControl("NoSuchClass", parent, 1, "", 0, 0, 10, 10, 0, 0);
        return control;
    }
};

TEST_F(Windows, CreationFailureRaisesTheWindowError) {
    auto frame = wFrame::create(nullptr, "Frame");
    try {
        Unknown::create(*frame);
        FAIL();
    } catch (const wError& error) {
        EXPECT_STREQ(error.what(), "NoSuchClass window creation failed");
        EXPECT_EQ(error.typeName(), "wError");
    }
    // Only the frame is left in the window table, so the failed control left no entry behind.
    EXPECT_EQ(app().mWindowTable.size(), 1u);
}

TEST_F(Windows, KeyboardFocusReturnsToTheLastControl) {
    auto frame = wFrame::create(nullptr, "Frame");
    auto panel = wPanel::create(*frame);
    auto first = wTextCtrl::create(*frame, 1, "", 0, 0, 50, 20);
    auto second = wTextCtrl::create(*frame, 2, "", 0, 30, 50, 20);
    frame->show();
    SetFocus(second->mHwnd);
    // The frame keeps the last focused control through a weak pointer, mSaveFocus. lock() turns it
    // into a shared pointer for the comparison.
    EXPECT_EQ(frame->mSaveFocus.lock(), second);
    // Focusing the frame itself passes the focus on to the saved control.
    SetFocus(frame->mHwnd);
    EXPECT_EQ(GetFocus(), second->mHwnd) << "the frame hands the focus back";
    // Tab goes through the headless key path and needs pump() before its effect shows.
    platform::headless::pressKey(VK_TAB);
    platform::headless::pump();
    EXPECT_EQ(GetFocus(), first->mHwnd) << "Tab moves on (wrapping round)";
}

}  // namespace
