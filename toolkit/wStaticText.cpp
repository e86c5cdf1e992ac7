// Static text: a "Static" control that raises click events and knows its best size.

#include "toolkit/wStaticText.h"

#include <functional>
#include <string>

#include "toolkit/bindings.h"
#include "toolkit/winstr.h"

namespace toolkit {
using namespace api;

std::shared_ptr<wStaticText> wStaticText::create(wWindow& parent, int id, std::string_view label, int x, int y,
                                                 int width, int height, DWORD style, DWORD exStyle) {
    std::shared_ptr<wStaticText> text(new wStaticText);
    text->initStaticText(parent, id, label, x, y, width, height, style, exStyle);
    return text;
}

void wStaticText::initStaticText(wWindow& parent, int id, std::string_view label, int x, int y, int width, int height,
                                 DWORD style, DWORD exStyle) {
    // SS_NOTIFY makes the control report clicks and double clicks to its parent as WM_COMMAND; the
    // control is always a visible child.
    initControl("Static", parent, id, label, x, y, width, height, style | WS_CHILD | WS_VISIBLE | SS_NOTIFY, exStyle);
    mFocusable = false;
    // The parent is kept so onNcDestroy can drop the connection made on it.
    mWatchedParent = &parent;
    mParentCommandConn = connectSystem(parent, WM_COMMAND, std::bind_front(&wStaticText::raiseClickEvents, this));
    connectSystem(*this, WM_SIZE, std::bind_front(&wStaticText::repaintWhole, this));
}

void wStaticText::raiseClickEvents(wEvent& event) {
    // The parent receives WM_COMMAND from every child; lParam names the sender, so only this
    // control's notices pass.
    if (reinterpret_cast<HWND>(event.mLparam) != mHwnd) return;
    const WORD code = HIWORD(event.mWparam);
    if (code == STN_CLICKED) raiseEvent(*this, wEventStaticClick, event.mWparam, event.mLparam);
    if (code == STN_DBLCLK) raiseEvent(*this, wEventStaticDoubleClick, event.mWparam, event.mLparam);
}

// A resized label lays its text out anew.
void wStaticText::repaintWhole(wEvent&) { InvalidateRect(mHwnd, nullptr, TRUE); }

void wStaticText::onNcDestroy() {
    if (mWatchedParent != nullptr) disconnectSystem(*mWatchedParent, mParentCommandConn);
    mWatchedParent = nullptr;
}

LayoutSize wStaticText::bestSizeIn(const wFont* font) const {
    if (font == nullptr) font = mFont.get();
    const std::u16string label = winstr::toWide(text());
    RECT rect{0, 0, 0, 0};
    HDC dc = GetDC(mHwnd);
    HGDIOBJ previous = SelectObject(dc, font ? font->handle() : nullptr);
    // DT_CALCRECT only measures, widening the empty rectangle to fit the text: a text of 40 by 16
    // pixels gives a best size of 42 by 18.
    DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &rect, DT_CALCRECT);
    // The previous font goes back before the DC is released.
    SelectObject(dc, previous);
    ReleaseDC(mHwnd, dc);
    return {rect.right - rect.left + 2, rect.bottom - rect.top + 2};
}

// Width comes from the text and height is one line in the control's font; the height is 0 when
// there is no font.
LayoutSize wStaticText::defaultSize() const { return {bestSize().width, mFont ? oneLineControlHeight(*mFont) : 0}; }

}  // namespace toolkit
