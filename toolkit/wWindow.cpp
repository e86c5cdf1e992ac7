// The window base: the creation every kind goes through, the toolkit's own
// connections, geometry, fonts and colours.

#include "toolkit/wWindow.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "toolkit/bindings.h"
#include "toolkit/winstr.h"
#include "toolkit/wStatusBar.h"

namespace toolkit {
using namespace api;

namespace {

// A child's id travels in the HMENU argument of CreateWindowExW, which for a child window is its
// control id.
HMENU idAsMenu(int id) { return reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)); }

std::u16string wide(std::string_view text) { return winstr::toWide(text); }

RECT windowRect(HWND hwnd) {
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    return rect;
}

// Whether the pointer is over `hwnd` or one of its children.
bool pointerOver(HWND hwnd) {
    // Walks from the window under the cursor up through its parents, so a pointer over any
    // descendant of hwnd counts as over it.
    POINT cursor{};
    GetCursorPos(&cursor);
    for (HWND under = WindowFromPoint(cursor); under != nullptr; under = GetParent(under))
        if (under == hwnd) return true;
    return false;
}

// Scroll codes SB_LINEUP ... SB_ENDSCROLL as six event kinds: line up
// (left), line down (right), page up, page down, the thumb, and the rest
// (top, bottom, end of scroll).
int scrollKind(WORD code) {
    // SB_LINEUP, SB_LINEDOWN, SB_PAGEUP and SB_PAGEDOWN are 0 to 3, so they serve as their own
    // kinds; the thumb codes map to 4 and every other code to 5.
    switch (code) {
    case SB_LINEUP:
    case SB_LINEDOWN:
    case SB_PAGEUP:
    case SB_PAGEDOWN:
        return code;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        return 4;
    default:
        return 5;
    }
}

// Used as a handler that only skips, handing the message on.
void skipEvent(wEvent& event) { event.skip(); }

}  // namespace

// Follows mParent up to the window that has none, which is the top-level one.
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
    // The system table is rebuilt only when the entries have changed since the last call; an empty
    // entry list yields a null handle.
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

    // Unset colours come from the parent, which may itself leave them as wNoColor; a top-level
    // window defaults to a white background and black text.
    if (parent != nullptr) {
        if (background == wNoColor) background = parent->mBackgroundColor;
        if (foreground == wNoColor) foreground = parent->mForegroundColor;
    } else {
        if (background == wNoColor) background = 0xFFFFFF;
        if (foreground == wNoColor) foreground = 0;
    }
    mBackgroundColor = background;
    mForegroundColor = foreground;
    // Without a colour no brush exists, and a registered class then gets no background brush.
    if (background != wNoColor) mBackgroundBrush = wBrush::create(static_cast<COLORREF>(background));

    std::string name(className);
    if (registerClass) {
        WNDCLASSEXW info{};
        info.cbSize = sizeof info;
        // Finds the first free name by appending 1, 2, 3 and so on: with className "wPanel" and
        // "wPanel1" already taken, the window gets "wPanel2". Each window created this way thus
        // has a class of its own, which setBackgroundColor can later change without touching other
        // windows.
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

    // wExHidden and wExDummyOwner are read here, then the toolkit's flags are cleared before
    // exStyle reaches the system.
    const bool hiddenChild = (exStyle & wExHidden) != 0;
    const bool wantsDummyOwner = (exStyle & wExDummyOwner) != 0;
    exStyle &= ~wExToolkitFlags;
    HWND parentOrOwner = nullptr;
    if (parent != nullptr) {
        style |= WS_CHILD | WS_VISIBLE;
        if (hiddenChild) style &= ~WS_VISIBLE;
        const POINT offset = parent->clientOffset();
        // Child coordinates count from the parent's margin: x 10 with a left margin of 8 is placed
        // at 18, and wDefault means 0.
        x = (x == wDefault ? 0 : x) + offset.x;
        y = (y == wDefault ? 0 : y) + offset.y;
        parentOrOwner = parent->mHwnd;
    } else {
        // Top-level windows start hidden; show() makes them visible.
        style = (style & ~WS_VISIBLE) | WS_CLIPCHILDREN;
        if (owner != nullptr) {
            parentOrOwner = owner->mHwnd;
        } else if (wantsDummyOwner) {
            // A zero-sized tool window of the same class, never shown, becomes the owner;
            // handleNcDestroy destroys it along with this window.
            mDummyParent = CreateWindowExW(WS_EX_TOOLWINDOW, wide(name).c_str(), nullptr, 0, 0, 0, 0, 0, nullptr,
                                           nullptr, application.mInstance, nullptr);
            parentOrOwner = mDummyParent;
        }
    }

    // A wDefault size is created as 0. The real size is set after creation and after the font,
    // because defaultSize overrides measure through the window handle and mFont.
    mHwnd =
        CreateWindowExW(exStyle, wide(name).c_str(), wide(title).c_str(), style, x, y, width == wDefault ? 0 : width,
                        height == wDefault ? 0 : height, parentOrOwner, idAsMenu(id), application.mInstance, this);
    if (mHwnd == nullptr) {
        // Nothing else refers to the hidden owner: it would be left behind.
        if (mDummyParent != nullptr) DestroyWindow(mDummyParent);
        mDummyParent = nullptr;
        throw wError(name + " window creation failed");
    }

    // The table's shared pointer keeps the object alive until handleNcDestroy erases it.
    // shared_from_this needs the object to be owned by a shared_ptr already, as each create
    // function arranges.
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

    // The connections come after the first sizing, so the WM_SIZE from setSize above raises no
    // size events through handleSize.
    makeToolkitConnections(registerClass);
}

LayoutSize wWindow::defaultSize() const {
    // A child defaults to its parent's full client area, less margins and status bar; a top-level
    // window defaults to 0 by 0.
    if (mParent == nullptr) return {0, 0};
    return mParent->clientSize();
}

SIZE wWindow::windowSize() const {
    // The outer size, frame included, taken from the screen rectangle.
    const RECT rect = windowRect(mHwnd);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

// ---- The toolkit's own connections --------------------------------------------------------

void wWindow::makeToolkitConnections(bool ownClass) {
    // Wraps a member function bound to this object as a wHandler.
    const auto handler = [this](void (wWindow::*member)(wEvent&)) { return wHandler(std::bind_front(member, this)); };
    connectSystem(*this, WM_MOUSEMOVE, handler(&wWindow::handleMouseMove));
    connectSystem(*this, WM_MOUSELEAVE, handler(&wWindow::handleMouseLeave));
    connectSystem(*this, WM_SIZE, handler(&wWindow::handleSize));
    connectSystem(*this, WM_DESTROY, handler(&wWindow::handleDestroy));
    connectSystem(*this, WM_NCDESTROY, handler(&wWindow::handleNcDestroy));
    connectSystem(*this, WM_GETMINMAXINFO, handler(&wWindow::handleMinMaxInfo));
    // Scroll messages are handled only for windows of a class registered here.
    if (ownClass) {
        connectSystem(*this, WM_HSCROLL, handler(&wWindow::handleScroll));
        connectSystem(*this, WM_VSCROLL, handler(&wWindow::handleScroll));
    }

    connectProtected(*this, WM_COMMAND, handler(&wWindow::handleCommand));
    connectProtected(*this, WM_NOTIFY, handler(&wWindow::handleNotify));
    connectProtected(*this, WM_CLOSE, handler(&wWindow::handleClose));
    for (const UINT message : {WM_CTLCOLORBTN, WM_CTLCOLOREDIT, WM_CTLCOLORSTATIC, WM_CTLCOLORLISTBOX})
        connectProtected(*this, message, handler(&wWindow::handleControlColor));
    connectProtected(*this, WM_SETCURSOR, handler(&wWindow::handleSetCursor));
    // No menus in this program: the menu messages go on to the default processing.
    connectProtected(*this, WM_MENUCOMMAND, skipEvent);
    connectProtected(*this, WM_MENURBUTTONUP, skipEvent);
}

// The pointer entered the window: wEventMouseEnter, and a notice asked for
// when it leaves. While the window holds the capture the pointer may leave
// without WM_MOUSELEAVE; the move that finds it outside raises it.
void wWindow::handleMouseMove(wEvent& event) {
    // Only moves whose origin is this window's own handle count.
    if (event.mOrigin != mHwnd) return;
    const bool captured = GetCapture() == mHwnd;
    if (!mMouseInWindow) {
        // While the window holds the capture, a move outside the window is not an entry.
        if (captured && !pointerOver(mHwnd)) return;
        mMouseInWindow = true;
        raiseEvent(*this, wEventMouseEnter, event.mWparam, event.mLparam);
        // TME_LEAVE asks for one WM_MOUSELEAVE; the request ends with that notice, so each entry
        // asks anew. An enter handler may have destroyed the window, hence the check.
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, mHwnd, HOVER_DEFAULT};
        if (!destroyed()) TrackMouseEvent(&track);
    } else if (captured && !pointerOver(mHwnd)) {
        // Raised under the WM_MOUSELEAVE number, the one the system's own leave notice uses.
        raiseEvent(*this, WM_MOUSELEAVE, event.mWparam, event.mLparam);
    }
}

void wWindow::handleMouseLeave(wEvent&) { mMouseInWindow = false; }

// WM_SIZE as the size events: minimised, maximised (then sized), sized.
void wWindow::handleSize(wEvent& event) {
    // SIZE_MAXSHOW and SIZE_MAXHIDE raise nothing; a maximise also raises wEventSize unless a
    // maximise handler destroyed the window.
    switch (event.mWparam) {
    case SIZE_MINIMIZED:
        raiseEvent(*this, wEventMinimize, event.mWparam, event.mLparam);
        break;
    case SIZE_MAXIMIZED:
        raiseEvent(*this, wEventMaximize, event.mWparam, event.mLparam);
        if (!destroyed()) raiseEvent(*this, wEventSize, event.mWparam, event.mLparam);
        break;
    case SIZE_RESTORED:
        raiseEvent(*this, wEventSize, event.mWparam, event.mLparam);
        break;
    default:
        break;
    }
}

// wEventDestroy; a top-level window going tells the message loop.
void wWindow::handleDestroy(wEvent&) {
    // The handle, and whether the window is top-level, are read before any destroy handler runs.
    const HWND hwnd = mHwnd;
    const bool topLevel = mParent == nullptr;
    raiseEvent(*this, wEventDestroy);
    // A null window posts to the thread's queue, carrying the gone handle in lParam.
    if (topLevel) PostMessageW(nullptr, wMsgLoopCheck, 0, reinterpret_cast<LPARAM>(hwnd));
}

// The system window is gone: what the window set up goes with it, and the
// tables let go of the object.
void wWindow::handleNcDestroy(wEvent&) {
    wApp& application = app();
    // The hidden owner from initWindow goes first, then the subclass's own clean-up.
    if (mDummyParent != nullptr) DestroyWindow(mDummyParent);
    mDummyParent = nullptr;
    // Subclass clean-up, such as dropping connections kept on the parent, runs before this
    // object's tables are emptied.
    onNcDestroy();
    // A registration left behind would point the system at a window that is gone.
    if (mDropTarget) RevokeDragDrop(mHwnd);
    mDropTarget.reset();

    // Every message number that clear returns lowers its count by one.
    for (UINT msg : mSystemConnectionTable.clear()) countConnections(msg, -1);
    for (UINT msg : mConnectionTable.clear()) countConnections(msg, -1);

    // The hook still sees this WM_NCDESTROY; it no longer counts as a live one.
    if (mHookProc) --application.mHookedWindows;
    mDestroyed = true;
    // Taken out of the parent's child list so the parent no longer reaches this object.
    if (mParent != nullptr) std::erase(mParent->mChildren, this);
    mParent = nullptr;
    // Last: these may hold the last references to the object.
    application.mTopLevelWindowTable.erase(mHwnd);
    application.mWindowTable.erase(mHwnd);
}

void wWindow::handleMinMaxInfo(wEvent& event) {
    auto* info = reinterpret_cast<MINMAXINFO*>(event.mLparam);
    if (info == nullptr) return;
    // wDefault leaves an axis to the system: mMinSize {300, wDefault} limits only the width.
    if (mMinSize.x != wDefault) info->ptMinTrackSize.x = mMinSize.x;
    if (mMinSize.y != wDefault) info->ptMinTrackSize.y = mMinSize.y;
    if (mMaxSize.x != wDefault) info->ptMaxTrackSize.x = mMaxSize.x;
    if (mMaxSize.y != wDefault) info->ptMaxTrackSize.y = mMaxSize.y;
}

// A scroll event of its kind, with the position: the thumb's for a thumb
// code, else the bar's own.
void wWindow::handleScroll(wEvent& event) {
    const bool vertical = event.mMsg == WM_VSCROLL;
    const WORD code = LOWORD(event.mWparam);
    // Horizontal kinds take numbers 0 to 5 past wEventScrollFirst and vertical ones 6 to 11: a
    // WM_VSCROLL with SB_PAGEDOWN becomes wEventScrollFirst + 9.
    const UINT number = wEventScrollFirst + (vertical ? 6 : 0) + scrollKind(code);
    auto scroll = makeEvent(*this, number, event.mWparam, event.mLparam, mHwnd);
    auto& scrollEvent = static_cast<wScrollEvent&>(*scroll);
    if (code == SB_THUMBPOSITION || code == SB_THUMBTRACK) {
        // The thumb position comes from the high word of wParam, so it is limited to 16 bits.
        scrollEvent.mScrollPos = HIWORD(event.mWparam);
    } else {
        SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
        // lParam holds the scroll bar control, or null for the window's own standard bar, which
        // SB_VERT or SB_HORZ then selects.
        const HWND barWindow = reinterpret_cast<HWND>(event.mLparam);
        GetScrollInfo(barWindow != nullptr ? barWindow : mHwnd,
                      barWindow != nullptr ? SB_CTL : (vertical ? SB_VERT : SB_HORZ), &info);
        scrollEvent.mScrollPos = info.nPos;
    }
    // The event is built by hand so its position is set before the handlers run.
    runHandlers(*this, *scroll);
}

// Accelerator commands become menu-command events; anything else is left to
// the application's own WM_COMMAND handlers.
void wWindow::handleCommand(wEvent& event) {
    // A WM_COMMAND from an accelerator has 1 in the high word of wParam and 0 in lParam; an
    // unhandled one goes on to the default processing.
    if (event.mLparam == 0 && HIWORD(event.mWparam) == 1) {
        const auto [processed, result] = raiseEvent(*this, wEventMenuCommand, event.mWparam, 0);
        if (!processed) event.skip();
        return;
    }
    event.skip();
}

// The notification goes to the window object of the control it is from.
void wWindow::handleNotify(wEvent& event) {
    const auto* header = reinterpret_cast<const NMHDR*>(event.mLparam);
    // The sender is looked up by hwndFrom, and a notice from an unknown window goes to this
    // window's own onNotify. Whatever onNotify does not take is skipped.
    wWindow* source = header != nullptr ? findWindow(header->hwndFrom) : nullptr;
    wWindow& target = source != nullptr ? *source : *this;
    if (!target.onNotify(event)) event.skip();
}

// wEventClose; a handler that answers 1 keeps the window.
void wWindow::handleClose(wEvent&) {
    const auto [processed, result] = raiseEvent(*this, wEventClose);
    // Any other answer, or no handler at all, destroys the window, unless a handler already did.
    if (processed && result == 1) return;
    if (!destroyed()) DestroyWindow(mHwnd);
}

// A child with a background brush paints in its own colours.
void wWindow::handleControlColor(wEvent& event) {
    // lParam is the control being painted and wParam its device context; the brush returned as the
    // result fills its background. Children without a brush get the default.
    wWindow* child = findWindow(reinterpret_cast<HWND>(event.mLparam));
    if (child == nullptr || !child->mBackgroundBrush) {
        event.skip();
        return;
    }
    const HDC dc = reinterpret_cast<HDC>(event.mWparam);
    if (child->mBackgroundColor != wNoColor) SetBkColor(dc, static_cast<COLORREF>(child->mBackgroundColor));
    if (child->mForegroundColor != wNoColor) SetTextColor(dc, static_cast<COLORREF>(child->mForegroundColor));
    event.mResult = reinterpret_cast<LRESULT>(child->mBackgroundBrush->handle());
}

void wWindow::handleSetCursor(wEvent& event) {
    // Only for this window itself and its client area; frames, borders and children whose
    // WM_SETCURSOR passes through here keep the default.
    if (reinterpret_cast<HWND>(event.mWparam) != mHwnd || LOWORD(event.mLparam) != HTCLIENT) {
        event.skip();
        return;
    }
    chooseCursor(event);
}

void wWindow::chooseCursor(wEvent& event) {
    // Order of choice: a handler's nonzero result, then the override cursor unless it is one of
    // the two markers, then the first own cursor up the parent chain. A null mCursor counts as
    // kCursorAsParent, and kCursorSystem stops the walk with no cursor. For example, a child with
    // no cursor under a parent with a hand cursor shows the hand.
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
    // TRUE tells the system that a cursor was set.
    event.mResult = TRUE;
}

// ---- Geometry -----------------------------------------------------------------------------

LayoutSize wWindow::clientSize() const {
    RECT client{};
    GetClientRect(mHwnd, &client);
    // For example, a 400 by 300 client area with margins of 8 on each side and a visible 22-pixel
    // status bar gives 384 by 262.
    int width = client.right - client.left - mMargin.left - mMargin.right;
    int height = client.bottom - client.top - mMargin.top - mMargin.bottom;
    if (mStatusBar != nullptr && IsWindowVisible(mStatusBar->mHwnd)) height -= mStatusBar->windowSize().cy;
    return {width, height};
}

POINT wWindow::clientOffset() const { return POINT{mMargin.left, mMargin.top}; }

LayoutRect wWindow::rectInParent() const {
    const RECT rect = windowRect(mHwnd);
    // Screen coordinates are turned into the parent's client coordinates, less its margin, so the
    // result feeds straight back into setPositionSize; a top-level window stays in screen
    // coordinates.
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
    // Moving is skipped only when both coordinates are wDefault, and sizing only when both sizes
    // are; a single wDefault keeps its current value.
    if (x == wDefault && y == wDefault) flags |= SWP_NOMOVE;
    if (width == wDefault && height == wDefault) flags |= SWP_NOSIZE;
    const LayoutRect current = rectInParent();
    if (x == wDefault) x = current.x;
    if (y == wDefault) y = current.y;
    if (width == wDefault) width = current.width;
    if (height == wDefault) height = current.height;
    if (mParent != nullptr) {
        const POINT offset = mParent->clientOffset();
        // rectInParent's margin-relative values get the margin added back, as initWindow does.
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
        // Within a parent the centre is margin-relative, and a window larger than the client area
        // gets a negative position.
        setPosition(horizontal ? (client.width - size.cx) / 2 : wDefault,
                    vertical ? (client.height - size.cy) / 2 : wDefault);
        return;
    }
    const RECT rect = windowRect(mHwnd);
    RECT reference{};
    // A top-level window centres on the window that GetParent reports for it, or else on the
    // desktop.
    if (HWND owner = GetParent(mHwnd))
        GetWindowRect(owner, &reference);
    else
        GetClientRect(GetDesktopWindow(), &reference);
    int x = rect.left;
    int y = rect.top;
    if (horizontal) {
        // The result is then clamped onto the primary screen: a window 800 wide under a 400-wide
        // owner at left 1700 would go to 1500, and is held at 1920 − 800 = 1120 on a 1920-pixel
        // screen.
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
    // lParam 1 asks the control to redraw; with no font a null handle is sent, which the control
    // takes as the system font.
    SendMessageW(mHwnd, WM_SETFONT, reinterpret_cast<WPARAM>(mFont ? mFont->handle() : nullptr), 1);
}

void wWindow::show(bool visible) { ShowWindow(mHwnd, visible ? SW_SHOWNORMAL : SW_HIDE); }

void wWindow::setText(std::string_view text) { SetWindowTextW(mHwnd, wide(text).c_str()); }

std::string wWindow::text() const {
    // The length may be more than the text, so only the copied count is converted, and 0 when
    // nothing was copied.
    const int length = GetWindowTextLengthW(mHwnd);
    std::u16string buffer(static_cast<std::size_t>(length) + 1, u'\0');
    const int copied = GetWindowTextW(mHwnd, buffer.data(), length + 1);
    return winstr::toUtf8(buffer.data(), static_cast<std::size_t>(std::max(copied, 0)));
}

// Used from the next WM_SETCURSOR on, through chooseCursor.
void wWindow::setCursor(std::shared_ptr<wCursor> cursor) { mCursor = std::move(cursor); }

void wWindow::setOverrideCursor(std::shared_ptr<wCursor> cursor) { mOverrideCursor = std::move(cursor); }

void wWindow::setBackgroundColor(wColor color) {
    mBackgroundColor = color;
    // wNoColor removes the brush, and the class background is then left as it was.
    mBackgroundBrush = color == wNoColor ? nullptr : wBrush::create(static_cast<COLORREF>(color));
    // Only a class registered for this window gets the new brush, so erasing uses the new colour
    // without other windows changing. A control's colour is applied when its parent answers
    // WM_CTLCOLOR*.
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
    // mHookedWindows counts live windows with a hook: setting the first hook adds one, replacing a
    // hook adds none and clearing one subtracts one. After WM_NCDESTROY, handleNcDestroy has
    // already counted the window out.
    app().mHookedWindows += (mHookProc ? 1 : 0) - (had ? 1 : 0);
}

void wWindow::destroy() {
    // Once the window is destroyed, further calls do nothing.
    if (!mDestroyed) DestroyWindow(mHwnd);
}

// The base takes no notification, so handleNotify skips it.
bool wWindow::onNotify(wEvent&) { return false; }

}  // namespace toolkit
