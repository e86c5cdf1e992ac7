// A frame whose status bar shows a line far wider than X's 16-bit
// coordinates reach (over 32,767 pixels): its first part from the left, its
// second right-aligned, so that one shows the line's start and the other
// its end. For long_line_test.sh.

#include <string>

#include "platform/win32.h"

namespace {

LRESULT CALLBACK frameProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) PostQuitMessage(0);
    if (message == WM_SIZE) {
        // The status bar follows the frame; its two parts share the width.
        HWND status = GetDlgItem(window, 1);
        SendMessageW(status, WM_SIZE, 0, 0);
        const int edges[] = {LOWORD(static_cast<DWORD_PTR>(lParam)) / 2, -1};
        SendMessageW(status, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(edges));
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int main() {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = frameProcedure;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_BTNFACE + 1));
    windowClass.lpszClassName = u"LongLine";
    RegisterClassExW(&windowClass);
    HWND frame = CreateWindowExW(0, u"LongLine", u"Long line test", WS_OVERLAPPEDWINDOW, 100, 100, 500, 200, nullptr,
                                 nullptr, nullptr, nullptr);
    CreateWindowExW(0, u"msctls_statusbar32", u"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, frame,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(1)), nullptr, nullptr);
    std::u16string line = u"Result: ";
    while (line.size() < 8000) line += u"out-Result-";
    const std::u16string rightAligned = u"\t\t" + line;
    ShowWindow(frame, SW_SHOWNORMAL);
    SendMessageW(GetDlgItem(frame, 1), SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(line.c_str()));
    SendMessageW(GetDlgItem(frame, 1), SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(rightAligned.c_str()));
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
