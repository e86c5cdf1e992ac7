// user32: the "Static" control. It shows its window text in its font, asks
// its parent for colours with WM_CTLCOLORSTATIC each time it paints, and
// with SS_NOTIFY reports clicks to the parent (STN_CLICKED, STN_DBLCLK);
// without SS_NOTIFY it is transparent to the mouse.

#include "platform/user32/controls_common.h"

namespace platform {
namespace {

struct StaticData {
    HFONT font = nullptr;
};

// Maps the static style to DrawTextW flags. Only SS_CENTER and SS_RIGHT change the horizontal
// alignment, and any other SS_TYPEMASK value draws left-aligned. For example, SS_RIGHT |
// SS_CENTERIMAGE gives DT_EXPANDTABS | DT_RIGHT | DT_SINGLELINE | DT_VCENTER.
UINT textFormat(DWORD style) {
    UINT format = DT_EXPANDTABS;
    switch (style & SS_TYPEMASK) {
    case SS_CENTER:
        format |= DT_CENTER;
        break;
    case SS_RIGHT:
        format |= DT_RIGHT;
        break;
    default:
        break;
    }
    // DT_VCENTER works only with DT_SINGLELINE, so centred text is never word-wrapped.
    format |= (style & SS_CENTERIMAGE) ? (DT_SINGLELINE | DT_VCENTER) : DT_WORDBREAK;
    if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
    return format;
}

void paint(HWND window, HDC dc) {
    RECT client;
    GetClientRect(window, &client);
    // The parent's WM_CTLCOLORSTATIC handler runs inside this call and can destroy the control, so
    // the window is looked up again before anything is drawn.
    HBRUSH brush = controlColors(window, dc, WM_CTLCOLORSTATIC);
    if (!findWindow(window)) return;
    FillRect(dc, &client, brush);
    const DWORD style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
    if (style & WS_DISABLED) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    // Without a WM_SETFONT font, the text is drawn in whatever font the DC already holds.
    StaticData* data = controlData<StaticData>(window);
    if (data && data->font) SelectObject(dc, data->font);
    const int length = GetWindowTextLengthW(window);
    // GetWindowTextW needs room for the terminator, so the buffer is one longer than the text and
    // is then trimmed back to the length.
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    DrawTextW(dc, text.c_str(), length, &client, textFormat(style));
}

LRESULT staticMessage(HWND window, StaticData& data, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETFONT:
        data.font = reinterpret_cast<HFONT>(wParam);
        // The low word of lParam is the redraw flag, so a font set without it shows at the next
        // paint.
        if (LOWORD(static_cast<DWORD_PTR>(lParam))) InvalidateRect(window, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(data.font);
    case WM_SETTEXT: {
        // DefWindowProcW stores the text first, so the repaint that follows draws the new text.
        LRESULT result = DefWindowProcW(window, message, wParam, lParam);
        InvalidateRect(window, nullptr, TRUE);
        return result;
    }
    case WM_NCHITTEST: {
        LRESULT hit = DefWindowProcW(window, message, wParam, lParam);
        const DWORD style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
        // Only client-area hits become HTTRANSPARENT, which passes the mouse to the window
        // beneath. Hits on a border still reach the control.
        return (hit == HTCLIENT && !(style & SS_NOTIFY)) ? HTTRANSPARENT : hit;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (GetWindowLongW(window, GWL_STYLE) & SS_NOTIFY)
            notifyParent(window, message == WM_LBUTTONDOWN ? STN_CLICKED : STN_DBLCLK);
        return 0;
    case WM_ENABLE:
        // paint() greys the text from WS_DISABLED, so a change of enabled state needs a redraw.
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    case WM_ERASEBKGND:
        return 1;  // WM_PAINT fills the whole control
    case WM_PAINT:
        return paintWith(window, [window](HDC dc) { paint(window, dc); });
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT CALLBACK staticProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return controlProcedure<StaticData>(window, message, wParam, lParam, staticMessage);
}

}  // namespace

void registerStaticClass() { registerControlClass(u"Static", staticProcedure, IDC_ARROW); }

}  // namespace platform
