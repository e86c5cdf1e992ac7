// The layer's sample program: shows the sample frame and runs its message
// loop until the frame is closed.

#include "platform/sample/sample_window.h"

int main() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    sample::SampleWindow window = sample::createSampleWindow(instance);
    if (!window.frame) return 1;
    ShowWindow(window.frame, SW_SHOWNORMAL);
    UpdateWindow(window.frame);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}
