// user32: the "Edit" control, and the engine it shares with the rich edit
// control (comctl32/richedit.cpp). The plain control asks its parent for
// colours and always notifies EN_UPDATE/EN_CHANGE.

#include <algorithm>

#include "platform/display/backend.h"
#include "platform/user32/edit_control.h"

namespace platform {
namespace {

DWORD styleOf(HWND window) { return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)); }

void setText(HWND window, std::u16string text) {
    if (Window* w = findWindow(window)) w->text = std::move(text);
}

void notifyChange(HWND window, EditData& data) {
    if (!data.rich || (data.eventMask & ENM_UPDATE)) notifyParent(window, EN_UPDATE);
    if (!findWindow(window)) return;
    EditData* again = controlData<EditData>(window);
    if (again && (!again->rich || (again->eventMask & ENM_CHANGE))) notifyParent(window, EN_CHANGE);
}

void paint(HWND window, HDC dc) {
    // Read-only and disabled edits paint like static text.
    const DWORD style = styleOf(window);
    const UINT message = (style & (ES_READONLY | WS_DISABLED)) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
    HBRUSH brush = controlColors(window, dc, message);
    EditData* data = controlData<EditData>(window);
    if (!data) return;
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, brush);
    if (style & WS_DISABLED) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    if (data->font) SelectObject(dc, data->font);
    drawEditText(window, dc, *data);
}

void replaceSelection(HWND window, EditData& data, std::u16string_view insert) {
    std::u16string text = editText(window);
    DWORD start = std::min<DWORD>(std::min(data.selectionStart, data.selectionEnd), static_cast<DWORD>(text.size()));
    DWORD end = std::min<DWORD>(std::max(data.selectionStart, data.selectionEnd), static_cast<DWORD>(text.size()));
    std::size_t room = data.limit > text.size() - (end - start) ? data.limit - (text.size() - (end - start)) : 0;
    std::u16string_view kept = insert.substr(0, std::min(insert.size(), room));
    text.replace(start, end - start, kept);
    data.selectionStart = data.selectionEnd = start + static_cast<DWORD>(kept.size());
    data.modified = true;
    setText(window, std::move(text));
    InvalidateRect(window, nullptr, TRUE);
}

LRESULT CALLBACK plainEditProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return controlProcedure<EditData>(window, message, wParam, lParam, editMessage);
}

}  // namespace

std::u16string editText(HWND window) {
    Window* w = findWindow(window);
    return w ? w->text : std::u16string();
}

UINT editDrawFormat(DWORD style) {
    UINT format = DT_NOPREFIX | DT_EXPANDTABS;
    if (style & ES_CENTER)
        format |= DT_CENTER;
    else if (style & ES_RIGHT)
        format |= DT_RIGHT;
    if (!(style & ES_MULTILINE))
        format |= DT_SINGLELINE | DT_VCENTER;
    else if (!(style & ES_AUTOHSCROLL))
        format |= DT_WORDBREAK;
    return format;
}

void drawEditText(HWND window, HDC dc, const EditData& data) {
    RECT client;
    GetClientRect(window, &client);
    RECT box{client.left + data.leftMargin, client.top + 1, client.right - data.rightMargin, client.bottom};
    const std::u16string text = editText(window);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, editDrawFormat(styleOf(window)));
}

namespace {

LRESULT onSetText(HWND window, EditData& data, LPCWSTR text) {
    std::u16string value = text ? std::u16string(text) : std::u16string();
    if (value.size() > data.limit) value.resize(data.limit);
    setText(window, std::move(value));
    data.modified = false;
    data.selectionStart = data.selectionEnd = 0;
    InvalidateRect(window, nullptr, TRUE);
    // A multi-line plain edit reports no change for a text set by the
    // program; a single-line one and a rich edit do.
    if (data.rich || !(styleOf(window) & ES_MULTILINE)) notifyChange(window, data);
    return TRUE;
}

// The margins EC_USEFONTINFO asks for: a quarter of the font's average
// character width on each side.
int fontMargin(const EditData& data) {
    return (displayBackend().fontMetrics(controlFont(data.font)).averageWidth + 2) / 4;
}

// A plain edit control lays its margins out anew for a new font, as on
// Windows: margins set before the font are lost. A rich edit keeps them.
LRESULT onSetFont(HWND window, EditData& data, WPARAM font, LPARAM redraw) {
    data.font = reinterpret_cast<HFONT>(font);
    if (!data.rich) data.leftMargin = data.rightMargin = fontMargin(data);
    if (LOWORD(static_cast<DWORD_PTR>(redraw))) InvalidateRect(window, nullptr, TRUE);
    return 0;
}

LRESULT onSetMargins(HWND window, EditData& data, WPARAM which, LPARAM margins) {
    const auto margin = [&data](WORD value) { return value == EC_USEFONTINFO ? fontMargin(data) : int{value}; };
    if (which & EC_LEFTMARGIN) data.leftMargin = margin(LOWORD(static_cast<DWORD_PTR>(margins)));
    if (which & EC_RIGHTMARGIN) data.rightMargin = margin(HIWORD(static_cast<DWORD_PTR>(margins)));
    InvalidateRect(window, nullptr, TRUE);
    return 0;
}

LRESULT onSetReadOnly(HWND window, bool readOnly) {
    Window* w = findWindow(window);
    if (readOnly)
        w->style |= ES_READONLY;
    else
        w->style &= ~ES_READONLY;
    InvalidateRect(window, nullptr, TRUE);
    return TRUE;
}

// A negative position is the end; a start of -1 deselects.
LRESULT onSetSelection(HWND window, EditData& data, WPARAM start, LPARAM end) {
    const DWORD size = static_cast<DWORD>(editText(window).size());
    const auto clamp = [size](LONG_PTR value) {
        return value < 0 ? size : std::min<DWORD>(static_cast<DWORD>(value), size);
    };
    data.selectionStart = clamp(static_cast<LONG_PTR>(static_cast<INT_PTR>(start)));
    data.selectionEnd = clamp(end);
    if (static_cast<INT_PTR>(start) == -1) data.selectionEnd = data.selectionStart;
    return 0;
}

LRESULT onGetSelection(const EditData& data, WPARAM startOut, LPARAM endOut) {
    const DWORD start = std::min(data.selectionStart, data.selectionEnd);
    const DWORD end = std::max(data.selectionStart, data.selectionEnd);
    if (startOut) *reinterpret_cast<DWORD*>(startOut) = start;
    if (endOut) *reinterpret_cast<DWORD*>(endOut) = end;
    return MAKELONG(static_cast<WORD>(start), static_cast<WORD>(end));
}

LRESULT onReplaceSelection(HWND window, EditData& data, LPCWSTR text) {
    replaceSelection(window, data, text ? std::u16string_view(text) : std::u16string_view());
    notifyChange(window, data);
    return 0;
}

LRESULT onGetLineCount(HWND window) {
    if (!(styleOf(window) & ES_MULTILINE)) return 1;
    const std::u16string text = editText(window);
    return 1 + std::count(text.begin(), text.end(), u'\n');
}

// Typed text replaces the selection; backspace removes it or the unit
// before the caret; Return breaks a multi-line edit's line.
LRESULT onChar(HWND window, EditData& data, WCHAR unit) {
    if (styleOf(window) & ES_READONLY) {
        MessageBeep(0);
        return 0;
    }
    if (unit == 0x08) {
        if (data.selectionStart == data.selectionEnd && data.selectionStart > 0) --data.selectionStart;
        replaceSelection(window, data, u"");
    } else if (unit == u'\r') {
        if (!(styleOf(window) & ES_MULTILINE)) return 0;
        // A rich edit keeps a paragraph break as one CR.
        replaceSelection(window, data, data.rich ? u"\r" : u"\r\n");
    } else if (unit >= 0x20 || unit == u'\t') {
        const WCHAR text[2] = {unit, 0};
        replaceSelection(window, data, text);
    } else {
        return 0;
    }
    notifyChange(window, data);
    return 0;
}

// The caret keys move an empty selection (with a selection, Left and Right
// only collapse it to its start or end); Delete removes the selection or
// the unit after the caret.
LRESULT onKeyDown(HWND window, EditData& data, WPARAM key) {
    const DWORD size = static_cast<DWORD>(editText(window).size());
    const DWORD start = std::min(data.selectionStart, data.selectionEnd);
    const DWORD end = std::max(data.selectionStart, data.selectionEnd);
    DWORD caret = end;
    switch (key) {
    case VK_LEFT:
        caret = start < end ? start : start - (start > 0);
        break;
    case VK_RIGHT:
        caret = start < end ? end : end + (end < size);
        break;
    case VK_HOME:
        caret = 0;
        break;
    case VK_END:
        caret = size;
        break;
    case VK_DELETE:
        if (styleOf(window) & ES_READONLY) return 0;
        if (data.selectionStart == data.selectionEnd && data.selectionEnd < size) ++data.selectionEnd;
        if (data.selectionStart == data.selectionEnd) return 0;
        replaceSelection(window, data, u"");
        notifyChange(window, data);
        return 0;
    default:
        return 0;
    }
    data.selectionStart = data.selectionEnd = caret;
    return 0;
}

LRESULT onGetDialogCode(HWND window) {
    LRESULT code = DLGC_WANTCHARS | DLGC_WANTARROWS;
    if (styleOf(window) & ES_MULTILINE) code |= DLGC_WANTALLKEYS;
    return code;
}

}  // namespace

LRESULT editMessage(HWND window, EditData& data, UINT message, WPARAM wParam, LPARAM lParam) {
    const bool rich = data.rich;
    switch (message) {
    case WM_SETTEXT:
        return onSetText(window, data, reinterpret_cast<LPCWSTR>(lParam));
    case WM_SETFONT:
        return onSetFont(window, data, wParam, lParam);
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(data.font);
    case EM_SETMARGINS:
        return onSetMargins(window, data, wParam, lParam);
    case EM_GETMARGINS:
        return MAKELONG(static_cast<WORD>(data.leftMargin), static_cast<WORD>(data.rightMargin));
    case EM_SETMODIFY:
        data.modified = wParam != 0;
        return 0;
    case EM_GETMODIFY:
        return data.modified ? TRUE : FALSE;
    case EM_SETREADONLY:
        return onSetReadOnly(window, wParam != 0);
    case EM_LIMITTEXT:
        data.limit = wParam ? static_cast<UINT>(wParam) : 0x7FFFFFFE;
        return 0;
    case EM_SETSEL:
        return onSetSelection(window, data, wParam, lParam);
    case EM_GETSEL:
        return onGetSelection(data, wParam, lParam);
    case EM_REPLACESEL:
        return onReplaceSelection(window, data, reinterpret_cast<LPCWSTR>(lParam));
    case EM_GETLINECOUNT:
        return onGetLineCount(window);
    case WM_CHAR:
        return onChar(window, data, static_cast<WCHAR>(wParam));
    case WM_KEYDOWN:
        return onKeyDown(window, data, wParam);
    case WM_LBUTTONDOWN:
        SetFocus(window);
        return 0;
    case WM_SETFOCUS:
        if (!rich) notifyParent(window, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        if (!rich) notifyParent(window, EN_KILLFOCUS);
        return 0;
    case WM_GETDLGCODE:
        return onGetDialogCode(window);
    case WM_ERASEBKGND:
        return 1;  // the painting fills the background
    case WM_PAINT:
        return paintWith(window, [window](HDC dc) { paint(window, dc); });
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

void registerEditClass() { registerControlClass(u"Edit", plainEditProcedure, IDC_IBEAM); }

}  // namespace platform
