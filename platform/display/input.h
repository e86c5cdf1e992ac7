#pragma once
// Input from a display backend into the layer: what the user did, in screen
// coordinates. The layer queues it and turns it into messages when the
// message loop asks for the next one, as the real system does: WM_NCHITTEST
// and WM_SETCURSOR to the window under the pointer (or the capture window),
// then the mouse message in client coordinates; key messages go to the focus
// window. Window-manager actions (resize, close) are delivered at once.
//
// GUI thread only: a backend calls these from waitForInput().

#include "platform/win32_types.h"

namespace platform::input {

enum class MouseButton { left, right, middle };

void mouseMove(POINT screen);
void mouseButton(MouseButton button, bool down, POINT screen);
void key(UINT virtualKey, bool down);
void character(WCHAR unit);

// The pointer moved while a drag and drop is on: the cursor position and
// GetMessagePos follow, but no window gets mouse messages (the drag has the
// mouse).
void dragPointer(POINT screen);

// The user resized a top-level window's frame to an outer size.
void resizeWindow(HWND window, SIZE outerSize);
// The user pressed the window's close button (WM_SYSCOMMAND with SC_CLOSE).
void closeWindow(HWND window);

}  // namespace platform::input
