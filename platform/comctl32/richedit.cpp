// msftedit: the rich edit control, class "RICHEDIT50W". It shares the edit
// engine of user32 (platform/user32/edit_control.h) and adds its own
// background, one character format for all its text, an event mask that
// chooses its notifications, and requests for the height its text needs.
//
// Its text keeps each paragraph break as one CR, whatever form was set
// ("\r\n", "\n" or "\r"), so positions count a break as one character; read
// back through WM_GETTEXT it gives every break as "\r\n", as the Windows
// control does.

#include <algorithm>
#include <cstring>

#include "platform/display/backend.h"
#include "platform/exports.h"
#include "platform/user32/edit_control.h"

namespace platform {
namespace {

// A cbSize of this value is accepted alongside sizeof(CHARFORMAT2W); such a caller exchanges only
// the bytes before wWeight.
constexpr UINT kCharFormatSize = 92;  // CHARFORMATW, the older and smaller form

// Every line break ("\r\n", "\r" or "\n") as one CR.
std::u16string paragraphBreaks(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // At a "\r\n" pair the CR is skipped, so the LF that follows becomes the single CR;
        // "a\r\nb\nc" becomes "a\rb\rc", and a lone CR stays as it is.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        out += text[i] == u'\n' ? u'\r' : text[i];
    }
    return out;
}

// The text as WM_GETTEXT gives it: every paragraph break as "\r\n".
std::u16string textWithLineBreaks(std::u16string_view text) {
    std::u16string out;
    // Each CR gains an LF, so the output is the input size plus the count of CRs; "a\rb" gives
    // "a\r\nb", 4 characters.
    out.reserve(text.size() + std::count(text.begin(), text.end(), u'\r'));
    for (char16_t c : text) {
        out += c;
        if (c == u'\r') out += u'\n';
    }
    return out;
}

// The font a rich edit paints with: its character format over its font.
LOGFONTW richFont(const EditData& data) {
    // The control's font is the base; each attribute replaces it only when its mask bit is set.
    LOGFONTW font = controlFont(data.font);
    const CHARFORMAT2W& f = data.format;
    if (f.dwMask & CFM_SIZE)
        font.lfHeight = -static_cast<LONG>((static_cast<long long>(f.yHeight) * displayBackend().dpi() + 720) / 1440);
    // An empty face name leaves the control font's face in place even with CFM_FACE set.
    if ((f.dwMask & CFM_FACE) && f.szFaceName[0])
        std::copy(std::begin(f.szFaceName), std::end(f.szFaceName), font.lfFaceName);
    // An explicit weight wins over the bold effect; bold alone maps to FW_BOLD or FW_NORMAL.
    if (f.dwMask & CFM_WEIGHT)
        font.lfWeight = f.wWeight;
    else if (f.dwMask & CFM_BOLD)
        font.lfWeight = (f.dwEffects & CFE_BOLD) ? FW_BOLD : FW_NORMAL;
    if (f.dwMask & CFM_ITALIC) font.lfItalic = (f.dwEffects & CFE_ITALIC) ? 1 : 0;
    if (f.dwMask & CFM_UNDERLINE) font.lfUnderline = (f.dwEffects & CFE_UNDERLINE) ? 1 : 0;
    if (f.dwMask & CFM_STRIKEOUT) font.lfStrikeOut = (f.dwEffects & CFE_STRIKEOUT) ? 1 : 0;
    if (f.dwMask & CFM_CHARSET) font.lfCharSet = f.bCharSet;
    return font;
}

void paint(HWND window, HDC dc, const EditData& data) {
    RECT client;
    GetClientRect(window, &client);
    // With systemBackground set, the colour is read from COLOR_WINDOW at each paint, so it follows
    // the system colour rather than the stored one.
    const COLORREF background = data.systemBackground ? GetSysColor(COLOR_WINDOW) : data.background;
    HBRUSH brush = CreateSolidBrush(background);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    SetBkColor(dc, background);
    const bool autoColor = !(data.format.dwMask & CFM_COLOR) || (data.format.dwEffects & CFE_AUTOCOLOR);
    SetTextColor(dc, autoColor ? GetSysColor(COLOR_WINDOWTEXT) : data.format.crTextColor);
    LOGFONTW font = richFont(data);
    // The font is built anew for each paint from the current format and deleted once drawEditText
    // has drawn.
    HFONT temporary = CreateFontIndirectW(&font);
    SelectObject(dc, temporary);
    drawEditText(window, dc, data);
    DeleteObject(temporary);
}

// Asks the parent for the height the text needs (EN_REQUESTRESIZE).
void requestResize(HWND window, EditData& data) {
    // Nothing is measured or sent unless the event mask asks for EN_REQUESTRESIZE.
    if (!(data.eventMask & ENM_REQUESTRESIZE)) return;
    RECT client;
    GetClientRect(window, &client);
    HDC dc = GetDC(window);
    LOGFONTW font = richFont(data);
    HFONT temporary = CreateFontIndirectW(&font);
    SelectObject(dc, temporary);
    // A zero height with DT_CALCRECT lets DrawTextW grow bottom to the wrapped height, at the
    // width left between the margins.
    RECT box{0, 0, client.right - data.leftMargin - data.rightMargin, 0};
    const std::u16string text = editText(window);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    ReleaseDC(window, dc);
    DeleteObject(temporary);
    REQRESIZE request{};
    request.nmhdr.hwndFrom = window;
    request.nmhdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(window));
    request.nmhdr.code = EN_REQUESTRESIZE;
    // The request keeps the client width and asks for the text height plus 2: with client.right
    // 200, margins of 1 and 1 and three wrapped lines of 16 pixels, the text wraps at 198 and rc
    // is {0, 0, 200, 50}.
    request.rc = RECT{0, 0, client.right, box.bottom + 2};
    // A control without a parent sends nothing; the control id goes in wParam as well as in
    // idFrom.
    if (HWND parent = GetParent(window))
        SendMessageW(parent, WM_NOTIFY, request.nmhdr.idFrom, reinterpret_cast<LPARAM>(&request));
}

LRESULT setCharFormat(HWND window, EditData& data, const CHARFORMAT2W* format) {
    // A null pointer or any size other than the two known forms is refused with 0 and leaves the
    // format unchanged.
    if (!format || (format->cbSize != sizeof(CHARFORMAT2W) && format->cbSize != kCharFormatSize)) return 0;
    CHARFORMAT2W merged = data.format;
    const DWORD mask = format->dwMask;
    const DWORD effects = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
    // Only the effect bits named in the mask are replaced: a stored bold plus a request with mask
    // CFM_ITALIC and effect CFE_ITALIC gives bold and italic.
    merged.dwEffects = (merged.dwEffects & ~(mask & effects)) | (format->dwEffects & mask & effects);
    // CFE_AUTOCOLOR is not among the effect bits above; it changes only together with CFM_COLOR.
    if (mask & CFM_COLOR) merged.dwEffects = (merged.dwEffects & ~CFE_AUTOCOLOR) | (format->dwEffects & CFE_AUTOCOLOR);
    if (mask & CFM_SIZE) merged.yHeight = format->yHeight;
    if (mask & CFM_COLOR) merged.crTextColor = format->crTextColor;
    if (mask & CFM_CHARSET) merged.bCharSet = format->bCharSet;
    if (mask & CFM_FACE) std::copy(std::begin(format->szFaceName), std::end(format->szFaceName), merged.szFaceName);
    // wWeight and bPitchAndFamily are read only from a full-size structure.
    if (format->cbSize == sizeof(CHARFORMAT2W) && (mask & CFM_WEIGHT)) merged.wWeight = format->wWeight;
    if (format->cbSize == sizeof(CHARFORMAT2W)) merged.bPitchAndFamily = format->bPitchAndFamily;
    // Mask bits are only added here, so an attribute once set keeps overriding the control font; a
    // short structure cannot add CFM_WEIGHT, because its wWeight was not read.
    merged.dwMask |= (format->cbSize == sizeof(CHARFORMAT2W)) ? mask : (mask & ~CFM_WEIGHT);
    // The stored format is always the full-size form, whatever size the caller passed.
    merged.cbSize = sizeof(CHARFORMAT2W);
    data.format = merged;
    InvalidateRect(window, nullptr, TRUE);
    return TRUE;
}

LRESULT getCharFormat(const EditData& data, CHARFORMAT2W* format) {
    if (!format || (format->cbSize != sizeof(CHARFORMAT2W) && format->cbSize != kCharFormatSize)) return 0;
    const UINT size = format->cbSize;
    // Only the caller's cbSize bytes are copied, so a 92-byte caller gets nothing from wWeight on;
    // the copy overwrites cbSize with the stored 116, which the next line puts back.
    std::memcpy(format, &data.format, size);
    format->cbSize = size;
    // The answer is the accumulated mask of every attribute set so far.
    return data.format.dwMask;
}

LRESULT richEditMessage(HWND window, EditData& data, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETTEXT:
    case EM_REPLACESEL: {
        auto* text = reinterpret_cast<LPCWSTR>(lParam);
        // Breaks are reduced to one CR before the shared edit engine sees the text; a null text is
        // stored as empty.
        const std::u16string stored = paragraphBreaks(text ? std::u16string_view(text) : std::u16string_view());
        return editMessage(window, data, message, wParam, reinterpret_cast<LPARAM>(stored.c_str()));
    }
    case WM_GETTEXT: {
        auto* out = reinterpret_cast<WCHAR*>(lParam);
        if (!out || wParam == 0) return 0;
        const std::u16string text = textWithLineBreaks(editText(window));
        // Room is kept for the terminator: a buffer of 5 with "a\r\nbc" receives "a\r\nb" and the
        // return is 4.
        const std::size_t count = std::min<std::size_t>(text.size(), wParam - 1);
        std::copy_n(text.data(), count, out);
        out[count] = 0;
        return static_cast<LRESULT>(count);
    }
    case WM_GETTEXTLENGTH:
        // Each CR counts as two characters here, since WM_GETTEXT gives it as "\r\n".
        return static_cast<LRESULT>(textWithLineBreaks(editText(window)).size());
    case EM_GETLINECOUNT: {
        const std::u16string text = editText(window);
        // Lines are the CRs plus one, so an empty text has one line.
        return 1 + std::count(text.begin(), text.end(), u'\r');
    }
    case WM_PAINT:
        // data is captured by value, so paint works on a copy of EditData taken when WM_PAINT is
        // handled.
        return paintWith(window, [window, data](HDC dc) { paint(window, dc, data); });
    case EM_SETEVENTMASK: {
        DWORD previous = data.eventMask;
        data.eventMask = static_cast<DWORD>(lParam);
        return previous;
    }
    case EM_GETEVENTMASK:
        return data.eventMask;
    case EM_SETCHARFORMAT:
        // wParam is not read: the one format covers all the text, whichever of SCF_SELECTION,
        // SCF_ALL or SCF_DEFAULT is asked for.
        return setCharFormat(window, data, reinterpret_cast<const CHARFORMAT2W*>(lParam));
    case EM_GETCHARFORMAT:
        return getCharFormat(data, reinterpret_cast<CHARFORMAT2W*>(lParam));
    case EM_SETBKGNDCOLOR: {
        // The answer is the colour that was in effect, with the system colour resolved to its
        // current value.
        COLORREF previous = data.systemBackground ? GetSysColor(COLOR_WINDOW) : data.background;
        // A nonzero wParam chooses the system colour; lParam is stored even then and is used once
        // wParam is 0 again.
        data.systemBackground = wParam != 0;
        data.background = static_cast<COLORREF>(lParam);
        InvalidateRect(window, nullptr, TRUE);
        return static_cast<LRESULT>(previous);
    }
    case EM_REQUESTRESIZE:
        requestResize(window, data);
        return 0;
    default:
        return editMessage(window, data, message, wParam, lParam);
    }
}

// On creation each control's EditData is marked rich and given richFont as shownFont.
LRESULT CALLBACK richEditProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return controlProcedure<EditData>(window, message, wParam, lParam, richEditMessage,
                                      [](EditData& data, const CREATESTRUCTW*) {
                                          data.rich = true;
                                          data.shownFont = richFont;
                                      });
}

}  // namespace

// The class shows the I-beam cursor over the control.
void registerRichEditClass() { registerControlClass(u"RICHEDIT50W", richEditProcedure, IDC_IBEAM); }

}  // namespace platform

// msftedit.dll exports nothing the toolkit calls: loading it registers
// "RICHEDIT50W" (the loader calls registerRichEditClass), which is its use.
std::span<const platform::Export> platform::msfteditExports() { return {}; }
