#pragma once
// Windows for the tests of the OLE side: plain top-level windows of a class
// whose procedure is DefWindowProcW.

#include "platform/user32/user32.h"

namespace testwindow {

inline constexpr const char16_t* kClass = u"OleTestWindow";

inline void registerClass() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = kClass;
    RegisterClassExW(&wc);  // fails harmlessly when already registered
}

inline HWND create() {
    registerClass();
    return CreateWindowExW(0, kClass, u"", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
}

inline void destroy(HWND window) { DestroyWindow(window); }

}  // namespace testwindow
