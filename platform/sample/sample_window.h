#pragma once
// The layer's sample program: a frame shaped like the application's main
// window (a panel with a label and a read-only text area, a status bar along
// the bottom), written against the Windows declarations only, as the toolkit
// is. The frame is created hidden and its children after it, so its first
// layout comes from the WM_SIZE of its first ShowWindow.

#include "platform/win32.h"

namespace sample {

struct SampleWindow {
    HWND frame = nullptr;
    HWND panel = nullptr;
    HWND label = nullptr;
    HWND text = nullptr;
    HWND status = nullptr;
};

// Registers the classes (once), loads msftedit and builds the hidden frame.
// Returns a record of null handles when a window cannot be made.
SampleWindow createSampleWindow(HINSTANCE instance);

// The frame's outer size and the panel's margin.
inline constexpr int kFrameWidth = 410;
inline constexpr int kFrameHeight = 320;
inline constexpr int kMargin = 8;

}  // namespace sample
