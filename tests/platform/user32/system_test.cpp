// System values, message boxes, scroll bars, menus, accelerators and typed
// keys.

#include "tests/platform/layer_test.h"

namespace layer_test {
namespace {

using namespace platform;

class SystemTest : public LayerTest {};

// Each call returns IDOK, and the headless backend keeps one record per box, in call order, with
// its owner, caption, text and type.
TEST_F(SystemTest, MessageBoxesAreRecordedWithTheirTexts) {
    HWND top = frame();
    EXPECT_EQ(MessageBoxW(top, u"boom [ValueError]", u"Error: unhandled exception", MB_ICONERROR), IDOK);
    EXPECT_EQ(MessageBoxA(nullptr, "could not load: gdiplus", nullptr, MB_OK), IDOK);
    const auto& boxes = headless::backend().messageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].owner, top);
    EXPECT_EQ(boxes[0].caption, u"Error: unhandled exception");
    EXPECT_EQ(boxes[0].text, u"boom [ValueError]");
    EXPECT_EQ(boxes[0].type, MB_ICONERROR);
    EXPECT_EQ(boxes[1].caption, u"Error");  // no caption: the system's
    // The narrow text given to MessageBoxA comes back as UTF-16 in the record, like the wide one.
    EXPECT_EQ(boxes[1].text, u"could not load: gdiplus");
}

// The headless screen has a fixed size of 1920 by 1080, and the desktop window's client rectangle
// has that same width.
TEST_F(SystemTest, MetricsAndColoursOfTheHeadlessScreen) {
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(240, 240, 240));
    EXPECT_EQ(GetSysColor(COLOR_APPWORKSPACE), RGB(171, 171, 171));
    RECT desktop;
    GetClientRect(GetDesktopWindow(), &desktop);
    EXPECT_EQ(desktop.right, 1920);
}

TEST_F(SystemTest, ScrollPositionsStayWithinTheRangeLessAPage) {
    // Only WS_VSCROLL is given, so the window has a vertical bar and no horizontal one.
    HWND top = CreateWindowExW(0, kRecordingClass, u"", WS_OVERLAPPEDWINDOW | WS_VSCROLL, 0, 0, 200, 200, nullptr,
                               nullptr, nullptr, nullptr);
    SCROLLINFO info{sizeof info, SIF_ALL, 0, 100, 20, 95, 0};
    // The highest position is nMax - nPage + 1 = 100 - 20 + 1 = 81, so the requested 95 is clamped
    // to 81, and SetScrollInfo returns the position it kept.
    EXPECT_EQ(SetScrollInfo(top, SB_VERT, &info, TRUE), 81);
    SCROLLINFO out{sizeof out, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(top, SB_VERT, &out));
    EXPECT_EQ(out.nPos, 81);
    EXPECT_EQ(out.nPage, 20u);
    EXPECT_EQ(out.nMax, 100);
    // Only SIF_POS is set now, so the range and page stay as they were; -5 falls below nMin and is
    // clamped to 0.
    info.fMask = SIF_POS;
    info.nPos = -5;
    EXPECT_EQ(SetScrollInfo(top, SB_VERT, &info, TRUE), 0);
    SCROLLINFO none{sizeof none, SIF_ALL, 0, 0, 0, 0, 0};
    EXPECT_FALSE(GetScrollInfo(top, SB_HORZ, &none));  // no horizontal bar
}

TEST_F(SystemTest, MenuItemsKeepTheirInfoAndRadioChecks) {
    HMENU bar = CreateMenu();
    HMENU popup = CreatePopupMenu();
    AppendMenuW(popup, MF_STRING, 101, u"One");
    AppendMenuW(popup, MF_STRING, 102, u"Two");
    AppendMenuW(popup, MF_STRING, 103, u"Three");
    // With MF_POPUP the popup's handle takes the place of the item id, so the popup becomes
    // submenu 0 of the bar; position 1 holds nothing.
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), u"&View");
    EXPECT_EQ(GetSubMenu(bar, 0), popup);
    EXPECT_EQ(GetSubMenu(bar, 1), nullptr);

    // In field order this sets style MNS_NOTIFYBYPOS and menu data 77, and the mask names both, so
    // both are stored.
    MENUINFO menuInfo{sizeof menuInfo, MIM_STYLE | MIM_MENUDATA, MNS_NOTIFYBYPOS, 0, nullptr, 0, 77};
    EXPECT_TRUE(SetMenuInfo(bar, &menuInfo));
    MENUINFO readBack{sizeof readBack, MIM_STYLE | MIM_MENUDATA, 0, 0, nullptr, 0, 0};
    EXPECT_TRUE(GetMenuInfo(bar, &readBack));
    EXPECT_EQ(readBack.dwStyle, MNS_NOTIFYBYPOS);
    EXPECT_EQ(readBack.dwMenuData, 77u);

    EXPECT_TRUE(CheckMenuRadioItem(bar, 101, 103, 102, MF_BYCOMMAND));  // found through the submenu
    MENUITEMINFOW item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_STATE | MIIM_STRING | MIIM_FTYPE;
    // "Two" needs four units with its terminator, so a three-unit buffer holds two characters and
    // the NUL.
    WCHAR text[3];
    item.dwTypeData = text;
    item.cch = 3;
    ASSERT_TRUE(GetMenuItemInfoW(bar, 102, FALSE, &item));
    EXPECT_TRUE(item.fState & MFS_CHECKED);
    EXPECT_TRUE(item.fType & MFT_RADIOCHECK);
    EXPECT_EQ(std::u16string(text), u"Tw");  // cut to the buffer
    EXPECT_EQ(item.cch, 3u);                 // the full length
    // Position 0 of the popup is item 101, "One"; checking 102 as the radio item left it
    // unchecked.
    ASSERT_TRUE(GetMenuItemInfoW(popup, 0, TRUE, &item));
    EXPECT_FALSE(item.fState & MFS_CHECKED);

    MENUITEMINFOW change{};
    change.cbSize = sizeof change;
    change.fMask = MIIM_DATA;
    change.dwItemData = 5;
    EXPECT_TRUE(SetMenuItemInfoW(bar, 103, FALSE, &change));
    // The data is zeroed first, so the value read back can only come from the earlier
    // SetMenuItemInfoW.
    change.dwItemData = 0;
    EXPECT_TRUE(GetMenuItemInfoW(bar, 103, FALSE, &change));
    EXPECT_EQ(change.dwItemData, 5u);
    // Destroying the bar also destroys the popup attached to it.
    EXPECT_TRUE(DestroyMenu(bar));
    EXPECT_FALSE(IsMenu(popup));  // went with its menu
}

TEST_F(SystemTest, AcceleratorsTurnKeysIntoCommands) {
    HWND top = frame();
    ShowWindow(top, SW_SHOWNORMAL);
    ACCEL entries[] = {{FVIRTKEY | FCONTROL, 'O', 40001}, {FVIRTKEY, VK_F4, 40002}};
    HACCEL table = CreateAcceleratorTableW(entries, 2);
    ASSERT_NE(table, nullptr);
    // With a null buffer the call copies nothing and returns the number of entries, here 2.
    EXPECT_EQ(CopyAcceleratorTableW(table, nullptr, 0), 2);

    MSG plain{top, WM_KEYDOWN, 'O', 0, 0, {}};
    EXPECT_EQ(TranslateAcceleratorW(top, table, &plain), 0);  // Ctrl is not down
    MSG f4{top, WM_KEYDOWN, VK_F4, 0, 0, {}};
    // The journal is cleared so that only what the F4 translation sends is found.
    journal().clear();
    EXPECT_EQ(TranslateAcceleratorW(top, table, &f4), 1);
    auto commands = entriesOf(top, WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    // The low word is the command id 40002, and the high word is 1, which marks the command as
    // coming from an accelerator.
    EXPECT_EQ(commands[0].wParam, MAKEWPARAM(40002, 1));
    EXPECT_EQ(commands[0].lParam, 0);
    EXPECT_TRUE(DestroyAcceleratorTable(table));
    // Once the table is destroyed, its handle translates nothing and the call returns 0.
    EXPECT_EQ(TranslateAcceleratorW(top, table, &f4), 0);
}

TEST_F(SystemTest, TypedKeysBecomeCharactersAtTheFocus) {
    HWND top = frame();
    ShowWindow(top, SW_SHOWNORMAL);
    HWND target = child(top, 1, {0, 0, 10, 10});
    SetFocus(target);
    journal().clear();
    // The key goes into the headless input queue, and pump delivers it to the focused child as key
    // down, character and key up.
    headless::pressKey('A');
    headless::pump();
    EXPECT_EQ(messagesOf(target, {WM_KEYDOWN, WM_CHAR, WM_KEYUP}), (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
    // No Shift is pressed, so the 'A' key gives a lowercase 'a'.
    EXPECT_EQ(entriesOf(target, WM_CHAR)[0].wParam, static_cast<WPARAM>(u'a'));
}

}  // namespace
}  // namespace layer_test
