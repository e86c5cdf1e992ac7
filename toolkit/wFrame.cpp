// The frame: a top-level window with an icon, a status bar and one child that fills it.

#include "toolkit/wFrame.h"

#include <functional>

#include "toolkit/bindings.h"
#include "toolkit/wStatusBar.h"

namespace toolkit {
using namespace api;

std::shared_ptr<wFrame> wFrame::create(wWindow* owner, std::string_view title, int x, int y, int width, int height,
                                       DWORD style, DWORD exStyle, std::string_view className) {
    std::shared_ptr<wFrame> frame(new wFrame);
    frame->initFrame(owner, title, x, y, width, height, style, exStyle, className);
    return frame;
}

void wFrame::initFrame(wWindow* owner, std::string_view title, int x, int y, int width, int height, DWORD style,
                       DWORD exStyle, std::string_view className) {
    initWindow(nullptr, 0, title, x, y, width, height, style | WS_CLIPCHILDREN, exStyle,
               static_cast<wColor>(GetSysColor(COLOR_APPWORKSPACE)), wNoColor, className, owner, true);

    connectProtected(*this, wEventSize, std::bind_front(&wFrame::fillWithOnlyChild, this));
    connectProtected(*this, WM_SETFOCUS, std::bind_front(&wFrame::restoreFocus, this));
    // No menus in this program: menu help goes on to the default processing.
    connectProtected(*this, WM_MENUSELECT, [](wEvent& event) { event.skip(); });
}

// One child besides the status bar fills the client area.
void wFrame::fillWithOnlyChild(wEvent& event) {
    wWindow* only = nullptr;
    int count = 0;
    for (wWindow* child : mChildren) {
        if (child == mStatusBar) continue;
        only = child;
        ++count;
    }
    if (count == 1) {
        const LayoutSize client = clientSize();
        only->setPositionSize(0, 0, client.width, client.height);
    }
    event.skip();
}

// The focus goes back to the control that had it (or the nearest ancestor
// still there), else to the first control that takes it.
void wFrame::restoreFocus(wEvent& event) {
    std::shared_ptr<wWindow> saved = mSaveFocus.lock();
    wWindow* target = saved.get();
    while (target != nullptr && (target->destroyed() || !IsWindow(target->mHwnd))) target = target->mParent;
    if (target == nullptr || target == this) {
        target = nullptr;
        for (wWindow* child : mChildren)
            if (child->mFocusable) {
                target = child;
                break;
            }
    }
    if (target == nullptr) {
        event.skip();
        return;
    }
    SetFocus(target->mHwnd);
}

void wFrame::setIcon(std::shared_ptr<wIcon> icon) {
    mIcon = std::move(icon);
    SendMessageW(mHwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(mIcon ? mIcon->handle() : nullptr));
}

}  // namespace toolkit
