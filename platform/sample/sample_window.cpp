// The sample frame: the frame places its status bar and its panel whenever
// it is sized; the panel lays out its label and text area whenever it is.

#include "platform/sample/sample_window.h"

namespace sample {
namespace {

constexpr const char16_t* kFrameClass = u"PlatformSampleFrame";
constexpr const char16_t* kPanelClass = u"PlatformSamplePanel";
constexpr int kLabelHeight = 20;

constexpr const char16_t* kInstructions =
    u"1. Drop a PNG image and a file here to hide the file in the image.\r\n"
    u"2. Drop an image made that way to get the file back.\r\n"
    u"3. The result appears in the status bar below.";

LRESULT CALLBACK panelProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SIZE) {
        const int width = LOWORD(static_cast<DWORD_PTR>(lParam));
        const int height = HIWORD(static_cast<DWORD_PTR>(lParam));
        HWND label = GetDlgItem(window, 1);
        HWND text = GetDlgItem(window, 2);
        if (label) MoveWindow(label, kMargin, kMargin, width - 2 * kMargin, kLabelHeight, TRUE);
        const int top = kMargin + kLabelHeight + kMargin;
        if (text) MoveWindow(text, kMargin, top, width - 2 * kMargin, height - top - kMargin, TRUE);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK frameProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE: {
        // The status bar places itself along the bottom; the panel takes the rest.
        HWND status = GetDlgItem(window, 3);
        HWND panel = GetDlgItem(window, 4);
        int statusHeight = 0;
        if (status) {
            SendMessageW(status, WM_SIZE, 0, 0);
            RECT r;
            GetWindowRect(status, &r);
            statusHeight = r.bottom - r.top;
        }
        const int width = LOWORD(static_cast<DWORD_PTR>(lParam));
        const int height = HIWORD(static_cast<DWORD_PTR>(lParam));
        if (panel) MoveWindow(panel, 0, 0, width, height > statusHeight ? height - statusHeight : 0, TRUE);
        return 0;
    }
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

bool registerClass(HINSTANCE instance, const char16_t* name, WNDPROC procedure) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = procedure;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = name;
    WNDCLASSEXW existing{};
    return GetClassInfoExW(instance, name, &existing) || RegisterClassExW(&wc);
}

HWND control(const char16_t* className, const char16_t* text, DWORD style, DWORD exStyle, HWND parent, int id,
             HINSTANCE instance) {
    return CreateWindowExW(exStyle, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), instance, nullptr);
}

}  // namespace

SampleWindow createSampleWindow(HINSTANCE instance) {
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    if (!LoadLibraryW(u"msftedit.dll")) return {};
    if (!registerClass(instance, kFrameClass, frameProcedure) || !registerClass(instance, kPanelClass, panelProcedure))
        return {};

    SampleWindow w;
    w.frame = CreateWindowExW(0, kFrameClass, u"Platform sample", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                              CW_USEDEFAULT, CW_USEDEFAULT, kFrameWidth, kFrameHeight, nullptr, nullptr, instance, nullptr);
    if (!w.frame) return {};
    w.panel = control(kPanelClass, u"", WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, w.frame, 4, instance);
    w.label = control(u"Static", u"Drop files on the text below:", 0, 0, w.panel, 1, instance);
    w.text = control(u"RICHEDIT50W", u"", ES_MULTILINE | ES_READONLY, WS_EX_CLIENTEDGE, w.panel, 2, instance);
    w.status = control(u"msctls_statusbar32", u"", 0, 0, w.frame, 3, instance);
    if (!w.panel || !w.label || !w.text || !w.status) {
        DestroyWindow(w.frame);
        return {};
    }
    SetWindowTextW(w.text, kInstructions);
    SendMessageW(w.status, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(u"Ready"));
    return w;
}

}  // namespace sample
