// comctl32: the status bar, class "msctls_statusbar32". It keeps one text per
// part and places itself along its parent's bottom edge whenever it gets
// WM_SIZE, with the full width of the parent's client area and a height of
// its font's line height plus 6 pixels (22 for a 9-point font at 96 DPI).
// Part widths are right edges in client coordinates; -1 reaches the end.

#include <algorithm>

#include "platform/display/backend.h"
#include "platform/comctl32/classes.h"
#include "platform/comctl32/comctl32.h"
#include "platform/user32/controls_common.h"

namespace platform {
namespace {

constexpr int kMaxParts = 256;

struct StatusData {
    HFONT font = nullptr;
    std::vector<int> rightEdges{-1};
    std::vector<std::u16string> texts{std::u16string()};
    std::vector<WORD> kinds{0};
    bool simple = false;
    std::u16string simpleText;
    int minHeight = 0;
    bool placing = false;
};

LOGFONTW statusFont(const StatusData& data) {
    FontObject* font = findFont(data.font);
    return font ? font->log : systemStatusFont();
}

int barHeight(const StatusData& data) {
    return std::max(data.minHeight, displayBackend().lineHeight(statusFont(data)) + 6);
}

void place(HWND window) {
    StatusData* data = controlData<StatusData>(window);
    HWND parent = GetParent(window);
    if (!data || !parent || data->placing) return;
    RECT client;
    GetClientRect(parent, &client);
    const int height = barHeight(*data);
    data->placing = true;
    SetWindowPos(window, nullptr, 0, client.bottom - height, client.right, height, SWP_NOZORDER | SWP_NOACTIVATE);
    if ((data = controlData<StatusData>(window))) data->placing = false;
}

RECT partRect(HWND window, const StatusData& data, std::size_t part) {
    RECT client;
    GetClientRect(window, &client);
    const int left = part == 0 ? 0 : data.rightEdges[part - 1] < 0 ? client.right : data.rightEdges[part - 1];
    const int right = data.rightEdges[part] < 0 ? client.right : data.rightEdges[part];
    return RECT{left, client.top, std::max(left, right), client.bottom};
}

void paint(HWND window, HDC dc) {
    StatusData* data = controlData<StatusData>(window);
    if (!data) return;
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_3DFACE));
    LOGFONTW logFont = statusFont(*data);
    HFONT font = CreateFontIndirectW(&logFont);
    SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    auto drawPart = [&](RECT box, const std::u16string& text) {
        // Tabs align the rest of a part: one centres it, two right-align it.
        UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
        std::u16string shown = text;
        std::size_t tabs = 0;
        while (tabs < shown.size() && tabs < 2 && shown[tabs] == u'\t') ++tabs;
        shown.erase(0, tabs);
        if (tabs == 1) format |= DT_CENTER;
        if (tabs == 2) format |= DT_RIGHT;
        box.left += 4;
        box.right -= 4;
        DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &box, format);
    };
    if (data->simple) {
        drawPart(client, data->simpleText);
    } else {
        for (std::size_t part = 0; part < data->texts.size(); ++part)
            drawPart(partRect(window, *data, part), data->texts[part]);
    }
    DeleteObject(font);
}

// A text query's answer: the length in the low word, the drawing kind
// (SBT_ flags) in the high word.
LRESULT textResult(const std::u16string& text, WORD kind) { return MAKELONG(static_cast<WORD>(text.size()), kind); }

LRESULT copyText(const std::u16string& text, WPARAM capacity, WCHAR* out) {
    if (!out || capacity == 0) return 0;
    const std::size_t count = std::min<std::size_t>(text.size(), capacity - 1);
    std::copy_n(text.begin(), count, out);
    out[count] = 0;
    return static_cast<LRESULT>(count);
}

LRESULT onSetFont(HWND window, StatusData& data, WPARAM font, LPARAM redraw) {
    data.font = reinterpret_cast<HFONT>(font);
    place(window);
    if (LOWORD(static_cast<DWORD_PTR>(redraw))) InvalidateRect(window, nullptr, TRUE);
    return 0;
}

// The window text of a status bar is its first part's text.
LRESULT onSetText(HWND window, StatusData& data, LPARAM lParam) {
    auto* text = reinterpret_cast<LPCWSTR>(lParam);
    data.texts[0] = text ? text : u"";
    InvalidateRect(window, nullptr, TRUE);
    return DefWindowProcW(window, WM_SETTEXT, 0, lParam);
}

LRESULT onSetParts(HWND window, StatusData& data, WPARAM count, const int* edges) {
    if (count < 1 || count > kMaxParts || !edges) return FALSE;
    data.rightEdges.assign(edges, edges + count);
    data.texts.resize(count);
    data.kinds.resize(count, 0);
    InvalidateRect(window, nullptr, TRUE);
    return TRUE;
}

LRESULT onGetParts(const StatusData& data, WPARAM capacity, int* edges) {
    const std::size_t parts = data.rightEdges.size();
    if (edges) std::copy_n(data.rightEdges.begin(), std::min<std::size_t>(parts, capacity), edges);
    return static_cast<LRESULT>(parts);
}

// The part in the low byte, the drawing kind in the high one; SB_SIMPLEID
// is the simple mode's one part.
LRESULT onSetPartText(HWND window, StatusData& data, WPARAM which, LPCWSTR text) {
    const std::size_t part = which & 0xFF;
    if (part == SB_SIMPLEID) {
        data.simpleText = text ? text : u"";
    } else {
        if (part >= data.texts.size()) return FALSE;
        data.texts[part] = text ? text : u"";
        data.kinds[part] = static_cast<WORD>(which & 0xFF00);
    }
    InvalidateRect(window, nullptr, TRUE);
    return TRUE;
}

// As on Windows, SB_GETTEXTW's buffer must hold the whole text.
LRESULT onGetPartText(const StatusData& data, WPARAM which, WCHAR* out) {
    const std::size_t part = which & 0xFF;
    const bool simplePart = part == SB_SIMPLEID;
    if (!simplePart && part >= data.texts.size()) return 0;
    const std::u16string& text = simplePart ? data.simpleText : data.texts[part];
    if (out) {
        std::copy(text.begin(), text.end(), out);
        out[text.size()] = 0;
    }
    return textResult(text, simplePart ? WORD{0} : data.kinds[part]);
}

LRESULT onGetRect(HWND window, const StatusData& data, WPARAM part, RECT* rect) {
    if (!rect || part >= data.rightEdges.size()) return FALSE;
    *rect = partRect(window, data, part);
    return TRUE;
}

LRESULT statusMessage(HWND window, StatusData& data, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
    case WM_SIZE:
        place(window);
        return 0;
    case WM_SETFONT:
        return onSetFont(window, data, wParam, lParam);
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(data.font);
    case WM_SETTEXT:
        return onSetText(window, data, lParam);
    case WM_GETTEXT:
        return copyText(data.texts[0], wParam, reinterpret_cast<WCHAR*>(lParam));
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(data.texts[0].size());
    case SB_SETPARTS:
        return onSetParts(window, data, wParam, reinterpret_cast<const int*>(lParam));
    case SB_GETPARTS:
        return onGetParts(data, wParam, reinterpret_cast<int*>(lParam));
    case SB_SETTEXTW:
        return onSetPartText(window, data, wParam, reinterpret_cast<LPCWSTR>(lParam));
    case SB_GETTEXTW:
        return onGetPartText(data, wParam, reinterpret_cast<WCHAR*>(lParam));
    case SB_GETTEXTLENGTHW:
        return onGetPartText(data, wParam, nullptr);
    case SB_SIMPLE:
        data.simple = wParam != 0;
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    case SB_GETRECT:
        return onGetRect(window, data, wParam, reinterpret_cast<RECT*>(lParam));
    case SB_SETMINHEIGHT:
        data.minHeight = static_cast<int>(wParam);
        return 0;
    case WM_ERASEBKGND:
        return 1;  // the painting fills the background
    case WM_PAINT:
        return paintWith(window, [window](HDC dc) { paint(window, dc); });
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// The window text it is created with is its first part's.
void takeCreationText(StatusData& data, const CREATESTRUCTW* create) {
    if (create && create->lpszName && !IS_INTRESOURCE(create->lpszName)) data.texts[0] = create->lpszName;
}

LRESULT CALLBACK statusProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return controlProcedure<StatusData>(window, message, wParam, lParam, statusMessage, takeCreationText);
}

}  // namespace

void registerStatusBarClass() { registerControlClass(u"msctls_statusbar32", statusProcedure, IDC_ARROW); }

}  // namespace platform
