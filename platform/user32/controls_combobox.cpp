// user32: the "ComboBox" control, as far as a list of strings and its
// selection field go. A drop-down combo box's window is as tall as its
// selection field, and that height follows its font: the font's line height
// plus 7 pixels of border and padding (23 for a 9-point font at 96 DPI, as
// on Windows). The height asked for at creation is kept for the list.

#include <algorithm>

#include "platform/display/backend.h"
#include "platform/user32/controls_common.h"

namespace platform {
namespace {

struct ComboData {
    HFONT font = nullptr;
    std::vector<std::u16string> items;
    int selection = -1;
    int listHeight = 0;
};

bool dropsDown(HWND window) {
    const DWORD type = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)) & 0x3;
    return type == CBS_DROPDOWN || type == CBS_DROPDOWNLIST;
}

int fieldHeight(const ComboData& data) { return displayBackend().lineHeight(controlFont(data.font)) + 7; }

void fitHeight(HWND window) {
    RECT rect;
    GetWindowRect(window, &rect);
    // WM_WINDOWPOSCHANGING below turns any height into the field's.
    SetWindowPos(window, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A drop-down combo box takes its field's height whatever it is asked; the
// height asked is the list's.
LRESULT onWindowPosChanging(HWND window, ComboData& data, WINDOWPOS* pos) {
    if (pos && !(pos->flags & SWP_NOSIZE) && dropsDown(window)) {
        data.listHeight = std::max(data.listHeight, pos->cy);
        pos->cy = fieldHeight(data);
    }
    // Not passed on: a top-level combo box (the toolkit measures one) is
    // still exactly as tall as its field, below any minimum window size.
    return 0;
}

LRESULT onSetFont(HWND window, ComboData& data, WPARAM font, LPARAM redraw) {
    data.font = reinterpret_cast<HFONT>(font);
    if (dropsDown(window)) fitHeight(window);
    if (LOWORD(static_cast<DWORD_PTR>(redraw))) InvalidateRect(window, nullptr, TRUE);
    return 0;
}

bool validItem(const ComboData& data, WPARAM index) {
    return static_cast<INT_PTR>(index) >= 0 && static_cast<INT_PTR>(index) < static_cast<INT_PTR>(data.items.size());
}

LRESULT onAddString(ComboData& data, LPCWSTR text) {
    data.items.emplace_back(text ? text : u"");
    return static_cast<LRESULT>(data.items.size() - 1);
}

LRESULT onSetSelection(HWND window, ComboData& data, WPARAM index) {
    if (!validItem(data, index)) {
        data.selection = -1;
        return CB_ERR;
    }
    data.selection = static_cast<int>(index);
    InvalidateRect(window, nullptr, TRUE);
    return static_cast<LRESULT>(index);
}

LRESULT onGetItemText(const ComboData& data, WPARAM index, WCHAR* out) {
    if (!out || !validItem(data, index)) return CB_ERR;
    const std::u16string& item = data.items[index];
    std::copy(item.begin(), item.end(), out);
    out[item.size()] = 0;
    return static_cast<LRESULT>(item.size());
}

// The field in the edit colours, with the selected item.
void paint(HWND window, HDC dc) {
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, controlColors(window, dc, WM_CTLCOLOREDIT));
    ComboData* data = controlData<ComboData>(window);
    if (data && data->selection >= 0) {
        if (data->font) SelectObject(dc, data->font);
        RECT box{client.left + 3, client.top, client.right - GetSystemMetrics(SM_CXVSCROLL), client.bottom};
        const std::u16string& item = data->items[static_cast<std::size_t>(data->selection)];
        DrawTextW(dc, item.c_str(), static_cast<int>(item.size()), &box, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
}

LRESULT comboMessage(HWND window, ComboData& data, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        data.listHeight = create ? create->cy : 0;
        if (dropsDown(window)) fitHeight(window);
        return 0;
    }
    case WM_WINDOWPOSCHANGING:
        return onWindowPosChanging(window, data, reinterpret_cast<WINDOWPOS*>(lParam));
    case WM_SETFONT:
        return onSetFont(window, data, wParam, lParam);
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(data.font);
    case CB_ADDSTRING:
        return onAddString(data, reinterpret_cast<LPCWSTR>(lParam));
    case CB_GETCOUNT:
        return static_cast<LRESULT>(data.items.size());
    case CB_RESETCONTENT:
        data.items.clear();
        data.selection = -1;
        return 0;
    case CB_SETCURSEL:
        return onSetSelection(window, data, wParam);
    case CB_GETCURSEL:
        return data.selection;
    case CB_GETLBTEXTLEN:
        return validItem(data, wParam) ? static_cast<LRESULT>(data.items[wParam].size()) : CB_ERR;
    case CB_GETLBTEXT:
        return onGetItemText(data, wParam, reinterpret_cast<WCHAR*>(lParam));
    case WM_ERASEBKGND:
        return 1;  // the painting fills the background
    case WM_PAINT:
        return paintWith(window, [window](HDC dc) { paint(window, dc); });
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT CALLBACK comboProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return controlProcedure<ComboData>(window, message, wParam, lParam, comboMessage);
}

}  // namespace

void registerComboBoxClass() { registerControlClass(u"ComboBox", comboProcedure, IDC_ARROW); }

}  // namespace platform
