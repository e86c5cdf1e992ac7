#pragma once
// What the layer's own control classes share: their per-window record, kept
// behind a pointer in the window's first extra bytes as real controls do, the
// colours they ask of their parent, and notifications to the parent.

#include "platform/gdi32/gdi_state.h"
#include "platform/user32/window_state.h"

namespace platform {

// The record of a control, created at WM_NCCREATE, freed at WM_NCDESTROY.
template <typename Data>
Data* controlData(HWND window) {
    return reinterpret_cast<Data*>(GetWindowLongPtrW(window, 0));
}

template <typename Data>
Data* attachControlData(HWND window) {
    auto* data = new Data();
    SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(data));
    return data;
}

template <typename Data>
void freeControlData(HWND window) {
    delete controlData<Data>(window);
    SetWindowLongPtrW(window, 0, 0);
}

// A control's window procedure over its record: WM_NCCREATE makes the
// record (and `made` fills it in from the creation data), WM_NCDESTROY frees
// it, and `handle(window, record, message, wParam, lParam)` answers every
// message in between.
template <typename Data, typename Handle, typename Made>
LRESULT controlProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam, Handle handle, Made made) {
    if (message == WM_NCCREATE) {
        made(*attachControlData<Data>(window), reinterpret_cast<const CREATESTRUCTW*>(lParam));
        return DefWindowProcW(window, message, wParam, lParam);
    }
    Data* data = controlData<Data>(window);
    if (!data) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        freeControlData<Data>(window);
        return 0;
    }
    return handle(window, *data, message, wParam, lParam);
}

template <typename Data, typename Handle>
LRESULT controlProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam, Handle handle) {
    return controlProcedure<Data>(window, message, wParam, lParam, handle, [](Data&, const CREATESTRUCTW*) {});
}

// Asks the parent for the brush and colours to paint with (WM_CTLCOLOR*);
// a parent that gives no brush gets the system's defaults.
inline HBRUSH controlColors(HWND control, HDC dc, UINT message) {
    HWND parent = GetParent(control);
    LRESULT brush =
        parent ? SendMessageW(parent, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)) : 0;
    if (!brush)
        brush = DefWindowProcW(parent ? parent : control, message, reinterpret_cast<WPARAM>(dc),
                               reinterpret_cast<LPARAM>(control));
    return reinterpret_cast<HBRUSH>(brush);
}

// WM_PAINT: `paint` draws with the DC that BeginPaint gives.
template <typename Paint>
LRESULT paintWith(HWND window, Paint paint) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    paint(dc);
    EndPaint(window, &ps);
    return 0;
}

// WM_COMMAND to the parent with a notification code and the control's id.
inline void notifyParent(HWND control, WORD code) {
    HWND parent = GetParent(control);
    if (!parent) return;
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(control)), code),
                 reinterpret_cast<LPARAM>(control));
}

// The font a control paints with: the one set by WM_SETFONT, or the system font.
inline LOGFONTW controlFont(HFONT font) {
    FontObject* object = findFont(font);
    return object ? object->log : systemFont();
}

}  // namespace platform
