// user32 and msftedit: the "Edit" control and the "RICHEDIT50W" control.
// Both hold plain text with margins, a modified flag, a selection and typed
// input (unless read-only). The plain control asks its parent for colours
// and always notifies EN_UPDATE/EN_CHANGE; the rich one paints with its own
// background and character format and notifies only what its event mask asks.

#include <algorithm>
#include <cstring>

#include "platform/display/backend.h"
#include "platform/comctl32/comctl32.h"
#include "platform/user32/controls_common.h"
#include "platform/exports.h"

namespace platform {
namespace {

struct EditData {
    bool rich = false;
    HFONT font = nullptr;
    int leftMargin = 0;
    int rightMargin = 0;
    bool modified = false;
    DWORD selectionStart = 0;
    DWORD selectionEnd = 0;
    UINT limit = 0x7FFFFFFE;
    // Rich edit only.
    DWORD eventMask = 0;
    CHARFORMAT2W format{};
    COLORREF background = 0;
    bool systemBackground = true;
};

constexpr UINT kCharFormatSize = 92;  // CHARFORMATW, the older and smaller form

DWORD styleOf(HWND window) { return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)); }

std::u16string textOf(HWND window) {
    Window* w = findWindow(window);
    return w ? w->text : std::u16string();
}

void setText(HWND window, std::u16string text) {
    if (Window* w = findWindow(window)) w->text = std::move(text);
}

void notifyChange(HWND window, EditData& data) {
    if (!data.rich || (data.eventMask & ENM_UPDATE)) notifyParent(window, EN_UPDATE);
    if (!findWindow(window)) return;
    EditData* again = controlData<EditData>(window);
    if (again && (!again->rich || (again->eventMask & ENM_CHANGE))) notifyParent(window, EN_CHANGE);
}

// The font a rich edit paints with: its character format over its font.
LOGFONTW richFont(const EditData& data) {
    LOGFONTW font = controlFont(data.font);
    const CHARFORMAT2W& f = data.format;
    if (f.dwMask & CFM_SIZE) font.lfHeight = -static_cast<LONG>((static_cast<long long>(f.yHeight) * displayBackend().dpi() + 720) / 1440);
    if ((f.dwMask & CFM_FACE) && f.szFaceName[0]) std::copy(std::begin(f.szFaceName), std::end(f.szFaceName), font.lfFaceName);
    if (f.dwMask & CFM_WEIGHT) font.lfWeight = f.wWeight;
    else if (f.dwMask & CFM_BOLD) font.lfWeight = (f.dwEffects & CFE_BOLD) ? FW_BOLD : FW_NORMAL;
    if (f.dwMask & CFM_ITALIC) font.lfItalic = (f.dwEffects & CFE_ITALIC) ? 1 : 0;
    if (f.dwMask & CFM_UNDERLINE) font.lfUnderline = (f.dwEffects & CFE_UNDERLINE) ? 1 : 0;
    if (f.dwMask & CFM_STRIKEOUT) font.lfStrikeOut = (f.dwEffects & CFE_STRIKEOUT) ? 1 : 0;
    if (f.dwMask & CFM_CHARSET) font.lfCharSet = f.bCharSet;
    return font;
}

UINT drawFormat(DWORD style) {
    UINT format = DT_NOPREFIX | DT_EXPANDTABS;
    if (style & ES_CENTER) format |= DT_CENTER;
    else if (style & ES_RIGHT) format |= DT_RIGHT;
    if (!(style & ES_MULTILINE)) format |= DT_SINGLELINE | DT_VCENTER;
    else if (!(style & ES_AUTOHSCROLL)) format |= DT_WORDBREAK;
    return format;
}

void paint(HWND window, HDC dc) {
    EditData* data = controlData<EditData>(window);
    if (!data) return;
    RECT client;
    GetClientRect(window, &client);
    const DWORD style = styleOf(window);
    HFONT temporary = nullptr;
    if (data->rich) {
        const COLORREF background = data->systemBackground ? GetSysColor(COLOR_WINDOW) : data->background;
        HBRUSH brush = CreateSolidBrush(background);
        FillRect(dc, &client, brush);
        DeleteObject(brush);
        SetBkColor(dc, background);
        const bool autoColor = !(data->format.dwMask & CFM_COLOR) || (data->format.dwEffects & CFE_AUTOCOLOR);
        SetTextColor(dc, autoColor ? GetSysColor(COLOR_WINDOWTEXT) : data->format.crTextColor);
        LOGFONTW font = richFont(*data);
        temporary = CreateFontIndirectW(&font);
        SelectObject(dc, temporary);
    } else {
        // Read-only and disabled edits paint like static text.
        const UINT message = (style & (ES_READONLY | WS_DISABLED)) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
        HBRUSH brush = controlColors(window, dc, message);
        data = controlData<EditData>(window);
        if (!data) return;
        FillRect(dc, &client, brush);
        if (style & WS_DISABLED) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        if (data->font) SelectObject(dc, data->font);
    }
    RECT box{client.left + data->leftMargin, client.top + 1, client.right - data->rightMargin, client.bottom};
    const std::u16string text = textOf(window);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, drawFormat(style));
    if (temporary) DeleteObject(temporary);
}

void replaceSelection(HWND window, EditData& data, std::u16string_view insert) {
    std::u16string text = textOf(window);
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

// Asks the parent for the height the text needs (EN_REQUESTRESIZE).
void requestResize(HWND window, EditData& data) {
    if (!(data.eventMask & ENM_REQUESTRESIZE)) return;
    RECT client;
    GetClientRect(window, &client);
    HDC dc = GetDC(window);
    LOGFONTW font = richFont(data);
    HFONT temporary = CreateFontIndirectW(&font);
    SelectObject(dc, temporary);
    RECT box{0, 0, client.right - data.leftMargin - data.rightMargin, 0};
    const std::u16string text = textOf(window);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    ReleaseDC(window, dc);
    DeleteObject(temporary);
    REQRESIZE request{};
    request.nmhdr.hwndFrom = window;
    request.nmhdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(window));
    request.nmhdr.code = EN_REQUESTRESIZE;
    request.rc = RECT{0, 0, client.right, box.bottom + 2};
    if (HWND parent = GetParent(window))
        SendMessageW(parent, WM_NOTIFY, request.nmhdr.idFrom, reinterpret_cast<LPARAM>(&request));
}

LRESULT editProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool rich) {
    if (message == WM_NCCREATE) {
        EditData* data = attachControlData<EditData>(window);
        data->rich = rich;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    EditData* data = controlData<EditData>(window);
    if (!data) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_NCDESTROY:
        freeControlData<EditData>(window);
        return 0;
    case WM_SETTEXT: {
        auto* text = reinterpret_cast<LPCWSTR>(lParam);
        std::u16string value = text ? std::u16string(text) : std::u16string();
        if (value.size() > data->limit) value.resize(data->limit);
        setText(window, std::move(value));
        data->modified = false;
        data->selectionStart = data->selectionEnd = 0;
        InvalidateRect(window, nullptr, TRUE);
        // A multi-line plain edit reports no change for a text set by the
        // program; a single-line one and a rich edit do.
        if (rich || !(styleOf(window) & ES_MULTILINE)) notifyChange(window, *data);
        return TRUE;
    }
    case WM_SETFONT:
        data->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(static_cast<DWORD_PTR>(lParam))) InvalidateRect(window, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(data->font);
    case EM_SETMARGINS:
        if (wParam & EC_LEFTMARGIN) data->leftMargin = LOWORD(static_cast<DWORD_PTR>(lParam));
        if (wParam & EC_RIGHTMARGIN) data->rightMargin = HIWORD(static_cast<DWORD_PTR>(lParam));
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    case EM_GETMARGINS:
        return MAKELONG(static_cast<WORD>(data->leftMargin), static_cast<WORD>(data->rightMargin));
    case EM_SETMODIFY: data->modified = wParam != 0; return 0;
    case EM_GETMODIFY: return data->modified ? TRUE : FALSE;
    case EM_SETREADONLY: {
        Window* w = findWindow(window);
        if (wParam) w->style |= ES_READONLY;
        else w->style &= ~ES_READONLY;
        InvalidateRect(window, nullptr, TRUE);
        return TRUE;
    }
    case EM_LIMITTEXT: data->limit = wParam ? static_cast<UINT>(wParam) : 0x7FFFFFFE; return 0;
    case EM_SETSEL: {
        const DWORD size = static_cast<DWORD>(textOf(window).size());
        const auto clamp = [size](LONG_PTR value) { return value < 0 ? size : std::min<DWORD>(static_cast<DWORD>(value), size); };
        data->selectionStart = clamp(static_cast<LONG_PTR>(static_cast<INT_PTR>(wParam)));
        data->selectionEnd = clamp(lParam);
        if (static_cast<INT_PTR>(wParam) == -1) data->selectionEnd = data->selectionStart;  // -1 deselects
        return 0;
    }
    case EM_GETSEL: {
        const DWORD start = std::min(data->selectionStart, data->selectionEnd);
        const DWORD end = std::max(data->selectionStart, data->selectionEnd);
        if (wParam) *reinterpret_cast<DWORD*>(wParam) = start;
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = end;
        return MAKELONG(static_cast<WORD>(start), static_cast<WORD>(end));
    }
    case EM_REPLACESEL: {
        auto* text = reinterpret_cast<LPCWSTR>(lParam);
        replaceSelection(window, *data, text ? std::u16string_view(text) : std::u16string_view());
        notifyChange(window, *data);
        return 0;
    }
    case EM_GETLINECOUNT: {
        if (!(styleOf(window) & ES_MULTILINE)) return 1;
        const std::u16string text = textOf(window);
        return 1 + std::count(text.begin(), text.end(), u'\n');
    }
    case WM_CHAR: {
        if (styleOf(window) & ES_READONLY) {
            MessageBeep(0);
            return 0;
        }
        const WCHAR unit = static_cast<WCHAR>(wParam);
        if (unit == 0x08) {  // backspace removes the selection or the unit before the caret
            if (data->selectionStart == data->selectionEnd && data->selectionStart > 0) --data->selectionStart;
            replaceSelection(window, *data, u"");
        } else if (unit == u'\r') {
            if (!(styleOf(window) & ES_MULTILINE)) return 0;
            replaceSelection(window, *data, u"\r\n");
        } else if (unit >= 0x20 || unit == u'\t') {
            const WCHAR text[2] = {unit, 0};
            replaceSelection(window, *data, text);
        } else {
            return 0;
        }
        notifyChange(window, *data);
        return 0;
    }
    case WM_KEYDOWN: {
        // The caret keys move an empty selection; Delete removes the
        // selection or the unit after the caret.
        // With a selection, Left and Right only collapse it to its start or end.
        const DWORD size = static_cast<DWORD>(textOf(window).size());
        const DWORD start = std::min(data->selectionStart, data->selectionEnd);
        const DWORD end = std::max(data->selectionStart, data->selectionEnd);
        DWORD caret = end;
        switch (wParam) {
        case VK_LEFT: caret = start < end ? start : start - (start > 0); break;
        case VK_RIGHT: caret = start < end ? end : end + (end < size); break;
        case VK_HOME: caret = 0; break;
        case VK_END: caret = size; break;
        case VK_DELETE:
            if (styleOf(window) & ES_READONLY) return 0;
            if (data->selectionStart == data->selectionEnd && data->selectionEnd < size) ++data->selectionEnd;
            if (data->selectionStart == data->selectionEnd) return 0;
            replaceSelection(window, *data, u"");
            notifyChange(window, *data);
            return 0;
        default: return 0;
        }
        data->selectionStart = data->selectionEnd = caret;
        return 0;
    }
    case WM_LBUTTONDOWN: SetFocus(window); return 0;
    case WM_SETFOCUS:
        if (!rich) notifyParent(window, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        if (!rich) notifyParent(window, EN_KILLFOCUS);
        return 0;
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_WANTARROWS;
        if (styleOf(window) & ES_MULTILINE) code |= DLGC_WANTALLKEYS;
        return code;
    }
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        paint(window, dc);
        EndPaint(window, &ps);
        return 0;
    }
    default: break;
    }
    if (rich) {
        switch (message) {
        case EM_SETEVENTMASK: {
            DWORD previous = data->eventMask;
            data->eventMask = static_cast<DWORD>(lParam);
            return previous;
        }
        case EM_GETEVENTMASK: return data->eventMask;
        case EM_SETCHARFORMAT: {
            auto* format = reinterpret_cast<const CHARFORMAT2W*>(lParam);
            if (!format || (format->cbSize != sizeof(CHARFORMAT2W) && format->cbSize != kCharFormatSize)) return 0;
            CHARFORMAT2W merged = data->format;
            const DWORD mask = format->dwMask;
            const DWORD effects = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
            merged.dwEffects = (merged.dwEffects & ~(mask & effects)) | (format->dwEffects & mask & effects);
            if (mask & CFM_COLOR) merged.dwEffects = (merged.dwEffects & ~CFE_AUTOCOLOR) | (format->dwEffects & CFE_AUTOCOLOR);
            if (mask & CFM_SIZE) merged.yHeight = format->yHeight;
            if (mask & CFM_COLOR) merged.crTextColor = format->crTextColor;
            if (mask & CFM_CHARSET) merged.bCharSet = format->bCharSet;
            if (mask & CFM_FACE) std::copy(std::begin(format->szFaceName), std::end(format->szFaceName), merged.szFaceName);
            if (format->cbSize == sizeof(CHARFORMAT2W) && (mask & CFM_WEIGHT)) merged.wWeight = format->wWeight;
            if (format->cbSize == sizeof(CHARFORMAT2W)) merged.bPitchAndFamily = format->bPitchAndFamily;
            merged.dwMask |= (format->cbSize == sizeof(CHARFORMAT2W)) ? mask : (mask & ~CFM_WEIGHT);
            merged.cbSize = sizeof(CHARFORMAT2W);
            data->format = merged;
            InvalidateRect(window, nullptr, TRUE);
            return TRUE;
        }
        case EM_GETCHARFORMAT: {
            auto* format = reinterpret_cast<CHARFORMAT2W*>(lParam);
            if (!format || (format->cbSize != sizeof(CHARFORMAT2W) && format->cbSize != kCharFormatSize)) return 0;
            const UINT size = format->cbSize;
            std::memcpy(format, &data->format, size);
            format->cbSize = size;
            return data->format.dwMask;
        }
        case EM_SETBKGNDCOLOR: {
            COLORREF previous = data->systemBackground ? GetSysColor(COLOR_WINDOW) : data->background;
            data->systemBackground = wParam != 0;
            data->background = static_cast<COLORREF>(lParam);
            InvalidateRect(window, nullptr, TRUE);
            return static_cast<LRESULT>(previous);
        }
        case EM_REQUESTRESIZE: requestResize(window, *data); return 0;
        default: break;
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK plainEditProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return editProcedure(window, message, wParam, lParam, false);
}

LRESULT CALLBACK richEditProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return editProcedure(window, message, wParam, lParam, true);
}

}  // namespace

void registerEditClass() {
    registerControlClass(u"Edit", plainEditProcedure, IDC_IBEAM);
}

void registerRichEditClass() {
    registerControlClass(u"RICHEDIT50W", richEditProcedure, IDC_IBEAM);
}

}  // namespace platform

// msftedit.dll exports nothing the toolkit calls: loading it registers
// "RICHEDIT50W" (the loader calls registerRichEditClass), which is its use.
std::span<const platform::Export> platform::msfteditExports() { return {}; }
