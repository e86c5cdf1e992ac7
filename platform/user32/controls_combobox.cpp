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

LRESULT CALLBACK comboProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        attachControlData<ComboData>(window);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    ComboData* data = controlData<ComboData>(window);
    if (!data) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_NCDESTROY:
        freeControlData<ComboData>(window);
        return 0;
    case WM_CREATE: {
        auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        data->listHeight = create ? create->cy : 0;
        if (dropsDown(window)) fitHeight(window);
        return 0;
    }
    case WM_WINDOWPOSCHANGING: {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        if (pos && !(pos->flags & SWP_NOSIZE) && dropsDown(window)) {
            data->listHeight = std::max(data->listHeight, pos->cy);
            pos->cy = fieldHeight(*data);
        }
        // Not passed on: a top-level combo box (the toolkit measures one) is
        // still exactly as tall as its field, below any minimum window size.
        return 0;
    }
    case WM_SETFONT:
        data->font = reinterpret_cast<HFONT>(wParam);
        if (dropsDown(window)) fitHeight(window);
        if (LOWORD(static_cast<DWORD_PTR>(lParam))) InvalidateRect(window, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(data->font);
    case CB_ADDSTRING: {
        auto* text = reinterpret_cast<LPCWSTR>(lParam);
        data->items.emplace_back(text ? text : u"");
        return static_cast<LRESULT>(data->items.size() - 1);
    }
    case CB_GETCOUNT:
        return static_cast<LRESULT>(data->items.size());
    case CB_RESETCONTENT:
        data->items.clear();
        data->selection = -1;
        return 0;
    case CB_SETCURSEL: {
        const auto index = static_cast<INT_PTR>(wParam);
        if (index < 0 || index >= static_cast<INT_PTR>(data->items.size())) {
            data->selection = -1;
            return CB_ERR;
        }
        data->selection = static_cast<int>(index);
        InvalidateRect(window, nullptr, TRUE);
        return index;
    }
    case CB_GETCURSEL:
        return data->selection;
    case CB_GETLBTEXTLEN: {
        const auto index = static_cast<INT_PTR>(wParam);
        if (index < 0 || index >= static_cast<INT_PTR>(data->items.size())) return CB_ERR;
        return static_cast<LRESULT>(data->items[static_cast<std::size_t>(index)].size());
    }
    case CB_GETLBTEXT: {
        const auto index = static_cast<INT_PTR>(wParam);
        auto* out = reinterpret_cast<WCHAR*>(lParam);
        if (!out || index < 0 || index >= static_cast<INT_PTR>(data->items.size())) return CB_ERR;
        const std::u16string& item = data->items[static_cast<std::size_t>(index)];
        std::copy(item.begin(), item.end(), out);
        out[item.size()] = 0;
        return static_cast<LRESULT>(item.size());
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        RECT client;
        GetClientRect(window, &client);
        HBRUSH brush = controlColors(window, dc, WM_CTLCOLOREDIT);
        FillRect(dc, &client, brush);
        if ((data = controlData<ComboData>(window)) && data->selection >= 0) {
            if (data->font) SelectObject(dc, data->font);
            RECT box{client.left + 3, client.top, client.right - GetSystemMetrics(SM_CXVSCROLL), client.bottom};
            const std::u16string& item = data->items[static_cast<std::size_t>(data->selection)];
            DrawTextW(dc, item.c_str(), static_cast<int>(item.size()), &box, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        }
        EndPaint(window, &ps);
        return 0;
    }
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

void registerComboBoxClass() { registerControlClass(u"ComboBox", comboProcedure, IDC_ARROW); }

}  // namespace platform
