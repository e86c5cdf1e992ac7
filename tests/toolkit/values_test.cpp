// The numbers the toolkit promises: event numbers and its own flags, which
// applications use, and what it asks of the system for the windows it makes
// (their styles, the rich edit's event mask and character format).

#include <limits>

#include "tests/toolkit/toolkit_fixture.h"
#include "toolkit/wStaticText.h"
#include "toolkit/wStatusBar.h"
#include "toolkit/wTextCtrl.h"

namespace toolkit_test {
namespace {

using namespace toolkit;

// Pairs a constant's name with its value and the number the toolkit promises for it. Both numbers
// are widened to long long, so one table can hold enumerators, flags and the int sentinel side by
// side.
struct Promised {
    const char* name;
    long long value;
    long long promised;
};
// The name is stringized for the failure message. The cast widens each constant before the
// comparison, so wDefault, the smallest int, keeps its sign next to the positive event numbers.
#define PROMISED(name, value) \
    Promised { #name, static_cast < long long>(name), value }

// Event numbers and flags are part of what applications build on, so each one is compared with a
// literal rather than with another constant.
TEST(ToolkitValues, EventNumbersFlagsAndSentinels) {
    const Promised values[] = {
        PROMISED(wMsgLoopCheck, 32769),
        PROMISED(wEventClose, 32770),
        PROMISED(wEventDestroy, 32771),
        PROMISED(wEventMouseEnter, 32772),
        PROMISED(wEventSize, 32773),
        PROMISED(wEventMinimize, 32774),
        PROMISED(wEventMaximize, 32775),
        PROMISED(wEventMove, 32777),
        PROMISED(wEventScrollFirst, 32778),
        PROMISED(wEventScrollLast, 32789),
        PROMISED(wEventDragEnter, 32803),
        PROMISED(wEventDragOver, 32804),
        PROMISED(wEventDragLeave, 32805),
        PROMISED(wEventDrop, 32806),
        PROMISED(wEventSetCursor, 32819),
        PROMISED(wEventTextChange, 32839),
        PROMISED(wEventTextUpdate, 32840),
        PROMISED(wEventMenuCommand, 32899),
        PROMISED(wEventStaticClick, 32923),
        PROMISED(wEventStaticDoubleClick, 32924),
        PROMISED(wEventHyperlink, 32944),
        PROMISED(wExDummyOwner, 0x10000000),
        PROMISED(wExHidden, 0x20000000),
        PROMISED(wExRichEdit, 0x40000000),
        PROMISED(wCenterHorizontal, 0x30),
        PROMISED(wCenterVertical, 0xC0),
        PROMISED(wCenterBoth, 0xF0),
        PROMISED(wDefault, std::numeric_limits<int>::min()),
        PROMISED(wNoColor, -1),
    };
    // EXPECT_EQ does not stop the loop, so a single run reports every changed number by name
    // instead of stopping at the first one.
    for (const Promised& v : values) EXPECT_EQ(v.value, v.promised) << v.name;
    // Command numbers, which climb to the parents, are 32820 to 32942.
    EXPECT_FALSE(isCommandNumber(32819));
    EXPECT_TRUE(isCommandNumber(32820));
    EXPECT_TRUE(isCommandNumber(32942));
    EXPECT_FALSE(isCommandNumber(32943));
}

// The fixture gives a fresh headless layer, and its TearDown checks that the window tables are
// empty again after the controls below are made.
class ToolkitAsks : public ToolkitTest {};

TEST_F(ToolkitAsks, StylesOfItsControlsAndTheRichEditsMaskAndFormat) {
    auto [frame, panel] = frameWithPanel();
    auto label = wStaticText::create(*panel, 1, "label");
    // ES_MULTILINE together with wExRichEdit asks for the rich edit control. The plain one-line
    // control on the next line gets the default style.
    auto rich = wTextCtrl::create(*panel, 2, "", 0, 0, 100, 100, ES_MULTILINE, wExRichEdit);
    auto line = wTextCtrl::create(*panel, 3, "");
    auto status = wStatusBar::create(*frame);
    const struct {
        const char* name;
        HWND window;
        DWORD style;  // bits the window must have
    } styles[] = {
        {"static text: WS_CHILD | WS_VISIBLE | SS_NOTIFY", label->mHwnd, 0x50000100},
        {"text control: WS_CHILD | WS_VISIBLE | WS_TABSTOP", rich->mHwnd, 0x50010000},
        {"one-line text control: ES_AUTOHSCROLL too", line->mHwnd, 0x50010080},
        {"status bar: WS_CHILD | WS_VISIBLE", status->mHwnd, 0x50000000},
    };
    // The read style is masked with the expected bits, so extra bits that the toolkit or the
    // system adds pass. Only a missing bit fails.
    for (const auto& s : styles)
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(s.window, GWL_STYLE)) & s.style, s.style) << s.name;
    // The toolkit's own flags sit in the top four bits, from 0x10000000 to 0x40000000 in the table
    // above. Masking with 0xF0000000 and getting 0 shows they were removed before the window was
    // created.
    EXPECT_EQ(GetWindowLongW(rich->mHwnd, GWL_EXSTYLE) & 0xF0000000, 0) << "no toolkit flag reaches the system";

    // ENM_CHANGE | ENM_UPDATE | ENM_REQUESTRESIZE.
    EXPECT_EQ(SendMessageW(rich->mHwnd, 0x43B /* EM_GETEVENTMASK */, 0, 0), 0x40003);
    CHARFORMAT2W format{};
    format.cbSize = 116;
    // EM_GETCHARFORMAT returns the mask of the format fields the control reports. Comparing the
    // whole value fixes the character format the toolkit gives the rich edit.
    EXPECT_EQ(SendMessageW(rich->mHwnd, 0x43A /* EM_GETCHARFORMAT */, 0, reinterpret_cast<LPARAM>(&format)),
              static_cast<LRESULT>(0xE840003F));
}

}  // namespace
}  // namespace toolkit_test
