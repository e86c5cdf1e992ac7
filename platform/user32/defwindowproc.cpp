// user32: DefWindowProcW, the default answer to every message a window
// procedure passes on.

#include <algorithm>
#include <cstring>

#include "platform/display/backend.h"
#include "platform/gdi32/gdi_state.h"
#include "platform/user32/window_state.h"

using namespace platform;

namespace {

// Copies at most capacity - 1 characters and always terminates the copy. For example, "Hello" with
// capacity 4 writes "Hel" and a 0, then returns 3. A null buffer or a zero capacity writes nothing
// and returns 0.
LRESULT copyText(const std::u16string& text, WPARAM capacity, LPARAM buffer) {
    auto* out = reinterpret_cast<WCHAR*>(buffer);
    if (!out || capacity == 0) return 0;
    std::size_t count = std::min<std::size_t>(text.size(), capacity - 1);
    std::copy_n(text.data(), count, out);
    out[count] = 0;
    return static_cast<LRESULT>(count);
}

// Where a screen point falls on a window: client area, caption or frame.
LRESULT hitTest(HWND window, POINT screen) {
    // The outer rectangle is half-open: a point on its right or bottom edge counts as outside.
    RECT outer = screenRectOf(window);
    if (screen.x < outer.left || screen.x >= outer.right || screen.y < outer.top || screen.y >= outer.bottom)
        return HTNOWHERE;
    Window* w = findWindow(window);
    // A minimized window answers HTCAPTION everywhere, so any point on it can drag it.
    if (w->style & WS_MINIMIZE) return HTCAPTION;
    POINT origin = clientOriginOnScreen(window);
    SIZE client = clientSizeOf(window);
    if (screen.x >= origin.x && screen.x < origin.x + client.cx && screen.y >= origin.y &&
        screen.y < origin.y + client.cy)
        return HTCLIENT;
    if (w->style & WS_THICKFRAME) {
        // Corners are tested before edges. With a border of 8, a point 3 px in from the left and 5
        // px down from the top is HTTOPLEFT, not HTLEFT.
        const int border = GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER);
        const bool left = screen.x < outer.left + border;
        const bool right = screen.x >= outer.right - border;
        const bool top = screen.y < outer.top + border;
        const bool bottom = screen.y >= outer.bottom - border;
        if (top && left) return HTTOPLEFT;
        if (top && right) return HTTOPRIGHT;
        if (bottom && left) return HTBOTTOMLEFT;
        if (bottom && right) return HTBOTTOMRIGHT;
        if (left) return HTLEFT;
        if (right) return HTRIGHT;
        if (top) return HTTOP;
        if (bottom) return HTBOTTOM;
    }
    // WS_CAPTION holds two style bits, and both must be set. Only the strip above the client
    // origin is caption; the rest of the frame is HTBORDER.
    if ((w->style & WS_CAPTION) == WS_CAPTION && screen.y < origin.y) return HTCAPTION;
    return HTBORDER;
}

LRESULT defaultControlColor(HDC dc, UINT message) {
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    // Edits and list boxes get the window colour; buttons and statics get the 3D face colour.
    const int background = (message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX) ? COLOR_WINDOW : COLOR_3DFACE;
    SetBkColor(dc, GetSysColor(background));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(background));
}

WPARAM sizeKind(DWORD style) {
    if (style & WS_MINIMIZE) return SIZE_MINIMIZED;
    if (style & WS_MAXIMIZE) return SIZE_MAXIMIZED;
    return SIZE_RESTORED;
}

LRESULT onSetText(Window& w, LPARAM lParam) {
    auto* text = reinterpret_cast<LPCWSTR>(lParam);
    // A null lParam clears the text.
    w.text = text ? std::u16string(text) : std::u16string();
    // Only top-level windows pass their title on to the display backend.
    if (!w.parent) displayBackend().windowTitleChanged(w.handle, w.text);
    return TRUE;
}

// A child lets its parent choose first. Asked about a child's cursor, a
// parent only passes the question on: the child's own default then sets
// the child's class cursor.
LRESULT onSetCursor(HWND window, WPARAM wParam, LPARAM lParam) {
    Window* w = findWindow(window);
    // A nonzero answer from the parent ends the matter.
    if ((w->style & WS_CHILD) && w->parent && SendMessageW(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
    // The parent's handler may have destroyed the window, so it is looked up again and a null
    // result is handled.
    w = findWindow(window);
    if (!w || reinterpret_cast<HWND>(wParam) != window) return FALSE;
    // The hit-test code is sign-extended through SHORT so that HTERROR (-2) compares correctly.
    const LRESULT hit = static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam)));
    if (hit == HTCLIENT) {
        if (!w->windowClass->cursor) return FALSE;
        SetCursor(w->windowClass->cursor);
        return TRUE;
    }
    if (hit == HTERROR || hit == HTNOWHERE) return FALSE;
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    return TRUE;
}

// Sizable top-level windows keep within their tracking limits.
LRESULT onWindowPosChanging(HWND window, WINDOWPOS* pos) {
    Window* w = findWindow(window);
    // A window is sizable if it has WS_THICKFRAME or if it is neither a popup nor a child.
    const bool sizable = (w->style & WS_THICKFRAME) || !(w->style & (WS_POPUP | WS_CHILD));
    if (!pos || !sizable || (pos->flags & SWP_NOSIZE) || (w->style & (WS_MINIMIZE | WS_MAXIMIZE))) return 0;
    const MINMAXINFO info = queryMinMaxInfo(window);
    // The lower bound is the smaller of the two limits, so clamp's low ≤ high holds even when the
    // minimum exceeds the maximum. For example, min 500 and max 300 clamp cx to exactly 300.
    pos->cx = std::clamp<int>(pos->cx, std::min(info.ptMinTrackSize.x, info.ptMaxTrackSize.x), info.ptMaxTrackSize.x);
    pos->cy = std::clamp<int>(pos->cy, std::min(info.ptMinTrackSize.y, info.ptMaxTrackSize.y), info.ptMaxTrackSize.y);
    return 0;
}

// WM_MOVE and WM_SIZE, unless SetWindowPos noted that the client area kept
// its place or its size.
LRESULT onWindowPosChanged(HWND window, const WINDOWPOS* pos) {
    // A null WINDOWPOS counts as no flags, so both WM_MOVE and WM_SIZE are sent.
    const UINT flags = pos ? pos->flags : 0;
    if (!(flags & kSwpNoClientMove)) {
        const POINT origin = clientOriginInParent(window);
        // Negative coordinates survive the WORD cast: for example, -5 becomes 0xFFFB, which
        // GET_X_LPARAM reads back as -5.
        SendMessageW(window, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(origin.x), static_cast<WORD>(origin.y)));
    }
    // The WM_MOVE handler may have destroyed the window, so it is looked up again.
    Window* w = findWindow(window);
    if (w && !(flags & kSwpNoClientSize)) {
        const SIZE client = clientSizeOf(window);
        SendMessageW(window, WM_SIZE, sizeKind(w->style),
                     MAKELPARAM(static_cast<WORD>(client.cx), static_cast<WORD>(client.cy)));
    }
    return 0;
}

LRESULT onSysCommand(HWND window, WPARAM command) {
    // The low four bits are masked off before matching. Commands that are not listed are ignored.
    switch (command & 0xFFF0) {
    case SC_CLOSE:
        SendMessageW(window, WM_CLOSE, 0, 0);
        break;
    case SC_MINIMIZE:
        ShowWindow(window, SW_MINIMIZE);
        break;
    case SC_MAXIMIZE:
        ShowWindow(window, SW_MAXIMIZE);
        break;
    case SC_RESTORE:
        ShowWindow(window, SW_RESTORE);
        break;
    default:
        break;
    }
    return 0;
}

LRESULT onPaint(HWND window) {
    PAINTSTRUCT paint;
    // The empty BeginPaint/EndPaint pair validates the update region, so WM_PAINT is not sent
    // again for it.
    BeginPaint(window, &paint);
    EndPaint(window, &paint);
    return 0;
}

// The class background, when the class has one.
LRESULT onEraseBackground(const Window& w, HDC dc) {
    HBRUSH brush = w.windowClass->background;
    // Returning 0 tells the caller the background is still unerased.
    if (!brush) return 0;
    RECT client;
    GetClientRect(w.handle, &client);
    FillRect(dc, &client, brush);
    return 1;
}

LRESULT onSetIcon(Window& w, WPARAM kind, LPARAM icon) {
    // Any kind other than ICON_BIG sets the small icon. The previous handle is returned.
    HICON& slot = kind == ICON_BIG ? w.iconBig : w.iconSmall;
    const HICON previous = slot;
    slot = reinterpret_cast<HICON>(icon);
    if (!w.parent) displayBackend().windowIconChanged(w.handle);
    return reinterpret_cast<LRESULT>(previous);
}

// A child lets its parent decide first; otherwise MA_ACTIVATE.
LRESULT onMouseActivate(const Window& w, WPARAM wParam, LPARAM lParam) {
    if ((w.style & WS_CHILD) && w.parent)
        if (LRESULT answer = SendMessageW(w.parent, WM_MOUSEACTIVATE, wParam, lParam)) return answer;
    return 1;
}

}  // namespace

LRESULT WINAPI DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = findWindow(window);
    if (!w) return 0;
    switch (message) {
    case WM_NCCREATE: {
        auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // An integer-resource name is not a string, so it leaves the text unchanged.
        if (create && create->lpszName && !IS_INTRESOURCE(create->lpszName)) w->text = create->lpszName;
        return TRUE;
    }
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_SETTEXT:
        return onSetText(*w, lParam);
    case WM_GETTEXT:
        return copyText(w->text, wParam, lParam);
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(w->text.size());
    case WM_SETCURSOR:
        return onSetCursor(window, wParam, lParam);
    case WM_NCHITTEST:
        return hitTest(window, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_WINDOWPOSCHANGING:
        return onWindowPosChanging(window, reinterpret_cast<WINDOWPOS*>(lParam));
    case WM_WINDOWPOSCHANGED:
        return onWindowPosChanged(window, reinterpret_cast<const WINDOWPOS*>(lParam));
    case WM_SYSCOMMAND:
        return onSysCommand(window, wParam);
    case WM_SYSKEYDOWN:
        // The close is posted to the root window, so Alt+F4 in a child closes the top-level
        // window.
        if (wParam == static_cast<WPARAM>(VK_F4))
            PostMessageW(GetAncestor(window, GA_ROOT), WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_ACTIVATE:
        // Focus is set only on activation (WA_ACTIVE or WA_CLICKACTIVE) while the high word, the
        // minimized flag, is zero.
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) SetFocus(window);
        return 0;
    case WM_PAINT:
        return onPaint(window);
    case WM_ERASEBKGND:
        return onEraseBackground(*w, reinterpret_cast<HDC>(wParam));
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
        return defaultControlColor(reinterpret_cast<HDC>(wParam), message);
    case WM_SETICON:
        return onSetIcon(*w, wParam, lParam);
    case WM_GETICON:
        return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? w->iconBig : w->iconSmall);
    case WM_MOUSEACTIVATE:
        return onMouseActivate(*w, wParam, lParam);
    case WM_NCACTIVATE:
        // TRUE lets the activation change go ahead.
        return TRUE;
    case WM_NCPAINT:
        paintNonClient(window);
        return 0;
    case WM_CANCELMODE:
        // Only a window holding the capture releases it.
        if (GetCapture() == window) ReleaseCapture();
        return 0;
    case WM_MOUSEWHEEL:
        // A child that does not scroll lets its parent have the wheel.
        if ((w->style & WS_CHILD) && w->parent) return SendMessageW(w->parent, message, wParam, lParam);
        return 0;
    default:
        return 0;  // WM_GETDLGCODE and the rest: nothing to do
    }
}
