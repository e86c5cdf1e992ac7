// The window base: the creation every kind goes through, the toolkit's own
// connections, geometry, fonts and colours.

#include "toolkit/wWindow.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "toolkit/bindings.h"
#include "toolkit/winstr.h"
#include "toolkit/wStatusBar.h"

namespace toolkit {
using namespace api;

namespace {

HMENU idAsMenu(int id) { return reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)); }

std::u16string wide(std::string_view text) { return winstr::toWide(text); }

RECT windowRect(HWND hwnd) {
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    return rect;
}

// Whether the pointer is over `hwnd` or one of its children.
bool pointerOver(HWND hwnd) {
    POINT cursor{};
    GetCursorPos(&cursor);
    for (HWND under = WindowFromPoint(cursor); under != nullptr; under = GetParent(under))
        if (under == hwnd) return true;
    return false;
}

// Scroll codes SB_LINEUP ... SB_ENDSCROLL as six event kinds.
int scrollKind(WORD code) {
    switch (code) {
    case 0:
        return 0;  // line up / left
    case 1:
        return 1;  // line down / right
    case 2:
        return 2;  // page up / left
    case 3:
        return 3;  // page down / right
    case 4:
    case 5:
        return 4;  // thumb position / track
    default:
        return 5;  // top, bottom, end of scroll
    }
}

}  // namespace

wWindow& rootOf(wWindow& window) {
    wWindow* node = &window;
    while (node->mParent != nullptr) node = node->mParent;
    return *node;
}

// ---- Accelerator tables ----------------------------------------------------------

wAcceleratorTable::~wAcceleratorTable() {
    if (mHandle != nullptr) DestroyAcceleratorTable(mHandle);
}

HACCEL wAcceleratorTable::handle() {
    if (mModified) {
        if (mHandle != nullptr) DestroyAcceleratorTable(mHandle);
        mHandle =
            mEntries.empty() ? nullptr : CreateAcceleratorTableW(mEntries.data(), static_cast<int>(mEntries.size()));
        mModified = false;
    }
    return mHandle;
}

// ---- Common creation -----------------------------------------------------------------

wWindow::~wWindow() {
    // Connections made after WM_NCDESTROY emptied the tables still count;
    // they go with the object.
    for (UINT msg : mSystemConnectionTable.clear()) countConnections(msg, -1);
    for (UINT msg : mConnectionTable.clear()) countConnections(msg, -1);
}

void wWindow::initWindow(wWindow* parent, int id, std::string_view title, int x, int y, int width, int height,
                         DWORD style, DWORD exStyle, wColor background, wColor foreground, std::string_view className,
                         wWindow* owner, bool registerClass) {
    wApp& application = app();
    mCursor = defaultCursor();
    mParent = parent;

    if (parent != nullptr) {
        if (background == wNoColor) background = parent->mBackgroundColor;
        if (foreground == wNoColor) foreground = parent->mForegroundColor;
    } else {
        if (background == wNoColor) background = 0xFFFFFF;
        if (foreground == wNoColor) foreground = 0;
    }
    mBackgroundColor = background;
    mForegroundColor = foreground;
    if (background != wNoColor) mBackgroundBrush = wBrush::create(static_cast<COLORREF>(background));

    std::string name(className);
    if (registerClass) {
        WNDCLASSEXW info{};
        info.cbSize = sizeof info;
        for (int number = 1;; ++number) {
            name = std::string(className) + std::to_string(number);
            if (!GetClassInfoExW(application.mInstance, wide(name).c_str(), &info)) break;
        }
        const std::u16string wideName = wide(name);
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
        windowClass.lpfnWndProc = classWindowProc;
        windowClass.hInstance = application.mInstance;
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = mBackgroundBrush ? mBackgroundBrush->handle() : nullptr;
        windowClass.lpszClassName = wideName.c_str();
        if (RegisterClassExW(&windowClass) == 0) throw wError(name + " class register failure");
    }
    mClassName = name;
    mOwnClass = registerClass;

    const bool hiddenChild = (exStyle & wExHidden) != 0;
    const bool wantsDummyOwner = (exStyle & wExDummyOwner) != 0;
    exStyle &= 0x0FFFFFFF;
    HWND parentOrOwner = nullptr;
    if (parent != nullptr) {
        style |= WS_CHILD | WS_VISIBLE;
        if (hiddenChild) style &= ~WS_VISIBLE;
        const POINT offset = parent->clientOffset();
        x = (x == wDefault ? 0 : x) + offset.x;
        y = (y == wDefault ? 0 : y) + offset.y;
        parentOrOwner = parent->mHwnd;
    } else {
        // Top-level windows start hidden; show() makes them visible.
        style = (style & 0xEDFFFFFF) + WS_CLIPCHILDREN;
        if (owner != nullptr) {
            parentOrOwner = owner->mHwnd;
        } else if (wantsDummyOwner) {
            mDummyParent = CreateWindowExW(WS_EX_TOOLWINDOW, wide(name).c_str(), nullptr, 0, 0, 0, 0, 0, nullptr,
                                           nullptr, application.mInstance, nullptr);
            parentOrOwner = mDummyParent;
        }
    }

    mHwnd =
        CreateWindowExW(exStyle, wide(name).c_str(), wide(title).c_str(), style, x, y, width == wDefault ? 0 : width,
                        height == wDefault ? 0 : height, parentOrOwner, idAsMenu(id), application.mInstance, this);
    if (mHwnd == nullptr) {
        // Nothing else refers to the hidden owner: it would be left behind.
        if (mDummyParent != nullptr) DestroyWindow(mDummyParent);
        mDummyParent = nullptr;
        throw wError(name + " window creation failed");
    }

    application.mWindowTable[mHwnd] = shared_from_this();
    if (parent != nullptr) {
        parent->mChildren.push_back(this);
        setFont(parent->mFont);
    } else {
        application.mTopLevelWindowTable[mHwnd] = shared_from_this();
        setFont(defaultFont());
    }

    if (width == wDefault || height == wDefault) {
        const LayoutSize fallback = defaultSize();
        if (width == wDefault) width = fallback.width;
        if (height == wDefault) height = fallback.height;
    }
    setSize(width, height);

    makeToolkitConnections(registerClass);
}

LayoutSize wWindow::defaultSize() const {
    if (mParent == nullptr) return {0, 0};
    return mParent->clientSize();
}

SIZE wWindow::windowSize() const {
    const RECT rect = windowRect(mHwnd);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

// ---- The toolkit's own connections --------------------------------------------------------

void handleNcDestroy(wWindow& window) {
    wApp& application = app();
    if (window.mDummyParent != nullptr) DestroyWindow(window.mDummyParent);
    if (window.mTipHwnd != nullptr) DestroyWindow(window.mTipHwnd);
    window.mDummyParent = window.mTipHwnd = nullptr;
    window.onNcDestroy();
    // A registration left behind would point the system at a window that is gone.
    if (window.mDropTarget) RevokeDragDrop(window.mHwnd);
    window.mDropTarget.reset();

    for (UINT msg : window.mSystemConnectionTable.clear()) countConnections(msg, -1);
    for (UINT msg : window.mConnectionTable.clear()) countConnections(msg, -1);

    // The hook still sees this WM_NCDESTROY; it no longer counts as a live one.
    if (window.mHookProc) --application.mHookedWindows;
    window.mDestroyed = true;
    if (window.mParent != nullptr) std::erase(window.mParent->mChildren, &window);
    window.mParent = nullptr;
    // Last: these may hold the last references to the object.
    application.mTopLevelWindowTable.erase(window.mHwnd);
    application.mWindowTable.erase(window.mHwnd);
}

void wWindow::makeToolkitConnections(bool ownClass) {
    wWindow& self = *this;

    connectSystem(self, WM_MOUSEMOVE, [&self](wEvent& event) {
        if (event.mOrigin != self.mHwnd) return;
        const bool captured = GetCapture() == self.mHwnd;
        if (!self.mMouseInWindow) {
            if (captured && !pointerOver(self.mHwnd)) return;
            self.mMouseInWindow = true;
            raiseEvent(self, wEventMouseEnter, event.mWparam, event.mLparam);
            TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, self.mHwnd, HOVER_DEFAULT};
            if (!self.destroyed()) TrackMouseEvent(&track);
        } else if (captured && !pointerOver(self.mHwnd)) {
            raiseEvent(self, WM_MOUSELEAVE, event.mWparam, event.mLparam);
        }
    });
    connectSystem(self, WM_MOUSELEAVE, [&self](wEvent&) { self.mMouseInWindow = false; });
    connectSystem(self, WM_SIZE, [&self](wEvent& event) {
        switch (event.mWparam) {
        case SIZE_MINIMIZED:
            raiseEvent(self, wEventMinimize, event.mWparam, event.mLparam);
            break;
        case SIZE_MAXIMIZED:
            raiseEvent(self, wEventMaximize, event.mWparam, event.mLparam);
            if (!self.destroyed()) raiseEvent(self, wEventSize, event.mWparam, event.mLparam);
            break;
        case SIZE_RESTORED:
            raiseEvent(self, wEventSize, event.mWparam, event.mLparam);
            break;
        default:
            break;
        }
    });
    connectSystem(self, WM_DESTROY, [&self](wEvent&) {
        const HWND hwnd = self.mHwnd;
        const bool topLevel = self.mParent == nullptr;
        raiseEvent(self, wEventDestroy);
        if (topLevel) PostMessageW(nullptr, wMsgLoopCheck, 0, reinterpret_cast<LPARAM>(hwnd));
    });
    connectSystem(self, WM_NCDESTROY, [&self](wEvent&) { handleNcDestroy(self); });
    connectSystem(self, WM_GETMINMAXINFO, [&self](wEvent& event) {
        auto* info = reinterpret_cast<MINMAXINFO*>(event.mLparam);
        if (info == nullptr) return;
        if (self.mMinSize.x != wDefault) info->ptMinTrackSize.x = self.mMinSize.x;
        if (self.mMinSize.y != wDefault) info->ptMinTrackSize.y = self.mMinSize.y;
        if (self.mMaxSize.x != wDefault) info->ptMaxTrackSize.x = self.mMaxSize.x;
        if (self.mMaxSize.y != wDefault) info->ptMaxTrackSize.y = self.mMaxSize.y;
    });
    if (ownClass) {
        for (const UINT bar : {WM_HSCROLL, WM_VSCROLL}) {
            connectSystem(self, bar, [&self, bar](wEvent& event) {
                const WORD code = LOWORD(event.mWparam);
                const UINT number = wEventScrollFirst + (bar == WM_VSCROLL ? 6 : 0) + scrollKind(code);
                auto scroll = makeEvent(self, number, event.mWparam, event.mLparam, self.mHwnd);
                auto& scrollEvent = static_cast<wScrollEvent&>(*scroll);
                if (code == 4 || code == 5) {
                    scrollEvent.mScrollPos = HIWORD(event.mWparam);
                } else {
                    SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
                    const HWND barWindow = reinterpret_cast<HWND>(event.mLparam);
                    GetScrollInfo(barWindow != nullptr ? barWindow : self.mHwnd,
                                  barWindow != nullptr ? SB_CTL : (bar == WM_VSCROLL ? SB_VERT : SB_HORZ), &info);
                    scrollEvent.mScrollPos = info.nPos;
                }
                runHandlers(self, *scroll);
            });
        }
    }

    connectProtected(self, WM_COMMAND, [&self](wEvent& event) {
        // Accelerator commands become menu-command events; anything else is
        // left to the application's own WM_COMMAND handlers.
        if (event.mLparam == 0 && HIWORD(event.mWparam) == 1) {
            const auto [processed, result] = raiseEvent(self, wEventMenuCommand, event.mWparam, 0);
            if (!processed) event.skip();
            return;
        }
        event.skip();
    });
    connectProtected(self, WM_NOTIFY, [&self](wEvent& event) {
        const auto* header = reinterpret_cast<const NMHDR*>(event.mLparam);
        wWindow* source = header != nullptr ? findWindow(header->hwndFrom) : nullptr;
        wWindow& target = source != nullptr ? *source : self;
        if (!target.onNotify(event)) event.skip();
    });
    connectProtected(self, WM_CLOSE, [&self](wEvent&) {
        const auto [processed, result] = raiseEvent(self, wEventClose);
        if (processed && result == 1) return;
        if (!self.destroyed()) DestroyWindow(self.mHwnd);
    });
    for (const UINT message : {WM_CTLCOLORBTN, WM_CTLCOLOREDIT, WM_CTLCOLORSTATIC, WM_CTLCOLORLISTBOX}) {
        connectProtected(self, message, [](wEvent& event) {
            wWindow* child = findWindow(reinterpret_cast<HWND>(event.mLparam));
            if (child == nullptr || !child->mBackgroundBrush) {
                event.skip();
                return;
            }
            const HDC dc = reinterpret_cast<HDC>(event.mWparam);
            if (child->mBackgroundColor != wNoColor) SetBkColor(dc, static_cast<COLORREF>(child->mBackgroundColor));
            if (child->mForegroundColor != wNoColor) SetTextColor(dc, static_cast<COLORREF>(child->mForegroundColor));
            event.mResult = reinterpret_cast<LRESULT>(child->mBackgroundBrush->handle());
        });
    }
    connectProtected(self, WM_SETCURSOR, [&self](wEvent& event) {
        if (reinterpret_cast<HWND>(event.mWparam) != self.mHwnd || LOWORD(event.mLparam) != HTCLIENT) {
            event.skip();
            return;
        }
        self.chooseCursor(event);
    });
    // No menus in this program: the menu messages go on to the default processing.
    connectProtected(self, WM_MENUCOMMAND, [](wEvent& event) { event.skip(); });
    connectProtected(self, WM_MENURBUTTONUP, [](wEvent& event) { event.skip(); });
}

void wWindow::chooseCursor(wEvent& event) {
    const auto [processed, chosen] = raiseEvent(*this, wEventSetCursor, event.mWparam, event.mLparam);
    HCURSOR cursor = nullptr;
    if (processed && chosen != 0) {
        cursor = reinterpret_cast<HCURSOR>(chosen);
    } else if (mOverrideCursor && mOverrideCursor->handle() != kCursorAsParent &&
               mOverrideCursor->handle() != kCursorSystem) {
        cursor = mOverrideCursor->handle();
    } else {
        for (wWindow* node = this; node != nullptr; node = node->mParent) {
            const HCURSOR handle = node->mCursor ? node->mCursor->handle() : kCursorAsParent;
            if (handle == kCursorSystem) break;
            if (handle != kCursorAsParent) {
                cursor = handle;
                break;
            }
        }
    }
    if (cursor == nullptr) {
        event.skip();  // the system's choice (the class cursor)
        return;
    }
    SetCursor(cursor);
    event.mResult = TRUE;
}

// ---- Geometry -----------------------------------------------------------------------------

LayoutSize wWindow::clientSize() const {
    RECT client{};
    GetClientRect(mHwnd, &client);
    int width = client.right - client.left - mMargin.left - mMargin.right;
    int height = client.bottom - client.top - mMargin.top - mMargin.bottom;
    if (mStatusBar != nullptr && IsWindowVisible(mStatusBar->mHwnd)) height -= mStatusBar->windowSize().cy;
    return {width, height};
}

POINT wWindow::clientOffset() const { return POINT{mMargin.left, mMargin.top}; }

LayoutRect wWindow::rectInParent() const {
    const RECT rect = windowRect(mHwnd);
    POINT topLeft{rect.left, rect.top};
    if (mParent != nullptr) {
        ScreenToClient(mParent->mHwnd, &topLeft);
        const POINT offset = mParent->clientOffset();
        topLeft.x -= offset.x;
        topLeft.y -= offset.y;
    }
    return {topLeft.x, topLeft.y, rect.right - rect.left, rect.bottom - rect.top};
}

void wWindow::setPositionSize(int x, int y, int width, int height) {
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
    if (x == wDefault && y == wDefault) flags |= SWP_NOMOVE;
    if (width == wDefault && height == wDefault) flags |= SWP_NOSIZE;
    const LayoutRect current = rectInParent();
    if (x == wDefault) x = current.x;
    if (y == wDefault) y = current.y;
    if (width == wDefault) width = current.width;
    if (height == wDefault) height = current.height;
    if (mParent != nullptr) {
        const POINT offset = mParent->clientOffset();
        x += offset.x;
        y += offset.y;
    }
    SetWindowPos(mHwnd, nullptr, x, y, width, height, flags);
}

void wWindow::setSize(int width, int height) { setPositionSize(wDefault, wDefault, width, height); }

void wWindow::setPosition(int x, int y) { setPositionSize(x, y, wDefault, wDefault); }

void wWindow::center(int flags) {
    const bool horizontal = (flags & wCenterHorizontal) == wCenterHorizontal;
    const bool vertical = (flags & wCenterVertical) == wCenterVertical;
    const SIZE size = windowSize();
    if (mParent != nullptr) {
        const LayoutSize client = mParent->clientSize();
        setPosition(horizontal ? (client.width - size.cx) / 2 : wDefault,
                    vertical ? (client.height - size.cy) / 2 : wDefault);
        return;
    }
    const RECT rect = windowRect(mHwnd);
    RECT reference{};
    if (HWND owner = GetParent(mHwnd))
        GetWindowRect(owner, &reference);
    else
        GetClientRect(GetDesktopWindow(), &reference);
    int x = rect.left;
    int y = rect.top;
    if (horizontal) {
        x = reference.left + (reference.right - reference.left - size.cx) / 2;
        x = std::max(0, std::min(x, GetSystemMetrics(SM_CXSCREEN) - size.cx));
    }
    if (vertical) {
        y = reference.top + (reference.bottom - reference.top - size.cy) / 2;
        y = std::max(0, std::min(y, GetSystemMetrics(SM_CYSCREEN) - size.cy));
    }
    SetWindowPos(mHwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

// ---- Looks and text ------------------------------------------------------------------------

void wWindow::setFont(std::shared_ptr<wFont> font) {
    mFont = std::move(font);
    SendMessageW(mHwnd, WM_SETFONT, reinterpret_cast<WPARAM>(mFont ? mFont->handle() : nullptr), 1);
}

void wWindow::show(bool visible) { ShowWindow(mHwnd, visible ? SW_SHOWNORMAL : SW_HIDE); }

void wWindow::setText(std::string_view text) { SetWindowTextW(mHwnd, wide(text).c_str()); }

std::string wWindow::text() const {
    const int length = GetWindowTextLengthW(mHwnd);
    std::u16string buffer(static_cast<std::size_t>(length) + 1, u'\0');
    const int copied = GetWindowTextW(mHwnd, buffer.data(), length + 1);
    return winstr::toUtf8(buffer.data(), static_cast<std::size_t>(std::max(copied, 0)));
}

void wWindow::setCursor(std::shared_ptr<wCursor> cursor) { mCursor = std::move(cursor); }

void wWindow::setOverrideCursor(std::shared_ptr<wCursor> cursor) { mOverrideCursor = std::move(cursor); }

void wWindow::setBackgroundColor(wColor color) {
    mBackgroundColor = color;
    mBackgroundBrush = color == wNoColor ? nullptr : wBrush::create(static_cast<COLORREF>(color));
    if (mOwnClass && mBackgroundBrush)
        SetClassLongW(mHwnd, GCL_HBRBACKGROUND,
                      static_cast<LONG>(reinterpret_cast<LONG_PTR>(mBackgroundBrush->handle())));
    InvalidateRect(mHwnd, nullptr, TRUE);
}

void wWindow::setForegroundColor(wColor color) {
    mForegroundColor = color;
    InvalidateRect(mHwnd, nullptr, TRUE);
}

void wWindow::setHookProc(wHookProc hook) {
    const bool had = static_cast<bool>(mHookProc);
    mHookProc = std::move(hook);
    if (mDestroyed) return;
    app().mHookedWindows += (mHookProc ? 1 : 0) - (had ? 1 : 0);
}

void wWindow::destroy() {
    if (!mDestroyed) DestroyWindow(mHwnd);
}

bool wWindow::onNotify(wEvent&) { return false; }

}  // namespace toolkit
