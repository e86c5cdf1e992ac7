// Native controls: subclassing, focus and keyboard navigation, and the height of a one-line control.

#include "toolkit/wControl.h"

#include <functional>

#include "toolkit/bindings.h"
#include "toolkit/wTextCtrl.h"

namespace toolkit {
using namespace api;

namespace {

// The Tab character was used for navigation: no beep, no tab typed.
void swallowTab(wEvent& event) {
    if (event.mMsg == WM_CHAR && event.mWparam == u'\t') return;
    event.skip();
}

}  // namespace

void wControl::initControl(std::string_view nativeClass, wWindow& parent, int id, std::string_view label, int x, int y,
                           int width, int height, DWORD style, DWORD exStyle) {
    initWindow(&parent, id, label, x, y, width, height, style | WS_CHILD, exStyle, parent.mBackgroundColor,
               parent.mForegroundColor, nativeClass, nullptr, false);
    mWidthIsDefault = width == wDefault;
    mHeightIsDefault = height == wDefault;
    const auto self = reinterpret_cast<UINT_PTR>(this);
    SetWindowSubclass(mHwnd, subclassProc, self, self);
    mFocusable = true;

    connectSystem(*this, WM_KILLFOCUS, [](wEvent&) {});
    connectSystem(*this, WM_SETFOCUS, std::bind_front(&wControl::saveFocus, this));
    connectSystem(*this, WM_MENUCOMMAND, [](wEvent&) {});
    connectProtected(*this, WM_KEYDOWN, std::bind_front(&wControl::navigate, this));
    for (const UINT message : {WM_CHAR, WM_SYSCHAR}) connectProtected(*this, message, swallowTab);
}

// The frame gives the focus back here when it is activated again.
void wControl::saveFocus(wEvent&) { rootOf(*this).mSaveFocus = weak_from_this(); }

// Tab and Shift+Tab move between focusable controls; arrows within a group.
void wControl::navigate(wEvent& event) {
    const WPARAM key = event.mWparam;
    const bool shift = (event.mKeyStatus[VK_SHIFT] & 0x80) != 0;
    const HWND root = rootOf(*this).mHwnd;
    HWND next = nullptr;
    if (key == VK_TAB)
        next = GetNextDlgTabItem(root, mHwnd, shift);
    else if (key == VK_LEFT || key == VK_UP)
        next = GetNextDlgGroupItem(root, mHwnd, TRUE);
    else if (key == VK_RIGHT || key == VK_DOWN)
        next = GetNextDlgGroupItem(root, mHwnd, FALSE);
    const bool arrow = key != VK_TAB;
    // Text controls keep their arrow keys for the caret.
    if (next == nullptr || next == mHwnd || (arrow && dynamic_cast<wTextCtrl*>(this) != nullptr)) {
        event.skip();
        return;
    }
    SetFocus(next);
}

void wControl::setPositionSize(int x, int y, int width, int height) {
    if (width != wDefault) mWidthIsDefault = false;
    if (height != wDefault) mHeightIsDefault = false;
    wWindow::setPositionSize(x, y, width, height);
}

void wControl::setFont(std::shared_ptr<wFont> font) {
    wWindow::setFont(std::move(font));
    fitDefaultSize();
}

void wControl::fitDefaultSize() {
    if (!mWidthIsDefault && !mHeightIsDefault) return;
    const LayoutSize size = defaultSize();
    wWindow::setPositionSize(wDefault, wDefault, mWidthIsDefault ? size.width : wDefault,
                             mHeightIsDefault ? size.height : wDefault);
}

void wControl::sizeToDefault() {
    mWidthIsDefault = mHeightIsDefault = true;
    fitDefaultSize();
}

LayoutSize wControl::clientSize() const {
    RECT client{};
    GetClientRect(mHwnd, &client);
    return {client.right - client.left, client.bottom - client.top};
}

int oneLineControlHeight(const wFont& font) {
    // A hidden combo box made for the measurement and destroyed after it: one
    // kept for the process would never be destroyed, and its control data
    // would outlive everything that points to it.
    HWND combo =
        CreateWindowExW(0, u"ComboBox", nullptr, CBS_DROPDOWN, 0, 0, 0, 0, nullptr, nullptr, app().mInstance, nullptr);
    SendMessageW(combo, WM_SETFONT, reinterpret_cast<WPARAM>(font.handle()), 0);
    RECT rect{};
    GetWindowRect(combo, &rect);
    DestroyWindow(combo);
    return rect.bottom - rect.top;
}

}  // namespace toolkit
